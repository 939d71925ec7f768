#pragma once
// The patch net of a Bezier surface is the generic grid CMatrix2D<CPatch>:
// patch (c, r) is cell (c, r), one patch per knot span in u and v. Its line
// operations (Insert, Remove, Resize, Reverse, Transpose, Rotate, ForEach,
// Swap) come from the grid template and move whole patches; none of them
// changes a patch's control points, so a caller that reverses or transposes
// the net also reverses or transposes the patches themselves.

#include "geometry/core/CMatrix2D.h"
#include "geometry/surfaces/CPatch.h"

#include <utility>

// Exchanges two patches of one net or of two live nets.
inline void SwapPatches(CPatch& a, CPatch& b) noexcept
{
    std::swap(a, b);
}
