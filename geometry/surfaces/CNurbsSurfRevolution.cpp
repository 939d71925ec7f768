// NURBS surfaces of revolution: a profile curve swept about an axis along an
// exact rational quadratic arc, and the sphere, torus and cone built on it.

#include "geometry/surfaces/CNurbsSurf.h"

#include "geometry/core/CConical.h"
#include "geometry/core/CTransform.h"
#include "geometry/curves/CCnurb.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

double CurveWeight(const CCnurb& c, int i) { return c.rational && !c.weights.IsEmpty() ? c.weights(i, 0) : 1.0; }

// The whole revolution, full turn, arc along u.
RevolutionAxis FullTurnAboutZ() { return {kOrigin, kAxisZ, 0.0, 2.0 * std::numbers::pi, 1}; }

}  // namespace

CNurbsSurf::CNurbsSurf(const CCnurb& profile, const RevolutionAxis& axis, const std::string& surfaceName)
    : CSurface(surfaceName)
{
    if (!profile.IsConsistent()) return;
    const CVektor d = axis.direction;
    const CVektor r = profile.GetRadialDirection(Line3D(axis.origin, d));
    const CVektor b = Cross(d, r);
    const std::unique_ptr<CCnurb> arc(CCnurb::FromArc(kOrigin, axis.startAngle, axis.endAngle, 1.0));
    if (!arc) return;

    const bool profileAlongU = axis.layout == 2;
    const CCnurb& cu = profileAlongU ? profile : *arc;
    const CCnurb& cv = profileAlongU ? *arc : profile;
    nu = cu.segmentCount;
    knotsU = cu.knots;
    orderU = static_cast<std::uint16_t>(cu.order);
    nv = cv.segmentCount;
    knotsV = cv.knots;
    orderV = static_cast<std::uint16_t>(cv.order);
    rational = true;
    ResizeNet();

    for (int i = 0; i < profile.pointCount; ++i) {
        const CVertex& P = profile.controlPoints(i, 0);
        const double t = Dot(P - axis.origin, d);
        const CVektor R = P - (axis.origin + t * d);
        // A point behind the axis gets a negative radius (mirrored through
        // the axis); a point on it keeps a tiny circle.
        const double rho = std::copysign(std::max(R.Length(), 1e-6), Dot(r, R) < 0.0 ? -1.0 : 1.0);
        for (int j = 0; j < arc->pointCount; ++j) {
            const CVertex& C = arc->controlPoints(j, 0);
            const int col = profileAlongU ? i : j, row = profileAlongU ? j : i;
            controlPoints(col, row) = CVertex(rho * C.x, rho * C.y, t);
            weights(col, row) = CurveWeight(profile, i) * CurveWeight(*arc, j);
        }
    }
    UpdateClosedU();
    UpdateClosedV();

    // Local frame (radial, binormal, axis) to the world.
    CTransform frame;
    const CVektor axes[3] = {Normalized(r), Normalized(b), Normalized(d)};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) frame(k, c) = axes[c][k];
    for (int k = 0; k < 3; ++k) frame(k, 3) = axis.origin[k];
    Transform(frame);
}

CNurbsSurf::CNurbsSurf(const CVertex& centre, double radius, const std::string& surfaceName)
{
    // The half circle from the north to the south pole without 0.001 rad at
    // either end, so no control row collapses onto the axis.
    const double gap = std::atan2(0.001, 1.0);
    std::unique_ptr<CCnurb> profile(CCnurb::FromArc(kOrigin, gap, std::numbers::pi - gap, radius));
    if (!profile) return;
    profile->Rotate(kAxisY, -std::numbers::pi / 2.0);
    CNurbsSurf sphere(*profile, FullTurnAboutZ(), surfaceName);
    sphere.Translate(centre);
    *this = sphere;
}

CNurbsSurf* CNurbsSurf::MakeTorus(double majorRadius, double minorRadius, const std::string& surfaceName)
{
    // Full circle starting and ending at its point nearest the axis.
    std::unique_ptr<CCnurb> profile(CCnurb::FromArc(CVertex(majorRadius, 0.0, 0.0), std::numbers::pi,
                                                    3.0 * std::numbers::pi, minorRadius));
    if (!profile) return nullptr;
    profile->Rotate(kAxisX, std::numbers::pi / 2.0);
    return new CNurbsSurf(*profile, FullTurnAboutZ(), surfaceName);
}

CNurbsSurf* CConical::ToRotSurf(double h) const
{
    const double r0 = radius;
    const double ta = std::tan(semiAngle);
    // At an apex the profile starts about 0.001 off the axis.
    const CVertex p0 = r0 < 1e-6 ? CVertex(0.001, r0, 0.001 / ta) : CVertex(0.0, r0, 0.0);
    const CVertex p1(0.0, r0 + h * ta, h);
    std::unique_ptr<CCnurb> profile(CCnurb::FromTwoPoints(p0, p1));
    if (!profile) return nullptr;
    auto* surface = new CNurbsSurf(*profile, FullTurnAboutZ(), "Rotsurf");
    surface->Transform(CTransform::FromPlacement(origin, axis, refDirection));
    return surface;
}
