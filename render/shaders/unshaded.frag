#version 400
#include "common.glsl"

struct Light {
    vec4 direction;
    vec4 intensity;
};
struct Material {
    vec4 ambientColor;
    vec4 diffuseColor;
    vec4 specularColor;
    float shininess;
};
layout(std140) uniform MaterialInfo {
    Light u_lights[5];
    Material u_material;
};

uniform vec4 u_overlaycolor;

in VertexData { VERTEX_DATA_MEMBERS } vIn;

layout(location = 0) out vec4 o_fragColor;
layout(location = 1) out uvec4 o_surfIdx;
layout(location = 2) out vec4 o_isoValue;

void main()
{
    vec3 color = u_material.diffuseColor.rgb;
    color = mix(color, u_overlaycolor.rgb, u_overlaycolor.a);
    color = mix(color, vIn.color.rgb, vIn.color.a);
    o_fragColor = vec4(color, 1.0);
    o_surfIdx = uvec4(0u);
    o_isoValue = vec4(0.0);
}
