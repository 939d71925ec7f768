/*
 * Builds one quarter of an oval outline, a flat arc from the top that runs over into a tighter arc
 * ending at the width. The options for given radii select one of four constructions. Each yields
 * the two arcs and the junction where they touch, and a common ending trims them and appends them
 * to the working contour. When no touching arc is found, the build returns false.
 */
#include "Lumo_Techno/passdesign/COval.h"

#include "Lumo_Techno/passdesign/ContourHelpers.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/ShapeFormulas.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

KS_IMPLEMENT_DYNCREATE(COval, CQuerschnitt)

COval::COval()
{
    data.type = CS_OVAL;
    data.widthToHeight = 2.0;
}

bool COval::BuildShapeContour()
{
    const double k = Effective();
    double h = data.Height(k) / 2.0;
    double w = h * data.widthToHeight;
    data.contourHalfHeight = h;
    data.halfWidth = data.outerExtent = w;
    if (!data.optionRadiusTop)
        data.radiusTop = data.TopRadius(k);
    if (!data.optionRadiusSide)
        data.radiusSide = data.SideRadius(k);
    CComposite& c = Working();
    if (h >= w) {
        c.Add(NewClockwiseArc(CVertex(0, 0, 0), h, CVertex(0, h, 0), CVertex(h, 0, 0)));
        data.halfWidth = data.outerExtent = h;
        return true;
    }

    std::unique_ptr<CCircle> top, side;
    CVertex junction;
    if (data.optionRadiusSide && data.optionRadiusTop) {
        // Both radii given: the half width that encloses the area.
        const double m = EqualAreaDiameter(data.sizeParameter) / 2.0;
        // Keeps the circle of equal area between the two radii: m = 10 allows a side radius of at
        // most 9 and a top radius of at least 11.
        data.radiusSide = std::min(data.radiusSide, std::floor(m - 0.1));
        data.radiusTop = std::max(data.radiusTop, std::ceil(m + 0.1));
        const double R = data.radiusTop, s0 = data.radiusSide;
        double lo = m, hi = R, g = m, H = h;
        const int steps = BisectionSteps(R - m);
        for (int i = 0; i < steps && i < kMaxBisectionSteps; ++i) {
            g = (lo + hi) / 2.0;
            // The arcs touch when their centres are p apart; q is the horizontal and D the
            // vertical part. R = 20, s = 5 and g = 14 give p = 15, q = 9, D = 12 and a half height
            // H of 8.
            const double s = std::min(g, s0), p = R - s, q = g - s;
            const double D = std::sqrt(p * p - q * q);
            H = R - D;
            const double phi = std::asin(D / p);
            // The right side is the enclosed area, about 345.2 in that example. It grows with g up
            // to the full circle at g = R, so a larger wanted size moves the lower bound up.
            if (data.sizeParameter > std::numbers::pi * R * R - 2.0 * (phi * (s + R) * p + q * D))
                lo = g;
            else
                hi = g;
        }
        data.contourHalfHeight = h = H;
        data.halfWidth = w = g;
        top.reset(NewClockwiseArc(CVertex(0, H - R, 0), R, CVertex(0, H, 0), CVertex(0, H, 0)));
        side.reset(CCircle::FromPointTangentCircle(*top, CVertex(g, 0, 0), CVektor(0, -1, 0)));
        if (!side)
            return false;
        junction = side->start;
    } else if (data.optionRadiusSide) {
        data.radiusSide = std::min(data.radiusSide, h - 0.1);
        side.reset(CCircle::NewExact(CVertex(w - data.radiusSide, 0, 0), CVertex(w, 0, 0), CVertex(w, 0, 0),
                                     data.radiusSide));
        top.reset(CCircle::FromPointTangentCircle(*side, CVertex(0, h, 0), CVektor(-1, 0, 0)));
        if (!top)
            return false;
        top->Reverse();
        side->Reverse();
        data.radiusTop = std::fabs(top->radius);
        junction = top->end;
    } else if (data.optionRadiusTop) {
        const double c0 = h - data.radiusTop;
        // The widest half width that leaves room for a side arc of radius 1: h = 19 and a top
        // radius of 26 give c0 = -7 and a limit of 24 + 1 = 25.
        const double limit = std::sqrt((data.radiusTop - 1.0) * (data.radiusTop - 1.0) - c0 * c0) + 1.0;
        if (w > limit)
            data.halfWidth = w = limit;
        top.reset(NewClockwiseArc(CVertex(0, c0, 0), data.radiusTop, CVertex(0, h, 0), CVertex(0, h, 0)));
        side.reset(CCircle::FromPointTangentCircle(*top, CVertex(w, 0, 0), CVektor(0, -1, 0)));
        if (!side)
            return false;
        data.radiusSide = std::fabs(side->radius);
        junction = side->start;
    } else {
        const double R = data.radiusTop, e = data.radiusSide;
        top.reset(NewClockwiseArc(CVertex(0, h - R, 0), R, CVertex(0, h, 0), CVertex(0, h, 0)));
        side.reset(NewClockwiseArc(CVertex(w - e, 0, 0), e, CVertex(w, 0, 0), CVertex(w, 0, 0)));
        const CVektor ray = Normalized(side->center - top->center);
        // This point lies on the top arc as well only if the centres are R - e apart, so the two
        // formula radii have to match.
        junction = side->center + e * ray;
    }
    SetArcStartAtTangentAngle(*top, 0.0);
    top->end = junction;
    side->start = junction;
    SetArcEndAtAngle(*side, 0.0);
    data.halfWidth = data.outerExtent = std::fabs(side->end.x);
    c.Add(top.release());
    c.Add(side.release());
    return true;
}
