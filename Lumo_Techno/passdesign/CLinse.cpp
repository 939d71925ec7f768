#include "Lumo_Techno/passdesign/CLinse.h"

#include "Lumo_Techno/passdesign/ContourHelpers.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/SToolDimensions.h"
#include "geometry/core/Line3D.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"

#include <algorithm>
#include <cmath>

KS_IMPLEMENT_DYNCREATE(CLinse, CQuerschnitt)

CLinse::CLinse()
{
    data.type = CS_LENS;
    data.widthToHeight = 1.5;
}

bool CLinse::BuildShapeContour()
{
    const double k = Effective();
    const double H = data.Height(k);
    const double h = H / 2.0, w = h * data.widthToHeight;
    data.contourHalfHeight = h;
    data.halfWidth = data.outerExtent = w;
    const double formulaTop = data.TopRadius(k);
    if (!data.optionRadiusTop)
        data.radiusTop = formulaTop;
    // A lens no wider than high is the circle of its top radius. Below a
    // ratio of 1 the formula's radius falls under the half height, which
    // must not make the section vanish; a radius of the user's own below the
    // half height still cannot be built.
    if (h > data.radiusTop && (data.optionRadiusTop || w > h))
        return false;
    data.radiusDiagonal = 0.0;
    if (!data.optionRadiusSide)
        data.radiusSide = data.SideRadius(k);

    CComposite& c = Working();
    const double R = data.radiusTop;
    if (w <= h) {
        data.contourHalfHeight = data.halfWidth = data.outerExtent = R;
        c.Add(NewClockwiseArc(CVertex(0, 0, 0), R, CVertex(0, R, 0), CVertex(R, 0, 0)));
        return true;
    }

    const SToolDimensions* tools = ToolDimensions();
    double f = tools ? tools->flashRadiusDefault : 1.0;
    const double e = tools ? tools->flashSize : 1.0;
    if (data.optionFlashRadius)
        f = std::max(0.1, std::min(data.flashRadiusLeft, data.flashRadiusRight));
    const double T = data.optionRadiusTop ? data.radiusTop : formulaTop;
    data.radiusSide = std::min(data.radiusSide, T - (T + f) * (T - H / 2.0) / (T - H / 2.0 + f + e / 2.0) - 0.01);

    CCircle top(CVertex(0, h - R, 0), -R);
    const double x = std::min(w, 0.99 * R);
    CCircle* side = CCircle::FromCircleLineFillet(top, Line3D(CVertex(x, 0, 0), CVektor(0, -1, 0)), -data.radiusSide);
    if (!side)
        return false;
    if (side->start.x < 0.0) {
        delete side;
        return false;
    }
    c.Add(NewClockwiseArc(top.center, R, CVertex(0, h, 0), side->start));
    SetArcEndAtAngle(*side, 0.0);
    c.Add(side);
    data.halfWidth = data.outerExtent = std::fabs(side->end.x);
    return true;
}
