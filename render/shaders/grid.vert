#version 400

layout(std140, row_major) uniform Matrices {
    mat4 u_viewMatrix;
    mat4 u_modelMatrix;
    mat4 u_projectionMatrix;
    mat4 u_mvpInvMatrix;
};

const vec3 kCorners[6] = vec3[6](vec3(-1.0, -1.0, -1.0), vec3(1.0, 1.0, -1.0), vec3(-1.0, 1.0, -1.0),
                                 vec3(-1.0, -1.0, -1.0), vec3(1.0, -1.0, -1.0), vec3(1.0, 1.0, -1.0));

out vec4 worldPosition;

void main()
{
    gl_Position = vec4(kCorners[gl_VertexID], 1.0);
    worldPosition = u_mvpInvMatrix * gl_Position;
}
