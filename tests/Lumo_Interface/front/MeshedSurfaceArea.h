#pragma once
// Area of what a surface keeps after trimming, measured on its own mesh; the
// export tests compare faces before and after a format copy with it.
#include "geometry/core/CTridesign.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CSurface.h"

#include <cstddef>

namespace importtest {

// Tessellates the surface under `design` and sums its kept triangles; 0 without a mesh.
inline double MeshedSurfaceArea(CSurface& surface, const CTridesign& design)
{
    surface.GenTrirep(design);
    CTrirep* mesh = surface.GetTrirep();
    if (!mesh)
        return 0.0;
    mesh->EvaluateVertices();
    double area = 0.0;
    for (const CTripel& t : mesh->triangles) {
        if (!t.kept)
            continue;
        const CVertex& a = mesh->vertices.at(static_cast<std::size_t>(t.vertexIndex[0]));
        const CVertex& b = mesh->vertices.at(static_cast<std::size_t>(t.vertexIndex[1]));
        const CVertex& c = mesh->vertices.at(static_cast<std::size_t>(t.vertexIndex[2]));
        area += 0.5 * Cross(b - a, c - a).Length();
    }
    return area;
}

} // namespace importtest
