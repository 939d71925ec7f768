// The curve code's side of the kernel's curve services: joins, chain forms
// and polylines for groups, chaining and section lines.

#include "geometry/curves/CurveServices.h"

#include "geometry/core/CConic.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/ChainForms.h"
#include "geometry/core/JoinCurves.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"

#include <memory>

namespace {

// The kind a join input is brought to: a point stays a point, a point's
// partner becomes a chain only when it is a line or a polynomial NURBS
// curve, and two curves meet as rational NURBS curves when either is one,
// else as chains.
void JoinTargets(GeoType ta, GeoType tb, GeoType& ra, GeoType& rb)
{
    auto chainIfSimple = [](GeoType t) { return (t == GT_EDGE || t == GT_CNURB) ? GT_CSEG : t; };
    if (ta == GT_VERTEX) {
        ra = GT_VERTEX;
        rb = chainIfSimple(tb);
    } else if (tb == GT_VERTEX) {
        rb = GT_VERTEX;
        ra = chainIfSimple(ta);
    } else if (ta == GT_CNURB_RATIONAL || tb == GT_CNURB_RATIONAL) {
        ra = rb = GT_CNURB_RATIONAL;
    } else {
        ra = rb = GT_CSEG;
    }
}

// The input itself when it already has the target kind, else a temporary
// conversion held in 'owned' (null when the curve has no such form).
const CGeo* Converted(const CGeo& g, GeoType target, std::unique_ptr<CGeo>& owned)
{
    if (g.GetType() == target)
        return &g;
    owned.reset(target == GT_CSEG ? g.ToBezier(0.01) : g.ToNurbs());
    return owned.get();
}

// A point joined to a curve: a chain gets a straight segment to the point
// unless the point lies on its end; anything else is copied as it is.
CGeo* JoinPointAndCurve(const CVertex& q, const CGeo& curve, bool pointFirst)
{
    const CVertex end = pointFirst ? curve.GetStartPoint() : curve.GetEndPoint();
    if (Distance(q, end) < 1e-6)
        return curve.Clone();
    const auto* chain = dynamic_cast<const CCseg*>(&curve);
    if (chain && chain->IsValid())
        return pointFirst ? CCseg::FromPointAndCseg(q, *chain) : CCseg::FromCsegAndPoint(*chain, q);
    return curve.Clone();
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

CGeo* LineChain(const CVertex& start, const CVertex& end)
{
    return CCseg::FromLine(start, end);
}

// The chain form by the first kind the entity answers.
CCseg* ChainFormByKind(const CGeo& g)
{
    if (g.IsEdge()) {
        CCseg* chain = CCseg::FromLine(g.GetStartPoint(), g.GetEndPoint());
        chain->SetColor(g.GetColor());
        return chain;
    }
    if (g.IsCircle()) {
        const auto* circle = dynamic_cast<const CCircle*>(&g);
        return circle ? CCseg::FromCircle(*circle) : nullptr;
    }
    if (g.IsConic()) {
        const auto* conic = dynamic_cast<const CConic*>(&g);
        return conic ? CCseg::FromConic(*conic) : nullptr;
    }
    if (g.IsCseg()) {
        const auto* chain = dynamic_cast<const CCseg*>(&g);
        return chain ? new CCseg(*chain) : nullptr;
    }
    if (g.IsCpoly()) {
        const auto* poly = dynamic_cast<const CCpoly*>(&g);
        return poly ? CCseg::FromCpoly(*poly) : nullptr;
    }
    if (g.IsNurbsCurve()) {
        // Only the curve data of the Bezier form is taken over.
        std::unique_ptr<CGeo> bezier(g.ToBezier(0.01));
        const auto* chain = dynamic_cast<const CCseg*>(bezier.get());
        if (!chain)
            return nullptr;
        auto* out = new CCseg();
        static_cast<CSpline&>(*out) = *chain;
        out->order = chain->order;
        out->BuildSegmentIndex();
        return out;
    }
    return nullptr;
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
    GeoType ra, rb;
    JoinTargets(first->GetType(), second->GetType(), ra, rb);
    std::unique_ptr<CGeo> ownA, ownB;
    const CGeo* a = Converted(*first, ra, ownA);
    const CGeo* b = Converted(*second, rb, ownB);
    // A curve without the needed form (or a broken one) refuses the join
    // rather than be dropped: the join would otherwise give the other curve
    // alone, and the chaining deletes both pieces.
    if (!a || !b)
        return nullptr;
    if (ra == GT_VERTEX && rb == GT_VERTEX)
        return CCseg::FromLine(a->GetStartPoint(), b->GetStartPoint());
    if (ra == GT_VERTEX)
        return JoinPointAndCurve(a->GetStartPoint(), *b, true);
    if (rb == GT_VERTEX)
        return JoinPointAndCurve(b->GetStartPoint(), *a, false);
    if (ra == GT_CSEG) {
        const auto* ca = dynamic_cast<const CCseg*>(a);
        const auto* cb = dynamic_cast<const CCseg*>(b);
        if (!ca || !cb || !ca->IsValid() || !cb->IsValid())
            return nullptr;
        return CCseg::FromJoin(ca, cb, mode, tolerance);
    }
    const auto* na = dynamic_cast<const CCnurb*>(a);
    const auto* nb = dynamic_cast<const CCnurb*>(b);
    if (!na || !nb || !na->IsConsistent() || !nb->IsConsistent())
        return nullptr;
    // The blend modes leave the NURBS join empty: no curve to hand back.
    std::unique_ptr<CCnurb> joined(CCnurb::FromJoin(na, nb, mode, tolerance));
    return joined->IsConsistent() ? joined.release() : nullptr;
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
    SetChainForms({&LineChain, &ChainFormByKind});
}
