// Members of the VertexData block that every stage hands to the next one.
// A macro, so that each stage can declare the block with its own direction
// and array size.
#define VERTEX_DATA_MEMBERS \
    vec3 position; \
    vec3 normal; \
    vec2 uv; \
    vec3 modelPosition; \
    vec3 modelNormal; \
    vec3 isoCoords; \
    flat vec4 color; \
    flat int patchNum; \
    flat int typside;
