#version 400
#include "common.glsl"

layout(triangles) in;
layout(line_strip, max_vertices = 4) out;

in VertexData { VERTEX_DATA_MEMBERS } vIn[];
out VertexData { VERTEX_DATA_MEMBERS } vOut;

// typside of corner i describes the edge from corner i to the next one; with
// the first vertex provoking, that segment takes corner i's flat colour.
vec4 EdgeColor(int corner)
{
    int type = vIn[corner].typside;
    if ((type & 32) != 0)
        return vec4(1.0, 0.0, 0.0, 1.0);
    if ((type & 4) != 0)
        return vec4(0.0, 0.0, 1.0, 1.0);
    if ((type & 512) != 0)
        return vec4(0.75, 0.5, 1.0, 1.0);
    return vIn[corner].color;
}

void EmitCorner(int corner, vec4 color)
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
    gl_Position = gl_in[corner].gl_Position;
    EmitVertex();
}

void main()
{
    for (int i = 0; i < 3; ++i)
        EmitCorner(i, EdgeColor(i));
    EmitCorner(0, vIn[0].color);
    EndPrimitive();
}
