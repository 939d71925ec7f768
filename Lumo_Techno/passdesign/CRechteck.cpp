/*
 * Builds the upper right quarter of a rectangle with rounded corners, from the top on the symmetry
 * axis to the side on the parting line. With CS_ROUND_EDGES top and side are shallow arcs joined
 * by a corner arc, otherwise they are straight edges. Sizes and radii go into the record before
 * the checks, so they change even when the shape is refused.
 */
#include "Lumo_Techno/passdesign/CRechteck.h"

#include "Lumo_Techno/passdesign/ContourHelpers.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "geometry/core/CEdge.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"

#include <cmath>
#include <memory>

KS_IMPLEMENT_DYNCREATE(CRechteck, CQuerschnitt)

CRechteck::CRechteck()
{
    data.type = CS_RECTANGLE;
    data.widthToHeight = 1.5;
}

bool CRechteck::BuildShapeContour()
{
    const double k = Effective();
    const double h = data.Height(k) / 2.0;
    const double w = h * data.widthToHeight;
    data.contourHalfHeight = h;
    data.halfWidth = data.outerExtent = w;
    const double d = data.optionRadiusDiagonal ? data.radiusDiagonal : data.DiagonalRadius(k);
    data.radiusDiagonal = data.cornerRadius = d;
    if (h < d || w < d)
        return false;
    CComposite& c = Working();
    if (data.type & CS_ROUND_EDGES) {
        if (!data.optionRadiusTop)
            data.radiusTop = data.TopRadius(k);
        if (!data.optionRadiusSide)
            data.radiusSide = data.SideRadius(k);
        // The last bound is the top radius at which the corner arc, touching x = w, has its centre
        // on the parting line; a smaller one would push it below. For h = 10, w = 15 and d = 2 it
        // is 16.56.
        if (w > data.radiusTop || h > data.radiusSide ||
            data.radiusTop < ((w * w + h * h) / 2.0 - d * w) / (h - d))
            return false;
        auto top = std::make_unique<CCircle>(CVertex(0, h - data.radiusTop, 0), -data.radiusTop);
        auto side = std::make_unique<CCircle>(CVertex(w - data.radiusSide, 0, 0), -data.radiusSide);
        std::unique_ptr<CCircle> corner(CCircle::FromTwoCirclesFillet(*top, *side, -d));
        if (!corner)
            return false;
        SetArcStartAtTangentAngle(*top, 0.0);
        top->end = corner->start;
        side->start = corner->end;
        SetArcEndAtAngle(*side, 0.0);
        data.outerExtent = 2.0 * (std::hypot(corner->center.x, corner->center.y) + d);
        c.Add(top.release());
        c.Add(corner.release());
        c.Add(side.release());
        return true;
    }
    data.radiusTop = data.radiusSide = 0.0;
    c.Add(new CEdge(CVertex(0, h, 0), CVertex(w - d, h, 0)));
    // For h = 10, w = 15 and d = 2 the corner runs from (13, 10) to (15, 8).
    c.Add(NewClockwiseArc(CVertex(w - d, h - d, 0), d, CVertex(w - d, h, 0), CVertex(w, h - d, 0)));
    c.Add(new CEdge(CVertex(w, h - d, 0), CVertex(w, 0, 0)));
    data.outerExtent = std::hypot(h - d, w - d) + d;
    return true;
}
