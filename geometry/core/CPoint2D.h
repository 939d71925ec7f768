#pragma once
// 2D point of the mass-distribution curves: x along the part's axis, y the
// value of the curve there (an area, for most curves).

struct CPoint2D {
    double x = 0.0;
    double y = 0.0;

    constexpr CPoint2D() = default;
    constexpr CPoint2D(double ax, double ay) : x(ax), y(ay) {}

    friend constexpr bool operator==(const CPoint2D&, const CPoint2D&) = default;
};
