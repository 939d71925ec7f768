#version 430
#include "common.glsl"

layout(std140, row_major) uniform Matrices {
    mat4 u_viewMatrix;
    mat4 u_modelMatrix;
    mat4 u_projectionMatrix;
    mat4 u_mvpInvMatrix;
    mat4 u_customModelMatrix;
};

struct AnimationPoint {
    vec4 position;
    vec4 normal;
};
layout(std140, binding = 2) readonly buffer AnimationFrame0 { AnimationPoint frame0[]; };
layout(std140, binding = 3) readonly buffer AnimationFrame1 { AnimationPoint frame1[]; };

layout(location = 1) in vec4 i_position;
layout(location = 2) in vec3 i_normal;
layout(location = 3) in vec2 i_uv;
layout(location = 4) in int i_patchNum;
layout(location = 5) in vec4 i_color;
layout(location = 6) in int i_typside;
layout(location = 7) in vec3 i_isoCoords;

uniform float u_animationPosition = -1.0;
uniform int u_instanceOffset = 0;
uniform vec2 u_instanceUVOffset = vec2(0.0);
uniform vec2 u_uvOffset = vec2(0.0);

out VertexData { VERTEX_DATA_MEMBERS } vOut;

// Exact integer power (0 to 127) by repeated squaring: instanced copies are
// placed by applying the custom matrix once per instance number.
mat4 MatrixPower(mat4 m, int n)
{
    mat4 result = mat4(1.0);
    mat4 square = m;
    for (int bit = 0; bit < 7; ++bit) {
        if ((n & (1 << bit)) != 0)
            result = result * square;
        square = square * square;
    }
    return result;
}

void main()
{
    int instance = u_instanceOffset + gl_InstanceID;
    mat4 model = u_modelMatrix * MatrixPower(u_customModelMatrix, instance);

    vec4 position = i_position;
    vec3 normal = i_normal;
    if (u_animationPosition >= 0.0) {
        AnimationPoint a = frame0[gl_VertexID];
        AnimationPoint b = frame1[gl_VertexID];
        position = mix(a.position, b.position, u_animationPosition);
        normal = mix(a.normal.xyz, b.normal.xyz, u_animationPosition);
    }

    vOut.modelPosition = position.xyz;
    vOut.modelNormal = normal;
    vec4 viewPosition = u_viewMatrix * model * position;
    vOut.position = viewPosition.xyz;
    vOut.normal = normalize(mat3(model) * normal);
    vOut.uv = i_uv + u_uvOffset + float(gl_InstanceID) * u_instanceUVOffset;
    vOut.color = i_color;
    vOut.patchNum = i_patchNum;
    vOut.typside = i_typside;
    vOut.isoCoords = i_isoCoords;
    gl_Position = u_projectionMatrix * viewPosition;
}
