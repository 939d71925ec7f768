#pragma once
// The triangles at each point of a mesh, ascending, as one flat table: the
// triangles of point p are entries first[p] .. first[p + 1] - 1. A triangle
// naming a point twice is listed once there; corners without a point (-1)
// are left out. The same lists as the rows of the linked incidence matrix
// (CTrirep::BuildIncidence), made in two sweeps without a node per entry:
// the welding of a merged mesh builds them on every stitch pass.

#include "geometry/mesh/CTripel.h"

#include <array>
#include <vector>

struct STrianglesAtPoints {
    std::vector<int> first;
    std::vector<int> triangles;

    STrianglesAtPoints(const std::vector<CTripel>& mesh, std::array<int, 3> CTripel::*triple);
    // The same of the triangles' corners given alone, a triangle an entry.
    explicit STrianglesAtPoints(const std::vector<std::array<int, 3>>& corners);

    int Count(int point) const { return first[static_cast<std::size_t>(point) + 1] - first[static_cast<std::size_t>(point)]; }
    const int* Begin(int point) const { return triangles.data() + first[static_cast<std::size_t>(point)]; }
    const int* End(int point) const { return triangles.data() + first[static_cast<std::size_t>(point) + 1]; }
};
