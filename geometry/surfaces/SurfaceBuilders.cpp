// Surface builders of the CAD readers: bounding elementary and swept
// surfaces to a face's loops, and the revolution and extrusion dispatch by
// curve kind.

#include "geometry/surfaces/SurfaceBuilders.h"

#include "geometry/core/CConical.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CPlane.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/CompatibleCurves.h"
#include "geometry/core/SmallNumerics.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/surfaces/FaceLoops.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The extent along the unit direction d of all the face's loops. The holes
// count too: a band round a cone or cylinder between two circles across the
// axis has an outer loop of no extent along the axis, and a surface bounded
// to that alone collapses onto the circle's plane.
std::array<CVertex, 2> LoopsExtent(const FaceLoops& loops, const CVektor& d)
{
    std::array<CVertex, 2> extent = loops.outerLoop->ExtentAlongDirection(d, 0.0);
    if (!loops.innerLoops || loops.innerLoops->GetSize() == 0)
        return extent;
    const std::array<CVertex, 2> holes = loops.innerLoops->ExtentAlongDirection(d, 0.0);
    if (Dot(holes[0], d) > Dot(holes[1], d))
        return extent;  // no polylines: an empty extent
    if (Dot(holes[0], d) < Dot(extent[0], d))
        extent[0] = holes[0];
    if (Dot(holes[1], d) > Dot(extent[1], d))
        extent[1] = holes[1];
    return extent;
}

// The margin beyond a loop extent of the given length: 10 %, at most 1.
double CappedMargin(double length)
{
    return std::min(0.1 * length, 1.0);
}

} // namespace

void TrimByFaceLoops(CSurface& surface, const FaceLoops& loops)
{
    if (loops.curveSpace == CURVES_IN_UV)
        surface.TrimByUvLoops(loops);
    else if (loops.curveSpace == CURVES_IN_MODEL)
        surface.TrimByModelLoops(loops);
}

CSurface* BoundSurfaceToLoops(const CSurface& surface, const CVektor& direction, const FaceLoops& loops)
{
    // Without an outer loop there is no extent to bound to.
    if (!loops.outerLoop)
        return nullptr;
    const CVektor d = Normalized(direction);
    const auto [A, B] = LoopsExtent(loops, d);
    const double g = CappedMargin(Dot(B, d) - Dot(A, d));
    std::unique_ptr<CGeo> copy(surface.Clone());
    auto* bounded = dynamic_cast<CSurface*>(copy.get());
    if (!bounded)
        return nullptr;
    bounded->ProjectBorderToPlane(CPlane(A - g * d, d), 5);
    bounded->ProjectBorderToPlane(CPlane(B + g * d, d), 2);
    bounded->ResetCaches();
    TrimByFaceLoops(*bounded, loops);
    copy.release();
    return bounded;
}

void CSurface::BoundPlaneToLoops(const FaceLoops& loops, const CVektor& d1, const CVektor& d2)
{
    if (!loops.outerLoop)
        return;
    const CVektor e1 = Normalized(d1), e2 = Normalized(d2);
    // A plane face lies inside its outer loop.
    const auto [A1, B1] = loops.outerLoop->ExtentAlongDirection(e1, 0.0);
    const auto [A2, B2] = loops.outerLoop->ExtentAlongDirection(e2, 0.0);
    const double g1 = CappedMargin(Distance(A1, B1));
    const double g2 = CappedMargin(Distance(A2, B2));
    ProjectBorderToPlane(CPlane(A1 - g1 * e1, e1), 4);
    ProjectBorderToPlane(CPlane(B1 + g1 * e1, e1), 1);
    ProjectBorderToPlane(CPlane(A2 - g2 * e2, e2), 5);
    ProjectBorderToPlane(CPlane(B2 + g2 * e2, e2), 2);
    ResetCaches();
    TrimByFaceLoops(*this, loops);
}

CNurbsSurf* CConical::BoundToLoops(const FaceLoops& loops) const
{
    if (!loops.outerLoop)
        return nullptr;
    const CVektor& a = axis;
    const double r = GetRadius();
    const auto [A, B] = LoopsExtent(loops, a);
    const double hA = Dot(a, A), hB = Dot(a, B);
    double m = 0.1 * (hB - hA);
    double n = -m;
    const double ta = std::tan(semiAngle);
    if (ta != 0.0) {
        // A face wholly on the nappe beyond the apex (where the radius of the
        // placement's parametrisation turns negative) lies on the cone that
        // opens the other way from the apex: the same points with the same
        // outward normals.
        const double f = Dot(a, origin);
        if (r + (hA - f) * ta < 0.0 && r + (hB - f) * ta < 0.0) {
            const CVertex apex = origin - (r / ta) * a;
            return CConical(apex, -a, 0.0, semiAngle, refDirection).BoundToLoops(loops);
        }
    }
    if (ta != 0.0) {
        // Axial offset from the origin where the radius shrinks to 0.001:
        // the bounding planes stop there instead of passing the apex.
        const double f = Dot(a, origin);
        const double c = (0.001 - r) / ta;
        m = std::max(m, f - hB + c);
        n = std::max(n, f - hA + c);
    }
    std::unique_ptr<CNurbsSurf> surface(ToRotSurf(100.0));
    if (!surface)
        return nullptr;
    surface->ProjectBorderToPlane(CPlane(A + n * a, a), 5);
    surface->ProjectBorderToPlane(CPlane(B + m * a, a), 2);
    surface->ResetCaches();
    TrimByFaceLoops(*surface, loops);
    return surface.release();
}

CSurface* CGeo::MakeRevolutionSurf(const CGeo* curve, const RevolutionAxis& axis, const std::string& name)
{
    if (!curve)
        return nullptr;
    std::unique_ptr<CGeo> temporary;
    if (curve->IsEdge())
        temporary.reset(CCnurb::FromLineEntity(*curve));
    else if (curve->IsCircle())
        temporary.reset(curve->ToNurbs());  // a circle answers its NURBS form here
    else if (curve->IsComposite())
        temporary.reset(curve->ToNurbsCurve());
    else if (curve->IsCseg())
        return new CBezSurf(static_cast<const CCseg&>(*curve), axis, name);
    else if (!curve->IsNurbsCurve())
        return nullptr;
    const auto* profile = dynamic_cast<const CCnurb*>(temporary ? temporary.get() : curve);
    if (!profile)
        return nullptr;
    return new CNurbsSurf(*profile, axis, name);
}

CSurface* CGeo::MakeExtrusionSurf(const CGeo* curve, const CVektor& vector, const std::string& name)
{
    if (!curve)
        return nullptr;
    if (curve->IsEdge())
        return new CBezSurf(*curve, vector, name);
    if (curve->IsCseg())
        return new CBezSurf(static_cast<const CCseg&>(*curve), vector, name);
    if (curve->IsNurbsCurve())
        if (const auto* c = dynamic_cast<const CCnurb*>(curve))
            return new CNurbsSurf(*c, vector, name);
    return nullptr;
}

CSurface* MakeRuledSurf(const CGeo* c1, const CGeo* c2, const std::string& name)
{
    if (!c1 || !c2)
        return nullptr;
    std::vector<CGeo*> list{c1->Clone(), c2->Clone()};
    try {
        MakeCurvesCompatible(list);
    } catch (...) {
        for (CGeo* g : list)
            delete g;
        throw;
    }
    std::unique_ptr<CGeo> first(list[0]), second(list[1]);
    if (!first || !second)
        return nullptr;
    if (first->IsCseg() && second->IsCseg())
        return new CBezSurf(static_cast<const CCseg&>(*first), static_cast<const CCseg&>(*second), name);
    const auto* n1 = dynamic_cast<const CCnurb*>(first.get());
    const auto* n2 = dynamic_cast<const CCnurb*>(second.get());
    if (n1 && n2)
        return new CNurbsSurf(*n1, *n2, name);
    return nullptr;
}

CBezSurf* JoinBezSurfsWithTransition(const CBezSurf& a, const CBezSurf& b)
{
    auto joined = std::make_unique<CBezSurf>(a);
    {
        const CBezSurf transition(a, b, "Intersurf2");
        joined->AppendSurface(&transition, 2, 0.5);
    }
    joined->AppendSurface(&b, 2, 0.5);
    return joined.release();
}
