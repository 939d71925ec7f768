#version 400
#include "common.glsl"

layout(points) in;
layout(line_strip, max_vertices = 4) out;

in VertexData { VERTEX_DATA_MEMBERS } vIn[];
out VertexData { VERTEX_DATA_MEMBERS } vOut;

void EmitAt(vec2 offset)
{
    vOut.position = vIn[0].position;
    vOut.normal = vIn[0].normal;
    vOut.uv = vIn[0].uv;
    vOut.modelPosition = vIn[0].modelPosition;
    vOut.modelNormal = vIn[0].modelNormal;
    vOut.isoCoords = vIn[0].isoCoords;
    vOut.color = vIn[0].color;
    vOut.patchNum = vIn[0].patchNum;
    vOut.typside = vIn[0].typside;
    gl_Position = vec4(vIn[0].position.xy + offset, 1.0, 1.0);
    EmitVertex();
}

void main()
{
    EmitAt(vec2(-0.005, -0.0065));
    EmitAt(vec2(0.005, 0.0065));
    EndPrimitive();
    EmitAt(vec2(-0.005, 0.0065));
    EmitAt(vec2(0.005, -0.0065));
    EndPrimitive();
}
