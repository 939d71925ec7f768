#include "geometry/core/CGeoPlane.h"

#include "geometry/core/CTransform.h"
#include "geometry/core/CWireframeAttachment.h"

#include <array>
#include <cmath>
#include <numbers>

KS_IMPLEMENT_DYNCREATE(CGeoPlane, CGeo)

void CGeoPlane::Transform(const CTransform& t)
{
    DeleteWireframe();
    CPlane::Transform(t);
}

void CGeoPlane::GenWireframe()
{
    DeleteWireframe();
    const CVektor z(0.0, 0.0, 1.0);
    // The right-handed turn that takes z onto the normal carries the circle
    // from the XY plane into this plane. A normal along z needs no turn
    // (and has no axis to turn about).
    const CVektor axis = Cross(z, normal);
    CTransform turn;
    if (axis.SquaredLength() >= 1e-40)
        turn.RotateAboutLine(point, axis, CVertex::AngleTo(z, normal));
    std::array<CVertex, 21> symbol;
    for (int k = 0; k <= 18; ++k) {
        const double a = k * 20.0 * std::numbers::pi / 180.0;
        CVertex p = point + CVektor(0.2 * std::cos(a), 0.2 * std::sin(a), 0.0);
        TransformPoint(p, turn);
        symbol[static_cast<std::size_t>(k)] = p;
    }
    symbol[19] = point;
    symbol[20] = point + 6.0 * normal;
    AddAttachment(BuildPolylineWireframe(symbol.data(), static_cast<int>(symbol.size())));
}
