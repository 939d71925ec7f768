#version 400

layout(std140, row_major) uniform Matrices {
    mat4 u_viewMatrix;
    mat4 u_modelMatrix;
    mat4 u_projectionMatrix;
    mat4 u_mvpInvMatrix;
};

in vec4 worldPosition;

layout(location = 0) out vec4 o_fragColor;
layout(location = 1) out uvec4 o_surfIdx;

void main()
{
    vec4 p = u_mvpInvMatrix * vec4(gl_FragCoord.xy, 0.0, 1.0);
    int x = int(floor(p.x * 1000.0));
    int y = int(floor(p.y * 1000.0));
    if (x % 10 != 0 || y % 10 != 0)
        discard;
    o_fragColor = vec4(1.0);
    o_surfIdx = uvec4(0u);
}
