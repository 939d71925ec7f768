#include "geometry/surfaces/SurfaceSectionLines.h"

#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/core/JoinCurves.h"
#include "geometry/core/Line3D.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/PatchCurves.h"
#include "geometry/core/CTridesign.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace {

std::atomic<SectionChainClipFunction> g_clipper{nullptr};

SectionPoint ToSectionPoint(const SectionNode& n)
{
    SectionPoint p;
    p.values[0] = n.u;
    p.values[1] = n.v;
    p.values[2] = n.w;
    p.values[3] = n.tangent[0];
    p.values[4] = n.tangent[1];
    p.values[5] = n.tangent[2];
    return p;
}

// ---- parameter-space clipping --------------------------------------------------------

// Parameters along a-b where the segment crosses a loop edge, ascending,
// strictly inside (0, 1).
void EdgeCrossings(const CVertex& a, const CVertex& b, const CVertexMatrix& loops,
                   const std::vector<BoundingRect>& boxes, std::vector<double>& out)
{
    out.clear();
    const double minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    const double minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
    const double rx = b.x - a.x, ry = b.y - a.y;
    for (int l = 0; l < loops.GetSize(); ++l) {
        const BoundingRect& box = boxes[std::size_t(l)];
        if (box.IsEmpty() || box.xmax < minX || box.xmin > maxX || box.ymax < minY || box.ymin > maxY)
            continue;
        const CVertexArray& loop = loops[l];
        for (int i = 0; i + 1 < loop.GetSize(); ++i) {
            const CVertex& p = loop[i];
            const CVertex& q = loop[i + 1];
            const double sx = q.x - p.x, sy = q.y - p.y;
            const double den = rx * sy - ry * sx;
            if (den == 0.0)
                continue;
            const double t = ((p.x - a.x) * sy - (p.y - a.y) * sx) / den;
            const double u = ((p.x - a.x) * ry - (p.y - a.y) * rx) / den;
            if (t > 0.0 && t < 1.0 && u >= 0.0 && u < 1.0)
                out.push_back(t);
        }
    }
    std::sort(out.begin(), out.end());
}

// Even-odd test over all loops (outer loop and holes); loops count as closed.
bool InsideLoops(const CVertex& p, const CVertexMatrix& loops)
{
    bool inside = false;
    for (const CVertexArray& loop : loops.Rows()) {
        const int n = loop.GetSize();
        if (n < 2)
            continue;
        for (int i = 0, j = n - 1; i < n; j = i++) {
            const CVertex& a = loop[i];
            const CVertex& b = loop[j];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
    }
    return inside;
}

SectionNode Interpolated(const SectionNode& a, const SectionNode& b, double t)
{
    SectionNode n = a;
    n.u = a.u + t * (b.u - a.u);
    n.v = a.v + t * (b.v - a.v);
    for (int k = 0; k < 3; ++k)
        n.tangent[k] = a.tangent[k] + t * (b.tangent[k] - a.tangent[k]);
    n.index = -1;
    return n;
}

// ---- tracing of a Bezier surface ---------------------------------------------------------

// Section points are brought this close to their plane, relative to the
// size of the surface.
constexpr double kPlaneTolerance = 1e-12;

double SizeOf(const BoundingBox& box)
{
    if (box.IsEmpty())
        return 1.0;
    return std::max({box.xmax - box.xmin, box.ymax - box.ymin, box.zmax - box.zmin, 1e-3});
}

bool IsIdentityFrame(const SectionParams& params, const CVektor& x)
{
    return x.x == 1.0 && params.FrameY().y == 1.0 && params.FrameZ().z == 1.0;
}

void ShiftPatchesZ(CBezSurf& surface, double dz)
{
    for (CPatch& patch : surface.patchNet.elements)
        for (CVertex& p : patch.net.elements)
            p.z += dz;
}

// The chains of one plane of the turned copy (the plane is z = 0).
void TracePlane(const CBezSurf& copy, const BoundingRect& active, double h, SectionChainList& chains)
{
    bool bottomFree = true;
    for (int B = 0; B < copy.nv; ++B) {
        const double C = copy.SpanBoundaryV(B), D = copy.SpanBoundaryV(B + 1);
        if (D <= active.ymin)
            continue;
        if (C >= active.ymax)
            break;
        bool leftFree = true;
        for (int k = 0; k < copy.nu; ++k) {
            const double F = copy.SpanBoundaryU(k), G = copy.SpanBoundaryU(k + 1);
            if (G <= active.xmin)
                continue;
            if (F >= active.xmax)
                break;
            const CPatch& patch = copy.Patch(k, B);
            const auto [zlo, zhi] = patch.ZRange();
            if (zlo <= h && zhi > h) {
                TracePatchSection(patch, leftFree, bottomFree, F, C, G, D, h, chains);
                leftFree = false;
            }
        }
        bottomFree = leftFree;
    }
}

// ---- points onto the plane on the exact surface ----------------------------------------

constexpr int kMaxRefineSteps = 12;

// A parameter that sits on a border of the domain stays there.
bool OnBorder(double x, double lo, double hi)
{
    const double eps = 1e-12 * std::max({1.0, std::fabs(lo), std::fabs(hi)});
    return std::fabs(x - lo) <= eps || std::fabs(x - hi) <= eps;
}

// Newton steps of least length in (u, v) onto n . S(u, v) = w, inside the
// domain, until within the tolerance; u and v end at the best point met
// (unchanged when none was nearer the plane). A step that lands farther
// from the plane is halved until it does better: across a knot line the
// derivatives of one span overshoot into the next (a point on the edge of an
// end face and its fillet stayed 1.5e-3 off its plane).
void RefineOntoPlane(const CSurface& surface, const BoundingRect& domain, const CVektor& n, double w,
                     double tolerance, double& u, double& v)
{
    const bool fixedU = OnBorder(u, domain.xmin, domain.xmax);
    const bool fixedV = OnBorder(v, domain.ymin, domain.ymax);
    if (fixedU && fixedV)
        return;
    constexpr int kMaxHalvings = 30;
    double best = std::fabs(Dot(surface.PointAt(u, v), n) - w);
    if (!std::isfinite(best))
        return;
    for (int step = 0; step < kMaxRefineSteps && best > tolerance; ++step) {
        const double f = Dot(surface.PointAt(u, v), n) - w;
        CVektor d[3];
        surface.FirstDerivsAndNormal(u, v, d);
        const double fu = fixedU ? 0.0 : Dot(d[0], n);
        const double fv = fixedV ? 0.0 : Dot(d[1], n);
        const double g = fu * fu + fv * fv;
        if (!(g > 0.0) || !std::isfinite(g))
            return;
        bool improved = false;
        double scale = 1.0;
        for (int halving = 0; halving <= kMaxHalvings && !improved; ++halving, scale *= 0.5) {
            const double k = scale * f / g;
            const double su = std::clamp(u - k * fu, domain.xmin, domain.xmax);
            const double sv = std::clamp(v - k * fv, domain.ymin, domain.ymax);
            const double fs = std::fabs(Dot(surface.PointAt(su, sv), n) - w);
            if (fs < best) {
                best = fs;
                u = su;
                v = sv;
                improved = true;
            }
        }
        if (!improved)
            return;
    }
}

// Registers the cache size with the groups: the geometry layer is linked
// whole, so this runs before main.
struct SectionServicesRegistrar {
    SectionServicesRegistrar()
    {
        SCurveServices s = GetCurveServices();
        s.cutLineCount = &CutLineCacheSize;
        SetCurveServices(s);
    }
};
const SectionServicesRegistrar g_sectionServices;

} // namespace

SectionPlaneLines* ChainListToSectionLines(const SectionChainList& chains)
{
    if (chains.chains.empty())
        return nullptr;
    auto lines = std::make_unique<SectionPlaneLines>();
    for (const SectionChain& chain : chains.chains) {
        if (chain.empty())
            continue;
        auto polyline = std::make_unique<SectionPolyline>();
        polyline->reserve(chain.size());
        for (const SectionNode& n : chain)
            polyline->push_back(ToSectionPoint(n));
        lines->polylines.push_back(std::move(polyline));
    }
    return lines.release();
}

SectionPlaneLines* CopySectionLines(const SectionPlaneLines& lines)
{
    auto copy = std::make_unique<SectionPlaneLines>();
    for (const auto& polyline : lines.polylines)
        if (polyline)
            copy->polylines.push_back(std::make_unique<SectionPolyline>(*polyline));
    return copy.release();
}

CVertexArray* SectionLineToPoints(const SectionPolyline& polyline)
{
    auto points = std::make_unique<CVertexArray>();
    points->Reserve(polyline.size());
    for (const SectionPoint& p : polyline)
        points->Add(CVertex(p.values[0], p.values[1], p.values[2]));
    points->RemoveClosePoints(1e-6);
    return points.release();
}

void RefineSectionLinesOntoPlane(const CSurface& surface, const CVektor& n, double w, double tolerance,
                                 SectionPlaneLines& lines)
{
    const BoundingRect domain = surface.GetParamRange();
    if (domain.IsEmpty())
        return;
    for (const auto& polyline : lines.polylines) {
        if (!polyline)
            continue;
        for (SectionPoint& p : *polyline) {
            RefineOntoPlane(surface, domain, n, w, tolerance, p.values[0], p.values[1]);
        }
    }
}

SectionPlaneLines* ClipSectionChainsToLoops(const SectionChainList& chains, const CVertexMatrix& loops)
{
    std::vector<BoundingRect> boxes;
    boxes.reserve(loops.size());
    for (const CVertexArray& loop : loops.Rows())
        boxes.push_back(ComputePointsBoundingRect(loop.Points()));

    auto lines = std::make_unique<SectionPlaneLines>();
    std::unique_ptr<SectionPolyline> open;
    auto flush = [&] {
        if (open && open->size() > 1)
            lines->polylines.push_back(std::move(open));
        open.reset();
    };
    std::vector<double> cuts;
    for (const SectionChain& chain : chains.chains) {
        if (chain.size() < 2)
            continue;
        for (auto it = chain.begin(), next = std::next(it); next != chain.end(); it = next++) {
            const CVertex a(it->u, it->v, 0.0), b(next->u, next->v, 0.0);
            EdgeCrossings(a, b, loops, boxes, cuts);
            cuts.insert(cuts.begin(), 0.0);
            cuts.push_back(1.0);
            for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
                const double t0 = cuts[k], t1 = cuts[k + 1];
                if (!(t1 > t0))
                    continue;
                const double tm = 0.5 * (t0 + t1);
                if (!InsideLoops(CVertex(a.x + tm * (b.x - a.x), a.y + tm * (b.y - a.y), 0.0), loops)) {
                    flush();
                    continue;
                }
                if (!open) {
                    open = std::make_unique<SectionPolyline>();
                    open->push_back(ToSectionPoint(t0 == 0.0 ? *it : Interpolated(*it, *next, t0)));
                }
                open->push_back(ToSectionPoint(t1 == 1.0 ? *next : Interpolated(*it, *next, t1)));
            }
        }
        flush();
    }
    if (lines->polylines.empty())
        return nullptr;
    return lines.release();
}

void SetSectionChainClipper(SectionChainClipFunction fn) { g_clipper.store(fn); }
SectionChainClipFunction GetSectionChainClipper() { return g_clipper.load(); }

int CutLineCacheSize(const CGeo* entity)
{
    const auto* surface = dynamic_cast<const CSurface*>(entity);
    if (!surface || !surface->cutLineCache)
        return 0;
    return int(surface->cutLineCache->size());
}

// ---- CBezSurf ------------------------------------------------------------------------------

void CBezSurf::GenCutLines(const SectionParams& params)
{
    if (!IsVisible() || params.planeCount < 1)
        return;
    ClearCutLines();
    cutLineCache = std::make_unique<SectionLineCache>(std::size_t(params.planeCount));

    // A private copy in the section frame; its derived data is not needed.
    CBezSurf copy(*this);
    copy.ResetCaches();
    if (params.planeCount > 2)
        copy.ShrinkToTrim();
    const CVektor xAxis = params.FrameX();
    if (!IsIdentityFrame(params, xAxis))
        copy.ToLocalFrame(xAxis, params.FrameY(), params.FrameZ());

    const BoundingBox box = copy.GetBoundingBox();
    if (box.IsEmpty() || params.firstPlane > box.zmax || box.zmin >= params.lastPlane + 1e-6)
        return;
    const double zmin = box.zmin, zmax = box.zmax;
    const double h = std::max(zmax - zmin, 0.001) * 1e-9;
    const double tolerance = kPlaneTolerance * SizeOf(box);

    // Trimmed surfaces keep only what runs through the trimmed region: the
    // mesh knows it when the tessellation is installed, else the loops do.
    const TrimState state = ClassifyTrimLoops();
    const bool trimmed = state != TRIM_NONE && state != TRIM_FULL_RECT;
    const CTrirep* mesh = nullptr;
    if (trimmed) {
        DeleteTrirep();
        GenTrirep(CTridesign(0.1, 1000.0, 1.5882496193148399, 1, 0x3100));
        mesh = GetTrirep();
    }
    const SectionChainClipFunction clipper = GetSectionChainClipper();

    const BoundingRect active = copy.GetTrimmedKnotRange();
    double previous = 0.0;
    for (int i = 0; i < params.planeCount; ++i) {
        const double w = params.PlanePosition(i);
        if (!(zmin < w && w < zmax))
            continue;
        ShiftPatchesZ(copy, previous - w);
        SectionChainList chains;
        TracePlane(copy, active, h, chains);
        SectionPlaneLines* lines = nullptr;
        if (!trimmed)
            lines = ChainListToSectionLines(chains);
        else if (mesh && clipper)
            lines = clipper(*mesh, chains);
        else if (copy.trimLoops)
            lines = ClipSectionChainsToLoops(chains, *copy.trimLoops);
        else
            lines = ChainListToSectionLines(chains);
        // Clipping cuts chords at the loops: those ends come back onto the
        // plane (traced points lie on it already).
        if (lines && trimmed)
            RefineSectionLinesOntoPlane(*this, params.FrameZ(), w, tolerance, *lines);
        (*cutLineCache)[std::size_t(i)].reset(lines);
        chains.Delete();
        previous = w;
    }
}

// ---- CNurbsSurf ----------------------------------------------------------------------------

void CNurbsSurf::GenCutLines(const SectionParams& params)
{
    if (!IsVisible())
        return;
    ClearCutLines();
    // The Bezier stand-in's tolerance scales with small surfaces: 0.01 is
    // the whole of a body of that size.
    const double standIn = std::min(0.01, 1e-4 * SizeOf(GetBoundingBox()));
    std::unique_ptr<CGeo> converted(ToBezier(standIn));
    auto* bezier = dynamic_cast<CBezSurf*>(converted.get());
    if (!bezier)
        return;
    bezier->GenCutLines(params);
    if (!bezier->cutLineCache)
        return;
    cutLineCache = std::make_unique<SectionLineCache>(bezier->cutLineCache->size());
    // The Bezier form drops the weights: its points are brought back onto
    // this surface and the plane.
    const double tolerance = kPlaneTolerance * SizeOf(GetBoundingBox());
    for (std::size_t i = 0; i < bezier->cutLineCache->size(); ++i)
        if (const SectionPlaneLines* lines = (*bezier->cutLineCache)[i].get()) {
            SectionPlaneLines* copy = CopySectionLines(*lines);
            RefineSectionLinesOntoPlane(*this, params.FrameZ(), params.PlanePosition(int(i)), tolerance, *copy);
            (*cutLineCache)[i].reset(copy);
        }
}

// ---- one plane, 3D curves directly ----------------------------------------------------------

namespace {

// Halvings of one patch beyond this separate nothing a double can tell; they
// only guard against a plane that touches a patch along a whole line.
constexpr int kMaxCutDepth = 40;

double SignedDistance(const CPlane& plane, const CVertex& p) { return Dot(p - plane.point, plane.normal); }

// Some control line (rows when alongU) changes sign twice between
// consecutive control distances.
bool LineCrossesTwice(const CPatch& patch, const CPlane& plane, bool alongU)
{
    const std::uint32_t lines = alongU ? patch.GetRows() : patch.GetColumns();
    const std::uint32_t count = alongU ? patch.GetColumns() : patch.GetRows();
    for (std::uint32_t l = 0; l < lines; ++l) {
        int changes = 0;
        for (std::uint32_t k = 0; k + 1 < count; ++k) {
            const CVertex& a = alongU ? patch.Point(k, l) : patch.Point(l, k);
            const CVertex& b = alongU ? patch.Point(k + 1, l) : patch.Point(l, k + 1);
            if (SignedDistance(plane, a) * SignedDistance(plane, b) < 0.0)
                ++changes;
        }
        if (changes >= 2)
            return true;
    }
    return false;
}

void CutPatchWithPlane(CPatch patch, const CPlane& plane, CGroupArray& group, int depth)
{
    if (patch.net.IsEmpty())
        return;
    const std::uint32_t C = patch.GetColumns(), R = patch.GetRows();
    double dmin = HUGE_VAL, dmax = -HUGE_VAL;
    for (CVertex& p : patch.net.elements) {
        double d = SignedDistance(plane, p);
        // A control point on the plane counts as just below it.
        if (std::fabs(d) < 1e-9) {
            p = p - (d + 1e-9) * plane.normal;
            d = -1e-9;
        }
        dmin = std::min(dmin, d);
        dmax = std::max(dmax, d);
    }
    if (!(dmin * dmax < 0.0))
        return;
    const bool mayDivide = depth < kMaxCutDepth;
    if (mayDivide && LineCrossesTwice(patch, plane, true)) {
        CPatch first;
        patch.SplitUHalf(first);
        CutPatchWithPlane(std::move(first), plane, group, depth + 1);
        CutPatchWithPlane(std::move(patch), plane, group, depth + 1);
        return;
    }
    if (mayDivide && LineCrossesTwice(patch, plane, false)) {
        CPatch first;
        patch.SplitVHalf(first);
        CutPatchWithPlane(std::move(first), plane, group, depth + 1);
        CutPatchWithPlane(std::move(patch), plane, group, depth + 1);
        return;
    }
    const double d00 = SignedDistance(plane, patch.Point(0, 0));
    const double d01 = SignedDistance(plane, patch.Point(0, R - 1));
    const double d10 = SignedDistance(plane, patch.Point(C - 1, 0));
    const double d11 = SignedDistance(plane, patch.Point(C - 1, R - 1));
    if ((d00 >= 0 && d01 >= 0 && d10 >= 0 && d11 >= 0) || (d00 <= 0 && d01 <= 0 && d10 <= 0 && d11 <= 0))
        return;
    if (mayDivide && d00 * d01 < 0 && d11 * d00 > 0 && d10 * d01 > 0) {
        // Saddle: the quarters lower-left, lower-right, upper-left, upper-right.
        CPatch lower;
        patch.SplitVHalf(lower);
        CPatch lowerLeft, upperLeft;
        lower.SplitUHalf(lowerLeft);
        patch.SplitUHalf(upperLeft);
        CutPatchWithPlane(std::move(lowerLeft), plane, group, depth + 1);
        CutPatchWithPlane(std::move(lower), plane, group, depth + 1);
        CutPatchWithPlane(std::move(upperLeft), plane, group, depth + 1);
        CutPatchWithPlane(std::move(patch), plane, group, depth + 1);
        return;
    }
    std::vector<CVertex> crossings;
    if (d00 * d01 < 0)
        crossings.emplace_back(0.0, patch.ColumnPlaneCrossing(0, plane), 0.0);
    if (d10 * d00 < 0)
        crossings.emplace_back(patch.RowPlaneCrossing(0, plane), 0.0, 0.0);
    if (d11 * d01 < 0)
        crossings.emplace_back(patch.RowPlaneCrossing(R - 1, plane), 1.0, 0.0);
    if (d11 * d10 < 0)
        crossings.emplace_back(1.0, patch.ColumnPlaneCrossing(C - 1, plane), 0.0);
    if (crossings.size() < 2)
        return;
    const CVertex a = crossings[0], b = crossings[1];
    std::unique_ptr<CCseg> curve(PatchPlaneSectionCurve(patch, plane, a, b));
    if (!curve)
        return;
    const CVektor N = patch.NormalAt(a.x, a.y);
    const bool reversed = Dot(curve->GetStartTangent(), Cross(N, plane.normal)) < 0.0;
    if (reversed)
        curve->Reverse();
    if (curve->segmentCount < 4 &&
        SignedDistance(plane, curve->PointAt(0.5 * (curve->GetStartParam() + curve->GetEndParam()))) > 0.001) {
        // The single segment bulges off the plane: two halves through the
        // middle crossing fit better.
        const CVertex mid = 0.5 * (a + b);
        std::unique_ptr<CCseg> first(PatchPlaneSectionCurve(patch, plane, a, mid));
        std::unique_ptr<CCseg> second(PatchPlaneSectionCurve(patch, plane, mid, b));
        if (first && second) {
            first->Append(*second);
            // The halves run as the whole did.
            if (reversed)
                first->Reverse();
            curve = std::move(first);
        }
    }
    group.Add(curve.release());
    group.JoinCurves(0, 1e-6);
}

} // namespace

CGroupArray* CBezSurf::CutWithPlane(const CPlane& plane, double tolerance) const
{
    auto group = std::make_unique<CGroupArray>(name);
    for (const CPatch& patch : patchNet.elements)
        CutPatchWithPlane(patch, plane, *group, 0);
    group->JoinCurves(0, tolerance);
    group->Reduce();
    return group.release();
}
