#version 400

// Two triangles covering the screen, picked by the vertex number; no inputs.
const vec3 kCorners[6] = vec3[6](vec3(-1.0, -1.0, -1.0), vec3(1.0, 1.0, -1.0), vec3(-1.0, 1.0, -1.0),
                                 vec3(-1.0, -1.0, -1.0), vec3(1.0, -1.0, -1.0), vec3(1.0, 1.0, -1.0));

out vec3 position;

void main()
{
    position = kCorners[gl_VertexID];
    gl_Position = vec4(position, 1.0);
}
