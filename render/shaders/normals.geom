#version 400
#include "common.glsl"

layout(triangles) in;
layout(line_strip, max_vertices = 8) out;

in VertexData { VERTEX_DATA_MEMBERS } vIn[];
out VertexData { VERTEX_DATA_MEMBERS } vOut;

void EmitPoint(int corner, vec4 clip, vec4 color)
{
    vOut.position = vIn[corner].position;
    vOut.normal = vIn[corner].normal;
    vOut.uv = vIn[corner].uv;
    vOut.modelPosition = vIn[corner].modelPosition;
    vOut.modelNormal = vIn[corner].modelNormal;
    vOut.isoCoords = vIn[corner].isoCoords;
    vOut.color = color;
    vOut.patchNum = vIn[corner].patchNum;
    vOut.typside = vIn[corner].typside;
    gl_Position = clip;
    EmitVertex();
}

void main()
{
    const vec4 red = vec4(1.0, 0.0, 0.0, 1.0);
    const vec4 blue = vec4(0.0, 0.0, 1.0, 1.0);
    for (int i = 0; i < 3; ++i) {
        vec4 p = gl_in[i].gl_Position;
        EmitPoint(i, p, red);
        EmitPoint(i, p + vec4(0.1 * vIn[i].normal, 0.0), red);
        EndPrimitive();
    }
    vec4 p0 = gl_in[0].gl_Position;
    vec4 p1 = gl_in[1].gl_Position;
    vec4 p2 = gl_in[2].gl_Position;
    vec4 centre = (p0 + p1 + p2) / 3.0;
    vec3 faceNormal = cross(p1.xyz - p0.xyz, p2.xyz - p1.xyz);
    EmitPoint(0, centre, blue);
    EmitPoint(0, centre + vec4(0.1 * faceNormal, 0.0), blue);
    EndPrimitive();
}
