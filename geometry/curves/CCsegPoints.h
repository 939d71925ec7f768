#pragma once
// A chain's control points as a plain list and back, for the edits that
// rebuild the point row (order reduction, corner rounding). Reading stops at
// the grid's end, so a chain whose point count and grid disagree gives
// default points instead of a read past the grid.

#include "geometry/curves/CCseg.h"

#include <algorithm>
#include <vector>

inline std::vector<CVertex> ChainControlPoints(const CCseg& c)
{
    std::vector<CVertex> p(static_cast<std::size_t>(std::max(c.pointCount, 0)));
    const std::uint32_t have = c.controlPoints.GetColumns();
    for (std::size_t j = 0; j < p.size() && j < have; ++j)
        p[j] = c.controlPoints(static_cast<std::uint32_t>(j), 0);
    return p;
}

// The list becomes the chain's one-row grid and its point count; orders,
// segment table and knots are the caller's to fit.
inline void SetChainControlPoints(CCseg& c, const std::vector<CVertex>& p)
{
    c.pointCount = static_cast<std::int32_t>(p.size());
    c.controlPoints.Resize(static_cast<std::uint32_t>(p.size()), 1);
    for (std::size_t j = 0; j < p.size(); ++j)
        c.controlPoints(static_cast<std::uint32_t>(j), 0) = p[j];
}
