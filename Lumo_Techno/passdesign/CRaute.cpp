/*
 * Builds the upper right quarter of a rhomb, from the top on the symmetry axis clockwise to the
 * side on the parting line. Both variants start from a sharp rhomb enlarged by what the corner
 * radii cut away, then join a top piece, a flank and a side piece. The flank is an arc if the type
 * has CS_ROUND_EDGES and a straight edge otherwise. Pieces enter the working contour only after
 * the checks, so a refused shape adds none, although radii in the record may already have changed.
 */
#include "Lumo_Techno/passdesign/CRaute.h"

#include "Lumo_Techno/passdesign/ContourHelpers.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/ShapeFormulas.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/Line3D.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

KS_IMPLEMENT_DYNCREATE(CRaute, CQuerschnitt)

CRaute::CRaute()
{
    data.type = CS_RHOMB;
}

bool CRaute::BuildShapeContour()
{
    constexpr double kPi = std::numbers::pi;
    const double k = Effective();
    const double A = data.sizeParameter, c = data.widthToHeight;
    const double rt = data.RhombTopRadius(A, k, c), rs = data.RhombSideRadius(A, k, c);
    // The record shows the radii in force, so that switching an option on
    // starts from the radius the contour has.
    if (!data.optionRadiusTop)
        data.radiusTop = rt;
    if (!data.optionRadiusSide)
        data.radiusSide = rs;
    data.cornerRadius = rt;
    CComposite& w = Working();
    if (data.type & CS_ROUND_EDGES) {
        const double phi = std::atan(1.0 / c), t = std::tan(phi);
        // Half diagonals l and h enclose the area 2 * l * h, with h = t * l. The rt and rs terms
        // add back half the area lost at the corners. With both radii 0, A = 200 and c = 2, h is
        // 7.07 and l is 14.14, which gives 200 again.
        const double h = std::sqrt(t * (rt * rt * (t - phi) + A / 2.0 + (1.0 / t + phi - kPi / 2.0) * rs * rs));
        const double l = h / t;
        if (!data.optionRadiusDiagonal)
            data.radiusDiagonal = data.DiagonalRadius(k);
        const double rd = data.radiusDiagonal;
        if (l > rd || h > rd)
            return false;
        const Line3D l1(CVertex(-l, 0, 0), CVektor(l, h, 0));
        const Line3D l2(CVertex(0, h, 0), CVektor(l, -h, 0));
        const Line3D l3(CVertex(l, 0, 0), CVektor(-l, -h, 0));
        std::unique_ptr<CCircle> top(CCircle::FromLineLineFillet(l1, l2, -rt));
        std::unique_ptr<CCircle> side(CCircle::FromLineLineFillet(l2, l3, -rs));
        if (!top || !side)
            return false;
        std::unique_ptr<CCircle> flank(CCircle::FromTwoCirclesFillet(*top, *side, -rd));
        if (!flank)
            return false;
        // The flank has to start right of the axis, end above the parting line and not run
        // backwards; otherwise the three arcs do not form a quarter.
        if (flank->start.x < 0.0 || flank->end.y < 0.0 || flank->GetStartTangent().x < 0.0)
            return false;
        SetArcStartAtTangentAngle(*top, 0.0);
        top->end = flank->start;
        side->start = flank->end;
        SetArcEndAtAngle(*side, 0.0);
        data.contourHalfHeight = std::fabs(top->start.y);
        data.halfWidth = std::fabs(side->end.x);
        // The point of the flank circle farthest from the origin lies on the ray through its
        // centre, one radius beyond it.
        data.outerExtent = std::hypot(flank->center.x, flank->center.y) + rd;
        w.Add(top.release());
        w.Add(flank.release());
        w.Add(side.release());
        return true;
    }
    // Straight flanks: the ratio of the sharp rhomb whose rounded form has the asked ratio.
    const double upper = 2.0 * c;
    // Rounding shortens the long diagonal more, so the sharp ratio q is searched up to 2 * c. For
    // c = 1.5, A = 200 and both radii 2, the first q = 2 gives m = 11.93 and o = 6.97, a ratio of
    // 1.71, so hi drops to 2.
    double lo = 1.0, hi = upper, m = 0.0, o = 0.0;
    const int steps = BisectionSteps(upper - 1.0);
    for (int i = 0; i < steps && i < kMaxBisectionSteps; ++i) {
        const double q = (lo + hi) / 2.0;
        const double phi = std::atan(1.0 / q), t = std::tan(phi);
        const double v = (1.0 / t + phi - kPi / 2.0) * rs * rs + (t - phi) * rt * rt + A / 2.0;
        m = std::sqrt(v / t) - (1.0 / std::sin(phi) - 1.0) * rs;
        o = std::sqrt(v * t) - (1.0 / std::cos(phi) - 1.0) * rt;
        if (c > m / o)
            lo = q;
        else
            hi = q;
    }
    data.radiusDiagonal = 0.0;
    auto top = std::make_unique<CCircle>(CVertex(0, o - rt, 0), -rt);
    auto side = std::make_unique<CCircle>(CVertex(m - rs, 0, 0), -rs);
    auto flank = std::make_unique<CEdge>(*top, *side);
    if (flank->GetStartTangent().x < 0.0)
        return false;
    SetArcStartAtTangentAngle(*top, 0.0);
    top->end = flank->start;
    side->start = flank->end;
    SetArcEndAtAngle(*side, 0.0);
    data.contourHalfHeight = o;
    data.halfWidth = data.outerExtent = m;
    w.Add(top.release());
    w.Add(flank.release());
    w.Add(side.release());
    return true;
}
