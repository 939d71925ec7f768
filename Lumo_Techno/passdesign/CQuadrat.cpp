/*
 * Builds one quarter of a square standing on its corner, clockwise: a fillet at the top, a flank
 * and a fillet at the side. The type flag for round edges decides whether the flank is a straight
 * edge or a large arc. Neighbouring flanks are laid out as full lines or circles and the fillets
 * fitted between them; where one cannot be fitted, the build returns false.
 */
#include "Lumo_Techno/passdesign/CQuadrat.h"

#include "Lumo_Techno/passdesign/ContourHelpers.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/ShapeFormulas.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/Line3D.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"

#include <cmath>
#include <memory>
#include <numbers>

KS_IMPLEMENT_DYNCREATE(CQuadrat, CQuerschnitt)

CQuadrat::CQuadrat()
{
    data.type = CS_SQUARE;
}

bool CQuadrat::BuildShapeContour()
{
    const double k = Effective();
    const bool round = (data.type & CS_ROUND_EDGES) != 0;
    if (!data.optionRadiusTop)
        data.radiusTop = data.TopRadius(k);
    if (!data.optionRadiusSide)
        data.radiusSide = data.SideRadius(k);
    const double size = data.SquareSize(data.sizeParameter, k, round);
    const double provisional = size / 2.0;
    data.contourHalfHeight = data.halfWidth = provisional;
    // Without round edges and without a given side radius, size 90 and k = 0.9 give a side of 10
    // and s = 5.
    const double s = round ? RoundedSquareCorrection(size) / 2.0
                           : std::sqrt(data.optionRadiusSide
                                           ? data.radiusSide * data.radiusSide * kCornerLoss + data.productArea
                                           : data.sizeParameter / k) / 2.0;
    data.outerExtent = data.halfSide = s;
    data.cornerRadius = data.radiusSide;
    if (s < data.radiusTop || s < data.radiusSide)
        return false;

    CComposite& c = Working();
    std::unique_ptr<CCircle> top, side;
    std::unique_ptr<CGeo> middle;
    if (!round) {
        data.radiusDiagonal = 0.0;
        // Half the diagonal: s = 10 puts the corners 14.14 from the origin. The lines are the
        // flanks at upper left, upper right and lower right.
        const double d = s * std::numbers::sqrt2;
        const Line3D l1(CVertex(-d, 0, 0), CVektor(d, d, 0));
        const Line3D l2(CVertex(0, d, 0), CVektor(d, -d, 0));
        const Line3D l3(CVertex(d, 0, 0), CVektor(-d, -d, 0));
        top.reset(CCircle::FromLineLineFillet(l1, l2, -data.radiusTop));
        side.reset(CCircle::FromLineLineFillet(l2, l3, -data.radiusSide));
        if (!top || !side)
            return false;
        middle = std::make_unique<CEdge>(top->end, side->start);
    } else {
        if (!data.optionRadiusDiagonal)
            data.radiusDiagonal = data.DiagonalRadius(k);
        if (provisional > data.radiusDiagonal)
            return false;
        const double rd = data.radiusDiagonal;
        // The centres lie s - rd from the origin, so that a flank still passes through the middle
        // of the square's side. With s = 10 and rd = 20, m is -7.07 and the centre lies across the
        // origin.
        const double m = (s - rd) / std::numbers::sqrt2;
        const CCircle f1(CVertex(-m, m, 0), -rd), f3(CVertex(m, -m, 0), -rd);
        auto flank = std::make_unique<CCircle>(CVertex(m, m, 0), -rd);
        top.reset(CCircle::FromTwoCirclesFillet(f1, *flank, -data.radiusTop));
        side.reset(CCircle::FromTwoCirclesFillet(*flank, f3, -data.radiusSide));
        if (!top || !side)
            return false;
        flank->start = top->end;
        flank->end = side->start;
        data.outerExtent = std::hypot(m, m) + rd;
        middle = std::move(flank);
    }
    SetArcStartAtTangentAngle(*top, 0.0);
    SetArcEndAtAngle(*side, 0.0);
    // The fillets cut the corners off, so the provisional height and width are replaced by those
    // of the built arcs.
    data.contourHalfHeight = std::fabs(top->start.y);
    data.halfWidth = std::fabs(side->end.x);
    if (!round)
        data.outerExtent = data.halfWidth;
    c.Add(top.release());
    c.Add(middle.release());
    c.Add(side.release());
    return true;
}
