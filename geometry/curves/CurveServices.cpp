// The curve code's side of the kernel's curve services: joins, chain forms
// and polylines for groups, chaining and section lines.

#include "geometry/curves/CurveServices.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/core/JoinCurves.h"
#include "geometry/curves/CCseg.h"

#include <memory>

namespace {

// The chain form of a curve for a join, or null when it has none.
std::unique_ptr<CCseg> BezierChain(const CGeo& curve)
{
    std::unique_ptr<CGeo> bezier(curve.ToBezier(0.01));
    auto* chain = dynamic_cast<CCseg*>(bezier.get());
    if (!chain)
        return nullptr;
    bezier.release();
    return std::unique_ptr<CCseg>(chain);
}

// A point joined to a curve: a chain (lines and polynomial NURBS curves in
// their chain form) gets a straight segment to the point, anything else is
// copied as it is.
CGeo* JoinPointAndCurve(const CVertex& q, const CGeo& curve, bool pointFirst)
{
    std::unique_ptr<CCseg> converted;
    const CCseg* chain = nullptr;
    switch (curve.GetType()) {
    case GT_CSEG:
        chain = dynamic_cast<const CCseg*>(&curve);
        break;
    case GT_EDGE:
    case GT_CNURB:
        converted = BezierChain(curve);
        chain = converted.get();
        break;
    default:
        break;
    }
    if (chain && chain->IsValid()) {
        const CVertex end = pointFirst ? chain->GetStartPoint() : chain->GetEndPoint();
        if (Distance(q, end) >= 1e-6)
            return pointFirst ? CCseg::FromPointAndCseg(q, *chain) : CCseg::FromCsegAndPoint(*chain, q);
    }
    return curve.Clone();
}

CGeo* JoinNurbs(const CGeo& first, const CGeo& second)
{
    const CurveAppendFunction append = GetCurveServices().appendNurbs;
    if (!append)
        return nullptr;
    std::unique_ptr<CGeo> a(first.ToNurbs());
    std::unique_ptr<CGeo> b(second.ToNurbs());
    if (!a || !b || !append(a.get(), b.get()))
        return nullptr;
    return a.release();
}

CGeo* MemberToCseg(const CGeo* entity)
{
    return entity ? entity->ToCseg() : nullptr;
}

// Takes the chain over; anything else is deleted.
CCseg* AsCseg(CGeo* chain)
{
    if (auto* c = dynamic_cast<CCseg*>(chain))
        return c;
    delete chain;
    return nullptr;
}

bool AppendCseg(CGeo* chain, const CGeo* other)
{
    auto* c = dynamic_cast<CCseg*>(chain);
    const auto* d = dynamic_cast<const CCseg*>(other);
    if (!c || !d)
        return false;
    const int before = c->segmentCount;
    c->Append(*d);
    return c->segmentCount > before;
}

CGeo* PolylineToCurve(const CVertexArray& points)
{
    return CCseg::FromPolyline(points);
}

// The geometry layer is linked whole, so this runs before main.
struct CurveServicesRegistrar {
    CurveServicesRegistrar() { InstallCurveServices(); }
};
const CurveServicesRegistrar g_registrar;

}  // namespace

CGeo* JoinCurves(const CGeo* first, const CGeo* second, int mode, double tolerance)
{
    if (!first || !second)
        return nullptr;
    const bool firstIsPoint = first->GetType() == GT_VERTEX;
    const bool secondIsPoint = second->GetType() == GT_VERTEX;
    if (firstIsPoint && secondIsPoint)
        return CCseg::FromLine(first->GetStartPoint(), second->GetStartPoint());
    if (firstIsPoint)
        return JoinPointAndCurve(first->GetStartPoint(), *second, true);
    if (secondIsPoint)
        return JoinPointAndCurve(second->GetStartPoint(), *first, false);
    if (first->GetType() == GT_CNURB_RATIONAL || second->GetType() == GT_CNURB_RATIONAL)
        return JoinNurbs(*first, *second);
    // A curve without a chain form (or a broken one) refuses the join
    // rather than be dropped: the join would otherwise copy the other curve
    // alone, and the chaining deletes both pieces.
    const std::unique_ptr<CCseg> a = BezierChain(*first);
    const std::unique_ptr<CCseg> b = BezierChain(*second);
    if (!a || !b || !a->IsValid() || !b->IsValid())
        return nullptr;
    return CCseg::FromJoin(a.get(), b.get(), mode, tolerance);
}

void InstallCurveServices()
{
    // Keep what other code installed (NURBS appends, surface hooks).
    SCurveServices s = GetCurveServices();
    s.join = &JoinCurves;
    s.toCseg = &MemberToCseg;
    s.asCseg = &AsCseg;
    s.appendCseg = &AppendCseg;
    s.polylineToCurve = &PolylineToCurve;
    SetCurveServices(s);
}
