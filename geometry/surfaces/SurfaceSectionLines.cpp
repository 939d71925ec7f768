#include "geometry/surfaces/SurfaceSectionLines.h"

#include "geometry/core/CGroupArray.h"
#include "geometry/core/FirstLoopException.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/core/JoinCurves.h"
#include "geometry/core/Line3D.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CPlaneSurf.h"
#include "geometry/surfaces/CSectionStandIns.h"
#include "geometry/surfaces/PatchCurves.h"
#include "geometry/surfaces/PlaneShiftedPatches.h"
#include "geometry/core/CTridesign.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <omp.h>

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

// Which rows and columns of patches a plane's tracing visits within the
// active rectangle (they do not depend on the plane), and the visited row
// before each row (-1 for none).
struct SVisitedSpans {
    std::vector<char> rows, columns;
    std::vector<int> rowBefore;

    SVisitedSpans(const CBezSurf& surface, const BoundingRect& active)
        : rows(std::size_t(std::max(surface.nv, 0)), 0), columns(std::size_t(std::max(surface.nu, 0)), 0),
          rowBefore(rows.size(), -1)
    {
        for (int B = 0; B < surface.nv; ++B) {
            if (surface.SpanBoundaryV(B + 1) <= active.ymin)
                continue;
            if (surface.SpanBoundaryV(B) >= active.ymax)
                break;
            rows[std::size_t(B)] = 1;
        }
        for (int k = 0; k < surface.nu; ++k) {
            if (surface.SpanBoundaryU(k + 1) <= active.xmin)
                continue;
            if (surface.SpanBoundaryU(k) >= active.xmax)
                break;
            columns[std::size_t(k)] = 1;
        }
        int last = -1;
        for (std::size_t B = 0; B < rows.size(); ++B) {
            rowBefore[B] = last;
            if (rows[B])
                last = int(B);
        }
    }
};

// The chains of one plane across the visited patches of a turned surface
// that `crossing(k, B)` gives (null for a patch the plane misses), in the
// order the chains are joined in.
template <class Crossing>
void TraceCrossedPatches(const CBezSurf& surface, const SVisitedSpans& visited, double h, SectionChainList& chains,
                         Crossing&& crossing)
{
    bool bottomFree = true;
    for (int B = 0; B < surface.nv; ++B) {
        if (!visited.rows[std::size_t(B)])
            continue;
        const double C = surface.SpanBoundaryV(B), D = surface.SpanBoundaryV(B + 1);
        bool leftFree = true;
        for (int k = 0; k < surface.nu; ++k) {
            if (!visited.columns[std::size_t(k)])
                continue;
            const double F = surface.SpanBoundaryU(k), G = surface.SpanBoundaryU(k + 1);
            if (const CPatch* patch = crossing(k, B)) {
                TracePatchSection(*patch, leftFree, bottomFree, F, C, G, D, h, chains);
                leftFree = false;
            }
        }
        bottomFree = leftFree;
    }
}

// TraceCrossedPatches over the candidate patches only (net indices,
// ascending, a superset of those `crossing` gives), with the same patches
// traced in the same order and the same free borders.
template <class Crossing>
void TraceCandidatePatches(const CBezSurf& surface, const SVisitedSpans& visited, const std::vector<int>& candidates,
                           double h, SectionChainList& chains, Crossing&& crossing)
{
    const int columns = int(surface.patchNet.GetColumns());
    if (columns < 1)
        return;
    int row = -1, tracedRow = -1;
    bool leftFree = true, bottomFree = true;
    for (const int index : candidates) {
        const int B = index / columns, k = index % columns;
        if (B >= surface.nv || k >= surface.nu || !visited.rows[std::size_t(B)] || !visited.columns[std::size_t(k)])
            continue;
        if (B != row) {
            row = B;
            leftFree = true;
            // Free below unless the visited row before traced a patch.
            const int before = visited.rowBefore[std::size_t(B)];
            bottomFree = !(before >= 0 && tracedRow == before);
        }
        if (const CPatch* patch = crossing(k, B)) {
            TracePatchSection(*patch, leftFree, bottomFree, surface.SpanBoundaryU(k), surface.SpanBoundaryV(B),
                              surface.SpanBoundaryU(k + 1), surface.SpanBoundaryV(B + 1), h, chains);
            leftFree = false;
            tracedRow = B;
        }
    }
}

// The chains of one plane of the turned copy (the plane is z = 0).
void TracePlane(const CBezSurf& copy, const BoundingRect& active, double h, SectionChainList& chains)
{
    TraceCrossedPatches(copy, SVisitedSpans(copy, active), h, chains, [&copy, h](int k, int B) -> const CPatch* {
        const CPatch& patch = copy.Patch(k, B);
        const auto [zlo, zhi] = patch.ZRange();
        return zlo <= h && zhi > h ? &patch : nullptr;
    });
}

// ---- tracing plane by plane --------------------------------------------------------------

// The planes, in order, strictly between zmin and zmax.
std::vector<int> PlanesThrough(const SectionParams& params, double zmin, double zmax)
{
    std::vector<int> planes;
    for (int i = 0; i < params.planeCount; ++i) {
        const double w = params.PlanePosition(i);
        if (zmin < w && w < zmax)
            planes.push_back(i);
    }
    return planes;
}

// Planes a block of parallel tracing should at least hold: fewer are not
// worth a copy of the surface.
constexpr int kPlanesPerBlock = 16;

// How many blocks of planes a surface is traced in: one unless the caller
// runs in a team of threads (sectioning a part's surfaces side by side).
int PlaneBlocks(int planes, int perThread)
{
    if (!omp_in_parallel())
        return 1;
    const int threads = omp_get_num_threads();
    if (threads < 2)
        return 1;
    return std::clamp(planes / kPlanesPerBlock, 1, std::max(perThread, 1) * threads);
}

// Runs block(first, last) over `blocks` even slices of 0..count-1, as tasks
// of the caller's team when there are several; the first exception any
// slice throws is raised on the calling thread afterwards.
template <class Block>
void InPlaneBlocks(int count, int blocks, Block&& block)
{
    FirstLoopException failure;
#pragma omp taskloop grainsize(1) shared(failure, block) if (blocks > 1)
    for (int b = 0; b < blocks; ++b)
        failure.Guard([&] { block(count * b / blocks, count * (b + 1) / blocks); });
    failure.Rethrow();
}

// ---- points onto the plane on the exact surface ----------------------------------------

constexpr int kMaxRefineSteps = 12;

// A parameter that sits on a border of the domain stays there.
bool OnBorder(double x, double lo, double hi)
{
    const double eps = 1e-12 * std::max({1.0, std::fabs(lo), std::fabs(hi)});
    return std::fabs(x - lo) <= eps || std::fabs(x - hi) <= eps;
}

// How the Newton steps below evaluate a surface: through its virtual
// members, the point never with the derivatives.
struct SSurfaceSteps {
    const CSurface& surface;

    CVertex Point(double u, double v) const { return surface.PointAt(u, v); }
    void Derivs(double u, double v, CVektor& Su, CVektor& Sv) const
    {
        CVektor d[3];
        surface.FirstDerivsAndNormal(u, v, d);
        Su = d[0];
        Sv = d[1];
    }
    bool PointAndDerivs(double, double, CVertex&, CVektor&, CVektor&) const { return false; }
};

// A NURBS surface checked once for all its points (CNurbsSurf::Evaluable),
// whose point comes with the derivatives from one search of the spans where
// the next step will want both. The values are FirstDerivsAndNormal's
// derivatives and PointAt's point to the bit.
struct SNurbsSteps {
    const CNurbsSurf& surface;

    CVertex Point(double u, double v) const { return surface.PointAtEvaluable(u, v); }
    void Derivs(double u, double v, CVektor& Su, CVektor& Sv) const
    {
        CVertex point;
        if (!PointAndDerivs(u, v, point, Su, Sv)) {
            CVektor d[3];
            surface.FirstDerivsAndNormal(u, v, d);
            Su = d[0];
            Sv = d[1];
        }
    }
    bool PointAndDerivs(double u, double v, CVertex& point, CVektor& Su, CVektor& Sv) const
    {
        if (!surface.PointAndFirstDerivsEvaluable(u, v, point, Su, Sv))
            return false;
        // Where the normal vanishes FirstDerivsAndNormal takes the
        // derivatives a little way off.
        if (Cross(Su, Sv).Length() < 1e-10) {
            CVektor d[3];
            surface.FirstDerivsAndNormal(u, v, d);
            Su = d[0];
            Sv = d[1];
        }
        return true;
    }
};

// Newton steps of least length in (u, v) onto n . S(u, v) = w, inside the
// domain, until within the tolerance; u and v end at the best point met
// (unchanged when none was nearer the plane). A step that lands farther
// from the plane is halved until it does better: across a knot line the
// derivatives of one span overshoot into the next (a point on the edge of an
// end face and its fillet stayed 1.5e-3 off its plane). Returns the
// surface's point of the final (u, v), which the steps evaluated anyway.
//
// What the points of a line before tell of the next one's steps. It
// decides only which values are evaluated together, never a value.
struct SRefineHistory {
    // The ratio of a first step's distance after it to the square of the
    // distance before (Newton's constant, near the same along a surface's
    // lines): a step expected to end short of the tolerance asks for the
    // derivatives at its end along with the point, which the next step
    // would otherwise evaluate on its own.
    double firstContraction = HUGE_VAL;
    // Whether the last point started off the plane: the points of a line
    // traced on a stand-in that misses the surface mostly all do, and the
    // start's derivatives then come with its point.
    bool startOff = false;
};

template <class Steps>
CVertex RefineOntoPlane(const Steps& steps, const BoundingRect& domain, const CVektor& n, double w,
                        double tolerance, double& u, double& v, SRefineHistory& history)
{
    const bool fixedU = OnBorder(u, domain.xmin, domain.xmax);
    const bool fixedV = OnBorder(v, domain.ymin, domain.ymax);
    if (fixedU && fixedV)
        return steps.Point(u, v);
    constexpr int kMaxHalvings = 30;
    // The signed distance of the best point, kept rather than evaluated
    // again at the start of the next step (a point of the surface costs
    // nearly as much as its derivatives).
    CVertex point;
    CVektor Su, Sv;
    bool derivsKnown = history.startOff && steps.PointAndDerivs(u, v, point, Su, Sv);
    if (!derivsKnown)
        point = steps.Point(u, v);
    double f = Dot(point, n) - w;
    double best = std::fabs(f);
    if (!std::isfinite(best))
        return point;
    history.startOff = best > tolerance;
    double contraction = history.firstContraction;
    for (int step = 0; step < kMaxRefineSteps && best > tolerance; ++step) {
        if (!derivsKnown)
            steps.Derivs(u, v, Su, Sv);
        derivsKnown = false;
        const double fu = fixedU ? 0.0 : Dot(Su, n);
        const double fv = fixedV ? 0.0 : Dot(Sv, n);
        const double g = fu * fu + fv * fv;
        if (!(g > 0.0) || !std::isfinite(g))
            return point;
        // Not "> tolerance": an unknown ratio (infinite at first) asks too.
        const bool another = !(contraction * best * best <= tolerance);
        bool improved = false;
        double scale = 1.0;
        for (int halving = 0; halving <= kMaxHalvings && !improved; ++halving, scale *= 0.5) {
            const double k = scale * f / g;
            const double su = std::clamp(u - k * fu, domain.xmin, domain.xmax);
            const double sv = std::clamp(v - k * fv, domain.ymin, domain.ymax);
            CVertex at;
            CVektor au, av;
            const bool withDerivs = another && halving == 0 && steps.PointAndDerivs(su, sv, at, au, av);
            if (!withDerivs)
                at = steps.Point(su, sv);
            const double fs = Dot(at, n) - w;
            if (std::fabs(fs) < best) {
                if (halving == 0) {
                    contraction = std::fabs(fs) / (best * best);
                    if (step == 0)
                        history.firstContraction = contraction;
                }
                best = std::fabs(fs);
                f = fs;
                u = su;
                v = sv;
                point = at;
                improved = true;
                if (withDerivs) {
                    Su = au;
                    Sv = av;
                    derivsKnown = true;
                }
            }
        }
        if (!improved)
            return point;
    }
    return point;
}

CVertex RefineOntoPlane(const CSurface& surface, const BoundingRect& domain, const CVektor& n, double w,
                        double tolerance, double& u, double& v)
{
    SRefineHistory history;
    return RefineOntoPlane(SSurfaceSteps{surface}, domain, n, w, tolerance, u, v, history);
}

template <class Steps>
void RefineLinesOntoPlane(const Steps& steps, const BoundingRect& domain, const CVektor& n, double w,
                          double tolerance, SectionPlaneLines& lines, bool keepPoints)
{
    SRefineHistory history;
    for (const auto& polyline : lines.polylines) {
        if (!polyline)
            continue;
        for (SectionPoint& p : *polyline) {
            const CVertex point = RefineOntoPlane(steps, domain, n, w, tolerance, p.values[0], p.values[1], history);
            if (keepPoints) {
                p.values[3] = point.x;
                p.values[4] = point.y;
                p.values[5] = point.z;
            }
        }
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
    copy->pointsKept = lines.pointsKept;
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
                                 SectionPlaneLines& lines, bool keepPoints)
{
    // Points kept by an earlier refinement belong to parameters that move now.
    lines.pointsKept = false;
    const BoundingRect domain = surface.GetParamRange();
    if (domain.IsEmpty())
        return;
    const auto* nurbs = dynamic_cast<const CNurbsSurf*>(&surface);
    if (nurbs && nurbs->Evaluable())
        RefineLinesOntoPlane(SNurbsSteps{*nurbs}, domain, n, w, tolerance, lines, keepPoints);
    else
        RefineLinesOntoPlane(SSurfaceSteps{surface}, domain, n, w, tolerance, lines, keepPoints);
    lines.pointsKept = keepPoints;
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

void CBezSurf::GenCutLines(const SectionParams& params) { TraceCutLines(params, {}); }

void CBezSurf::TraceCutLines(const SectionParams& params, const std::function<void(int)>& traced)
{
    if (!IsVisible() || params.planeCount < 1)
        return;
    ClearCutLines();
    cutLineCache = std::make_unique<SectionLineCache>(std::size_t(params.planeCount));
    if (!params.HasCutDirection())
        return;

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
        // A kept Bezier form carries its mesh from the last family of planes.
        if (!(params.standIns && params.standIns->IsMeshed(this) && GetTrirep())) {
            DeleteTrirep();
            GenTrirep(CTridesign(0.1, 1000.0, 1.5882496193148399, 1, 0x3100));
            if (params.standIns)
                params.standIns->MarkMeshed(this);
        }
        mesh = GetTrirep();
    }
    const SectionChainClipFunction clipper = GetSectionChainClipper();

    const BoundingRect active = copy.GetTrimmedKnotRange();
    const std::vector<int> planes = PlanesThrough(params, zmin, zmax);
    std::vector<double> heights;
    heights.reserve(planes.size());
    for (const int i : planes)
        heights.push_back(params.PlanePosition(i));
    const std::vector<std::pair<double, double>> ranges = CPlaneShiftedPatches::Ranges(copy);
    const SPlaneSteps steps(std::move(heights), ranges);
    const SVisitedSpans visited(copy, active);
    const bool netMatchesSpans = int(copy.patchNet.GetColumns()) == copy.nu && int(copy.patchNet.GetRows()) == copy.nv;
    // The lines of the list's plane k from the copy lying with that plane at z = 0.
    const auto sectionOf = [&](CPlaneShiftedPatches& shifted, int k) {
        const int i = planes[std::size_t(k)];
        const double w = params.PlanePosition(i);
        SectionChainList chains;
        const auto crossing = [&](int u, int v) { return shifted.Crossing(u, v, k, h); };
        if (netMatchesSpans)
            TraceCandidatePatches(shifted.Surface(), visited, shifted.Candidates(k, h), h, chains, crossing);
        else
            TraceCrossedPatches(shifted.Surface(), visited, h, chains, crossing);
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
        if (traced)
            traced(i);
    };
    // A surface that many planes cross is cut in blocks of planes on the
    // team's threads (a single large face was a whole second of waiting
    // while the other threads had finished). Each block copies the patches
    // its planes reach, which catch up with the steps of the planes before
    // its own, so that every plane sees them exactly as one pass through
    // all planes leaves them.
    const int count = int(planes.size());
    const int blocks = PlaneBlocks(count, params.planeBlocksPerThread);
    InPlaneBlocks(count, blocks, [&](int first, int last) {
        std::optional<CPlaneShiftedPatches> shifted;
        if (blocks > 1)
            shifted.emplace(std::as_const(copy), steps, ranges, CPlaneShiftedPatches::CopyOnTouch{});
        else
            shifted.emplace(copy, steps, ranges);
        for (int k = first; k < last; ++k)
            sectionOf(*shifted, k);
    });
}

// ---- Bezier stand-ins ------------------------------------------------------------------------

namespace {

// The Bezier form the surface is cut through: the one kept from the last
// family of planes, else a new one from convert(), which the record keeps
// when there is one and `owned` holds otherwise.
template <class Convert>
CBezSurf* BezierStandIn(const CSurface& surface, const SectionParams& params, std::unique_ptr<CGeo>& owned,
                        Convert&& convert)
{
    if (params.standIns)
        if (CBezSurf* kept = params.standIns->Find(&surface))
            return kept;
    owned.reset(convert());
    if (params.standIns)
        return params.standIns->Keep(&surface, std::move(owned));
    return dynamic_cast<CBezSurf*>(owned.get());
}

} // namespace

// ---- CNurbsSurf ----------------------------------------------------------------------------

void CNurbsSurf::GenCutLines(const SectionParams& params)
{
    if (!IsVisible())
        return;
    ClearCutLines();
    // The Bezier stand-in's tolerance scales with small surfaces: 0.01 is
    // the whole of a body of that size.
    const double standIn = std::min(0.01, 1e-4 * SizeOf(GetBoundingBox()));
    std::unique_ptr<CGeo> converted;
    CBezSurf* bezier = BezierStandIn(*this, params, converted, [&] { return ToBezier(standIn); });
    if (!bezier)
        return;
    // Room for every plane the Bezier form may give lines (it makes its
    // cache that size); dropped again when it gives none.
    cutLineCache = std::make_unique<SectionLineCache>(std::size_t(std::max(params.planeCount, 0)));
    // The Bezier form drops the weights: its points are brought back onto
    // this surface and the plane.
    const double tolerance = kPlaneTolerance * SizeOf(GetBoundingBox());
    // The Bezier form's lines become this surface's (it drops them below
    // anyway): a copy of every plane's lines cost as much again in fresh
    // memory as tracing a small face. Each plane is refined right after its
    // tracing, in the tracing's block.
    const auto refine = [&](int i) {
        std::unique_ptr<SectionPlaneLines> lines = std::move((*bezier->cutLineCache)[std::size_t(i)]);
        if (!lines)
            return;
        std::erase(lines->polylines, nullptr);
        RefineSectionLinesOntoPlane(*this, params.FrameZ(), params.PlanePosition(i), tolerance, *lines, true);
        (*cutLineCache)[std::size_t(i)] = std::move(lines);
    };
    bezier->TraceCutLines(params, refine);
    if (!bezier->cutLineCache) {
        cutLineCache.reset();
        return;
    }
    // A kept Bezier form holds its lines no longer than this surface needs
    // them (after a failure the record goes with the derivation).
    bezier->ClearCutLines();
}

// ---- CPlaneSurf ----------------------------------------------------------------------------

void CPlaneSurf::GenCutLines(const SectionParams& params)
{
    if (!IsVisible())
        return;
    ClearCutLines();
    // The bilinear patch is the plane itself, trimmed by the same loops: its
    // section lines need no refining. Without them a plane face (the caps of
    // a part read from IGES) would leave its sections open where the planes
    // cross it, and the mass distribution across its axis would find no
    // material.
    std::unique_ptr<CGeo> converted;
    CBezSurf* bezier = BezierStandIn(*this, params, converted, [&] { return ToBezier(0.0); });
    if (!bezier)
        return;
    bezier->GenCutLines(params);
    cutLineCache = std::move(bezier->cutLineCache);
}

// ---- one plane, 3D curves directly ----------------------------------------------------------

namespace {

// Midpoint refinement of one traced section polyline: where the surface's
// section between two neighbours strays from their chord by more than the
// tolerance, its point between them (projected onto the plane) is put in.
constexpr int kMaxCutRefineDepth = 24;
constexpr double kDefaultCutTolerance = 1e-3;

struct CutPoint {
    double u, v;
    CVertex p;
};

double DistanceToChord(const CVertex& p, const CVertex& a, const CVertex& b)
{
    const CVektor ab = b - a;
    const double len2 = Dot(ab, ab);
    const double t = len2 > 0.0 ? std::clamp(Dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return Distance(p, a + t * ab);
}

void RefineBetween(const CSurface& surface, const BoundingRect& domain, const CVektor& n, double w, double tolerance,
                   double onPlane, const CutPoint& a, const CutPoint& b, int depth, std::vector<CutPoint>& out)
{
    if (depth < kMaxCutRefineDepth) {
        CutPoint m{0.5 * (a.u + b.u), 0.5 * (a.v + b.v), CVertex()};
        m.p = RefineOntoPlane(surface, domain, n, w, onPlane, m.u, m.v);
        if (DistanceToChord(m.p, a.p, b.p) > tolerance) {
            RefineBetween(surface, domain, n, w, tolerance, onPlane, a, m, depth + 1, out);
            out.push_back(m);
            RefineBetween(surface, domain, n, w, tolerance, onPlane, m, b, depth + 1, out);
        }
    }
}

} // namespace

// The section is traced like the sections of a plane family (one plane),
// then every piece whose chord strays from the surface by more than the
// tolerance is split: the curves follow the surface within the tolerance,
// and loops that close on the surface close (a curve per patch crossing made
// of the control lines' crossings cut 19 % off a cone's section and left
// gaps near a sphere's pole).
CGroupArray* CBezSurf::CutWithPlane(const CPlane& plane, double tolerance) const
{
    auto group = std::make_unique<CGroupArray>(name);
    if (!(tolerance > 0.0) || !std::isfinite(tolerance))
        tolerance = kDefaultCutTolerance;
    const double normalLength = plane.normal.Length();
    if (!(normalLength > 0.0) || !std::isfinite(normalLength) || !plane.point.IsFinite() || nu < 1 || nv < 1)
        return group.release();

    SectionParams params;
    params.cutDirection = plane.normal;
    const CVektor n = params.FrameZ();
    const double w = Dot(plane.point, n);
    CBezSurf copy(*this);
    copy.ResetCaches();
    const CVektor xAxis = params.FrameX();
    if (!IsIdentityFrame(params, xAxis))
        copy.ToLocalFrame(xAxis, params.FrameY(), n);
    ShiftPatchesZ(copy, -w);
    const BoundingBox box = copy.GetBoundingBox();
    if (box.IsEmpty() || !(box.zmin < 0.0 && 0.0 < box.zmax))
        return group.release();
    const double h = std::max(box.zmax - box.zmin, 0.001) * 1e-9;
    SectionChainList chains;
    TracePlane(copy, copy.GetParamRange(), h, chains);
    const std::unique_ptr<SectionPlaneLines> lines(ChainListToSectionLines(chains));
    chains.Delete();
    if (!lines)
        return group.release();

    const BoundingRect domain = GetParamRange();
    const double onPlane = std::min(kPlaneTolerance * SizeOf(box), 1e-3 * tolerance);
    for (const auto& polyline : lines->polylines) {
        if (!polyline || polyline->size() < 2)
            continue;
        std::vector<CutPoint> traced;
        for (const SectionPoint& sp : *polyline) {
            CutPoint c{sp.values[0], sp.values[1], CVertex()};
            c.p = RefineOntoPlane(*this, domain, n, w, onPlane, c.u, c.v);
            traced.push_back(c);
        }
        std::vector<CutPoint> dense{traced.front()};
        for (std::size_t k = 1; k < traced.size(); ++k) {
            RefineBetween(*this, domain, n, w, tolerance, onPlane, traced[k - 1], traced[k], 0, dense);
            dense.push_back(traced[k]);
        }
        CVertexArray points;
        for (const CutPoint& c : dense)
            points.Add(c.p);
        points.RemoveClosePoints(1e-3 * tolerance);
        if (points.GetSize() < 2)
            continue;
        if (CCseg* curve = CCseg::FromPolyline(points))
            group->Add(curve);
    }
    group->JoinCurves(0, tolerance);
    group->Reduce();
    return group.release();
}
