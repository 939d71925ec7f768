/*
 * Builds a quarter of the flat square's contour, running from the top point (0, c) to the side
 * point (c, 0), where c is half the side. Size and corner radius are settled first; then the
 * contour becomes either three arcs or an edge, a corner arc and an edge. Nothing is added to the
 * working contour until the last check has passed, but a false return can leave data partly
 * updated.
 */
#include "Lumo_Techno/passdesign/CFlach.h"

#include "Lumo_Techno/passdesign/ContourHelpers.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/ShapeFormulas.h"
#include "geometry/core/CEdge.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"

#include <cmath>
#include <memory>
#include <numbers>

KS_IMPLEMENT_DYNCREATE(CFlach, CQuerschnitt)

CFlach::CFlach()
{
    data.type = CS_SQUARE_FLAT;
}

bool CFlach::BuildShapeContour()
{
    const double k = Effective();
    const bool round = (data.type & CS_ROUND_EDGES) != 0;
    // Without round edges and without optionRadiusSide, a sizeParameter of 360 and k = 0.9 give a
    // side of sqrt(400) = 20, so c = 10.
    const double c = (round ? RoundedSquareCorrection(data.SquareSize(data.sizeParameter, k, true))
                            : std::sqrt(data.optionRadiusSide
                                            ? data.radiusSide * data.radiusSide * kCornerLoss + data.productArea
                                            : data.sizeParameter / k)) /
                     2.0;
    data.contourHalfHeight = data.halfWidth = data.halfSide = c;
    const double d = data.optionRadiusDiagonal ? data.radiusDiagonal : data.DiagonalRadius(k);
    data.cornerRadius = d;
    if (c < d)
        return false;
    data.radiusDiagonal = d;
    CComposite& w = Working();
    if (round) {
        if (!data.optionRadiusTop)
            data.radiusTop = data.TopRadius(k);
        if (!data.optionRadiusSide)
            data.radiusSide = data.SideRadius(k);
        if (c > data.radiusTop || c > data.radiusSide)
            return false;
        auto top = std::make_unique<CCircle>(CVertex(0, c - data.radiusTop, 0), -data.radiusTop);
        auto side = std::make_unique<CCircle>(CVertex(c - data.radiusSide, 0, 0), -data.radiusSide);
        std::unique_ptr<CCircle> corner(CCircle::FromTwoCirclesFillet(*top, *side, -d));
        if (!corner)
            return false;
        SetArcStartAtTangentAngle(*top, 0.0);
        // Trims both long arcs to the points where the fillet touches them, so that the three arcs
        // join without a gap.
        top->end = corner->start;
        side->start = corner->end;
        SetArcEndAtAngle(*side, 0.0);
        data.outerExtent = std::hypot(corner->center.x, corner->center.y) + d;
        w.Add(top.release());
        w.Add(corner.release());
        w.Add(side.release());
        return true;
    }
    data.radiusTop = data.radiusSide = 0.0;
    w.Add(new CEdge(CVertex(0, c, 0), CVertex(c - d, c, 0)));
    w.Add(NewClockwiseArc(CVertex(c - d, c - d, 0), d, CVertex(c - d, c, 0), CVertex(c, c - d, 0)));
    w.Add(new CEdge(CVertex(c, c - d, 0), CVertex(c, 0, 0)));
    // Distance of the corner arc's centre from the origin plus its radius: c = 10 and d = 2 give 8
    // * 1.414 + 2 = 13.31.
    data.outerExtent = (c - d) * std::numbers::sqrt2 + d;
    return true;
}
