#pragma once
// Lights and material as the shaders' MaterialInfo block lays them out
// (std140, 224 bytes), so the block is uploaded as one copy.

#include <cstdint>

struct Light {
    float direction[4];
    float intensity[4];
};

struct Material {
    float ambientColor[4];
    float diffuseColor[4];
    float specularColor[4];
    float shininess;
    float padding[3];
};

struct SMaterialInfoBlock {
    Light lights[5];
    Material material;
};
static_assert(sizeof(SMaterialInfoBlock) == 224, "MaterialInfo block layout");

// The material of an entity colour word (red in bits 0-7, alpha in 24-31):
// ambient 0.1, diffuse the colour, specular 0.5, shininess 60. An alpha byte
// below 0.01 * 255 (the default 0 or 1 of entity colours) is opaque.
Material MaterialFromColor(uint32_t color);
