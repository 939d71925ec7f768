#pragma once
// The family of parallel cutting planes of the mass distribution, passed to
// GenCutLines and copied by value wherever it is forwarded.
//
// Plane i of n lies at a cell centre of the range, except that the first
// and the last plane are placed where the caller says. Positions are
// measured along the normalised cutDirection.
//
// Section frame: z' = cutDirection, y' = the part of upDirection
// perpendicular to it, x' = y' x z', each normalised; plane w is z' = w.
// An up direction that leans towards the cut direction would make the frame
// a shear, which distorts every section: only its perpendicular part counts.
// One along the cut direction (or none) sets no frame at all; the sections
// of a plane family do not depend on it, so the world axis farthest from the
// cut direction stands in.

#include "geometry/core/CVertex.h"

#include <cmath>
#include <cstdint>
#include <memory>

class CSectionStandIns;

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
    // Where the surfaces keep the Bezier forms they are cut through for the
    // next family of planes; null: each cut converts afresh.
    std::shared_ptr<CSectionStandIns> standIns;
    // Blocks of planes per thread of the team that a surface many planes
    // cross is cut in (when it is cut in a team at all).
    std::int32_t planeBlocksPerThread = 2;

    static constexpr double kPlaneShift = 0.0001234567;

    // The shift of shiftPlanes: kPlaneShift, and on ranges shorter than 1
    // the same share of the range (an absolute shift moved the planes off
    // bodies smaller than itself).
    double PlaneShift() const
    {
        const double span = std::fabs(rangeEnd - rangeStart);
        return span > 0.0 && span < 1.0 ? kPlaneShift * span : kPlaneShift;
    }

    void SetDefaults() { *this = SectionParams(); }

    // Whether the planes have a normal: a cut direction of finite, non-zero
    // length. Without one there is no plane family to cut with.
    bool HasCutDirection() const
    {
        const double len = cutDirection.Length();
        return len > 0.0 && len <= 1e300;
    }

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
            w -= PlaneShift();
        return w;
    }

    // The frame axes x', y', z' (orthonormal, right-handed, for any cut
    // direction that is a finite vector other than zero).
    CVektor FrameX() const { return Normalized(Cross(FrameY(), FrameZ())); }
    CVektor FrameY() const
    {
        const CVektor z = FrameZ();
        const double upLength = upDirection.Length();
        CVektor y = upDirection - Dot(upDirection, z) * z;
        if (!(y.Length() > 1e-9 * upLength)) {
            // The world axis least aligned with z.
            const double ax = std::fabs(z.x), ay = std::fabs(z.y), az = std::fabs(z.z);
            const CVektor axis = ax <= ay && ax <= az ? CVektor(1, 0, 0) : (ay <= az ? CVektor(0, 1, 0) : CVektor(0, 0, 1));
            y = axis - Dot(axis, z) * z;
        }
        return Normalized(y);
    }
    CVektor FrameZ() const { return Normalized(cutDirection); }
};
