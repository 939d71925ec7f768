#pragma once
// The drawn line segments of one geometry leaf: the strips of its wireframe
// (made where it has none yet), each pair of neighbouring points a segment.
// The sheet's clearance and its cutting into pieces both read lines so.

#include "geometry/core/CGeo.h"
#include "geometry/mesh/CWireframe.h"

#include <cstddef>

// Calls segment(p, q) for every segment of the leaf's wireframe, p and q the
// wireframe's points (x, y, z).
template <class F>
void ForEachWireSegment(CGeo& leaf, F segment)
{
    const CWireframe* made = leaf.GetOrGenWireframe();
    if (!made)
        return;
    const CWireframe& wire = *made;
    std::size_t first = 0;
    for (int count : wire.stripCounts) {
        if (count <= 0 || first + static_cast<std::size_t>(count) > wire.points.size())
            break;
        for (int k = 1; k < count; ++k)
            segment(wire.points[first + static_cast<std::size_t>(k) - 1], wire.points[first + static_cast<std::size_t>(k)]);
        first += static_cast<std::size_t>(count);
    }
}
