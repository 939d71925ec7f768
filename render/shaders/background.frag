#version 400

uniform vec3 u_colorTop;
uniform vec3 u_colorBot;

in vec3 position;

layout(location = 0) out vec4 o_fragColor;
layout(location = 1) out uvec4 o_surfIdx;
layout(location = 2) out vec4 o_isoValue;

void main()
{
    o_fragColor = vec4(mix(u_colorBot, u_colorTop, 0.5 * (position.y + 1.0)), 1.0);
    o_surfIdx = uvec4(0u);
    o_isoValue = vec4(0.0);
}
