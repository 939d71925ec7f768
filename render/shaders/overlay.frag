#version 400

uniform sampler2D uiTexture;
uniform int transparent;

in vec3 position;

layout(location = 0) out vec4 o_fragColor;
layout(location = 1) out uvec4 o_surfIdx;
layout(location = 2) out vec4 o_isoValue;

void main()
{
    // The overlay image is stored top row first; GL counts rows from the bottom.
    vec2 coord = 0.5 * (position.xy + 1.0);
    vec4 color = texture(uiTexture, vec2(coord.x, 1.0 - coord.y));
    // The 2D layer delivers premultiplied colours; blending multiplies by
    // alpha once more, so they are divided back first.
    if (color.a > 0.0)
        color.rgb /= color.a;
    if (transparent == 0)
        color.a = 1.0;
    else if (color.a < 0.1)
        discard;
    o_fragColor = color;
    o_surfIdx = uvec4(0u);
    o_isoValue = vec4(0.0);
}
