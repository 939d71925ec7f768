#include "geometry/mesh/TrianglesAtPoints.h"

#include "geometry/mesh/MeshIndexMaps.h"

#include <algorithm>

namespace {

// Whether corner k names a point that no earlier corner of the triangle names.
bool FirstMention(const std::array<int, 3>& v, int k)
{
    return v[Slot(k)] >= 0 && (k < 1 || v[Slot(k)] != v[0]) && (k < 2 || v[Slot(k)] != v[1]);
}

} // namespace

STrianglesAtPoints::STrianglesAtPoints(const std::vector<CTripel>& mesh, std::array<int, 3> CTripel::*triple)
{
    const int points = std::max(LargestIndex(mesh, triple) + 1, 1);
    first.assign(Slot(points) + 1, 0);
    for (const CTripel& t : mesh)
        for (int k = 0; k < 3; ++k)
            if (FirstMention(t.*triple, k))
                ++first[Slot((t.*triple)[Slot(k)]) + 1];
    for (std::size_t p = 1; p < first.size(); ++p)
        first[p] += first[p - 1];
    triangles.resize(Slot(first.back()));
    std::vector<int> next(first.begin(), first.end() - 1);
    for (std::size_t t = 0; t < mesh.size(); ++t)
        for (int k = 0; k < 3; ++k)
            if (FirstMention(mesh[t].*triple, k))
                triangles[Slot(next[Slot((mesh[t].*triple)[Slot(k)])]++)] = static_cast<int>(t);
}
