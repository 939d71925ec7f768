#pragma once
// The shader sources compiled into the renderer (render/shaders/), by their
// resource number or file name.

#include <string_view>

// The bytes of an embedded shader file by its name ("standard.frag"); empty
// for any other name. Generated at build time.
std::string_view FindShaderResource(std::string_view fileName);

// The file name of a shader resource number (443 common.glsl, 361 standard
// vertex shader, ...); empty for an unknown number.
std::string_view ShaderResourceFile(int id);
// The source of a resource number; empty when missing.
std::string_view LoadShaderResource(int id);
