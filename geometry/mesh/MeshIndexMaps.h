#pragma once
// Index-map helpers of the mesh: counting the vertices a triangle list
// uses, compacting a point list through a representative map, and the
// clustering of near-equal normals.

#include "geometry/core/CVertex.h"
#include "geometry/core/PointWelding.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

class CTripel;

// A list position from an index already known to be non-negative.
inline std::size_t Slot(int i)
{
    return static_cast<std::size_t>(i);
}

// The largest index of the triple over all triangles; -1 for none.
int LargestIndex(const std::vector<CTripel>& triangles, std::array<int, 3> CTripel::*triple);

// Number of distinct vertex indices (>= 0) used by the triangles, kept or not.
int CountReferencedVertices(const std::vector<CTripel>& triangles);

// One record per point: its distance to (1, 1, 1) and its index, ascending.
// Points closer than h have keys closer than h.
std::vector<KeyIndexPair> SortPointsByReferenceDistance(const std::vector<CVertex>& points);

// Representative map of welded points: in index order, every point joins
// the first earlier point that stands for its group and lies closer than
// the tolerance (or at distance 0), else it stands for a group itself.
// Points lie in cells twice the tolerance wide; a point looks only at the
// eight cells its tolerance ball can reach - its own first, then the one
// beside its nearer half in x, y, both, z, ... - and within a cell at the
// newest representative first. The cells come from the sorted point grid,
// so the cost stays near linear however the points lie. Non-finite points
// stay alone. Returns the number of points mapped to another one.
int WeldPointsByCells(const std::vector<CVertex>& points, double tolerance, std::vector<std::uint32_t>& map);

// Representative map of the points closer than 1e-4 to each other (the
// normal merge): pairs of nearest points join pass by pass, the point with
// fewer pairings merging into the other. Returns the number of points
// mapped to another one.
int ClusterNearPoints(const std::vector<CVektor>& points, std::vector<int>& map);

// Moves the representatives (map[i] == i) down in order, cuts the list to
// them and rewrites the map to the new positions. Returns the number of
// points that were mapped to another one; 0 leaves list and map untouched.
// A map entry that names no representative is a programming error.
template <class Point, class Index>
int CompactPointsByMap(std::vector<Point>& points, std::vector<Index>& map)
{
    if (map.size() != points.size())
        throw std::out_of_range("point map does not match the point list");
    int merged = 0;
    for (std::size_t i = 0; i < map.size(); ++i)
        if (static_cast<std::size_t>(map[i]) != i)
            ++merged;
    if (merged == 0)
        return 0;
    std::vector<Index> newIndex(points.size(), static_cast<Index>(-1));
    std::size_t next = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (static_cast<std::size_t>(map[i]) != i)
            continue;
        newIndex[i] = static_cast<Index>(next);
        points[next++] = points[i];
    }
    points.resize(next);
    for (std::size_t i = 0; i < map.size(); ++i) {
        const Index target = newIndex.at(static_cast<std::size_t>(map[i]));
        if (target == static_cast<Index>(-1))
            throw std::out_of_range("point map names no representative");
        map[i] = target;
    }
    return merged;
}
