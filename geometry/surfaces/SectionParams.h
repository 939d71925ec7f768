#pragma once
// The family of parallel cutting planes of the mass distribution, passed to
// GenCutLines and copied by value wherever it is forwarded.
//
// Plane i of n lies at a cell centre of the range, except that the first
// and the last plane are placed where the caller says. Positions are
// measured along the normalised cutDirection.
//
// Section frame: x' = upDirection x cutDirection, y' = upDirection,
// z' = cutDirection, each normalised (not made orthogonal: that is the
// caller's affair); plane w is z' = w.

#include "geometry/core/CVertex.h"

#include <cstdint>

struct SectionParams {
    double rangeStart = 0.0;
    double rangeEnd = 0.0;
    double firstPlane = 0.0;  // position of plane 0
    double lastPlane = 0.0;   // position of the last plane
    std::int32_t planeCount = 2048;
    CVektor cutDirection{1.0, 0.0, 0.0};  // normal of the planes
    CVektor upDirection{0.0, 0.0, 1.0};   // second axis of the frame
    // Moves every plane by -0.0001234567, off faces that lie exactly on a
    // plane.
    bool shiftPlanes = false;

    static constexpr double kPlaneShift = 0.0001234567;

    void SetDefaults() { *this = SectionParams(); }

    // Position of plane i along cutDirection.
    double PlanePosition(int i) const
    {
        const int n = planeCount;
        double w;
        // A single plane is the first one, whatever index asks for it (the
        // plane-range test of a triangle asks for the index past the last).
        if (i == 0 || n <= 1)
            w = firstPlane;
        else if (n > 1 && i == n - 1)
            w = lastPlane;
        else {
            const double a = (i + 0.5) / n;
            w = (1.0 - a) * rangeStart + a * rangeEnd;
        }
        if (shiftPlanes)
            w -= kPlaneShift;
        return w;
    }

    // The frame axes x', y', z'.
    CVektor FrameX() const { return Normalized(Cross(upDirection, cutDirection)); }
    CVektor FrameY() const { return Normalized(upDirection); }
    CVektor FrameZ() const { return Normalized(cutDirection); }
};
