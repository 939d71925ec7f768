#pragma once
// Where a product's body stands in the plan's 3D overview: two placements,
// each an origin and a rotation (about +X for the first, about -Z for the
// second). Radians and mm.

#include <array>

struct SProductPlacement {
    double angle1 = 0.0;
    double angle2 = 0.0;
    std::array<double, 3> point1{};
    std::array<double, 3> point2{};
};
