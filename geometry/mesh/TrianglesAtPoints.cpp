/*
 * Builds the table as a counting sort: one sweep over the corners counts the triangles of each
 * point, a running sum turns the counts into start offsets, and a second sweep puts the triangle
 * numbers in place. Both sweeps must filter corners by the same FirstMention test, or the entries
 * filled would not match those counted.
 */
#include "geometry/mesh/TrianglesAtPoints.h"

#include "geometry/mesh/MeshIndexMaps.h"

#include <algorithm>

namespace {

// Whether corner k names a point that no earlier corner of the triangle names.
bool FirstMention(const std::array<int, 3>& v, int k)
{
    return v[Slot(k)] >= 0 && (k < 1 || v[Slot(k)] != v[0]) && (k < 2 || v[Slot(k)] != v[1]);
}

std::vector<std::array<int, 3>> CornersOf(const std::vector<CTripel>& mesh, std::array<int, 3> CTripel::*triple)
{
    std::vector<std::array<int, 3>> corners;
    corners.reserve(mesh.size());
    for (const CTripel& t : mesh)
        corners.push_back(t.*triple);
    return corners;
}

} // namespace

STrianglesAtPoints::STrianglesAtPoints(const std::vector<CTripel>& mesh, std::array<int, 3> CTripel::*triple)
    : STrianglesAtPoints(CornersOf(mesh, triple))
{
}

STrianglesAtPoints::STrianglesAtPoints(const std::vector<std::array<int, 3>>& corners)
{
    int largest = -1;
    for (const std::array<int, 3>& v : corners)
        for (const int i : v)
            largest = std::max(largest, i);
    // Sized for at least one point, so an empty mesh still gives two zeros and back() and end() -
    // 1 below stay valid.
    first.assign(Slot(std::max(largest + 1, 1)) + 1, 0);
    for (const std::array<int, 3>& v : corners)
        for (int k = 0; k < 3; ++k)
            if (FirstMention(v, k))
                ++first[Slot(v[Slot(k)]) + 1];
    // Counts of 2, 0 and 1, held as 0, 2, 0, 1, become the starts 0, 2, 2, 3.
    for (std::size_t p = 1; p < first.size(); ++p)
        first[p] += first[p - 1];
    triangles.resize(Slot(first.back()));
    std::vector<int> next(first.begin(), first.end() - 1);
    // Going through the triangles in ascending order is what leaves each point's list sorted.
    for (std::size_t t = 0; t < corners.size(); ++t)
        for (int k = 0; k < 3; ++k)
            if (FirstMention(corners[t], k))
                triangles[Slot(next[Slot(corners[t][Slot(k)])]++)] = static_cast<int>(t);
}
