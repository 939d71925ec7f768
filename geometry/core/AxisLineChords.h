#pragma once
// Chords of axis-parallel lines through a region of closed loops in the plane
// (x for u, y for v): the pieces of the line x = value (axis code 1 or 4) or
// y = value (2 or 5) inside the outer loop and outside every hole. The point
// list's AxisLineCrossings and the point matrix's AxisLineChords forward here.
//
// A line through a loop vertex would make the even-odd rule ambiguous; it is
// moved off the vertex by steps of 1e-10 to both sides and only what lies
// inside on both sides is kept.

#include "geometry/core/AxisCode.h"
#include "geometry/core/CVertex.h"

#include <cstddef>
#include <vector>

// Crossings of one loop with the line, ascending, so that consecutive pairs
// are the inside intervals. An open loop is closed on a copy first; a loop
// that cannot be closed (two points or fewer) and axis codes other than x and
// y give 0. Returns the number of values in out.
int AxisLineCrossings(const std::vector<CVertex>& loop, AxisCode axis, double value, std::vector<double>& out);

// Chords of a region: loops[0] is the outer loop, the others are holes. Throws
// std::out_of_range when there is no loop. Returns the number of values in
// out (start, end, start, end, ... ascending).
int AxisLineChords(const std::vector<CVertex>* loops, std::size_t loopCount, AxisCode axis, double value,
                   std::vector<double>& out);
