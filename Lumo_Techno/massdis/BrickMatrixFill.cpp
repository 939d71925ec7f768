#include "Lumo_Techno/massdis/BrickMatrixFill.h"

#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/log/Progress.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Techno/massdis/CMassDisException.h"
#include "Lumo_Techno/massdis/MassDisTexts.h"
#include "Lumo_Techno/massdis/NamedTimerScope.h"
#include "Lumo_Techno/massdis/PlaneHandout.h"
#include "Lumo_Techno/massdis/SectionPolylineJoin.h"
#include "Lumo_Techno/massdis/SSliceEnvelope.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CMSBO.h"
#include "geometry/core/CPlaneSections.h"
#include "geometry/core/FirstLoopException.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/TrirepPlaneSections.h"
#include "geometry/surfaces/CSectionStandIns.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/surfaces/SectionParams.h"

#include <omp.h>

#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Section pieces whose ends lie this close are joined before enveloping.
constexpr double kJoinTolerance = 0.5;
constexpr double kCleanTolerance = 1e-6;

bool IsAxis(int code)
{
    return code >= 1 && code <= 3;
}

// A point of an envelope's graph: envelopes lie in z = 0, so their
// copies keep x and y alone (two thirds of the memory to move). The empty
// constructor leaves the buffers' new elements unwritten when they grow.
struct SGraphPoint {
    double x, y;
    SGraphPoint() {}
    SGraphPoint(double px, double py) : x(px), y(py) {}
};

// Points (x, y) of an x-ascending polyline restricted to [x0, x1] and with
// y held inside [y0, y1]; crossings of the limits become points. `cut`
// is scratch storage.
void ClipGraphToRect(std::vector<SGraphPoint>& pts, std::vector<SGraphPoint>& cut, double x0, double x1, double y0,
                     double y1)
{
    cut.clear();
    cut.reserve(pts.size() + 2);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const SGraphPoint& p = pts[i];
        if (i > 0) {
            const SGraphPoint& q = pts[i - 1];
            for (double limit : {x0, x1})
                if (q.x < limit && p.x > limit)
                    cut.emplace_back(limit, q.y + (p.y - q.y) * ((limit - q.x) / (p.x - q.x)));
        }
        if (p.x >= x0 && p.x <= x1)
            cut.push_back(p);
    }
    pts.clear();
    for (std::size_t i = 0; i < cut.size(); ++i) {
        const SGraphPoint& p = cut[i];
        if (i > 0) {
            const SGraphPoint& q = cut[i - 1];
            for (double limit : {y0, y1})
                if ((q.y - limit) * (p.y - limit) < 0.0) {
                    const double t = (limit - q.y) / (p.y - q.y);
                    pts.emplace_back(q.x + (p.x - q.x) * t, limit);
                }
            // Both limits crossed by one segment: keep the points in x order.
            if (pts.size() >= 2 && pts[pts.size() - 1].x < pts[pts.size() - 2].x)
                std::swap(pts[pts.size() - 1], pts[pts.size() - 2]);
        }
        // Not std::clamp: a half model's box is empty (y0 > y1) where the
        // section lies wholly on the side left out, and then every point
        // goes to y0 = 0.
        pts.emplace_back(p.x, p.y < y0 ? y0 : (y1 < p.y ? y1 : p.y));
    }
}

// Distance(p, q) > tol for points in z = 0: the square root is taken only
// where the squared distance lies too near tol^2 to tell (envelope points
// are mostly far apart, and this runs for every point of every section).
inline bool FartherThan(const SEnvelopePoint& p, const SEnvelopePoint& q, double tol)
{
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double d2 = dx * dx + dy * dy;
    const double t2 = tol * tol;
    if (d2 > 4.0 * t2)
        return true;
    if (d2 < 0.25 * t2)
        return false;
    return std::sqrt(d2) > tol;
}

// An envelope's graph as the column means read it, with the box of its
// points and whether they run in x order (then clipping it to a rectangle
// that holds the box changes nothing).
struct SGraph {
    std::vector<SGraphPoint> pts;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0; // as BoundingBox grows over the points
    bool ordered = true; // x never decreases, no coordinate is NaN

    bool Inside(double x0, double x1, double y0, double y1) const
    {
        return pts.empty() || (xmin >= x0 && xmax <= x1 && ymin >= y0 && ymax <= y1);
    }
};

// The box of a graph's points as BoundingBox grows it, and whether their x
// never decreases (false for NaN, which the clipping test rejects too).
struct SGraphMeter {
    double xmin = DBL_MAX, xmax = -DBL_MAX, ymin = DBL_MAX, ymax = -DBL_MAX;
    double before = -HUGE_VAL;
    bool ordered = true;

    void Add(const SGraphPoint& p)
    {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
        ordered = ordered && p.x >= before && p.y == p.y;
        before = p.x;
    }
    void Into(SGraph& g) const
    {
        g.xmin = xmin;
        g.xmax = xmax;
        g.ymin = ymin;
        g.ymax = ymax;
        g.ordered = ordered;
    }
};

void MeasureGraph(SGraph& g)
{
    SGraphMeter meter;
    for (const SGraphPoint& p : g.pts)
        meter.Add(p);
    meter.Into(g);
}

// True when M lies on the way from A to N (within tol of the line, between
// the two): RemoveCollinear drops it.
inline bool OnTheWay(const SGraphPoint& A, const SGraphPoint& M, const SGraphPoint& N, double t2)
{
    const double ux = M.x - A.x, uy = M.y - A.y;
    const double vx = N.x - A.x, vy = N.y - A.y;
    const double vv = vx * vx + vy * vy;
    const double cross = vx * uy - vy * ux;
    // Mostly M lies off the line: that test first, the others only then.
    if (!(cross * cross <= t2 * vv))
        return false;
    return ux * vx + uy * vy >= 0.0 && ux * ux + uy * uy <= vv;
}

// The graph of an envelope as CVertexArray::RemoveClosePoints and then
// RemoveCollinear (both with tol) would leave it, in one pass over the
// envelope: a point kept by the first is judged by the second as soon as
// the next one is kept. Distances and cross products in x and y alone:
// envelopes lie in z = 0, z would only add exact zeros.
void CleanGraph(std::span<const SEnvelopePoint> from, SGraph& g, double tol)
{
    const std::size_t n = from.size();
    if (g.pts.size() < n)
        g.pts.resize(n);
    SGraphPoint* const out = g.pts.data();
    const SEnvelopePoint* const src = from.data();
    if (n < 3) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = SGraphPoint(src[i].x, src[i].y);
        g.pts.resize(n);
        MeasureGraph(g);
        return;
    }
    const double t2 = tol * tol;
    // The box and the order are taken as the points are written.
    SGraphMeter meter;
    std::size_t kept = 0;
    // Close points: each point is compared with the last one kept.
    std::size_t last = 0;
    std::size_t closeKept = 1;
    // Collinear points: M, the last point kept against close points
    // (src[last]), waits for the next one N; A is the last point written.
    SGraphPoint A(src[0].x, src[0].y);
    out[kept++] = A;
    meter.Add(A);
    // The last judgement (of src[judged], with judgedKept points written
    // before it), to be made again when the last point kept gives way to
    // the envelope's end (below).
    std::size_t judged = 0, judgedKept = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (!FartherThan(src[i], src[last], tol))
            continue;
        if (closeKept++ >= 2) {
            const SGraphPoint M(src[last].x, src[last].y);
            judged = last;
            judgedKept = kept;
            if (!OnTheWay(A, M, SGraphPoint(src[i].x, src[i].y), t2)) {
                out[kept++] = M;
                meter.Add(M);
                A = M;
            }
        }
        last = i;
    }
    // The list keeps its end: where points were dropped, the envelope's
    // last point takes the place of the last one retained, so the last
    // judgement is made again against it.
    const SGraphPoint end(src[n - 1].x, src[n - 1].y);
    if (closeKept >= 3 && last != n - 1) {
        kept = judgedKept;
        const SGraphPoint M(src[judged].x, src[judged].y);
        if (!OnTheWay(out[kept - 1], M, end, t2))
            out[kept++] = M;
        out[kept++] = end;
        g.pts.resize(kept);
        MeasureGraph(g);
        return;
    }
    if (closeKept == 1)
        kept = 0; // the end alone
    out[kept++] = end; // src[last] itself where the last point was kept
    meter.Add(end);
    g.pts.resize(kept);
    if (closeKept == 1)
        MeasureGraph(g);
    else
        meter.Into(g);
}

// CleanGraph for an envelope whose consecutive points lie apart along x or
// y by more than twice tol (as SSliceEnvelope writes them) and whose
// coordinates are all finite: no point is then within tol of the one
// before it, so the first filter keeps every point and only the collinear
// ones go, judged as CleanGraph judges them (each against the last point
// written and the next one).
void CleanApartGraph(std::span<const SEnvelopePoint> from, SGraph& g, double tol)
{
    const std::size_t n = from.size();
    if (n < 3) {
        CleanGraph(from, g, tol);
        return;
    }
    if (g.pts.size() < n)
        g.pts.resize(n);
    SGraphPoint* const out = g.pts.data();
    const SEnvelopePoint* const src = from.data();
    const double t2 = tol * tol;
    SGraphMeter meter;
    SGraphPoint A(src[0].x, src[0].y);
    out[0] = A;
    std::size_t kept = 1;
    meter.Add(A);
    SGraphPoint M(src[1].x, src[1].y);
    for (std::size_t i = 2; i < n; ++i) {
        const SGraphPoint N(src[i].x, src[i].y);
        if (!OnTheWay(A, M, N, t2)) {
            out[kept++] = M;
            meter.Add(M);
            A = M;
        }
        M = N;
    }
    out[kept++] = M;
    meter.Add(M);
    g.pts.resize(kept);
    meter.Into(g);
}

// Storage of the column means that a thread keeps from section to section.
struct SGraphScratch {
    SGraph lower, upper;
    std::vector<SGraphPoint> cut;
};

SGraphScratch& GraphScratch()
{
    thread_local SGraphScratch scratch;
    return scratch;
}

// Running integral of an x-ascending polyline: 0 before its first point,
// its whole area after its last. Asked at ascending x, it walks the
// polyline once from where the last question left it.
class GraphIntegral {
public:
    explicit GraphIntegral(std::span<const SGraphPoint> pts) : m_pts(pts.data()), m_n(pts.size()) {}

    double At(double x)
    {
        const std::size_t n = m_n;
        const SGraphPoint* const pts = m_pts;
        if (n == 0 || x <= pts[0].x)
            return 0.0;
        std::size_t next = m_next;
        double sum = m_sum;
        while (next < n && pts[next].x <= x) {
            if (next > 0) {
                const SGraphPoint& a = pts[next - 1];
                const SGraphPoint& b = pts[next];
                sum += 0.5 * (b.x - a.x) * (b.y + a.y);
            }
            ++next;
        }
        m_next = next;
        m_sum = sum;
        if (next >= n || next == 0)
            return sum;
        const SGraphPoint& a = pts[next - 1];
        const SGraphPoint& b = pts[next];
        const double y = a.y + (b.y - a.y) * ((x - a.x) / (b.x - a.x));
        return sum + 0.5 * (x - a.x) * (a.y + y);
    }

    std::size_t NextPoint() const { return m_next; }
    double SumBefore() const { return m_sum; }
    std::span<const SGraphPoint> Points() const { return {m_pts, m_n}; }

private:
    const SGraphPoint* m_pts;
    std::size_t m_n;
    std::size_t m_next = 0; // first point beyond the last x asked
    double m_sum = 0.0;     // integral up to point m_next - 1
};

[[noreturn]] void Abort(uint32_t textId, int line)
{
    WriteOutput(OUTPUT_PROJECT, MassDisText(textId));
    throw CMassDisException(1, line);
}

// Sections on demand for geometry that GenCutLinesMT would cut as a mesh
// (a mesh, or a group without surfaces through its first mesh); null for
// anything else.
CPlaneSections* OnDemandSections(CGeo& geometry, const SectionParams& set, bool chordEnds)
{
    std::vector<CGeo*> surfaces, meshes;
    geometry.CollectInto([](const CGeo* e) { return e && e->IsType(GT_SURFACE_FAMILY); }, surfaces);
    geometry.CollectInto([](const CGeo* e) { return e && e->IsTrirep(); }, meshes);
    if (!surfaces.empty() || meshes.empty())
        return nullptr;
    CTrirep* mesh = dynamic_cast<CTrirep*>(meshes.front());
    return mesh ? NewTrirepPlaneSections(*mesh, set, chordEnds) : nullptr;
}

// True when the tree holds nothing but plain groups and meshes (as its
// clone would copy them); `first` becomes its first mesh.
bool OnlyGroupsAndMeshes(const CGeo& geometry, const CTrirep*& first)
{
    if (geometry.GetRuntimeClass() == KS_RUNTIME_CLASS(CGroupArray)) {
        for (const CGeo* member : static_cast<const CGroupArray&>(geometry).GetMembers())
            if (member && !OnlyGroupsAndMeshes(*member, first))
                return false;
        return true;
    }
    if (geometry.GetRuntimeClass() != KS_RUNTIME_CLASS(CTrirep) ||
        !geometry.IsKindOf(CRuntimeClass::FromName("CTrirep")))
        return false;
    if (!first)
        first = static_cast<const CTrirep*>(&geometry);
    return true;
}

// The mesh that a part of groups and meshes is sectioned by where it lies:
// on-demand sections only read it, so the part needs no clone (a copy of a
// large mesh costs as much memory again and tens of milliseconds on one
// thread). Null for any other part, and for a hidden mesh, which a clone
// cuts through its cache.
const CTrirep* MeshSectionedInPlace(const CGeo& geometry)
{
    const CTrirep* first = nullptr;
    if (!OnlyGroupsAndMeshes(geometry, first) || !first || !first->IsVisible())
        return nullptr;
    return first;
}

// Where a pass reads its section lines: sections traced plane by plane
// when the geometry offers them, else the geometry's cache. A pass reads
// each plane once: the lines of the derivation's own clone leave its cache
// as they are read, freed on the thread that read them rather than all on
// one thread between the passes and at the end.
struct SSectionSource {
    const CGeo& cache;
    std::unique_ptr<CPlaneSections> onDemand;
    CGeo* clone = nullptr; // the cache when it is the derivation's clone

    CVertexMatrix* Lines(int plane) const
    {
        if (onDemand)
            return onDemand->CutLines(plane);
        return clone ? clone->TakeCutLines(plane) : cache.GetCutLines(plane);
    }
};

// Cuts the part with the set: the mesh sectioned in place when there is
// one, else the clone, on demand where it can (its lines are traced during
// the fill) or into its cache. Returns GenCutLinesMT's result, 0 on demand.
int CutSections(const CTrirep* inPlace, CGeo* clone, const SectionParams& set, bool chordEnds,
                SSectionSource& source, SBrickMatTimes& times)
{
    const Clock::time_point start = Clock::now();
    source.onDemand.reset(inPlace ? NewTrirepPlaneSections(*inPlace, set, chordEnds)
                                    : OnDemandSections(*clone, set, chordEnds));
    const int result = source.onDemand ? 0 : clone->GenCutLinesMT(set);
    times.sectioning += SecondsSince(start);
    return result;
}

struct SFillTimes {
    double sectioning = 0.0; // summed over the threads
    double envelope = 0.0;
};

// A second column set enveloped from the same sections in the same pass,
// across the other in-plane axis (its normal is the first set's second
// axis and the other way round): its column means are laid out as bricks
// of a matrix set up for it and kept beside the first set's in the bricks
// (see SBothHeights), not added to them.
struct SSecondColumns {
    const SectionParams* columns = nullptr;
    bool alongMain = false; // as FillBrickSlicesMT places a pass's columns
    double thickness = 0.0; // summed as SBrickMatrix::Volume sums bricks
    // The first layout's summed thickness, plane by plane: the same terms
    // as FirstLayoutVolume adds, in another order.
    double firstThickness = 0.0;
};

// While both height axes are filled, a brick's 32 bytes hold the half means
// of both instead of a brick: the second layout needs no memory of its own
// (a third more fresh pages, which the system must clear), and the winner
// becomes the bricks in place.
struct SBothHeights {
    double lo;
    double hi;
    double lo2;
    double hi2;
};
static_assert(sizeof(SBothHeights) == sizeof(SBrick) && alignof(SBothHeights) <= alignof(SBrick),
              "both layouts share the bricks' memory");

// How a pass stores its half of the column means: the first pass after the
// axes are set writes every brick (zero where no section reaches, and the
// start values of the analyses), so the matrix is never cleared beforehand
// and its pages are touched once; the second pass adds its half; a first
// pass with a second column set writes both layouts (SBothHeights), and the
// second pass after it makes the chosen layout the bricks as it adds its
// half, in the same sweep over the matrix.
enum class EStore { Assign, Add, AssignBoth, AddToFirstLayout, AddToSecondLayout };

// One envelope per thread: it keeps its storage from section to section,
// and from the first pass to the second. thinDense: whether sections far
// denser than their columns are thinned (ThinDenseSections).
struct SEnvelopes : std::vector<SSliceEnvelope> {
    bool thinDense = true;
};

SFillTimes FillFrom(const SSectionSource& sections, const SectionParams& columns, SBrickMatrix& matrix,
                    int symmetry, EStore store, SEnvelopes& envelopes, SSecondColumns* second = nullptr);

class CKeptMeansRoom;

// A section's envelope graphs as the column means read them (clipped to
// the section's box and the model's side), kept to read the means again
// later: a few points per section where the means are a pair per column.
// Moved, never copied (its views may lie in its own storage).
struct SKeptGraphs {
    SKeptGraphs() = default;
    SKeptGraphs(SKeptGraphs&&) = default;
    SKeptGraphs& operator=(SKeptGraphs&&) = default;
    SKeptGraphs(const SKeptGraphs&) = delete;
    SKeptGraphs& operator=(const SKeptGraphs&) = delete;

    bool any = false; // false: the section gives no column
    std::span<const SGraphPoint> lower, upper;
    double x0 = 0.0, x1 = 0.0;
    // A section of more points than columns (a fine or long-facet mesh)
    // keeps its column means instead, from column `first` on.
    bool asMeans = false;
    int first = -1;
    const std::pair<double, double>* means = nullptr;
    std::size_t meansCount = 0;
    // Where the graphs or the means go: the room shared by all planes
    // (CKeptMeansRoom), else (no room, or none left) their own storage.
    CKeptMeansRoom* room = nullptr;
    std::vector<SGraphPoint> ownPoints;
    std::vector<std::pair<double, double>> ownMeans;
};

// Room for what every plane keeps of both height axes, packed one after the
// other in one large block: whatever a plane keeps takes at most n pairs
// (graphs of more points keep the means instead), so 2 n^2 pairs hold all.
// A vector per plane took its memory in small pages, and on some virtual
// machines the first touch of each costs tens of microseconds (the graphs
// of a round part's 2 x 2048 sections, 8 MB, took 2000 faults, as much as
// the pass's column means); packed, they touch a few huge pages.
class CKeptMeansRoom {
public:
    explicit CKeptMeansRoom(unsigned n)
        : m_size(std::size_t(2) * n * n), m_bytes(m_size * sizeof(std::pair<double, double>)),
          m_block(static_cast<std::pair<double, double>*>(AllocateLargeBlock(m_bytes)))
    {
    }
    ~CKeptMeansRoom() { FreeLargeBlock(m_block, m_bytes); }
    CKeptMeansRoom(const CKeptMeansRoom&) = delete;
    CKeptMeansRoom& operator=(const CKeptMeansRoom&) = delete;

    void Give(SKeptGraphs& keep) { keep.room = this; }

    // Room for `count` pairs (or points, of the same size), on any thread;
    // null when the room is full.
    void* Take(std::size_t count)
    {
        const std::size_t at = m_used.fetch_add(count, std::memory_order_relaxed);
        return count <= m_size && at <= m_size - count ? m_block + at : nullptr;
    }

private:
    std::size_t m_size; // pairs
    std::size_t m_bytes;
    std::pair<double, double>* m_block;
    std::atomic<std::size_t> m_used{0};
};
static_assert(sizeof(SGraphPoint) == sizeof(std::pair<double, double>) &&
                  alignof(SGraphPoint) <= alignof(std::pair<double, double>),
              "kept graphs and means share the room");

int ColumnMeans(const SSliceEnvelope& envelope, const SectionParams& columns,
                std::vector<std::pair<double, double>>& out, int symmetry, SKeptGraphs* keep = nullptr);

// Keeps a section's graphs or its means, whichever takes less memory; the
// other is never copied (the graphs of a long-facet mesh's section are many
// times its means, and copying them into fresh memory cost more than the
// means themselves).
void Keep(SKeptGraphs& keep, double x0, double x1, std::span<const SGraphPoint> lower,
          std::span<const SGraphPoint> upper, const std::vector<std::pair<double, double>>& out, int first,
          bool asMeans)
{
    keep.any = true;
    keep.x0 = x0;
    keep.x1 = x1;
    keep.asMeans = asMeans;
    if (!asMeans) {
        // Both graphs in one piece of room: lower, then upper.
        const std::size_t count = lower.size() + upper.size();
        auto* at = static_cast<SGraphPoint*>(keep.room && count ? keep.room->Take(count) : nullptr);
        if (!at) {
            keep.ownPoints.resize(count);
            at = keep.ownPoints.data();
        }
        std::uninitialized_copy(upper.begin(), upper.end(), std::uninitialized_copy(lower.begin(), lower.end(), at));
        keep.lower = {at, lower.size()};
        keep.upper = {at + lower.size(), upper.size()};
        return;
    }
    keep.asMeans = true;
    keep.first = first;
    auto* at = static_cast<std::pair<double, double>*>(keep.room && !out.empty() ? keep.room->Take(out.size())
                                                                                 : nullptr);
    if (!at) {
        keep.ownMeans.resize(out.size());
        at = keep.ownMeans.data();
    }
    std::uninitialized_copy(out.begin(), out.end(), at);
    keep.means = at;
    keep.meansCount = out.size();
}

void Fill(const SectionParams& columns, const SSectionSource& sections, SBrickMatrix& matrix, int symmetry,
          EStore store, SEnvelopes& envelopes, SBrickMatTimes& times)
{
    const SFillTimes spent = FillFrom(sections, columns, matrix, symmetry, store, envelopes);
    const double threads = std::max(1, omp_get_max_threads());
    times.sectioning += spent.sectioning / threads;
    times.envelope += spent.envelope / threads;
}

SBothHeights ReadBoth(const SBrick& b)
{
    SBothHeights both;
    std::memcpy(&both, &b, sizeof both);
    return both;
}

// The bricks' volume of the first layout while both are kept, summed as
// SBrickMatrix::Volume sums it.
double FirstLayoutVolume(const SBrickMatrix& m)
{
    double sum = 0.0;
    for (const SBrick& b : m.bricks) {
        const SBothHeights both = ReadBoth(b);
        const double d = both.hi - both.lo;
        sum += d < SBrickMatrix::kMinThickness ? 0.0 : d;
    }
    return m.mainWidth * m.thirdWidth * sum;
}

// True when the first layout's volume, worked out from `thickness` (its
// bricks' thickness summed in another order than FirstLayoutVolume sums
// them), is certainly above or below v2 whatever the order: then
// `secondWins` is the answer the sum in brick order would give, without
// reading the matrix once more on one thread. Any order of adding N
// terms >= 0 lies within (N - 1) units of rounding of their exact sum;
// the margin is several times that. Too close to tell (ties among them),
// or not finite: false.
bool VolumesApart(double mainWidth, double thirdWidth, std::size_t bricks, double thickness, double v2,
                  bool& secondWins)
{
    const double v1 = mainWidth * thirdWidth * thickness;
    const double terms = double(bricks) + 2.0;
    const double margin = 4.0 * terms * DBL_EPSILON * v1;
    if (!std::isfinite(v1) || !std::isfinite(v2) || !(v1 > 1e-200) || !(terms * DBL_EPSILON < 1e-3) ||
        !(std::fabs(v2 - v1) > margin))
        return false;
    secondWins = v2 < v1;
    return true;
}

// Whether the second layout wins when one of the two holds no material at
// all while the other does (0: neither or both hold some, the volumes
// decide). Both read the same sections, so an empty layout does not follow
// the part more closely: it is blind, every line of those sections runs
// along its height axis (a part whose sections stay open where a face gave
// no lines, a tube without its ends), and taking it would give no material
// anywhere.
int EmptyLayoutLoses(double firstThickness, double secondThickness)
{
    const bool first = firstThickness > 0.0, second = secondThickness > 0.0;
    if (first == second)
        return 0;
    return second ? 1 : -1;
}

// Both height axes from one pass over the sections of set1: the bricks get
// the columns of set2 (height along set1's second axis), a second layout
// the columns of set4 (height along the third axis, the matrix set up with
// set3); the one with the smaller volume stays in the bricks (ties keep
// the first), and set1 and set2 become set3 and set4 when the second wins.
// Every brick is written, both layouts still in it: returns how the second
// pass stores (it makes the chosen layout the bricks).
EStore FillChoosingHeight(SectionParams& set1, SectionParams& set2, const SectionParams& set3,
                          const SectionParams& set4, const SSectionSource& sections, SBrickMatrix& out, int symmetry,
                          SEnvelopes& envelopes, SBrickMatTimes& times)
{
    SBrickMatrix heightThird;
    heightThird.bounds = out.bounds;
    heightThird.n = out.n;
    heightThird.Setup(set3);
    SSecondColumns second;
    second.columns = &set4;
    second.alongMain = DominantAxisCode(set4.cutDirection) == heightThird.mainAxis;
    const SFillTimes spent = FillFrom(sections, set2, out, symmetry, EStore::AssignBoth, envelopes, &second);
    const double threads = std::max(1, omp_get_max_threads());
    times.sectioning += spent.sectioning / threads;
    times.envelope += spent.envelope / threads;

    const double v2 = heightThird.mainWidth * heightThird.thirdWidth * second.thickness;
    bool secondWins = false;
    if (const int empty = EmptyLayoutLoses(second.firstThickness, second.thickness))
        secondWins = empty > 0;
    else if (!VolumesApart(out.mainWidth, out.thirdWidth, out.bricks.size(), second.firstThickness, v2, secondWins))
        secondWins = v2 < FirstLayoutVolume(out);
    if (secondWins) {
        out.Setup(set3);
        set1 = set3;
        set2 = set4;
    }
    return secondWins ? EStore::AddToSecondLayout : EStore::AddToFirstLayout;
}

} // namespace

namespace {

// The axis of the longest extent; extents that tie within the rounding of
// the points they were read from count as equal, and the first of them is
// taken (a cylinder as long as it is wide is derived along x whichever of
// its faces reaches a hair further).
AxisCode LongestAxisCode(const CVertex& extents)
{
    const double largest = std::max({std::fabs(extents.x), std::fabs(extents.y), std::fabs(extents.z)});
    for (int i = 0; i < 3; ++i)
        if (std::fabs(extents[i]) >= largest * (1.0 - 1e-9))
            return static_cast<AxisCode>(i + 1);
    return DominantAxisCode(extents);
}

} // namespace

SBrickAxes ChooseBrickAxes(int scheme, bool autoDirection, int mainDirection, int forgeDirection,
                           const CVertex& extents)
{
    // Directions read from a damaged profile fall back to the defaults.
    if (!IsAxis(mainDirection))
        mainDirection = kAxisPosX;
    if (!IsAxis(forgeDirection))
        forgeDirection = kAxisPosZ;
    SBrickAxes axes;
    if (scheme == 4) {
        axes.main = autoDirection ? kAxisPosX : mainDirection;
        axes.height = autoDirection ? kAxisPosZ : forgeDirection;
        // A rotation profile needs a third axis: the height axis moves on.
        if (axes.height == axes.main)
            axes.height = NextAxis(axes.main);
    } else if (autoDirection || scheme == 2 || scheme == 3) {
        axes.main = LongestAxisCode(extents);
        if (autoDirection)
            axes.height = NextAxis(axes.main);
        else {
            axes.height = forgeDirection;
            if (axes.height == axes.main) {
                CVertex without = extents;
                without[AxisOfCode(axes.height)] = 0.0;
                axes.main = LongestAxisCode(without);
            }
        }
    } else {
        axes.main = mainDirection;
        axes.height = forgeDirection;
        if (axes.height == axes.main)
            axes.height = NextAxis(axes.main);
    }
    axes.third = ThirdAxis(axes.main, axes.height);
    return axes;
}

SectionParams MakeBrickSet(const BoundingBox& box, AxisCode normal, AxisCode second, unsigned count)
{
    SectionParams set;
    set.planeCount = int(count);
    set.cutDirection = AxisCodeToVector(normal);
    set.upDirection = AxisCodeToVector(second);
    set.rangeStart = BoxMin(box, normal);
    set.rangeEnd = BoxMax(box, normal);
    const double w = (set.rangeEnd - set.rangeStart) / double(count);
    set.firstPlane = set.rangeStart + w / 2;
    set.lastPlane = set.rangeEnd - w / 2;
    set.shiftPlanes = true;
    return set;
}

int ComputeSliceContour(const CVertexMatrix* polylines, const SectionParams& columns,
                        std::vector<std::pair<double, double>>& out, int symmetry)
{
    out.clear();
    if (!polylines || polylines->IsEmpty())
        return -1;
    bool anyPoint = false;
    for (const CVertexArray& row : *polylines)
        anyPoint = anyPoint || !row.IsEmpty();
    if (!anyPoint)
        return -1;
    const double range = columns.rangeEnd - columns.rangeStart;
    if (!(range > 0.0) || columns.planeCount <= 0)
        return -1;
    SSliceEnvelope envelope;
    envelope.BuildProjected(*polylines, DominantAxisCode(columns.cutDirection), DominantAxisCode(columns.upDirection));
    envelope.copyEnvelopes = false;
    envelope.Run();
    return ColumnMeans(envelope, columns, out, symmetry);
}

namespace {

int MeansOfGraphs(const std::vector<SGraphPoint>& lowerPts, const std::vector<SGraphPoint>& upperPts, double x0,
                  double x1, const SectionParams& columns, std::vector<std::pair<double, double>>& out);

int ColumnMeans(const SSliceEnvelope& envelope, const SectionParams& columns,
                std::vector<std::pair<double, double>>& out, int symmetry, SKeptGraphs* keep)
{
    if (keep)
        keep->any = false;
    out.clear();
    const double range = columns.rangeEnd - columns.rangeStart;
    const int count = columns.planeCount;
    if (!(range > 0.0) || count <= 0)
        return -1;

    const bool haveUpper = (symmetry & 3) != 0;
    const bool haveLower = (symmetry & 12) != 0;
    SGraphScratch& scratch = GraphScratch();
    SGraph& upper = scratch.upper;
    SGraph& lower = scratch.lower;
    upper.pts.clear();
    lower.pts.clear();
    BoundingBox box;
    // Points written apart need no test against the one before them.
    static_assert(2.0 * kCleanTolerance < SSliceEnvelope::kPointSpacing);
    const bool apart = envelope.EnvelopesOfSectionPoints();
    const auto take = [&box, apart](std::span<const SEnvelopePoint> from, SGraph& graph) {
        if (apart)
            CleanApartGraph(from, graph, kCleanTolerance);
        else
            CleanGraph(from, graph, kCleanTolerance);
        if (graph.pts.empty())
            box.Grow(CVertex(0, 0, 0));
        else
            box.Grow(BoundingBox(graph.xmin, graph.xmax, graph.ymin, graph.ymax, 0, 0));
    };
    if (haveUpper)
        take(envelope.UpperPoints(), upper);
    if (haveLower)
        take(envelope.LowerPoints(), lower);
    double x0 = box.xmin, x1 = box.xmax, y0 = box.ymin, y1 = box.ymax;
    if (box.IsEmpty() || !(x0 < x1) || !(y0 < y1))
        return -1;
    // The mask's bits are the quadrants the model holds: 3 the side y >= 0,
    // 12 y <= 0, 9 x <= 0, 6 x >= 0.
    if ((symmetry & 9) == 0)
        x0 = 0.0;
    else if ((symmetry & 6) == 0)
        x1 = 0.0;
    if ((symmetry & 12) == 0)
        y0 = 0.0;
    else if ((symmetry & 3) == 0)
        y1 = 0.0;
    if (!(x0 < x1))
        return -1;

    const auto prepare = [&](bool present, SGraph& graph) {
        if (!present)
            graph.pts.assign({SGraphPoint(x0, 0), SGraphPoint(x1, 0)});
        else if (!graph.ordered || !graph.Inside(x0, x1, y0, y1))
            ClipGraphToRect(graph.pts, scratch.cut, x0, x1, y0, y1);
    };
    prepare(haveLower, lower);
    prepare(haveUpper, upper);
    const int first = MeansOfGraphs(lower.pts, upper.pts, x0, x1, columns, out);
    if (keep)
        Keep(*keep, x0, x1, lower.pts, upper.pts, out, first, lower.pts.size() + upper.pts.size() > out.size());
    return first;
}

// Column means of a section's envelopes as ColumnMeans gives them, kept
// per thread under the envelopes' serial: a section built as the one
// before it (a long-facet mesh cut through the same edges at the same
// points) has the envelopes and so the means of that one, across each of
// the two ways of the axes a pass envelopes.
struct SMeansMemo {
    std::uint64_t serial = 0; // 0: nothing kept
    double rangeStart = 0.0, rangeEnd = 0.0;
    int planeCount = 0;
    int symmetry = 0;
    bool keepAsked = false;
    int first = -1;
    std::vector<std::pair<double, double>> means;
    // What was kept of the section where asked (SKeptGraphs).
    bool kept = false;
    bool asMeans = false;
    double x0 = 0.0, x1 = 0.0;
    std::vector<SGraphPoint> lower, upper; // where kept as graphs

    bool Holds(std::uint64_t s, const SectionParams& columns, int sym, bool asked) const
    {
        return serial != 0 && serial == s && std::bit_cast<std::uint64_t>(rangeStart) ==
                                                 std::bit_cast<std::uint64_t>(columns.rangeStart) &&
               std::bit_cast<std::uint64_t>(rangeEnd) == std::bit_cast<std::uint64_t>(columns.rangeEnd) &&
               planeCount == columns.planeCount && symmetry == sym && keepAsked == asked;
    }
};

std::array<SMeansMemo, 2>& MeansMemos()
{
    thread_local std::array<SMeansMemo, 2> memos;
    return memos;
}

// ColumnMeans through the thread's memo: the means of envelopes met
// before are copied, not worked out again.
int RememberedColumnMeans(const SSliceEnvelope& envelope, const SectionParams& columns,
                          std::vector<std::pair<double, double>>& out, int symmetry, SKeptGraphs* keep)
{
    std::array<SMeansMemo, 2>& memos = MeansMemos();
    const std::uint64_t serial = envelope.EnvelopesSerial();
    for (SMeansMemo& m : memos) {
        if (!m.Holds(serial, columns, symmetry, keep != nullptr))
            continue;
        out.assign(m.means.begin(), m.means.end());
        if (keep) {
            keep->any = m.kept;
            if (m.kept)
                Keep(*keep, m.x0, m.x1, m.lower, m.upper, out, m.first, m.asMeans);
        }
        return m.first;
    }
    const int first = ColumnMeans(envelope, columns, out, symmetry, keep);
    // The older of the two gives way.
    SMeansMemo& m = memos[0].serial < memos[1].serial ? memos[0] : memos[1];
    m.serial = serial;
    m.rangeStart = columns.rangeStart;
    m.rangeEnd = columns.rangeEnd;
    m.planeCount = columns.planeCount;
    m.symmetry = symmetry;
    m.keepAsked = keep != nullptr;
    m.first = first;
    m.means.assign(out.begin(), out.end());
    m.kept = keep && keep->any;
    if (m.kept) {
        m.x0 = keep->x0;
        m.x1 = keep->x1;
        m.asMeans = keep->asMeans;
        m.lower.clear();
        m.upper.clear();
        if (!m.asMeans) {
            m.lower.assign(keep->lower.begin(), keep->lower.end());
            m.upper.assign(keep->upper.begin(), keep->upper.end());
        }
    }
    return first;
}

// Lanes of a section's lower (0) and upper (1) graph, side by side.
using SGraphPair = double __attribute__((vector_size(16)));

// What the column means of a run of columns read, each a pair of lanes as
// above: the segments of both graphs where the running integrals stand
// (CGraphPairIntegral), the columns' spacing, and the column before the run.
struct SColumnRun {
    SGraphPair first, limit, ax, ay, width, rise, sum;
    double start, a, x1;
    double lastRight;
    SGraphPair atRight;
};

using WideColumnMeansFn = int (*)(SColumnRun& run, int k, int kEnd, std::pair<double, double>* out);

#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
using SWideLanes = double __attribute__((vector_size(64)));

[[gnu::target("avx512f"), gnu::optimize("fp-contract=off"), gnu::always_inline]] inline SWideLanes
SpreadLanes(SGraphPair p)
{
    return SWideLanes{p[0], p[1], p[0], p[1], p[0], p[1], p[0], p[1]};
}

// GraphIntegral::At of each lane's x in the lane's segment.
[[gnu::target("avx512f"), gnu::optimize("fp-contract=off"), gnu::always_inline]] inline SWideLanes
WideAt(SWideLanes x, SWideLanes ax, SWideLanes ay, SWideLanes width, SWideLanes rise, SWideLanes sum)
{
    const SWideLanes dx = x - ax;
    const SWideLanes y = ay + rise * (dx / width);
    return sum + 0.5 * dx * (ay + y);
}

// The means of columns k, k + 1, ... (up to kEnd) into out[0], out[1], ...
// as CColumnMeansCursor::Next gives them one after the other, four columns
// (eight lanes) at a time, for as long as every column asked lies in both
// graphs' segments (where At interpolates them without moving on) and short
// of the section's end; returns the columns worked out, and `run` stands
// after the last. Each lane takes At's operations in At's order, none of
// them contracted into fused ones (the processor has them, the build's
// target not), so every value is At's to the bit. Most of a column's time
// is its two divisions, here done for four columns at once.
[[gnu::target("avx512f"), gnu::optimize("fp-contract=off")]] int WideColumnMeans512(SColumnRun& run, int k, int kEnd,
                                                                                   std::pair<double, double>* out)
{
    using V = SWideLanes;
    using Bits = long long __attribute__((vector_size(64)));
    const V first = SpreadLanes(run.first), limit = SpreadLanes(run.limit), ax = SpreadLanes(run.ax);
    const V ay = SpreadLanes(run.ay), width = SpreadLanes(run.width), rise = SpreadLanes(run.rise);
    const V sum = SpreadLanes(run.sum);
    const double start = run.start, a = run.a;
    const V x1 = {run.x1, run.x1, run.x1, run.x1, run.x1, run.x1, run.x1, run.x1};
    // Whole numbers: the columns' numbers are exact.
    const V lanes = {0.0, 0.0, 1.0, 1.0, 2.0, 2.0, 3.0, 3.0};
    V before = {run.atRight[0], run.atRight[1]};
    double lastRight = run.lastRight;
    int done = 0;
    for (; k + 4 <= kEnd; k += 4, done += 4, out += 4) {
        const double c = k;
        const V column = c + lanes;
        const V left = start + column * a;
        const V right = left + a;
        const __mmask8 inside = _mm512_cmp_pd_mask(right, limit, _CMP_LT_OQ) &
                                _mm512_cmp_pd_mask(left, first, _CMP_GT_OQ) & _mm512_cmp_pd_mask(left, x1, _CMP_LT_OQ);
        if (inside != 0xFF)
            break;
        // The right edges of the columns before, as Next keeps them.
        V rightBefore = (start + (column - 1.0) * a) + a;
        rightBefore[0] = rightBefore[1] = lastRight;
        const V atRight = WideAt(right, ax, ay, width, rise, sum);
        V atLeft = __builtin_shuffle(before, atRight, Bits{0, 1, 8, 9, 10, 11, 12, 13});
        const __mmask8 same = _mm512_cmpeq_epi64_mask((__m512i)left, (__m512i)rightBefore);
        if (same != 0xFF)
            atLeft = _mm512_mask_blend_pd(same, WideAt(left, ax, ay, width, rise, sum), atLeft);
        const V mean = (atRight - atLeft) / a;
        std::memcpy(static_cast<void*>(out), &mean, sizeof mean);
        before = __builtin_shuffle(atRight, Bits{6, 7, 0, 1, 2, 3, 4, 5});
        lastRight = right[6];
    }
    if (done > 0) {
        run.lastRight = lastRight;
        run.atRight = SGraphPair{before[0], before[1]};
    }
    return done;
}

// WideColumnMeans512 where the processor has 512-bit vectors, else null.
WideColumnMeansFn WideColumnMeans()
{
    static const WideColumnMeansFn fn = __builtin_cpu_supports("avx512f") ? WideColumnMeans512 : nullptr;
    return fn;
}
#else
WideColumnMeansFn WideColumnMeans()
{
    return nullptr;
}
#endif

// A section's lower and upper running integrals asked at the same x, as a
// pair: each is its GraphIntegral::At to the bit. Between two points of
// both graphs (most questions: a graph has a few points over thousands of
// columns) the two are worked out side by side from their segments' start,
// widths and rises kept from the last step, each operation as At does it;
// anywhere else, and where a question moves a graph on to its next segment,
// At answers and the segments are taken again.
class CGraphPairIntegral {
public:
    using SPair = SGraphPair;

    CGraphPairIntegral(std::span<const SGraphPoint> lower, std::span<const SGraphPoint> upper)
        : m_lower(lower), m_upper(upper)
    {
        TakeSegments();
    }

    // The segments where both integrals stand, into `run`.
    void Segments(SColumnRun& run) const
    {
        run.first = m_first;
        run.limit = m_limit;
        run.ax = m_ax;
        run.ay = m_ay;
        run.width = m_width;
        run.rise = m_rise;
        run.sum = m_sum;
    }

    [[gnu::always_inline]] SPair At(double x)
    {
        const SPair at = {x, x};
        const auto within = (at > m_first) & (at < m_limit);
        if (within[0] & within[1]) {
            const SPair dx = at - m_ax;
            const SPair y = m_ay + m_rise * (dx / m_width);
            return m_sum + 0.5 * dx * (m_ay + y);
        }
        return Step(x);
    }

private:
    [[gnu::noinline]] SPair Step(double x)
    {
        const SPair sums = {m_lower.At(x), m_upper.At(x)};
        TakeSegments();
        return sums;
    }

    void TakeSegments()
    {
        Take(0, m_lower);
        Take(1, m_upper);
    }

    // The lane's segment where At would interpolate next, or a limit no x
    // passes (At answers every question past the last point, or on an
    // empty graph).
    void Take(int lane, const GraphIntegral& integral)
    {
        const SGraphPoint* const pts = integral.Points().data();
        const std::size_t n = integral.Points().size();
        const std::size_t next = integral.NextPoint();
        if (n == 0 || next == 0 || next >= n) {
            m_first[lane] = HUGE_VAL;
            m_limit[lane] = -HUGE_VAL;
            return;
        }
        const SGraphPoint& a = pts[next - 1];
        const SGraphPoint& b = pts[next];
        m_first[lane] = pts[0].x;
        m_limit[lane] = b.x;
        m_ax[lane] = a.x;
        m_ay[lane] = a.y;
        m_width[lane] = b.x - a.x;
        m_rise[lane] = b.y - a.y;
        m_sum[lane] = integral.SumBefore();
    }

    GraphIntegral m_lower, m_upper;
    SPair m_first{}, m_limit{}, m_ax{}, m_ay{}, m_width{}, m_rise{}, m_sum{};
};

// The column means of prepared graphs over [x0, x1], one column after the
// other from column 0 on: Next(k) is column k's (lower, upper) mean, or
// null where the section does not reach it. Asked for every column in
// ascending order (it walks the graphs once), so that a caller can stop
// after some columns and go on later with the same figures to the bit.
class CColumnMeansCursor {
public:
    CColumnMeansCursor(std::span<const SGraphPoint> lowerPts, std::span<const SGraphPoint> upperPts, double x0,
                       double x1, const SectionParams& columns)
        : m_sums(lowerPts, upperPts), m_x0(x0), m_x1(x1), m_start(columns.rangeStart), m_count(columns.planeCount),
          m_a((columns.rangeEnd - columns.rangeStart) / columns.planeCount),
          m_from(std::clamp(int(std::floor((x0 - columns.rangeStart) / m_a)), 0, m_count))
    {
    }

    int FirstColumn() const { return m_from; }

    [[gnu::always_inline]] const std::pair<double, double>* Next(int k)
    {
        if (m_done || k < m_from || k >= m_count)
            return nullptr;
        const double left = m_start + k * m_a;
        const double right = left + m_a;
        if (m_x1 <= left) {
            m_done = true;
            return nullptr;
        }
        if (m_x0 >= right && !m_reached)
            return nullptr;
        m_reached = true;
        // A column's left edge is mostly the right edge of the one before,
        // to the bit: then its integrals are the ones just worked out.
        CGraphPairIntegral::SPair atLeft = m_atRight;
        if (std::bit_cast<std::uint64_t>(left) != std::bit_cast<std::uint64_t>(m_lastRight))
            atLeft = m_sums.At(left);
        m_atRight = m_sums.At(right);
        m_lastRight = right;
        const CGraphPairIntegral::SPair mean = (m_atRight - atLeft) / m_a;
        m_value = {mean[0], mean[1]};
        return &m_value;
    }

    bool Done() const { return m_done; }

    // Columns k0 .. k1 - 1 as Next gives them one after the other: their
    // means into out[k - k0] where not null. Returns the columns [begin,
    // end) that are not (begin == end for none): those that the section
    // reaches lie side by side. Runs of columns within both graphs'
    // segments are worked out on wide vectors where the processor has them.
    std::pair<int, int> Run(int k0, int k1, std::pair<double, double>* out)
    {
        const WideColumnMeansFn wide = m_a > 0.0 ? WideColumnMeans() : nullptr;
        int begin = k1, end = k1;
        for (int k = k0; k < k1 && !m_done;) {
            if (wide && m_reached && k >= m_from) {
                SColumnRun run;
                m_sums.Segments(run);
                run.start = m_start;
                run.a = m_a;
                run.x1 = m_x1;
                run.lastRight = m_lastRight;
                run.atRight = m_atRight;
                if (const int count = wide(run, k, std::min(k1, m_count), out + (k - k0))) {
                    m_lastRight = run.lastRight;
                    m_atRight = run.atRight;
                    begin = std::min(begin, k);
                    k += count;
                    end = k;
                    continue;
                }
            }
            if (const std::pair<double, double>* m = Next(k)) {
                out[k - k0] = *m;
                begin = std::min(begin, k);
                end = k + 1;
            }
            ++k;
        }
        return {begin, end};
    }

private:
    CGraphPairIntegral m_sums;
    double m_x0, m_x1, m_start;
    int m_count;
    double m_a;
    int m_from;
    bool m_done = false;
    bool m_reached = false;
    double m_lastRight = std::numeric_limits<double>::quiet_NaN();
    CGraphPairIntegral::SPair m_atRight{};
    std::pair<double, double> m_value;
};

// The column means of prepared graphs over [x0, x1], appended to `out`;
// returns the first column, -1 for none. Every column that the section
// reaches, the partly covered last one included (leaving it out would drop
// its share of the area).
int MeansOfGraphs(const std::vector<SGraphPoint>& lowerPts, const std::vector<SGraphPoint>& upperPts, double x0,
                  double x1, const SectionParams& columns, std::vector<std::pair<double, double>>& out)
{
    CColumnMeansCursor cursor(lowerPts, upperPts, x0, x1, columns);
    const int from = cursor.FirstColumn();
    const std::size_t start = out.size();
    out.resize(start + std::size_t(std::max(0, columns.planeCount - from)));
    const auto [begin, end] = cursor.Run(from, columns.planeCount, out.data() + start);
    if (begin >= end) {
        out.resize(start);
        return -1;
    }
    out.erase(out.begin() + std::ptrdiff_t(start), out.begin() + std::ptrdiff_t(start + std::size_t(begin - from)));
    out.resize(start + std::size_t(end - begin));
    return begin;
}

} // namespace

double FillBrickSlicesMT(CMassenverteilung* /*md*/, const SectionParams& columns, const CGeo& sections,
                         SBrickMatrix& matrix, int symmetry)
{
    SEnvelopes envelopes;
    return FillFrom(SSectionSource{sections, nullptr}, columns, matrix, symmetry, EStore::Add, envelopes).envelope;
}

namespace {

// The column means of one plane's section: over the pass's columns from
// `first` on, and over the second set's columns from `first2` on (-1: none).
struct SPlaneMeans {
    int first = -1;
    std::vector<std::pair<double, double>> means;
    int first2 = -1;
    std::vector<std::pair<double, double>> means2;
    double thickness2 = 0.0; // of the second set's halves, as SBrickMatrix::Volume sums them
    double thickness1 = 0.0; // of the first set's halves, when there is a second set

    const std::pair<double, double>* At(unsigned column, unsigned n) const { return Find(first, means, column, n); }
    const std::pair<double, double>* At2(unsigned column, unsigned n) const
    {
        return Find(first2, means2, column, n);
    }

private:
    static const std::pair<double, double>* Find(int from, const std::vector<std::pair<double, double>>& values,
                                                 unsigned column, unsigned n)
    {
        if (from < 0 || column >= n || column < unsigned(from) || column - unsigned(from) >= values.size())
            return nullptr;
        return &values[column - unsigned(from)];
    }
};

// Planes a thread takes at a time: consecutive planes trace their sections
// from one another, and a block writes its bricks as runs of neighbours
// (across the planes, a brick per plane is a cache line of its own, and
// neighbouring planes on different threads would share lines).
constexpr int kMaxPlaneBlock = 16;

int PlaneBlock(int planes, int threads)
{
    return std::clamp(planes / (8 * threads), 1, kMaxPlaneBlock);
}

// Where the blocks of a pass start (and, last, the plane count): blocks of
// `block` planes, growing smaller towards the end on more than one thread,
// so that the threads run out of work at about the same time (a block of
// 16 large sections taken last kept the others waiting for it).
std::vector<int> PlaneBlockStarts(int planes, int threads, int block)
{
    std::vector<int> starts;
    for (int p = 0; p < planes;) {
        starts.push_back(p);
        p += threads > 1 ? std::clamp((planes - p) / (2 * threads), 1, block) : block;
    }
    starts.push_back(planes);
    return starts;
}

// Stores the means of the planes p0 .. p0 + count - 1 of a block into the
// n x n cells: plane p owns row p (alongMain) or column p. `means(k, j)`
// gives plane p0 + k's mean of column j or null; `write(cell, mean)`
// assigns or adds it. Columns are written in runs across the block.
template <class Cell, class Means, class Write>
void StoreBlock(Cell* cells, unsigned n, unsigned p0, unsigned count, bool alongMain, const Means& means,
                const Write& write)
{
    if (alongMain) {
        for (unsigned k = 0; k < count; ++k) {
            Cell* row = cells + std::size_t(p0 + k) * n;
            for (unsigned j = 0; j < n; ++j)
                write(row[j], means(k, j));
        }
        return;
    }
    for (unsigned t = 0; t < n; ++t) {
        Cell* run = cells + std::size_t(t) * n + p0;
        for (unsigned k = 0; k < count; ++k)
            write(run[k], means(k, t));
    }
}

// A brick's half of the means: assigned (with the analyses' start values,
// and as the sum onto zero that adding would give) or added.
void AssignHalf(SBrick& b, const std::pair<double, double>* m)
{
    b = SBrick();
    if (m) {
        b.lo = 0.0 + m->first / 2;
        b.hi = 0.0 + m->second / 2;
    }
}

void AddHalf(SBrick& b, const std::pair<double, double>* m)
{
    if (m) {
        b.lo += m->first / 2;
        b.hi += m->second / 2;
    }
}

// The brick of one layout while both are kept (with the analyses' start
// values), its half of the means added.
template <bool second>
void AddToLayout(SBrick& b, const std::pair<double, double>* m)
{
    const SBothHeights both = ReadBoth(b);
    b = SBrick();
    b.lo = second ? both.lo2 : both.lo;
    b.hi = second ? both.hi2 : both.hi;
    AddHalf(b, m);
}

void StoreBricks(const std::vector<SPlaneMeans>& block, unsigned p0, unsigned count, bool alongMain,
                 SBrickMatrix& matrix, EStore store)
{
    const unsigned n = matrix.n;
    const auto means = [&block, n](unsigned k, unsigned j) { return block[k].At(j, n); };
    if (store == EStore::Assign)
        StoreBlock(matrix.bricks.data(), n, p0, count, alongMain, means, AssignHalf);
    else if (store == EStore::Add)
        StoreBlock(matrix.bricks.data(), n, p0, count, alongMain, means, AddHalf);
    else if (store == EStore::AddToFirstLayout)
        StoreBlock(matrix.bricks.data(), n, p0, count, alongMain, means, AddToLayout<false>);
    else if (store == EStore::AddToSecondLayout)
        StoreBlock(matrix.bricks.data(), n, p0, count, alongMain, means, AddToLayout<true>);
}

// Writes the half means of one layout into its half of SBothHeights.
void WriteLayoutHalf(SBrick& b, const std::pair<double, double>* m, std::size_t offset)
{
    const double half[2] = {m ? 0.0 + m->first / 2 : 0.0, m ? 0.0 + m->second / 2 : 0.0};
    std::memcpy(reinterpret_cast<unsigned char*>(&b) + offset, half, sizeof half);
}

// The block's half means of both layouts, each into its half of the bricks
// (in one sweep when both lay their planes out alike).
void StoreBothLayouts(const std::vector<SPlaneMeans>& block, unsigned p0, unsigned count, bool alongMain,
                      SBrickMatrix& matrix, const SSecondColumns& second)
{
    const unsigned n = matrix.n;
    const auto first = [&block, n](unsigned k, unsigned j) { return block[k].At(j, n); };
    const auto other = [&block, n](unsigned k, unsigned j) { return block[k].At2(j, n); };
    if (second.alongMain == alongMain) {
        const auto both = [&](unsigned k, unsigned j) { return std::make_pair(first(k, j), other(k, j)); };
        StoreBlock(matrix.bricks.data(), n, p0, count, alongMain, both,
                   [](SBrick& b, const std::pair<const std::pair<double, double>*, const std::pair<double, double>*>& m) {
                       WriteLayoutHalf(b, m.first, offsetof(SBothHeights, lo));
                       WriteLayoutHalf(b, m.second, offsetof(SBothHeights, lo2));
                   });
        return;
    }
    StoreBlock(matrix.bricks.data(), n, p0, count, alongMain, first,
               [](SBrick& b, const std::pair<double, double>* m) { WriteLayoutHalf(b, m, offsetof(SBothHeights, lo)); });
    StoreBlock(matrix.bricks.data(), n, p0, count, second.alongMain, other,
               [](SBrick& b, const std::pair<double, double>* m) { WriteLayoutHalf(b, m, offsetof(SBothHeights, lo2)); });
}

// A section far denser than the columns that read it is thinned as it is
// built: a plane across a mesh whose facets run the length of the part
// cuts tens of thousands of points, tens to a column, and each of them cost
// the envelopes' every pass. The thinned polyline keeps within a
// ten-millionth of the larger column range, along either axis, of every
// point it leaves out: heights move by no more than that, section areas by
// no more than twice that times the range. Sections of fewer points than
// four a column (every part of tests/data) are built as they are.
constexpr double kThinShare = 1e-7;
constexpr std::size_t kThinPointsPerColumn = 4;

void ThinDenseSections(SSliceEnvelope& envelope, const SectionParams& columns, const SSecondColumns* second,
                       bool thinDense)
{
    if (!thinDense) {
        envelope.thinTolerance = 0.0;
        return;
    }
    double range = columns.rangeEnd - columns.rangeStart;
    if (second)
        range = std::max(range, second->columns->rangeEnd - second->columns->rangeStart);
    envelope.thinTolerance = std::isfinite(range) && range > 0.0 ? kThinShare * range : 0.0;
    envelope.thinAbove = kThinPointsPerColumn * std::size_t(std::max(columns.planeCount, 1));
}

// Envelopes of one section over the columns of the pass (into `buffer`,
// returning the first column) and, with a second set, over its columns too
// (into `buffer2`, first column in `first2`): one projection, one build and
// one normalisation for both.
int EnvelopeSection(const CVertexMatrix& lines, const SectionParams& columns, const SSecondColumns* second,
                    int symmetry, SSliceEnvelope& envelope, bool thinDense, std::vector<std::pair<double, double>>& buffer,
                    std::vector<std::pair<double, double>>& buffer2, int& first2, SKeptGraphs* keep,
                    SKeptGraphs* keep2)
{
    first2 = -1;
    buffer.clear();
    buffer2.clear();
    if (lines.IsEmpty())
        return -1;
    ThinDenseSections(envelope, columns, second, thinDense);
    envelope.BuildProjected(lines, DominantAxisCode(columns.cutDirection), DominantAxisCode(columns.upDirection));
    // The column means read the envelopes where Run writes them.
    envelope.copyEnvelopes = false;
    envelope.Run();
    const int first = RememberedColumnMeans(envelope, columns, buffer, symmetry, keep);
    if (!second)
        return first;
    envelope.SwapAxes();
    envelope.Run();
    first2 = RememberedColumnMeans(envelope, *second->columns, buffer2, symmetry, keep2);
    return first;
}

// The quadrant mask with each quadrant's mirror image in x added: the same
// sides in y, both sides in x.
int WithBothSidesInX(int symmetry)
{
    return symmetry | ((symmetry & 1) << 1) | ((symmetry & 2) >> 1) | ((symmetry & 4) << 1) | ((symmetry & 8) >> 1);
}

struct SThreadTimes {
    double sectioning = 0.0;
    double envelope = 0.0;
};

// The threads' times of a pass, summed.
SFillTimes SummedTimes(const std::vector<SThreadTimes>& spent)
{
    SFillTimes total;
    for (const SThreadTimes& t : spent) {
        total.envelope += t.envelope;
        total.sectioning += t.sectioning;
    }
    return total;
}

// The thickness of the bricks that the half means from column `first` on
// give (columns 0 .. n - 1), summed in column order as SBrickMatrix::Volume
// sums bricks.
double SummedThickness(int first, const std::vector<std::pair<double, double>>& means, unsigned n)
{
    if (first < 0 || unsigned(first) >= n)
        return 0.0;
    const std::size_t count = std::min(means.size(), std::size_t(n - unsigned(first)));
    double sum = 0.0;
    for (std::size_t k = 0; k < count; ++k) {
        const double d = means[k].second / 2 - means[k].first / 2;
        sum += d < SBrickMatrix::kMinThickness ? 0.0 : d;
    }
    return sum;
}

// The column means of plane p into `slot` (none where the plane meets nothing).
// With `keep`, the section's graphs of both column sets are kept there too
// (none where it gives no column).
void MeansOfPlane(const SSectionSource& sections, int p, const SectionParams& columns, const SSecondColumns* second,
                  int symmetry, unsigned n, SSliceEnvelope& envelope, bool thinDense, SPlaneMeans& slot,
                  SThreadTimes& spent, SKeptGraphs (*keep)[2] = nullptr)
{
    if (keep)
        (*keep)[0].any = (*keep)[1].any = false;
    slot.first = slot.first2 = -1;
    slot.means.clear();
    slot.means2.clear();
    slot.thickness2 = 0.0;
    slot.thickness1 = 0.0;
    const Clock::time_point cutStart = Clock::now();
    std::unique_ptr<CVertexMatrix> lines(sections.Lines(p));
    spent.sectioning += SecondsSince(cutStart);
    if (!lines)
        return;
    const Clock::time_point start = Clock::now();
    JoinSectionPolylines(*lines, kJoinTolerance);
    slot.first = EnvelopeSection(*lines, columns, second, symmetry, envelope, thinDense, slot.means, slot.means2,
                                 slot.first2,
                                 keep ? &(*keep)[0] : nullptr, keep ? &(*keep)[1] : nullptr);
    spent.envelope += SecondsSince(start);
    slot.thickness2 = SummedThickness(slot.first2, slot.means2, n);
    if (second)
        slot.thickness1 = SummedThickness(slot.first, slot.means, n);
}

SFillTimes FillFrom(const SSectionSource& sections, const SectionParams& columns, SBrickMatrix& matrix,
                    int symmetry, EStore store, SEnvelopes& envelopes, SSecondColumns* second)
{
    const int threads = std::max(1, omp_get_max_threads());
    const int planes = int(matrix.n);
    const unsigned n = matrix.n;
    const int block = PlaneBlock(planes, threads);
    CPlaneHandout handout(planes, threads, block);
    std::vector<std::vector<SPlaneMeans>> slots(static_cast<std::size_t>(threads),
                                                std::vector<SPlaneMeans>(static_cast<std::size_t>(block)));
    std::vector<SThreadTimes> spent(static_cast<std::size_t>(threads));
    if (envelopes.size() < std::size_t(threads))
        envelopes.resize(std::size_t(threads));
    // Per plane, summed in plane order at the end, so that the sum does
    // not depend on which thread took which plane.
    std::vector<double> thickness(second ? std::size_t(planes) : 0, 0.0);
    std::vector<double> firstThickness(second ? std::size_t(planes) : 0, 0.0);
    const bool alongMain = DominantAxisCode(columns.cutDirection) == matrix.mainAxis;
    // The mask names quadrants of the cross section. Columns along the main
    // axis lie in sections across the third axis, whose x is the position
    // along the part: no side of it is left out there, only a side in y.
    if (alongMain)
        symmetry = WithBothSidesInX(symmetry);
    FirstLoopException failure;

#pragma omp parallel
    {
        const std::size_t thread = std::size_t(omp_get_thread_num());
        int p0 = 0, count = 0;
        while (handout.Next(int(thread), p0, count))
            failure.Guard([&] {
                std::vector<SPlaneMeans>& slot = slots[thread];
                for (int k = 0; k < count; ++k)
                    MeansOfPlane(sections, p0 + k, columns, second, symmetry, n, envelopes[thread],
                                 envelopes.thinDense, slot[std::size_t(k)], spent[thread]);
                if (store == EStore::AssignBoth && second)
                    StoreBothLayouts(slot, unsigned(p0), unsigned(count), alongMain, matrix, *second);
                else
                    StoreBricks(slot, unsigned(p0), unsigned(count), alongMain, matrix, store);
                if (second) {
                    for (int k = 0; k < count; ++k) {
                        thickness[std::size_t(p0 + k)] = slot[std::size_t(k)].thickness2;
                        firstThickness[std::size_t(p0 + k)] = slot[std::size_t(k)].thickness1;
                    }
                }
            });
    }
    failure.Rethrow();
    if (second) {
        for (double t : thickness)
            second->thickness += t;
        for (double t : firstThickness)
            second->firstThickness += t;
    }
    return SummedTimes(spent);
}

} // namespace

namespace {

// What a derivation cuts and how: the axes' plane sets (set1 across the
// main axis with the height axis up, set2 across the third axis, set3 and
// set4 the same with height and third axis swapped), and the part as it is
// sectioned (the mesh in place, or a clone).
struct SDerivationPlan {
    unsigned count = 0;
    int symmetry = 15;
    bool chooseHeight = false;
    bool solidBox = false;
    bool chordEnds = true;
    bool thinDense = true;
    BoundingBox box;
    SectionParams set1, set2, set3, set4;
    const CTrirep* inPlace = nullptr;
    std::unique_ptr<CGeo> clone;
};

// The part's own extent, which the planes and columns span. A surface
// without a mesh reports the box of a few of its points (its knot lines and
// loops) or, as a Bezier net, of its control points: the first missed a
// face that bulges between its knot lines (the columns fell short of the
// part and a third of its sections was lost), the second reached past the
// part's ends. Surfaces give the box of their own points, meshes and any
// other entity their box as they report it.
void CollectBoxSources(const CGeo& geometry, std::vector<const CSurface*>& surfaces, BoundingBox& others)
{
    if (const auto* surface = dynamic_cast<const CSurface*>(&geometry)) {
        surfaces.push_back(surface);
    } else if (const auto* group = dynamic_cast<const CGroupArray*>(&geometry)) {
        for (const CGeo* member : group->GetMembers())
            if (member)
                CollectBoxSources(*member, surfaces, others);
    } else if (const auto* solid = dynamic_cast<const CMSBO*>(&geometry)) {
        CollectBoxSources(solid->faces, surfaces, others);
    } else {
        others.Grow(geometry.GetBoundingBox());
    }
}

// A part of fewer faces than the team has threads: its faces cannot fill
// the team, so it is boxed on the calling thread and cut in finer blocks.
bool FewerFacesThanThreads(std::size_t faces)
{
    return faces < std::size_t(std::max(1, omp_get_max_threads()));
}

BoundingBox PartBox(const CGeo& geometry, std::size_t& faces)
{
    std::vector<const CSurface*> surfaces;
    BoundingBox box;
    CollectBoxSources(geometry, surfaces, box);
    faces = surfaces.size();
    // A few thousand evaluations a face: the faces share the threads. A
    // part of fewer faces than threads is boxed on the calling thread (a
    // millisecond for a few faces): the first parallel region starts the
    // team, and a region this short waited for its slowest thread to come
    // up (several milliseconds on a busy or virtual machine), where the
    // sectioning's long region lets late threads join as they come.
    std::vector<BoundingBox> boxes(surfaces.size());
    FirstLoopException failure;
    const bool shared = !FewerFacesThanThreads(surfaces.size());
#pragma omp parallel for schedule(dynamic, 1) if (shared)
    for (int i = 0; i < static_cast<int>(surfaces.size()); ++i)
        failure.Guard([&] { boxes[std::size_t(i)] = surfaces[std::size_t(i)]->PointsBox(); });
    failure.Rethrow();
    for (const BoundingBox& b : boxes)
        box.Grow(b);
    return box;
}

SDerivationPlan PlanDerivation(const CGeo& geometry, const SBrickMatOptions& options)
{
    SDerivationPlan plan;
    plan.count = options.count == 0 ? SBrickMatrix::kDefaultCount : options.count;
    plan.chordEnds = options.flatChordEnds;
    plan.thinDense = options.thinDenseSections;
    const lumo::SMassDisProfile& profile = GetMassDisProfiles().GetCurrent();
    const int scheme = profile.scheme;
    bool autoDirection = profile.autoDirection;
    plan.symmetry = profile.symmetry;

    std::size_t faces = 0;
    plan.box = PartBox(geometry, faces);
    const BoundingBox& box = plan.box;
    const CVertex extents(box.xmax - box.xmin, box.ymax - box.ymin, box.zmax - box.zmin);
    SBrickAxes axes = ChooseBrickAxes(scheme, autoDirection, profile.mainDirection, profile.forgeDirection, extents);
    if (options.mainAxis >= 1 && options.mainAxis <= 3) {
        axes.main = options.mainAxis;
        axes.height = NextAxis(axes.main);
        axes.third = ThirdAxis(axes.main, axes.height);
        autoDirection = true;
    }
    plan.set1 = MakeBrickSet(box, axes.main, axes.height, plan.count);
    plan.set2 = MakeBrickSet(box, axes.third, axes.height, plan.count);
    plan.set3 = MakeBrickSet(box, axes.main, axes.third, plan.count);
    plan.set4 = MakeBrickSet(box, axes.height, axes.third, plan.count);
    // Both families of planes cut the same surfaces of the clone: the
    // second (whichever set the height axis makes it) reuses the Bezier
    // forms and meshes the first made.
    const auto standIns = std::make_shared<CSectionStandIns>();
    // A part of fewer faces than threads is a few large ones, whose blocks
    // of planes are all the team has to share: with two blocks a thread,
    // those who took the last ones (several milliseconds each) kept the
    // rest waiting. Finer blocks cost each block its copies and its
    // catching up with the planes before it, which a part of many faces,
    // whose faces fill the team anyway, would pay for nothing (a part of
    // 99 faces took a percent more instructions in all).
    const bool fewFaces = FewerFacesThanThreads(faces);
    for (SectionParams* set : {&plan.set1, &plan.set2, &plan.set3, &plan.set4}) {
        set->standIns = standIns;
        if (fewFaces)
            set->planeBlocksPerThread = 4;
    }

    plan.inPlace = MeshSectionedInPlace(geometry);
    if (!plan.inPlace)
        plan.clone.reset(geometry.Clone());
    if (!plan.inPlace && !plan.clone)
        Abort(massdis_text::kEmptyGeometry, __LINE__);
    // A box without volume (no points, a flat or non-finite part) has no
    // columns to fill; it is reported like geometry without surfaces. A flat
    // face's points scatter about its plane by the rounding of their
    // evaluation: that thickness is none.
    const double largest = std::max({extents.x, extents.y, extents.z});
    const double flat = 1e-9 * largest;
    plan.solidBox = std::isfinite(extents.x) && std::isfinite(extents.y) && std::isfinite(extents.z) &&
                    extents.x > flat && extents.y > flat && extents.z > flat;
    // The height axis whose envelopes hold less volume follows the part
    // more closely (holes and undercuts along it are filled in).
    plan.chooseHeight = autoDirection && scheme != 4;
    return plan;
}

// The sections of the first pass (across the main axis), or the failure
// they show.
void CutFirstSections(SDerivationPlan& plan, SSectionSource& sections, SBrickMatTimes& t)
{
    const int cut = CutSections(plan.inPlace, plan.clone.get(), plan.set1, plan.chordEnds, sections, t);
    if (cut == 2)
        Abort(massdis_text::kEmptyGeometry, __LINE__);
    if (cut == 3)
        Abort(massdis_text::kInvalidCuttingDirection, __LINE__);
    if (!plan.solidBox)
        Abort(massdis_text::kEmptyGeometry, __LINE__);
}

} // namespace

SBrickMatrix& GenBrickMatCPU(CMassenverteilung* /*md*/, SBrickMatrix& out, const CGeo& geometry,
                             const SBrickMatOptions& options)
{
    SBrickMatTimes* times = options.times;
    const Clock::time_point start = Clock::now();
    SBrickMatTimes local;
    SBrickMatTimes& t = times ? *times : local;
    t = SBrickMatTimes();
    NamedTimerScope timer("GenBrickMatCPU");
    try {
        SDerivationPlan plan = PlanDerivation(geometry, options);
        try {
            out.AllocateForFilling(plan.box, plan.count);
        } catch (const std::bad_alloc&) {
            out.Release();
            WriteOutput(OUTPUT_PROJECT, "Not enough memory for the brick matrix: abort.");
            throw CMassDisException(1, __LINE__);
        }
        out.Setup(plan.set1);
        SSectionSource sections{plan.clone ? *plan.clone : geometry, nullptr, plan.clone.get()};
        CutFirstSections(plan, sections, t);
        EStore secondPass = EStore::Add;
        SEnvelopes envelopes;
        envelopes.thinDense = plan.thinDense;
        if (plan.chooseHeight)
            secondPass = FillChoosingHeight(plan.set1, plan.set2, plan.set3, plan.set4, sections, out, plan.symmetry,
                                            envelopes, t);
        else
            Fill(plan.set2, sections, out, plan.symmetry, EStore::Assign, envelopes, t);
        if (plan.clone)
            plan.clone->ClearCutLines();
        ReportProgress(PROGRESS_FULL, 0);

        CutSections(plan.inPlace, plan.clone.get(), plan.set2, plan.chordEnds, sections, t);
        Fill(plan.set1, sections, out, plan.symmetry, secondPass, envelopes, t);
        sections.onDemand.reset();
        plan.clone.reset();
        ReportProgress(PROGRESS_FULL, 0);
    } catch (...) {
        out.Release();
        throw;
    }
    t.total = SecondsSince(start);
    t.bricks = std::max(0.0, t.total - t.sectioning - t.envelope);
    return out;
}

namespace {

// The graphs of one plane's section over both column sets, and the
// thickness of the bricks of each (SPlaneMeans::thickness1, thickness2).
// Beside the graphs: a second array of them cost the calling thread a huge
// page's first touch before the first pass.
struct SPlaneGraphs {
    SKeptGraphs data[2];
    double thickness1 = 0.0;
    double thickness2 = 0.0;
};
using SGraphsOfPlanes = std::vector<SPlaneGraphs, SLargeBlockAllocator<SPlaneGraphs>>;

// The brick of (third t, main m) as the two passes leave it: the first
// pass's half assigned (WriteLayoutHalf, AssignHalf), the second's added
// (AddToLayout, AddHalf); its thickness as SBrickMatrix::Thickness reads it.
inline double BrickThickness(const std::pair<double, double>* first, const std::pair<double, double>* second)
{
    double lo = first ? 0.0 + first->first / 2 : 0.0;
    double hi = first ? 0.0 + first->second / 2 : 0.0;
    if (second) {
        lo += second->first / 2;
        hi += second->second / 2;
    }
    const double d = hi - lo;
    return d < SBrickMatrix::kMinThickness ? 0.0 : d;
}

// Doubles from one plane's row of thicknesses to the next: a cache line
// more than the row, so that the rows' cells of one column, which the tie
// between the layouts adds one after the other, do not all fall into the
// same few sets of the cache (rows of 2048 doubles lie 16 KB apart).
std::size_t ThicknessRowStride(unsigned n)
{
    return std::size_t(n) + 8;
}

// The thicknesses of plane p's bricks as its half of the means alone
// gives them (BrickThickness), columns 0 .. n - 1 side by side: 0 where the
// section gives no column.
void WriteThicknessRow(const SPlaneMeans& plane, unsigned n, double* row)
{
    const std::size_t first = plane.first < 0 ? std::size_t(n) : std::min(std::size_t(plane.first), std::size_t(n));
    const std::size_t end = std::min(std::size_t(n), first + plane.means.size());
    std::fill(row, row + first, 0.0);
    for (std::size_t t = first; t < end; ++t)
        row[t] = BrickThickness(&plane.means[t - first], nullptr);
    std::fill(row + end, row + n, 0.0);
}

// The column means of the pass's n planes, on all threads in blocks as
// FillFrom takes them. The planes' means are not kept: their graphs are,
// in graphs[p], with their thicknesses, and with `thicknesses` their
// bricks' thicknesses too, a row a plane (WriteThicknessRow,
// ThicknessRowStride).
// The planes cross the main axis (the first pass of the axial areas).
SFillTimes MeansOfPlanes(const SSectionSource& sections, const SectionParams& columns, const SSecondColumns* second,
                         int symmetry, unsigned n, SEnvelopes& envelopes, SGraphsOfPlanes& graphs,
                         double* thicknesses = nullptr)
{
    const int threads = std::max(1, omp_get_max_threads());
    const int block = PlaneBlock(int(n), threads);
    CPlaneHandout handout(int(n), threads, block);
    std::vector<SThreadTimes> spent(static_cast<std::size_t>(threads));
    if (envelopes.size() < std::size_t(threads))
        envelopes.resize(std::size_t(threads));
    std::vector<SPlaneMeans> scratches(static_cast<std::size_t>(threads));
    FirstLoopException failure;

#pragma omp parallel
    {
        const std::size_t thread = std::size_t(omp_get_thread_num());
        int p0 = 0, count = 0;
        while (handout.Next(int(thread), p0, count))
            failure.Guard([&] {
                for (int p = p0; p < p0 + count; ++p) {
                    SPlaneGraphs& plane = graphs[std::size_t(p)];
                    SPlaneMeans& scratch = scratches[thread];
                    MeansOfPlane(sections, p, columns, second, symmetry, n, envelopes[thread],
                                 envelopes.thinDense, scratch, spent[thread], &plane.data);
                    if (thicknesses)
                        WriteThicknessRow(scratch, n, thicknesses + std::size_t(p) * ThicknessRowStride(n));
                    plane.thickness1 = scratch.thickness1;
                    plane.thickness2 = scratch.thickness2;
                }
            });
    }
    failure.Rethrow();
    return SummedTimes(spent);
}

void AddTimes(const SFillTimes& spent, SBrickMatTimes& times)
{
    const double threads = std::max(1, omp_get_max_threads());
    times.sectioning += spent.sectioning / threads;
    times.envelope += spent.envelope / threads;
}

// The column means of one plane read column by column: through a cursor
// over its kept graphs, or from its kept means.
struct SPlaneColumns {
    std::optional<CColumnMeansCursor> cursor;
    const SKeptGraphs* kept = nullptr;
};

// Slots a thread of the second pass may fill with its blocks' means before
// it waits for the adding.
constexpr int kRowSlots = 4;

// Cells per stripe of the second pass's adding (the axial areas): a
// stripe's first-pass readers and sums stay in a thread's cache.
constexpr unsigned kCellStripe = 64;

// The planes' column readers over their kept graphs (or means) of one
// layout (0 or 1); planes without a column read none.
using SPlaneColumnsOfPlanes = std::vector<SPlaneColumns, SLargeBlockAllocator<SPlaneColumns>>;

SPlaneColumnsOfPlanes Cursors(const SGraphsOfPlanes& graphs, int layout, const SectionParams& columns)
{
    SPlaneColumnsOfPlanes cursors(graphs.size());
    for (std::size_t p = 0; p < graphs.size(); ++p) {
        const SKeptGraphs& g = graphs[p].data[layout];
        if (!g.any)
            continue;
        cursors[p].kept = &g;
        if (!g.asMeans)
            cursors[p].cursor.emplace(g.lower, g.upper, g.x0, g.x1, columns);
    }
    return cursors;
}

// Column `column` of the plane; asked in ascending order, every column.
const std::pair<double, double>* NextMean(SPlaneColumns& plane, int column)
{
    if (plane.cursor)
        return plane.cursor->Next(column);
    const SKeptGraphs* g = plane.kept;
    if (!g || g->first < 0 || column < g->first || std::size_t(column - g->first) >= g->meansCount)
        return nullptr;
    return &g->means[std::size_t(column - g->first)];
}

// The first layout's volume from its bricks' thicknesses, a plane's row
// after the other (WriteThicknessRow), summed in brick order as
// FirstLayoutVolume sums it: across the planes, column after column.
double TabledFirstLayoutVolume(const double* thicknesses, unsigned n, double mainWidth, double thirdWidth)
{
    const std::size_t stride = ThicknessRowStride(n);
    double sum = 0.0;
    for (std::size_t t = 0; t < n; ++t) {
        const double* column = thicknesses + t;
        for (std::size_t m = 0; m < n; ++m)
            sum += column[m * stride];
    }
    return mainWidth * thirdWidth * sum;
}

// The table of thicknesses once the layouts are compared, as room for the
// second pass's slots of means (its pages are touched already): as many
// as the threads fill before they wait (kRowSlots a thread); the pages
// beyond go back to the system. Empty without a table.
std::span<std::pair<double, double>> SpareSlotRoom(std::vector<double, SUninitialisedAllocator<double>>& table,
                                                   unsigned n)
{
    const int threads = std::max(1, omp_get_max_threads());
    const std::size_t slotPairs = std::size_t(PlaneBlock(int(n), threads)) * n;
    const std::size_t pairs =
        std::min(table.size() * sizeof(double) / sizeof(std::pair<double, double>), slotPairs * kRowSlots * threads);
    const std::size_t keep = pairs * sizeof(std::pair<double, double>);
    // Only a table mapped on its own may give pages back: a smaller one
    // lies on the heap, whose pages past it belong to other allocations.
    const std::size_t bytes = table.capacity() * sizeof(double);
    if (bytes >= kLargeBlockBytes && bytes > keep)
        ReleaseLargeBlockPages(table.data(), keep, bytes);
    return {reinterpret_cast<std::pair<double, double>*>(table.data()), pairs};
}

// Which blocks of the second pass's rows are enveloped, and how far each
// stripe of cells has added them: a stripe adds its blocks in order, one
// thread at a time; a block's rows go once every stripe has added them.
class CRowAdding {
public:
    CRowAdding(int blocks, int stripes)
        : m_done(std::size_t(blocks), 0), m_passed(std::size_t(blocks), 0), m_next(std::size_t(stripes), 0),
          m_busy(std::size_t(stripes), 0), m_blocks(blocks), m_stripes(stripes)
    {
    }

    // Under the lock: a stripe free to add the blocks [from, to) that are
    // enveloped and next in its order, now its own; false for none.
    bool Take(int& stripe, int& from, int& to)
    {
        for (int i = 0; i < m_stripes; ++i) {
            const int s = (m_scan + i) % m_stripes;
            int b = m_next[std::size_t(s)];
            if (m_busy[std::size_t(s)] || b >= m_blocks || !m_done[std::size_t(b)])
                continue;
            stripe = s;
            from = b;
            while (b < m_blocks && m_done[std::size_t(b)])
                ++b;
            to = b;
            m_busy[std::size_t(s)] = 1;
            m_scan = (s + 1) % m_stripes;
            return true;
        }
        return false;
    }

    // Under the lock: the stripe has added blocks [from, to); calls
    // `release(b)` for each block every stripe has added now.
    template <class Release>
    void Give(int stripe, int from, int to, const Release& release)
    {
        m_next[std::size_t(stripe)] = to;
        m_busy[std::size_t(stripe)] = 0;
        for (int b = from; b < to; ++b)
            if (++m_passed[std::size_t(b)] == m_stripes)
                release(b);
    }

    void Done(int block) { m_done[std::size_t(block)] = 1; }

private:
    std::vector<char> m_done;
    std::vector<int> m_passed;
    std::vector<int> m_next;
    std::vector<char> m_busy;
    int m_blocks, m_stripes;
    int m_scan = 0;
};

// The second pass of the axial areas: row t of the bricks is plane t's
// means along the main axis. The planes are enveloped on all threads in
// blocks as FillFrom takes them; each cell's thicknesses are added in plane
// order, as SBrickMatrix::SectionArea adds them, in stripes of cells: a
// thread that finishes a block adds, stripe by stripe, whatever is
// enveloped and next in a free stripe's order (a cell's sum and its
// first-pass reader belong to one stripe, so no sum depends on the
// threads). So no thread waits for another, the adding of n x n cells is
// spread over the threads (on one it kept a small part's derivation
// waiting), and only the blocks not yet added by every stripe hold their
// means.
SFillTimes AddSecondPassRows(const SSectionSource& sections, const SectionParams& columns, int symmetry, unsigned n,
                             SPlaneColumnsOfPlanes& firstPass, std::vector<double>& sums,
                             SEnvelopes& envelopes, std::span<std::pair<double, double>> spare)
{
    const int threads = std::max(1, omp_get_max_threads());
    const int block = PlaneBlock(int(n), threads);
    const std::vector<int> starts = PlaneBlockStarts(int(n), threads, block);
    const int blocks = int(starts.size()) - 1;
    std::vector<SThreadTimes> spent(static_cast<std::size_t>(threads));
    if (envelopes.size() < std::size_t(threads))
        envelopes.resize(std::size_t(threads));
    symmetry = WithBothSidesInX(symmetry);
    const int stripes = int((n + kCellStripe - 1) / kCellStripe);
    // A plane's means from column `first` on, in the room of its block.
    struct SRow {
        int first = -1;
        const std::pair<double, double>* means = nullptr;
        std::size_t count = 0;

        const std::pair<double, double>* At(unsigned column) const
        {
            if (first < 0 || column < unsigned(first) || column - unsigned(first) >= count)
                return nullptr;
            return means + (column - unsigned(first));
        }
    };
    std::vector<SRow> rows(n);
    // Room for a block's means, n pairs a plane, in slots that the blocks
    // enveloped later take over once every stripe has added a block: as
    // many slots as blocks at most, of which only those ever in use are
    // touched. From a large block: fresh 4 KB pages for them cost a small
    // part's second pass two thousand faults on 8 threads.
    // The first slots lie in `spare`, memory the derivation has touched
    // already (fresh pages cost the second pass's threads a fault each).
    const std::size_t slotPairs = std::size_t(block) * n;
    const int spareSlots = int(std::min(spare.size() / slotPairs, std::size_t(blocks)));
    std::vector<std::pair<double, double>, SUninitialisedAllocator<std::pair<double, double>>> room(
        slotPairs * std::size_t(blocks - spareSlots));
    const auto slotRoom = [&](int slot) {
        return slot < spareSlots ? spare.data() + std::size_t(slot) * slotPairs
                                 : room.data() + std::size_t(slot - spareSlots) * slotPairs;
    };
    std::vector<int> slotOf(std::size_t(blocks), -1);
    std::vector<int> freeSlots;
    int slotsUsed = 0;
    std::vector<SPlaneMeans> scratches(static_cast<std::size_t>(threads));
    CRowAdding adding(blocks, stripes);
    std::mutex lock;
    std::condition_variable changed; // a block enveloped, a stripe's adding done
    std::vector<char> enveloped(std::size_t(blocks), 0);
    int firstPending = 0; // the first block not yet enveloped
    // A stripe's cells take the first pass's means of kAddRows rows at a
    // time, each cell's worked out as a run (CColumnMeansCursor::Run), and
    // then add them row after row: every cell's sum still adds its rows in
    // order, and a row's means are read side by side.
    constexpr int kAddRows = 64;
    struct SFirstMeans {
        std::array<std::pair<double, double>, std::size_t(kCellStripe) * kAddRows> means;
        std::array<std::pair<int, int>, kCellStripe> reached; // rows [begin, end) with a mean
    };
    std::vector<std::unique_ptr<SFirstMeans>> firstMeans(static_cast<std::size_t>(threads));
    const auto addStripe = [&](int stripe, int from, int to) {
        const unsigned m0 = unsigned(stripe) * kCellStripe;
        const unsigned cells = std::min(n, m0 + kCellStripe) - m0;
        std::unique_ptr<SFirstMeans>& own = firstMeans[std::size_t(omp_get_thread_num())];
        if (!own)
            own = std::make_unique<SFirstMeans>();
        SFirstMeans& first = *own;
        double cellSums[kCellStripe];
        std::copy_n(sums.begin() + m0, cells, cellSums);
        for (int r0 = starts[std::size_t(from)], end = starts[std::size_t(to)]; r0 < end; r0 += kAddRows) {
            const int r1 = std::min(end, r0 + kAddRows);
            for (unsigned c = 0; c < cells; ++c) {
                SPlaneColumns& reader = firstPass[m0 + c];
                std::pair<double, double>* out = first.means.data() + std::size_t(c) * kAddRows;
                std::pair<int, int>& reached = first.reached[c];
                if (reader.cursor) {
                    reached = reader.cursor->Run(r0, r1, out);
                    continue;
                }
                reached = {r1, r1};
                for (int t = r0; t < r1; ++t)
                    if (const std::pair<double, double>* m = NextMean(reader, t)) {
                        out[t - r0] = *m;
                        reached.first = std::min(reached.first, t);
                        reached.second = t + 1;
                    }
            }
            for (int t = r0; t < r1; ++t) {
                const SRow& row = rows[std::size_t(t)];
                for (unsigned c = 0; c < cells; ++c) {
                    const std::pair<int, int>& reached = first.reached[c];
                    const std::pair<double, double>* mean =
                        t >= reached.first && t < reached.second
                            ? first.means.data() + std::size_t(c) * kAddRows + std::size_t(t - r0)
                            : nullptr;
                    cellSums[c] += BrickThickness(mean, row.At(m0 + c));
                }
            }
        }
        std::copy_n(cellSums, cells, sums.begin() + m0);
    };
    const auto release = [&](int b) { freeSlots.push_back(slotOf[std::size_t(b)]); };
    FirstLoopException failure;

#pragma omp parallel for schedule(dynamic, 1)
    for (int b = 0; b < blocks; ++b)
        failure.Guard([&] {
            const std::size_t thread = std::size_t(omp_get_thread_num());
            const int p0 = starts[std::size_t(b)];
            int slot = 0;
            {
                std::unique_lock<std::mutex> guard(lock);
                // With every slot in use the thread adds what it can, or
                // waits for a block to be added or enveloped: else the
                // envelopes ran ahead of the adding (the larger half of
                // the pass), and on 8 threads nearly every block took a
                // slot of its own, 80 MB. The first block not yet
                // enveloped never waits: the stripes wait for it.
                int stripe = 0, from = 0, to = 0;
                while (freeSlots.empty() && slotsUsed >= kRowSlots * threads && b != firstPending) {
                    if (adding.Take(stripe, from, to)) {
                        guard.unlock();
                        addStripe(stripe, from, to);
                        guard.lock();
                        adding.Give(stripe, from, to, release);
                        changed.notify_all();
                    } else {
                        changed.wait(guard);
                    }
                }
                if (!freeSlots.empty()) {
                    slot = freeSlots.back();
                    freeSlots.pop_back();
                } else {
                    slot = slotsUsed++;
                }
                slotOf[std::size_t(b)] = slot;
            }
            std::pair<double, double>* at = slotRoom(slot);
            SPlaneMeans& scratch = scratches[thread];
            // A block that fails (no memory for a section) still counts as
            // enveloped, its rows left empty: the stripes add blocks in
            // order and would wait for it, and every other thread with
            // them, for ever. The failure is raised after the loop.
            failure.Guard([&] {
                for (int p = p0; p < starts[std::size_t(b) + 1]; ++p, at += n) {
                    MeansOfPlane(sections, p, columns, nullptr, symmetry, n, envelopes[thread],
                                 envelopes.thinDense, scratch, spent[thread]);
                    SRow& row = rows[std::size_t(p)];
                    row.first = scratch.first;
                    row.count = std::min(scratch.means.size(), std::size_t(n));
                    row.means = at;
                    std::copy_n(scratch.means.begin(), row.count, at);
                }
            });
            std::unique_lock<std::mutex> guard(lock);
            adding.Done(b);
            enveloped[std::size_t(b)] = 1;
            while (firstPending < blocks && enveloped[std::size_t(firstPending)])
                ++firstPending;
            changed.notify_all();
            int stripe = 0, from = 0, to = 0;
            while (adding.Take(stripe, from, to)) {
                guard.unlock();
                addStripe(stripe, from, to);
                guard.lock();
                adding.Give(stripe, from, to, release);
                changed.notify_all();
            }
        });
    failure.Rethrow();
    return SummedTimes(spent);
}

} // namespace

SAxialAreas GenAxialAreasCPU(CMassenverteilung* /*md*/, const CGeo& geometry, const SBrickMatOptions& options)
{
    SBrickMatTimes local;
    SBrickMatTimes& t = options.times ? *options.times : local;
    t = SBrickMatTimes();
    const Clock::time_point start = Clock::now();
    NamedTimerScope timer("GenBrickMatCPU");
    SAxialAreas out;
    try {
        SDerivationPlan plan = PlanDerivation(geometry, options);
        const unsigned n = plan.count;
        // The matrix's frame alone: axes, origins and widths, no bricks.
        SBrickMatrix frame;
        frame.bounds = plan.box;
        frame.n = n;
        frame.Setup(plan.set1);
        SSectionSource sections{plan.clone ? *plan.clone : geometry, nullptr, plan.clone.get()};
        CutFirstSections(plan, sections, t);

        // The first pass keeps each plane's envelope graphs, not its column
        // means: a few points per section where the means take a pair per
        // column (the means of both layouts would take as much memory as
        // the matrix). They are read again column by column below.
        CKeptMeansRoom room(n);
        SGraphsOfPlanes graphs(n);
        for (std::size_t p = 0; p < n; ++p)
            for (int layout = 0; layout < 2; ++layout)
                room.Give(graphs[p].data[layout]);
        SEnvelopes envelopes;
        envelopes.thinDense = plan.thinDense;
        std::vector<double, SUninitialisedAllocator<double>> thicknesses;
        if (plan.chooseHeight) {
            SBrickMatrix heightThird;
            heightThird.bounds = frame.bounds;
            heightThird.n = n;
            heightThird.Setup(plan.set3);
            SSecondColumns second;
            second.columns = &plan.set4;
            // The first layout's thicknesses as the pass works them out: a
            // tie between the layouts (any round part) adds them in brick
            // order, which reading them again from the graphs took longer
            // than the whole pass. Every one is written, from a large block.
            thicknesses.resize(ThicknessRowStride(n) * n);
            AddTimes(
                MeansOfPlanes(sections, plan.set2, &second, plan.symmetry, n, envelopes, graphs, thicknesses.data()),
                t);
            double thickness = 0.0, firstThickness = 0.0;
            for (const SPlaneGraphs& p : graphs) {
                thickness += p.thickness2;
                firstThickness += p.thickness1;
            }
            const double v2 = heightThird.mainWidth * heightThird.thirdWidth * thickness;
            bool secondWins = false;
            // Too close to tell: the first layout's sum in brick order decides.
            if (const int empty = EmptyLayoutLoses(firstThickness, thickness))
                secondWins = empty > 0;
            else if (!VolumesApart(frame.mainWidth, frame.thirdWidth, std::size_t(n) * n, firstThickness, v2, secondWins))
                secondWins = v2 < TabledFirstLayoutVolume(thicknesses.data(), n, frame.mainWidth, frame.thirdWidth);
            // The losing layout's graphs go at once.
            for (SPlaneGraphs& g : graphs) {
                if (secondWins)
                    std::swap(g.data[0], g.data[1]);
                g.data[1] = SKeptGraphs();
            }
            if (secondWins) {
                frame.Setup(plan.set3);
                plan.set1 = plan.set3;
                plan.set2 = plan.set4;
            }
        } else {
            AddTimes(MeansOfPlanes(sections, plan.set2, nullptr, plan.symmetry, n, envelopes, graphs),
                     t);
        }
        if (plan.clone)
            plan.clone->ClearCutLines();
        // What the second pass reuses of the table, the rest given back
        // before the second family's lines take their memory.
        const std::span<std::pair<double, double>> spare = SpareSlotRoom(thicknesses, n);
        ReportProgress(PROGRESS_FULL, 0);

        // Second pass: its rows' thicknesses added cell by cell.
        CutSections(plan.inPlace, plan.clone.get(), plan.set2, plan.chordEnds, sections, t);
        SPlaneColumnsOfPlanes firstPass = Cursors(graphs, 0, plan.set2);
        std::vector<double> sums(n, 0.0);
        AddTimes(AddSecondPassRows(sections, plan.set1, plan.symmetry, n, firstPass, sums, envelopes, spare), t);
        sections.onDemand.reset();
        plan.clone.reset();
        ReportProgress(PROGRESS_FULL, 0);

        out.mainAxis = frame.mainAxis;
        out.heightAxis = frame.heightAxis;
        out.thirdAxis = frame.thirdAxis;
        out.mainOrigin = frame.mainOrigin;
        out.mainWidth = frame.mainWidth;
        out.thirdWidth = frame.thirdWidth;
        out.n = n;
        out.areas.resize(n);
        for (unsigned m = 0; m < n; ++m)
            out.areas[m] = frame.thirdWidth * sums[m];
    } catch (const std::bad_alloc&) {
        WriteOutput(OUTPUT_PROJECT, "Not enough memory for the brick matrix: abort.");
        throw CMassDisException(1, __LINE__);
    }
    t.total = SecondsSince(start);
    t.bricks = std::max(0.0, t.total - t.sectioning - t.envelope);
    return out;
}
