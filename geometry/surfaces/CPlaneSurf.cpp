// Flat surface: closed-form evaluation, boundaries and their trimming,
// direction changes and the conversions into the patch surfaces.

#include "geometry/surfaces/CPlaneSurf.h"

#include "geometry/core/CGroupArray.h"
#include "geometry/core/CPlane.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/core/Line3D.h"
#include "geometry/curves/COrder.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/FaceLoops.h"

#include <algorithm>
#include <cmath>
#include <utility>

KS_IMPLEMENT_DYNCREATE(CPlaneSurf, CSurface)

namespace {

// Parameter length of a knot vector: its span count in the uniform form,
// else last minus first boundary. A collapsed vector counts as 1, so the
// evaluation never divides by zero.
double ParamLength(const CKnots& k)
{
    const double L = k.uniform ? double(k.spans) : k.GetBoundary(k.spans) - k.GetBoundary(0);
    return L > 0.0 && std::isfinite(L) ? L : 1.0;
}

// One-span order-2 knots over [a, b]: the bilinear NURBS over the plane's range.
CKnots LinearKnots(double a, double b)
{
    if (!(b > a))
        b = a + 1.0;
    return CKnots({a, b}, {2, 2}, 2);
}

}  // namespace

// --- life cycle -------------------------------------------------------------------------

CPlaneSurf::CPlaneSurf()
{
    nu = nv = 1;
    ResetKnotsU();
    ResetKnotsV();
}

CPlaneSurf::CPlaneSurf(const CVertex& o, const CVektor& u, const CVektor& v, const std::string& surfaceName)
    : CSurface(surfaceName), origin(o), axisU(u), axisV(v)
{
    nu = nv = 1;
    ResetKnotsU();
    ResetKnotsV();
}

CPlaneSurf::CPlaneSurf(const CVertex& o, const CVektor& u, const CVektor& v, const FaceLoops& loops,
                       const std::string& surfaceName)
    : CPlaneSurf(o, u, v, surfaceName)
{
    AddBoundaryCurve(loops.outerLoop.get(), true);
    // Each member of the holes' group is a boundary of its own.
    if (loops.innerLoops)
        for (const CGeo* hole : loops.innerLoops->GetMembers())
            AddBoundaryCurve(hole, false);
    BuildTrimFromBoundary();
}

CPlaneSurf::CPlaneSurf(const CPlaneSurf& other)
    : CSurface(other), origin(other.origin), axisU(other.axisU), axisV(other.axisV)
{
    boundaryCurves.reserve(other.boundaryCurves.size());
    for (const auto& c : other.boundaryCurves)
        boundaryCurves.emplace_back(c ? c->Clone() : nullptr);
}

CPlaneSurf::~CPlaneSurf() = default;

// --- boundaries ---------------------------------------------------------------------------

void CPlaneSurf::AddBoundaryCurve(const CGeo* curve, bool atFront)
{
    if (!curve)
        return;
    std::unique_ptr<CGeo> c(curve->Clone());
    // A curve kind without a copy cannot bound the plane.
    if (!c)
        return;
    c->ConvertTransform();
    c->ProjectOntoPlane(CPlane(origin, Normalized(Cross(axisU, axisV))));
    if (atFront)
        boundaryCurves.insert(boundaryCurves.begin(), std::move(c));
    else
        boundaryCurves.push_back(std::move(c));
}

void CPlaneSurf::BuildTrimFromBoundary()
{
    if (boundaryCurves.empty() || !boundaryCurves.front())
        return;
    const CVektor n = Normalized(Cross(axisU, axisV));
    const CVektor du = Normalized(axisU), dv = Normalized(axisV);
    const BoundingBox box = boundaryCurves.front()->GetBoundingBox();
    if (box.IsEmpty())
        return;
    const auto eu = box.ExtentAlong(du, 1.0);
    const auto ev = box.ExtentAlong(dv, 1.0);
    // The corner where the surface plane meets the two lower extent planes.
    const Line3D edge = IntersectTwoPlanes(CPlane(origin, n), CPlane(eu[0], du));
    origin = IntersectLinePlane(edge, CPlane(ev[0], dv));
    axisU = Dot(eu[1] - eu[0], du) * du;
    axisV = Dot(ev[1] - ev[0], dv) * dv;
    ResetCaches();

    FaceLoops loops;
    loops.curveCount = 0;
    loops.curveSpace = CURVES_IN_MODEL;
    loops.trimState = TRIM_TRIMMED;
    loops.outerLoop = std::make_unique<CGroupArray>("Outer_Loop");
    loops.outerLoop->AddFlatCopies(boundaryCurves.front().get());
    loops.curveCount = 1;
    for (std::size_t i = 1; i < boundaryCurves.size(); ++i) {
        if (!boundaryCurves[i])
            continue;
        if (!loops.innerLoops)
            loops.innerLoops = std::make_unique<CGroupArray>("Inner_Loop");
        loops.innerLoops->AddFlatCopies(boundaryCurves[i].get());
        ++loops.curveCount;
    }
    TrimByModelLoops(loops);
}

CGeo* CPlaneSurf::TrimLoopCurve(int loop, double) const
{
    if (loop < 0 || std::size_t(loop) >= boundaryCurves.size() || !boundaryCurves[std::size_t(loop)])
        return nullptr;
    return boundaryCurves[std::size_t(loop)]->ToNurbsCurve();
}

// --- evaluation -----------------------------------------------------------------------------

double CPlaneSurf::LengthU() const { return ParamLength(knotsU); }
double CPlaneSurf::LengthV() const { return ParamLength(knotsV); }

CVertex CPlaneSurf::PointAt(double u, double v) const
{
    return origin + (u / LengthU()) * axisU + (v / LengthV()) * axisV;
}

CVektor CPlaneSurf::GetMidNormal() const { return Cross(axisU, axisV); }

// Derivatives by the global parameters, as PointAt gives them: the edge
// vectors spread over the parameter lengths.
CVektor CPlaneSurf::DerivU(double u, double v, int spanU, int spanV) const
{
    CVektor d[2];
    DerivsU2(u, v, spanU, spanV, d);
    return d[0];
}

CVektor CPlaneSurf::DerivU(double, double) const { return (1.0 / LengthU()) * axisU; }

CVektor CPlaneSurf::DerivV(double u, double v, int spanU, int spanV) const
{
    CVektor d[2];
    DerivsV2(u, v, spanU, spanV, d);
    return d[0];
}

CVektor CPlaneSurf::DerivV(double, double) const { return (1.0 / LengthV()) * axisV; }

void CPlaneSurf::DerivsU2(double u, double v, int, int, CVektor out[2]) const { DerivsU2(u, v, out); }

void CPlaneSurf::DerivsU2(double u, double v, CVektor out[2]) const
{
    out[0] = DerivU(u, v);
    out[1] = CVektor();
}

void CPlaneSurf::DerivsV2(double u, double v, int, int, CVektor out[2]) const { DerivsV2(u, v, out); }

void CPlaneSurf::DerivsV2(double u, double v, CVektor out[2]) const
{
    out[0] = DerivV(u, v);
    out[1] = CVektor();
}

void CPlaneSurf::FirstDerivsAndNormal(double u, double v, CVektor out[3]) const
{
    out[0] = DerivU(u, v);
    out[1] = DerivV(u, v);
    out[2] = Cross(out[0], out[1]);
}

void CPlaneSurf::SecondDerivs(double u, double v, CVektor out[5]) const
{
    out[0] = DerivU(u, v);
    out[1] = CVektor();
    out[2] = DerivV(u, v);
    out[3] = CVektor();
    out[4] = CVektor();
}

// --- transforms and direction changes ------------------------------------------------------

void CPlaneSurf::Transform(const CTransform& t)
{
    CSurface::Transform(t);
    TransformPoint(origin, t);
    TransformVector(axisU, t);
    TransformVector(axisV, t);
    for (const auto& c : boundaryCurves)
        if (c)
            c->Transform(t);
}

BoundingBox CPlaneSurf::GetBoundingBox() const
{
    BoundingBox box = CSurface::GetBoundingBox();
    // A plane lying square to an axis has a flat box even when meshed.
    if (box.IsEmpty() || box.xmin >= box.xmax || box.ymin >= box.ymax || box.zmin >= box.zmax) {
        // A face cut out of the plane ends at its loops: the parameter
        // square reaches a margin past its outer boundary, so its corners
        // would widen the box beyond the face (a round cap of a cylinder
        // gave a box larger than the cylinder across its axis). The plane
        // maps straight lines to straight lines, so the loops' points span
        // the face.
        if (!(ClassifyTrimLoops() == TRIM_TRIMMED && GrowByTrimLoops(box))) {
            box.Grow(origin);
            box.Grow(origin + axisU);
            box.Grow(origin + axisV);
            box.Grow(origin + axisU + axisV);
        }
    }
    return box;
}

bool CPlaneSurf::GrowByTrimLoops(BoundingBox& box) const
{
    if (!trimLoops)
        return false;
    bool grown = false;
    for (const CVertexArray& loop : trimLoops->Rows())
        for (const CVertex& uv : loop) {
            box.Grow(PointAt(uv.x, uv.y));
            grown = true;
        }
    return grown;
}

void CPlaneSurf::MirrorLoops(int direction, double a, double b)
{
    if (!trimLoops)
        return;
    for (CVertexArray& loop : *trimLoops) {
        for (CVertex& p : loop) {
            (direction == 0 ? p.x : p.y) = a + b - (direction == 0 ? p.x : p.y);
            p.z = 0.0;
        }
        // Reversed, so that outer loops keep running counter-clockwise.
        loop.Reverse();
    }
}

void CPlaneSurf::ReverseU()
{
    ResetCaches();
    origin += axisU;
    axisU = -axisU;
    MirrorLoops(0, knotsU.GetBoundary(0), knotsU.GetBoundary(knotsU.spans));
    knotsU.Reverse();
}

void CPlaneSurf::ReverseV()
{
    ResetCaches();
    origin += axisV;
    axisV = -axisV;
    MirrorLoops(1, knotsV.GetBoundary(0), GetKnotRangeEnd());
    knotsV.Reverse();
}

void CPlaneSurf::SwapUV()
{
    ResetCaches();
    std::swap(nu, nv);
    std::swap(axisU, axisV);
    if (trimLoops)
        for (CVertexArray& loop : *trimLoops)
            loop.SwapXY();
    std::swap(knotsU, knotsV);
}

// --- conversions --------------------------------------------------------------------------------

// Both conversions take their corners from the plane's own evaluation at the
// ends of its parameter range, so that they evaluate like the plane at every
// parameter and its loops stay where they were, whatever its knots.

CGeo* CPlaneSurf::ToBezier(double) const
{
    const BoundingRect r = GetParamRange();
    CMatrix2D<CVertex> net(2, 2);
    net(0, 0) = PointAt(r.xmin, r.ymin);
    net(1, 0) = PointAt(r.xmax, r.ymin);
    net(0, 1) = PointAt(r.xmin, r.ymax);
    net(1, 1) = PointAt(r.xmax, r.ymax);
    // A patch surface needs one boundary per span: other knots give way to
    // the plane's range.
    auto boundaries = [](const CKnots& k, double a, double b) {
        if (k.order == 0 && k.spans == 1)
            return k;
        CKnots out;
        out.uniform = false;
        out.values = {a, b};
        out.spans = 1;
        out.count = 2;
        out.DetectUniform();
        return out;
    };
    const COrder linear(1, 1);
    return new CBezSurf(net, linear, linear, boundaries(knotsU, r.xmin, r.xmax), boundaries(knotsV, r.ymin, r.ymax),
                        trimLoops.get(), name);
}

CGeo* CPlaneSurf::ToNurbs() const
{
    const BoundingRect r = GetParamRange();
    auto* s = new CNurbsSurf(PointAt(r.xmin, r.ymin), PointAt(r.xmax, r.ymin), PointAt(r.xmin, r.ymax),
                             PointAt(r.xmax, r.ymax), name);
    // The bilinear surface brings the uniform unit square; other ranges get
    // knot vectors of its order over the same range.
    if (!(knotsU.uniform && r.xmin == 0.0 && r.xmax == 1.0))
        s->knotsU = LinearKnots(r.xmin, r.xmax);
    if (!(knotsV.uniform && r.ymin == 0.0 && r.ymax == 1.0))
        s->knotsV = LinearKnots(r.ymin, r.ymax);
    s->SetTrimLoops(trimLoops.get());
    return s;
}
