/*
 * Resolves a resource number in two steps, from number to file name by table search and from file
 * name to embedded source.
 */
#include "render/ShaderResources.h"

namespace {

struct SShaderResource {
    int id;
    std::string_view file;
};

// The search is linear and the first match wins, so order is free but numbers must be unique.
constexpr SShaderResource kResources[] = {
    {443, "common.glsl"},    {361, "standard.vert"},       {360, "standard.frag"},
    {410, "unshaded.frag"},  {364, "quad2d.vert"},         {362, "overlay.frag"},
    {442, "background.frag"}, {441, "triangle_edges.geom"}, {501, "normals.geom"},
    {440, "point_cross.geom"}, {414, "grid.vert"},          {413, "grid.frag"},
};

} // namespace

std::string_view ShaderResourceFile(int id)
{
    for (const SShaderResource& r : kResources)
        if (r.id == id)
            return r.file;
    return {};
}

std::string_view LoadShaderResource(int id)
{
    const std::string_view file = ShaderResourceFile(id);
    return file.empty() ? std::string_view{} : FindShaderResource(file);
}
