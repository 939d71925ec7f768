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

uniform sampler1D isoColors;
uniform sampler2DArray isoMap;
uniform sampler2D u_colorTexture;

uniform uvec4 u_surfIdx;
uniform bool u_isoColors;
uniform bool u_uvData;
uniform bool u_markBackFaces = true;
uniform vec2 u_isoColorLimits;
uniform vec2 u_textureScale = vec2(1.0);

in VertexData { VERTEX_DATA_MEMBERS } vIn;

layout(location = 0) out vec4 o_fragColor;
layout(location = 1) out uvec4 o_surfIdx;
layout(location = 2) out vec4 o_isoValue;

subroutine vec4 getColor();
subroutine uniform getColor u_getColor;

subroutine(getColor) vec4 s_getMaterialColor()
{
    vec4 texel = texture(u_colorTexture, u_textureScale * vIn.uv);
    return mix(u_material.diffuseColor, texel, texel.a);
}

subroutine(getColor) vec4 s_getPatchColor()
{
    return mix(s_getMaterialColor(), vIn.color, vIn.color.a);
}

vec3 Shade(vec4 base)
{
    vec3 eye = -normalize(vIn.position);
    vec3 normal = gl_FrontFacing ? vIn.normal : -vIn.normal;
    vec3 color = vec3(0.0);
    for (int i = 0; i < 5; ++i) {
        vec3 L = normalize(u_lights[i].direction.xyz);
        vec3 intensity = u_lights[i].intensity.rgb;
        float d = dot(-L, normal);
        color += intensity * u_material.ambientColor.rgb;
        if (d > 0.0) {
            color += intensity * base.rgb * d;
            float highlight = max(0.0, dot(reflect(-L, normal), eye));
            color += intensity * u_material.specularColor.rgb * pow(highlight, u_material.shininess);
        }
    }
    // Back faces show pink stripes, so that a surface seen from behind is
    // recognised at once; the inside of a closed body is left unmarked.
    if (u_markBackFaces && !gl_FrontFacing && int(abs(vIn.position.x + vIn.position.y + vIn.position.z)) % 20 < 3)
        color = vec3(1.0, 0.5, 1.0);
    return color;
}

void main()
{
    vec4 base = u_getColor();
    vec3 lit = Shade(base);
    o_fragColor = vec4(lit, base.a);
    o_surfIdx = uvec4(u_surfIdx.x, u_surfIdx.y, uint(vIn.patchNum), 0u);
    o_isoValue = vec4(0.0);

    if (u_isoColors) {
        float v = texture(isoMap, vIn.isoCoords).r;
        if (isnan(v))
            return;
        o_isoValue = vec4(v, 0.0, 0.0, 1.0);
        // The limits land on the centres of the second and the second-to-last
        // ramp texel; the outer texels are kept for values outside them.
        float size = float(textureSize(isoColors, 0));
        float m = 1.5 / size;
        float t;
        if (v < u_isoColorLimits.x)
            t = 0.0;
        else if (v > u_isoColorLimits.y)
            t = 1.0;
        else
            t = m + (1.0 - 2.0 * m) * (v - u_isoColorLimits.x) / (u_isoColorLimits.y - u_isoColorLimits.x);
        vec4 ramp = texture(isoColors, t);
        o_fragColor.rgb = mix(lit, ramp.rgb, step(0.5, ramp.a));
    }
    if (u_uvData)
        o_isoValue = vec4(o_isoValue.r, vIn.uv.x, vIn.uv.y, 1.0);
}
