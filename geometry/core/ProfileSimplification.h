#pragma once
// Mass-distribution profiles: points (x, A), x ascending, A the cross-section
// area at x. The point list's SimplifyAreaPreserving and ToRadiusDistribution
// work on these; the list form forwards to the functions here.

#include "geometry/core/CVertex.h"

#include <vector>

// Thins a densely sampled profile into few pieces, each keeping the area under
// the input over its own stretch. Profiles of at most two points stay as they
// are. Callers follow with RemoveClosePoints(0.01) and
// RemoveCollinearAlongChords(0.01).
void SimplifyAreaPreserving(std::vector<CVertex>& profile);

// Replaces an (x, A) profile by (radius level, length) points: for every
// radius level the length of the part whose radius is at least that level,
// closed by (largest level, 0). A negative area gives a NaN radius.
void ToRadiusDistribution(std::vector<CVertex>& profile);
