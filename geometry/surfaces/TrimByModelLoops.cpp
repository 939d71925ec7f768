// Trimming a surface by face loops given as 3D curves: the curves are
// projected into the parameter space, cut where they jump across the seam of
// a closed surface, and a coarse mesh of the surface itself decides which
// side of them is the face: the loops go in as trim edges, the mesh's region
// classification keeps one side, and the border of the kept triangles
// becomes the trim loops. The mesh belongs to the layer above; it is reached
// through the surface mesh hooks.

#include "Lumo_Basic/log/Log.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTridesign.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/core/SmallNumerics.h"
#include "geometry/curves/CSpline.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/surfaces/CUvProjectionGrid.h"
#include "geometry/surfaces/FaceLoops.h"
#include "geometry/surfaces/SurfaceMeshHooks.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

double Distance2D(const CVertex& a, const CVertex& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The classification mesh only separates inside from outside: no refinement
// criterion, one piece per cell side. Without an outer loop the rectangle
// border is marked as trim edge and outer boundary (edge-flag enables 4096
// and 8192), so that it acts as the face's outer border.
constexpr double kClassificationNormalAngle = 1.5882496193148399;  // 91 degrees
constexpr std::int32_t kClassificationMask = 15744;
constexpr std::int32_t kBorderIsOuterBits = 4096 | 8192;

// Largest sag of the chords that stand in for a loop curve: absolute, and
// relative to the curve's size.
constexpr double kLoopChordSag = 0.1;
constexpr double kLoopRelativeSag = 2e-4;

bool ClassificationHooksInstalled()
{
    const SSurfaceMeshHooks& h = SurfaceMeshHooks();
    return h.genTrirep && h.insertTrimPolyline && h.markTrimEdgesOuter && h.classifyTrimRegions &&
           h.recordOuterKeptSides && h.classifyTrimRegionsFromOuter && h.keepLargestRegion &&
           h.invertActiveTriangles && h.regionCrossesSeam && h.collectBorderIntervals && h.extractBorderPolylines;
}

// A fresh classification mesh attached to the surface; null when the mesh
// layer cannot build one.
CTrirep* BuildClassificationMesh(CSurface& s, bool borderIsOuter)
{
    s.DeleteTrirep();
    const std::int32_t mask = borderIsOuter ? kClassificationMask : (kClassificationMask & ~kBorderIsOuterBits);
    s.GenTrirep(CTridesign(0.1, 1000.0, kClassificationNormalAngle, 1, mask));
    return s.GetTrirep();
}

// Border lines of the parameter rectangle that the surface collapses into
// one point (a pole, as on a dome spanned over a circle): bit 0 u = umin,
// 1 u = umax, 2 v = vmin, 3 v = vmax. A border round a tiny cap left out at
// a pole counts as well (a sphere stops 0.001 rad short of its poles, a
// circle under 6e-4 of its size): a loop through the pole passes it just
// the same.
int CollapsedBorders(const CSurface& s)
{
    const BoundingRect r = s.GetParamRange();
    const BoundingBox box = s.GetBoundingBox();
    const double size = box.IsEmpty() ? 0.0 : Distance(box.Min(), box.Max());
    const double tolerance = std::max(1e-9, 1e-3 * size);
    auto collapses = [&](bool alongU, double at) {
        const auto point = [&](double t) {
            return alongU ? s.PointAt(r.xmin + t * (r.xmax - r.xmin), at)
                          : s.PointAt(at, r.ymin + t * (r.ymax - r.ymin));
        };
        const CVertex first = point(0.0);
        for (int i = 1; i <= 8; ++i)
            if (!(Distance(point(i / 8.0), first) <= tolerance))
                return false;
        return true;
    };
    int bits = 0;
    if (collapses(false, r.xmin))
        bits |= 1;
    if (collapses(false, r.xmax))
        bits |= 2;
    if (collapses(true, r.ymin))
        bits |= 4;
    if (collapses(true, r.ymax))
        bits |= 8;
    return bits;
}

// The collapsed border a parameter point lies on (its bit), 0 for none.
int PoleOf(const CSurface& s, const CVertex& uv, int collapsed)
{
    const int flags = s.BorderFlags(uv);
    if ((collapsed & 1) && (flags & UV_BORDER_U0))
        return 1;
    if ((collapsed & 2) && (flags & UV_BORDER_U1))
        return 2;
    if ((collapsed & 4) && (flags & UV_BORDER_V0))
        return 4;
    if ((collapsed & 8) && (flags & UV_BORDER_V1))
        return 8;
    return 0;
}

// A run of a row along a collapsed border: its two points stand at first
// and first + 1 of the row.
struct SPoleRun {
    std::size_t first;
    int bit;
};

bool RunsAlongU(const SPoleRun& run) { return run.bit >= 4; }

// A closed loop through a pole that does not wind round the surface's axis
// (a lune's rim: up one meridian, down another, back along the equator)
// must pass the pole the same way round as its other parts go back: its run
// along the collapsed border goes straight from where it comes in to where
// it leaves, unless the rest of the loop crosses the seam; then the run
// crosses it too. A loop through both poles and nothing else (a lune from
// pole to pole) bounds a lune either way round; without the loop's
// direction the face is taken to be the narrower lune, whose runs go less
// than half way round. Returns per run whether it crosses the seam.
std::vector<char> RunsAcrossSeam(const CSurface& s, const std::vector<CVertex>& row, const std::vector<SPoleRun>& runs,
                                 int sense)
{
    std::vector<char> across(runs.size(), 0);
    if (runs.empty() || row.size() < 3)
        return across;
    const bool alongU = RunsAlongU(runs.front());
    if (!(alongU ? s.closedU : s.closedV))
        return across;
    for (const SPoleRun& run : runs)
        if (RunsAlongU(run) != alongU)
            return across;
    const BoundingRect r = s.GetParamRange();
    const double period = alongU ? r.xmax - r.xmin : r.ymax - r.ymin;
    if (!(period > 0.0))
        return across;
    const auto at = [alongU](const CVertex& p) { return alongU ? p.x : p.y; };
    const auto runStep = [&](const SPoleRun& run) { return at(row[run.first + 1]) - at(row[run.first]); };
    // Change of the coordinate round the loop: steps off the runs are
    // short (a jump across the seam counts as the short way round), the
    // runs count as they stand.
    std::vector<char> isRun(row.size(), 0);
    for (const SPoleRun& run : runs)
        isRun[run.first] = 1;
    double total = 0.0;
    for (std::size_t k = 0; k + 1 < row.size(); ++k) {
        double step = at(row[k + 1]) - at(row[k]);
        if (!isRun[k])
            step -= period * std::round(step / period);
        total += step;
    }
    if (std::fabs(total) >= 0.5 * period) {
        // The run that goes furthest the way the loop winds goes the other
        // way round instead.
        int chosen = -1;
        double longest = 0.0;
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const double step = runStep(runs[k]);
            if (step * total > 0.0 && std::fabs(step) > longest) {
                longest = std::fabs(step);
                chosen = static_cast<int>(k);
            }
        }
        if (chosen >= 0)
            across[static_cast<std::size_t>(chosen)] = 1;
        return across;
    }
    if (sense != 0 && runs.size() == 2) {
        // The loop's direction tells the lunes apart: laid straight, the
        // runs bound the lune between the meridians that the loop turns
        // counter-clockwise round in (u, v) (its area positive); the face is
        // that one when it lies on the loop's left, else the other, whose
        // runs cross the seam.
        double twiceArea = 0.0;
        for (std::size_t k = 0; k + 1 < row.size(); ++k)
            twiceArea += row[k].x * row[k + 1].y - row[k + 1].x * row[k].y;
        if (twiceArea * sense < 0.0)
            across[0] = across[1] = 1;
        return across;
    }
    if (runs.size() == 2 && std::fabs(total - runStep(runs[0]) - runStep(runs[1])) < 0.5 * period &&
        std::fabs(runStep(runs[0])) > 0.5 * period && std::fabs(runStep(runs[1])) > 0.5 * period &&
        runStep(runs[0]) * runStep(runs[1]) < 0.0)
        across[0] = across[1] = 1;
    return across;
}

// Lays every run along its border in steps of at most 1/32 of the border:
// the seam splitting judges a segment by its chord in space, and on a pole
// a chord longer than half way round looks like a jump across the seam. A
// run across the seam goes to the seam's end of the border and on from its
// other end (the seam splitting breaks the row there).
void LayPoleRuns(const CSurface& s, std::vector<CVertex>& row, const std::vector<SPoleRun>& runs,
                 const std::vector<char>& acrossSeam)
{
    const BoundingRect r = s.GetParamRange();
    for (std::size_t k = runs.size(); k-- > 0;) {
        const SPoleRun& run = runs[k];
        const bool alongU = RunsAlongU(run);
        const double lo = alongU ? r.xmin : r.ymin, hi = alongU ? r.xmax : r.ymax;
        const double step = (hi - lo) / 32;
        if (!(step > 0.0))
            continue;
        const CVertex from = row[run.first], to = row[run.first + 1];
        const auto at = [alongU](const CVertex& p) { return alongU ? p.x : p.y; };
        const auto along = [alongU](const CVertex& base, double t) {
            CVertex p = base;
            (alongU ? p.x : p.y) = t;
            return p;
        };
        std::vector<CVertex> points;
        const auto walk = [&](const CVertex& base, double a, double b) {
            const int pieces = static_cast<int>(std::min(64.0, std::ceil(std::fabs(b - a) / step)));
            for (int i = 1; i < pieces; ++i)
                points.push_back(along(base, a + (b - a) * i / pieces));
        };
        if (acrossSeam[k]) {
            const bool upwards = at(to) < at(from);
            const double end = upwards ? hi : lo, restart = upwards ? lo : hi;
            walk(from, at(from), end);
            points.push_back(along(from, end));
            points.push_back(along(to, restart));
            walk(to, restart, at(to));
        } else {
            walk(from, at(from), at(to));
        }
        row.insert(row.begin() + static_cast<std::ptrdiff_t>(run.first) + 1, points.begin(), points.end());
    }
}

// Which way the loop being projected runs about the surface's normal (the
// FaceLoops sense; 0 unknown). It is set only while TrimByModelLoops puts
// its outer loop into the classification mesh, so that the projection of a
// loop through both poles lays its pole runs round the face's lune.
thread_local int t_loopSense = 0;

class CLoopSenseScope {
public:
    explicit CLoopSenseScope(int sense) : m_saved(t_loopSense) { t_loopSense = sense; }
    ~CLoopSenseScope() { t_loopSense = m_saved; }
    CLoopSenseScope(const CLoopSenseScope&) = delete;
    CLoopSenseScope& operator=(const CLoopSenseScope&) = delete;

private:
    int m_saved;
};

// A point of a pole projects anywhere along the collapsed border line, so a
// loop through the pole would cut across the parameter rectangle and lose a
// fan of the face there. Every run of points on a pole becomes the piece of
// the border line from where the loop comes in (its previous point's
// position along the line) to where it leaves (its next point's).
void SpreadPolePoints(const CSurface& s, CVertexArray& uv, bool closed)
{
    const int collapsed = CollapsedBorders(s);
    std::vector<CVertex>& pts = uv.Points();
    if (!collapsed || pts.size() < 2)
        return;
    const BoundingRect r = s.GetParamRange();
    std::vector<int> pole(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i)
        pole[i] = PoleOf(s, pts[i], collapsed);
    if (std::all_of(pole.begin(), pole.end(), [](int p) { return p != 0; }))
        return;
    // A closed row starts afresh at a point off the poles.
    if (closed && pole.front() && pole.back()) {
        pts.pop_back();
        pole.pop_back();
        const auto first = std::find(pole.begin(), pole.end(), 0) - pole.begin();
        std::rotate(pts.begin(), pts.begin() + first, pts.end());
        std::rotate(pole.begin(), pole.begin() + first, pole.end());
        pts.push_back(pts.front());
        pole.push_back(pole.front());
    }
    const auto onBorder = [&](CVertex p, int bit, const CVertex& along) {
        if (bit <= 2) {
            p.x = bit == 1 ? r.xmin : r.xmax;
            p.y = along.y;
        } else {
            p.y = bit == 4 ? r.ymin : r.ymax;
            p.x = along.x;
        }
        p.z = 0.0;
        return p;
    };
    std::vector<CVertex> out;
    out.reserve(pts.size() + 8);
    std::vector<SPoleRun> runs;
    for (std::size_t i = 0; i < pts.size();) {
        if (!pole[i]) {
            out.push_back(pts[i++]);
            continue;
        }
        std::size_t j = i;
        while (j + 1 < pts.size() && pole[j + 1] == pole[i])
            ++j;
        const CVertex& in = i > 0 ? pts[i - 1] : pts[i];
        const CVertex& leave = j + 1 < pts.size() ? pts[j + 1] : pts[j];
        out.push_back(onBorder(pts[i], pole[i], in));
        const CVertex last = onBorder(pts[j], pole[i], leave);
        if (Distance2D(last, out.back()) > 0.0) {
            out.push_back(last);
            runs.push_back({out.size() - 2, pole[i]});
        }
        i = j + 1;
    }
    LayPoleRuns(s, out, runs, closed ? RunsAcrossSeam(s, out, runs, t_loopSense) : std::vector<char>(runs.size(), 0));
    pts = std::move(out);
}

// Segments i < j of the row that properly cross (neighbours never do); the
// segments are swept in order of their lower end along the row's longer
// side, so only those overlapping there are compared.
bool FindRowCrossing(const std::vector<CVertex>& pts, std::size_t& first, std::size_t& second)
{
    if (pts.size() < 4)
        return false;
    const std::size_t segments = pts.size() - 1;
    double xmin = pts[0].x, xmax = xmin, ymin = pts[0].y, ymax = ymin;
    for (const CVertex& p : pts) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    const bool alongX = xmax - xmin >= ymax - ymin;
    const auto along = [alongX](const CVertex& p) { return alongX ? p.x : p.y; };
    const auto across = [alongX](const CVertex& p) { return alongX ? p.y : p.x; };
    const auto lo = [&](std::size_t s) { return std::min(along(pts[s]), along(pts[s + 1])); };
    const auto hi = [&](std::size_t s) { return std::max(along(pts[s]), along(pts[s + 1])); };
    std::vector<std::size_t> order(segments);
    for (std::size_t s = 0; s < segments; ++s)
        order[s] = s;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lo(a) < lo(b); });
    for (std::size_t k = 0; k < segments; ++k) {
        const std::size_t a = order[k];
        const double end = hi(a);
        const double aLow = std::min(across(pts[a]), across(pts[a + 1]));
        const double aHigh = std::max(across(pts[a]), across(pts[a + 1]));
        for (std::size_t m = k + 1; m < segments && lo(order[m]) <= end; ++m) {
            const std::size_t b = order[m];
            if (b + 1 == a || a + 1 == b)
                continue;
            if (std::max(across(pts[b]), across(pts[b + 1])) < aLow ||
                std::min(across(pts[b]), across(pts[b + 1])) > aHigh)
                continue;
            if (SegmentsCross2D(pts[a], pts[a + 1], pts[b], pts[b + 1])) {
                first = std::min(a, b);
                second = std::max(a, b);
                return true;
            }
        }
    }
    return false;
}

// Where segments p0-p1 and q0-q1, known to cross, meet.
CVertex CrossingPoint(const CVertex& p0, const CVertex& p1, const CVertex& q0, const CVertex& q1)
{
    const double dx = p1.x - p0.x, dy = p1.y - p0.y, ex = q1.x - q0.x, ey = q1.y - q0.y;
    const double t = ((q0.x - p0.x) * ey - (q0.y - p0.y) * ex) / (dx * ey - dy * ex);
    return CVertex(p0.x + t * dx, p0.y + t * dy, 0.0);
}

// Two loop edges that meet at a sharp cusp (a fillet ending in a point
// between two faces) run so close in parameter space that the projection
// errors let them cross, and each crossing cuts off a sliver on the wrong
// side: the side of the loop that the face is on then flips from region to
// region. At every crossing the row is cut into two loops; a closed row
// keeps the larger one, an open row its path from end to end.
void RemoveRowCrossings(CVertexArray& row)
{
    std::vector<CVertex>& pts = row.Points();
    const bool closed = pts.size() > 3 && Distance2D(pts.front(), pts.back()) == 0.0;
    std::size_t i = 0, j = 0;
    for (std::size_t guard = pts.size(); guard > 0 && FindRowCrossing(pts, i, j); --guard) {
        const CVertex x = CrossingPoint(pts[i], pts[i + 1], pts[j], pts[j + 1]);
        std::vector<CVertex> outer(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        outer.push_back(x);
        outer.insert(outer.end(), pts.begin() + static_cast<std::ptrdiff_t>(j) + 1, pts.end());
        if (closed) {
            std::vector<CVertex> inner{x};
            inner.insert(inner.end(), pts.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                         pts.begin() + static_cast<std::ptrdiff_t>(j) + 1);
            inner.push_back(x);
            const CVertexArray a(outer), b(inner);
            if (std::fabs(b.SignedAreaXY()) > std::fabs(a.SignedAreaXY())) {
                pts = std::move(inner);
                continue;
            }
        }
        pts = std::move(outer);
    }
}

// Whether (u, v) lies inside the closed rows (even-odd).
bool InsideRows(const CVertexMatrix& rows, const CVertex& p)
{
    bool inside = false;
    for (const CVertexArray& row : rows)
        for (int i = 0, n = row.GetSize(); i < n; ++i) {
            const CVertex& a = row[i];
            const CVertex& b = row[(i + 1) % n];
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x))
                inside = !inside;
        }
    return inside;
}

// Whether most inner loops lie outside the face that the outer loop bounds:
// outside the border rows of the kept region, or inside them when the sides
// were swapped after the rows were taken. On a closed surface every loop
// splits it in two (a ball with caps cut off names one cap's loop the outer
// one), and the face is the side where its other loops lie.
bool InnerLoopsLieOutside(const CSurface& s, const CGroupArray& inner, const CVertexMatrix& border, bool swapped,
                          CUvProjectionGrid& grid)
{
    CVertexArray samples;
    for (const CGeo* curve : inner.GetMembers()) {
        const std::unique_ptr<CVertexArray> points(curve ? curve->ToPolyline(1, 0.1, 1.0) : nullptr);
        if (points && !points->IsEmpty())
            samples.Add((*points)[points->GetSize() / 2]);
    }
    if (samples.IsEmpty())
        return false;
    const std::unique_ptr<CVertexArray> uv(s.ProjectPolylineToUv(samples, &grid));
    int inside = 0, outside = 0;
    for (const CVertex& p : *uv) {
        // A point on a seam or pole border belongs to both sides.
        if (s.BorderFlags(p))
            continue;
        (InsideRows(border, p) != swapped ? inside : outside) += 1;
    }
    return outside > inside;
}

// Which side of the outer loop the kept region lies on, judged where the
// loop's curves run: a point a little to the face's side of a curve (left
// of its direction about the surface normal for sense +1) must be kept and
// one as far to the other side not. +1 the kept region is the face, -1 it
// is the other side, 0 when no place of the loop tells.
int KeptSideOfOuterLoop(const CSurface& s, const CGroupArray& loop, const CVertexMatrix& border, bool swapped,
                        int sense, CUvProjectionGrid& grid)
{
    const BoundingBox box = loop.GetBoundingBox();
    const double size = box.IsEmpty() ? 0.0 : Distance(box.Min(), box.Max());
    if (!(size > 0.0) || !std::isfinite(size))
        return 0;
    const double offset = 2e-3 * size;
    CVertexArray samples, sides;
    for (const CGeo* curve : loop.GetMembers()) {
        const std::unique_ptr<CVertexArray> points(curve ? curve->ToPolyline(1, 0.01 * size, 1.0) : nullptr);
        if (!points || points->GetSize() < 2)
            continue;
        for (const double at : {0.25, 0.5, 0.75}) {
            const int k = std::clamp(static_cast<int>(at * (points->GetSize() - 1)), 0, points->GetSize() - 2);
            const CVertex a = (*points)[k], b = (*points)[k + 1];
            if (!(Distance(a, b) > 0.0))
                continue;
            samples.Add(0.5 * (a + b));
            sides.Add(b - a);
        }
        if (samples.GetSize() >= 24)
            break;
    }
    if (samples.IsEmpty())
        return 0;
    const std::unique_ptr<CVertexArray> uv(s.ProjectPolylineToUv(samples, &grid));
    CVertexArray probes;
    for (int i = 0; i < samples.GetSize(); ++i) {
        const CVertex& p = (*uv)[i];
        const CVektor n = s.UnitNormal(p.x, p.y);
        CVektor left = Cross(n, sides[i]);
        const double length = std::sqrt(Dot(left, left));
        if (!(length > 0.0))
            left = CVektor(0, 0, 0);
        else
            left = (sense * offset / length) * left;
        probes.Add(samples[i] + left);
        probes.Add(samples[i] - left);
    }
    const std::unique_ptr<CVertexArray> probesUv(s.ProjectPolylineToUv(probes, &grid));
    int face = 0, other = 0;
    for (int i = 0; i + 1 < probesUv->GetSize(); i += 2) {
        const CVertex& inside = (*probesUv)[i];
        const CVertex& outside = (*probesUv)[i + 1];
        // A probe on a seam or pole border belongs to both sides.
        if (s.BorderFlags(inside) || s.BorderFlags(outside))
            continue;
        const bool keptInside = InsideRows(border, inside) != swapped;
        const bool keptOutside = InsideRows(border, outside) != swapped;
        if (keptInside == keptOutside)
            continue; // the probes do not straddle the loop there
        (keptInside ? face : other) += 1;
    }
    if (face == other)
        return 0;
    return face > other ? 1 : -1;
}

// The trim loops take their first row as the outer one. The border rows
// run with the kept region on their right, so an outer row turns clockwise
// and a hole counter-clockwise; the largest outer row goes first. Where
// every row is a hole, the kept region reaches the whole border of the
// parameter rectangle (a ball with caps cut off): the rectangle is the
// outer row.
void PutOuterRowFirst(const CSurface& s, CVertexMatrix& rows)
{
    int outer = -1;
    double largest = 0.0;
    for (int i = 0; i < rows.GetSize(); ++i) {
        const double area = rows[i].SignedAreaXY();
        if (area < 0.0 && -area > largest) {
            largest = -area;
            outer = i;
        }
    }
    if (outer > 0) {
        std::swap(rows[0], rows[outer]);
    } else if (outer < 0) {
        const BoundingRect r = s.GetParamRange();
        CVertexArray rectangle(std::vector<CVertex>{CVertex(r.xmin, r.ymin, 0), CVertex(r.xmin, r.ymax, 0),
                                                    CVertex(r.xmax, r.ymax, 0), CVertex(r.xmax, r.ymin, 0),
                                                    CVertex(r.xmin, r.ymin, 0)});
        rows.Rows().insert(rows.Rows().begin(), std::move(rectangle));
    }
}

// Ends of two loop curves within this distance count as one point (the
// distance the face readers close their loops by).
constexpr double kSeamEdgeEndTolerance = 1e-3;

// The parameter of a closed direction (0 u, 1 v) at which a curve of a
// face loop runs along the surface as an iso line away from the surface's
// own seam; NaN when it does not.
double IsoLineParameter(const CSurface& s, const CGeo& curve, int direction, CUvProjectionGrid& grid)
{
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    const std::unique_ptr<CVertexMatrix> rows(s.ProjectCurveToUv(&curve, &grid));
    if (!rows || rows->GetSize() != 1 || (*rows)[0].GetSize() < 2)
        return kNone;
    const BoundingRect r = s.GetParamRange();
    const double lo = direction == 0 ? r.xmin : r.ymin, hi = direction == 0 ? r.xmax : r.ymax;
    const double period = hi - lo;
    double least = hi, most = lo;
    for (const CVertex& p : (*rows)[0]) {
        const double t = direction == 0 ? p.x : p.y;
        least = std::min(least, t);
        most = std::max(most, t);
    }
    if (!(period > 0.0) || !(most - least <= 1e-4 * period))
        return kNone;
    const double at = 0.5 * (least + most);
    if (!(at - lo > 1e-3 * period && hi - at > 1e-3 * period))
        return kNone;
    return at;
}

// Whether the second curve runs back along the first: ends swapped and
// middles on each other (two halves of a circle share their ends only).
bool RunsBackAlong(const CGeo& first, const CGeo& second)
{
    if (!(Distance(second.GetStartPoint(), first.GetEndPoint()) <= kSeamEdgeEndTolerance &&
          Distance(second.GetEndPoint(), first.GetStartPoint()) <= kSeamEdgeEndTolerance))
        return false;
    const CVertex middle = first.PointAt(0.5 * (first.GetStartParam() + first.GetEndParam()));
    const CVertex back = second.PointAt(0.5 * (second.GetStartParam() + second.GetEndParam()));
    return Distance(middle, back) <= kSeamEdgeEndTolerance;
}

// A seam edge that is no iso line of the closed direction (a slanted or
// curved seam) cannot become the surface's seam. Its two uses enclose
// nothing, but in parameter space they cut the face in two and only the
// larger piece stayed: both are dropped, and the rest of the loop (the
// rings at either end) bounds the face all the way round, as a band whose
// loops have no seam edge does. Returns the number of curves dropped.
int DropSeamEdges(CGroupArray& loop)
{
    // A hostile loop of many curves must not be compared pair by pair.
    constexpr int kMostCurves = 64;
    if (loop.GetSize() > kMostCurves)
        return 0;
    int dropped = 0;
    for (int i = 0; i < loop.GetSize(); ++i) {
        const CGeo* first = loop.GetAt(i);
        if (!first || !(Distance(first->GetStartPoint(), first->GetEndPoint()) > kSeamEdgeEndTolerance))
            continue;
        for (int j = i + 1; j < loop.GetSize(); ++j) {
            const CGeo* second = loop.GetAt(j);
            if (!second || !RunsBackAlong(*first, *second))
                continue;
            delete loop.RemoveAt(j);
            delete loop.RemoveAt(i);
            dropped += 2;
            --i;
            break;
        }
    }
    return dropped;
}

// A face that goes all the way round a closed surface has a seam edge: a
// curve its loop runs up and back down again. Where that edge lies away
// from the surface's own seam, it would cut the face in two in parameter
// space and only the larger piece would stay; the surface's seam moves onto
// the edge instead, so that the face closes there as the file has it.
// False when no seam edge along an iso line was found.
bool MoveSeamOntoSeamEdge(CSurface& s, const CGroupArray& loop, CUvProjectionGrid& grid)
{
    if (!s.closedU && !s.closedV)
        return false;
    // A loop of many edges used both ways (a hostile file) must not project
    // them all.
    int projections = 8;
    std::vector<const CGeo*> curves;
    for (const CGeo* member : loop.GetMembers())
        if (member && (member->IsCircle() || member->IsEdge() || member->IsType(GT_SPLINE_FAMILY)))
            curves.push_back(member);
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const CVertex a = curves[i]->GetStartPoint(), b = curves[i]->GetEndPoint();
        if (!(Distance(a, b) > kSeamEdgeEndTolerance))
            continue;
        for (std::size_t j = i + 1; j < curves.size(); ++j) {
            if (!(Distance(curves[j]->GetStartPoint(), b) <= kSeamEdgeEndTolerance &&
                  Distance(curves[j]->GetEndPoint(), a) <= kSeamEdgeEndTolerance))
                continue;
            for (int direction : {0, 1}) {
                if (!(direction == 0 ? s.closedU : s.closedV))
                    continue;
                if (--projections < 0)
                    return false;
                const double at = IsoLineParameter(s, *curves[i], direction, grid);
                const double back = std::isnan(at) ? at : IsoLineParameter(s, *curves[j], direction, grid);
                const BoundingRect r = s.GetParamRange();
                const double period = direction == 0 ? r.xmax - r.xmin : r.ymax - r.ymin;
                if (std::isnan(back) || !(std::fabs(at - back) <= 1e-4 * period))
                    continue;
                if (direction == 0)
                    s.MoveSeamU(at);
                else
                    s.MoveSeamV(at);
                grid.Reset();
                return true;
            }
        }
    }
    return false;
}

// A loop lies off its surface when most of its points are farther from
// the surface than this share of the loops' size (and at least
// kLoopOffSurfaceLeast): a face's bounds run on its surface within the
// file's tolerance, far below it.
constexpr double kLoopOffSurfaceShare = 0.02;
constexpr double kLoopOffSurfaceLeast = 1e-3;

// Whether the loops of the record lie off the surface: their projections
// into the parameter space then wander and cross, and cutting them into the
// classification mesh took minutes on a fuzzed file for a face that bounds
// nothing. Judged on a few points of every curve.
bool LoopsLieOffSurface(const CSurface& s, const FaceLoops& loops, double& worst, CUvProjectionGrid& grid)
{
    constexpr int kPointsPerCurve = 8, kMostPoints = 512;
    CVertexArray samples;
    BoundingBox box;
    for (const CGroupArray* loop : {loops.outerLoop.get(), loops.innerLoops.get()}) {
        if (!loop)
            continue;
        for (const CGeo* curve : loop->GetMembers()) {
            if (!curve || samples.GetSize() >= kMostPoints)
                continue;
            const double a = curve->GetStartParam(), b = curve->GetEndParam();
            if (!std::isfinite(a) || !std::isfinite(b))
                continue;
            for (int i = 0; i < kPointsPerCurve; ++i) {
                const CVertex p = curve->PointAt(a + (b - a) * (i + 0.5) / kPointsPerCurve);
                if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) {
                    samples.Add(p);
                    box.Grow(p);
                }
            }
        }
    }
    worst = 0.0;
    if (samples.IsEmpty() || box.IsEmpty())
        return false;
    const double tolerance = std::max(kLoopOffSurfaceLeast, kLoopOffSurfaceShare * Distance(box.Min(), box.Max()));
    const std::unique_ptr<CVertexArray> uv(s.ProjectPolylineToUv(samples, &grid));
    int off = 0;
    for (int i = 0; i < samples.GetSize() && i < uv->GetSize(); ++i) {
        const double d = Distance(s.PointAtUv((*uv)[i]), samples[i]);
        worst = std::max(worst, d);
        if (!(d <= tolerance))
            ++off;
    }
    return 2 * off > samples.GetSize();
}

// Ends of neighbouring curves of a loop that miss each other by up to this
// much (of a loop's size, and at most kLoopGapLimit) are made to meet: a
// gap lets the face's side of the loop run into the other, and the face
// stood untrimmed. Wider gaps are left alone: where a loop dropped the seam
// of a closed surface its pieces lie a seam's length apart.
constexpr double kLoopGapShare = 0.01;
constexpr double kLoopGapLimit = 0.1;

void CloseSmallLoopGaps(CGroupArray& loop)
{
    const int n = loop.GetSize();
    if (n < 1)
        return;
    const BoundingBox box = loop.GetBoundingBox();
    const double size = box.IsEmpty() ? 0.0 : Distance(box.Min(), box.Max());
    const double tolerance = std::min(kLoopGapLimit, kLoopGapShare * size);
    if (!(tolerance > 0.0))
        return;
    for (int i = 0; i < n; ++i) {
        CGeo* before = loop.GetAt(i);
        CGeo* after = loop.GetAt((i + 1) % n);
        if (!before || !after)
            continue;
        const CVertex end = before->GetEndPoint(), start = after->GetStartPoint();
        const double gap = Distance(end, start);
        if (gap > 1e-9 && gap <= tolerance) {
            const CVertex middle = 0.5 * (end + start);
            before->SetEndPoint(middle);
            after->SetStartPoint(middle);
        }
    }
}

} // namespace

void CSurface::TrimByModelLoops(const FaceLoops& loops)
{
    if (loops.trimState == TRIM_NONE || (!loops.outerLoop && !loops.innerLoops)) return;
    if (!ClassificationHooksInstalled()) return;
    const SSurfaceMeshHooks& hooks = SurfaceMeshHooks();
    trimLoops.reset();
    ResetCaches();
    // Every projection of the face's loops starts from the same samples of
    // the surface, taken once (sampling the surface and indexing the samples
    // took most of the time of trimming a face); they are taken again only
    // after a seam has moved.
    CUvProjectionGrid grid(*this);
    if (double worst = 0.0; LoopsLieOffSurface(*this, loops, worst, grid)) {
        WriteLog(LOG_WARNING, fmt::format("Surface \"{}\": its loops do not lie on it (up to {:.6g} away); it is "
                                          "left untrimmed.",
                                          GetName(), worst));
        return;
    }
    // Without an outer loop the rectangle border is the face's outer border.
    const bool hasOuter = loops.outerLoop != nullptr;
    std::unique_ptr<CGroupArray> outerLoop;
    if (hasOuter) {
        outerLoop = std::make_unique<CGroupArray>(*loops.outerLoop, 0);
        CloseSmallLoopGaps(*outerLoop);
        if (!MoveSeamOntoSeamEdge(*this, *outerLoop, grid) && (closedU || closedV))
            DropSeamEdges(*outerLoop);
    }
    CTrirep* mesh = BuildClassificationMesh(*this, !hasOuter);
    if (!mesh) return;
    // Whether the kept side was swapped after the outer loop's border rows
    // were taken.
    bool inverted = false;
    if (hasOuter) {
        const CLoopSenseScope sense(loops.loopSense > 0 ? 1 : (loops.loopSense < 0 ? -1 : 0));
        const int d = outerLoop->Count(KS_RUNTIME_CLASS(CSpline));
        int e = InsertLoopCurvesIntoMesh(outerLoop.get(), true, &grid);
        if (e > d) {
            // A projected curve fell apart at a seam: move the seam where no
            // loop crosses it and project again.
            const int direction =
                hooks.regionCrossesSeam(*mesh, 1) ? 1 : (hooks.regionCrossesSeam(*mesh, 2) ? 2 : 0);
            double seam = 0.0;
            if (direction && hooks.collectBorderIntervals(*mesh, direction, seam)) {
                if (direction == 1)
                    MoveSeamU(seam);
                else
                    MoveSeamV(seam);
                grid.Reset();
                mesh = BuildClassificationMesh(*this, false);
                if (!mesh) return;
                e = InsertLoopCurvesIntoMesh(outerLoop.get(), true, &grid);
            }
        }
        if (hooks.classifyTrimRegions(*mesh).first > 1) hooks.keepLargestRegion(*mesh);
        std::unique_ptr<CVertexMatrix> border(hooks.extractBorderPolylines(*mesh));
        if (!border) {
            DeleteTrirep();
            return;
        }
        // The border runs with the face on its right: more rows than loop
        // pieces, or a row turning counter-clockwise, means the face is the
        // other side - unless a clockwise row runs along the loops, so that
        // the face lies inside them and the counter-clockwise rows are holes
        // of the same loop (an opening in a band round a closed surface).
        inverted = border->GetSize() > e;
        bool holesInsideLoops = false;
        for (const CVertexArray& row : *border)
            if (row.TotalTurning() < 0.0)
                for (int i = 1; i < row.GetSize(); ++i)
                    holesInsideLoops = holesInsideLoops || BorderFlags(0.5 * (row[i - 1] + row[i])) == 0;
        for (int i = 0; !inverted && !holesInsideLoops && i < border->GetSize(); ++i)
            inverted = (*border)[i].TotalTurning() > 0.0;
        // Where the loop's direction is known, it decides: a loop through
        // both poles bounds a lune either way round, and the turning of the
        // rows cannot tell which one the face is.
        if (loops.loopSense != 0 &&
            KeptSideOfOuterLoop(*this, *outerLoop, *border, inverted, loops.loopSense > 0 ? 1 : -1, grid) < 0)
            inverted = !inverted;
        if (inverted) hooks.invertActiveTriangles(*mesh);
        if (loops.innerLoops && InnerLoopsLieOutside(*this, *loops.innerLoops, *border, inverted, grid))
            hooks.invertActiveTriangles(*mesh);
        // The holes go in next; a region they cut off at a seam reaches the
        // mesh border, so the classification after them starts from the
        // outer loop's side.
        hooks.recordOuterKeptSides(*mesh);
    }
    if (InsertLoopCurvesIntoMesh(loops.innerLoops.get(), false, &grid) > 0 && hasOuter)
        hooks.classifyTrimRegionsFromOuter(*mesh);
    std::unique_ptr<CVertexMatrix> border(hooks.extractBorderPolylines(*mesh));
    // The coarse mesh of the untrimmed surface must not stand in for the
    // face's mesh later.
    DeleteTrirep();
    if (!border) return;
    PutOuterRowFirst(*this, *border);
    SetTrimLoops(border.get());
}

int CSurface::InsertLoopCurvesIntoMesh(const CGeo* curve, bool markOuter, CUvProjectionGrid* grid)
{
    CTrirep* mesh = GetTrirep();
    const SSurfaceMeshHooks& hooks = SurfaceMeshHooks();
    if (!curve || !mesh || !hooks.insertTrimPolyline || !hooks.markTrimEdgesOuter) return 0;
    int count = 0;
    if (const auto* group = dynamic_cast<const CGroupArray*>(curve)) {
        for (const CGeo* member : group->GetMembers()) count += InsertLoopCurvesIntoMesh(member, false, grid);
    } else if (curve->IsCircle() || curve->IsEdge() || curve->IsType(GT_SPLINE_FAMILY)) {
        std::unique_ptr<CVertexMatrix> rows(ProjectCurveToUv(curve, grid));
        if (rows) {
            for (const CVertexArray& row : *rows) hooks.insertTrimPolyline(*mesh, row);
            count = rows->GetSize();
        }
    }
    if (markOuter) hooks.markTrimEdgesOuter(*mesh);
    return count;
}

CVertexMatrix* CSurface::ProjectCurveToUv(const CGeo* curve, CUvProjectionGrid* grid) const
{
    if (!curve) return nullptr;
    // Curves with very many segments are sampled more coarsely per segment.
    int pieces = 5;
    if (const auto* spline = dynamic_cast<const CSpline*>(curve)) {
        const int segments = spline->segmentCount;
        if (segments > 5000)
            pieces = 1;
        else if (segments > 4000)
            pieces = 2;
        else if (segments > 3000)
            pieces = 3;
        else if (segments > 2000)
            pieces = 4;
    }
    // The loop's chords become the face's border wherever a plane cuts it,
    // so their sag must be small against the curve itself (0.1 alone took
    // a tenth of a millimetre off every border of a small part).
    const BoundingBox box = curve->GetBoundingBox();
    const double extent = box.IsEmpty() ? 0.0 : Distance(box.Min(), box.Max());
    const double sag = std::isfinite(extent) && extent > 0.0 ? std::min(kLoopChordSag, kLoopRelativeSag * extent)
                                                              : kLoopChordSag;
    std::unique_ptr<CVertexArray> points(curve->ToPolyline(pieces, sag, 1.0));
    if (!points) return new CVertexMatrix;
    std::unique_ptr<CVertexArray> uv(ProjectPolylineToUv(*points, grid));
    SpreadPolePoints(*this, *uv, curve->IsClosed(1e-4));
    points.reset();
    if (!closedU && !closedV && curve->IsClosed(1e-4) && uv->EndGap() < 1e-4) uv->CloseEndGap(GapCoincident);
    CVertexMatrix* rows = SplitUvLoopAtSeams(*uv);
    if (!rows) {
        rows = new CVertexMatrix;
        rows->Add(std::move(*uv));
    }
    for (CVertexArray& row : *rows) {
        row.RemoveClosePoints(1e-6);
        row.RemoveCollinear(1e-6);
    }
    if (rows->GetSize() == 1 && (*rows)[0].EndGap() < 1e-6) (*rows)[0].CloseEndGap(GapCoincident);
    for (CVertexArray& row : *rows) {
        SnapUvPolylineToKnotLines(row);
        RemoveRowCrossings(row);
    }
    return rows;
}

CVertexArray* CSurface::ProjectPolylineToUv(const CVertexArray& polyline, CUvProjectionGrid* grid) const
{
    auto* out = new CVertexArray;
    if (polyline.IsEmpty()) return out;
    out->Reserve(polyline.size());
    std::optional<CUvProjectionGrid> ownGrid;
    if (!grid) grid = &ownGrid.emplace(*this);
    const CUvProjectionGrid::SSamples* samples = grid->Samples();
    if (!samples) {
        out->SetSize(polyline.size());
        return out;
    }
    const CVertexArray& params = samples->params;
    const CVertexArray& points = samples->points;
    std::vector<int> nearest;
    samples->nearest->Match(polyline, nearest);
    if (nearest.empty() || nearest[0] < 0) {
        out->SetSize(polyline.size());
        return out;
    }
    CVertex c = params[nearest[0]];
    for (int i = 0; i < polyline.GetSize(); ++i) {
        const CVertex& p = polyline[i];
        const int g = nearest[static_cast<std::size_t>(i)];
        if (Distance(points[g], p) < Distance(PointAt(c.x, c.y), p)) c = params[g];
        ProjectPoint(p, c, c);
        SnapUvToKnotLines(c);
        c.z = 0.0;
        out->Add(c);
    }
    return out;
}

bool CSurface::SnapToOtherSeamSide(CVertex& uv, int directions) const
{
    if (!closedU && !closedV) return false;
    const int flags = BorderFlags(uv);
    if (!flags) return false;
    bool moved = false;
    if ((directions & 1) && closedU) {
        if (flags & UV_BORDER_U1) {
            uv.x = SpanBoundaryU(0);
            moved = true;
        } else if (flags & UV_BORDER_U0) {
            uv.x = SpanBoundaryU(nu);
            moved = true;
        }
    }
    if ((directions & 2) && closedV) {
        if (flags & UV_BORDER_V1) {
            uv.y = SpanBoundaryV(0);
            moved = true;
        } else if (flags & UV_BORDER_V0) {
            uv.y = GetKnotRangeEnd();
            moved = true;
        }
    }
    return moved;
}

bool CSurface::IsShortUvSegment(const CVertex& p, const CVertex& q) const
{
    // The chord's ends are the arc's first and last points.
    CVertex ends[2];
    double length = UvSegmentLength(p, q, ends);
    if (length < 0.001) length = 0.0;
    return 2.0 * Distance(ends[0], ends[1]) >= length;
}

bool CSurface::MoveAcrossSeam(const CVertex& p, CVertex& q) const
{
    const BoundingRect r = GetParamRange();
    // The candidate on the other side of a seam q lies on, per direction.
    auto candidate = [](double t, double lo, double hi, double firstSpan, double lastSpan, double& out) {
        if (std::fabs(t - lo) < 0.001 * firstSpan) {
            out = hi;
            return true;
        }
        if (std::fabs(t - hi) < 0.001 * lastSpan) {
            out = lo;
            return true;
        }
        return false;
    };
    double cu = q.x, cv = q.y;
    bool hasU = false, hasV = false;
    if (closedU && nu > 0) {
        hasU = candidate(q.x, r.xmin, r.xmax, SpanBoundaryU(1) - SpanBoundaryU(0),
                         SpanBoundaryU(nu) - SpanBoundaryU(nu - 1), cu);
        if (hasU && IsShortUvSegment(p, CVertex(cu, q.y, 0.0))) {
            q.x = cu;
            return true;
        }
    }
    if (closedV && nv > 0) {
        hasV = candidate(q.y, r.ymin, r.ymax, SpanBoundaryV(1) - SpanBoundaryV(0),
                         SpanBoundaryV(nv) - SpanBoundaryV(nv - 1), cv);
        if (hasV && IsShortUvSegment(p, CVertex(q.x, cv, 0.0))) {
            q.y = cv;
            return true;
        }
    }
    if (closedU && closedV && (hasU || hasV) && IsShortUvSegment(p, CVertex(cu, cv, 0.0))) {
        q.x = cu;
        q.y = cv;
        return true;
    }
    return false;
}

CVertexMatrix* CSurface::SplitUvLoopAtSeams(const CVertexArray& polyline) const
{
    if (!closedU && !closedV) return nullptr;
    auto* rows = new CVertexMatrix;
    rows->Add(polyline);
    const BoundingRect range = GetParamRange();
    const double mu = 0.5 * (range.xmin + range.xmax), mv = 0.5 * (range.ymin + range.ymax);
    // Rows appended while splitting are processed too.
    for (int r = 0; r < rows->GetSize(); ++r) {
        std::vector<CVertex> pts = (*rows)[r].Points();
        int n = static_cast<int>(pts.size());
        if (n < 2) continue;
        auto closedRow = [&] { return Distance(pts.front(), pts.back()) < 1e-6; };
        bool cyclic = closedRow() && BorderFlags(pts.front()) == 0;
        // Start at the segment nearest the middle in the closed directions.
        auto fromMiddle = [&](const CVertex& p) {
            const double du = closedU ? p.x - mu : 0.0, dv = closedV ? p.y - mv : 0.0;
            return du * du + dv * dv;
        };
        int s = 0;
        double best = fromMiddle(pts[0]) + fromMiddle(pts[1]);
        for (int k = 1; k + 1 < n; ++k) {
            const double d = fromMiddle(pts[static_cast<std::size_t>(k)]) + fromMiddle(pts[static_cast<std::size_t>(k) + 1]);
            if (d < best) {
                best = d;
                s = k;
            }
        }
        // The start segment counts as accepted; when it is itself a jump
        // (a short remainder of an earlier split), an end on a seam border
        // goes to the other side of the seam if that makes it short.
        if (!IsShortUvSegment(pts[static_cast<std::size_t>(s)], pts[static_cast<std::size_t>(s) + 1])) {
            bool fixed = false;
            for (int end = 0; end < 2 && !fixed; ++end)
                for (int directions : {1, 2, 3}) {
                    CVertex moved = pts[static_cast<std::size_t>(s + end)];
                    if (!SnapToOtherSeamSide(moved, directions)) continue;
                    const CVertex& other = pts[static_cast<std::size_t>(s + 1 - end)];
                    if (IsShortUvSegment(end ? other : moved, end ? moved : other)) {
                        pts[static_cast<std::size_t>(s + end)] = moved;
                        fixed = true;
                        break;
                    }
                }
            if (fixed) cyclic = closedRow() && BorderFlags(pts.front()) == 0;
        }
        int lo = s, hi = s + 1, w = s + 1, dir = 1;
        bool split = false, turned = false, acrossSeam = false;
        auto at = [&](int i) -> CVertex& { return pts[static_cast<std::size_t>(i)]; };
        // Inserting before index t shifts every index from t on.
        auto insertAt = [&](int t, const CVertex& x) {
            pts.insert(pts.begin() + t, x);
            ++n;
            for (int* i : {&lo, &hi, &s, &w})
                if (*i >= t) ++*i;
        };
        auto turnBack = [&] {
            turned = true;
            dir = -1;
            w = lo;
        };
        const int maxSteps = 2 * n + 8;
        for (int step = 0; step < maxSteps; ++step) {
            // The next point; cyclic rows wrap past their repeated closing point.
            int qi;
            if (dir > 0) {
                if (w >= n - 1) {
                    if (!cyclic) {
                        if (turned) break;
                        turnBack();
                        continue;
                    }
                    w = 0;
                }
                qi = w + 1;
            } else {
                if (w <= 0) {
                    if (!cyclic) break;
                    w = n - 1;
                }
                qi = w - 1;
            }
            const CVertex p = at(w);
            CVertex q = at(qi);
            if (BorderFlags(q)) {
                CVertex bestQ = q;
                for (int directions : {1, 2, 3}) {
                    CVertex tryQ = bestQ;
                    if (SnapToOtherSeamSide(tryQ, directions) && Distance2D(tryQ, p) < Distance2D(bestQ, p)) bestQ = tryQ;
                }
                const bool forwardEnd = qi == hi || (cyclic && hi == n - 1 && qi == 0);
                if (!(bestQ == q) && dir < 0 && forwardEnd) {
                    // The walk comes back round to the seam point where the
                    // forward walk stopped, from the other side: the row
                    // runs from one side of the seam to the other, and that
                    // point stands at both of its ends.
                    const int copy = w;
                    insertAt(copy, bestQ);
                    lo = copy;
                    acrossSeam = true;
                    break;
                }
                if (!(bestQ == q)) {
                    q = bestQ;
                    at(qi) = q;
                    if (qi == 0 || qi == n - 1) cyclic = closedRow();
                }
            }
            bool accepted = IsShortUvSegment(p, q);
            if (!accepted && MoveAcrossSeam(p, q)) {
                at(qi) = q;
                accepted = true;
            }
            if (!accepted && BorderFlags(p) == BorderFlags(q)) {
                CVertex x = SeamPointBetween(p, q);
                x.z = 0.0;
                if (IsShortUvSegment(p, x) || MoveAcrossSeam(p, x)) {
                    // x goes between p and q; the walk continues from x.
                    insertAt(dir > 0 ? w + 1 : w, x);
                    qi = dir > 0 ? w + 1 : w - 1;
                    accepted = true;
                }
            }
            if (!accepted) {
                split = true;
                if (dir > 0) {
                    turnBack();
                    continue;
                }
                break;
            }
            if (dir > 0)
                hi = qi;
            else
                lo = qi;
            w = qi;
            if (dir > 0 && (qi == s || (cyclic && s == 0 && qi == n - 1))) break;
            // Walking backward round a cyclic row into the part accepted forward.
            if (dir < 0 && (qi == hi || (cyclic && hi == n - 1 && qi == 0))) break;
        }
        if (!split) {
            (*rows)[r].Points() = std::move(pts);
            continue;
        }
        CVertexArray all(std::move(pts));
        if (cyclic) {
            std::unique_ptr<CVertexArray> kept(all.ExtractCyclicRange(lo, hi));
            std::unique_ptr<CVertexArray> rest(all.ExtractCyclicRange(hi, lo));
            (*rows)[r] = kept ? std::move(*kept) : all;
            if (rest && rest->GetSize() >= 2 && !acrossSeam) rows->Add(std::move(*rest));
        } else {
            const std::vector<CVertex>& v = all.Points();
            (*rows)[r] = CVertexArray(std::vector<CVertex>(v.begin() + lo, v.begin() + hi + 1));
            if (lo >= 1) rows->Add(CVertexArray(std::vector<CVertex>(v.begin(), v.begin() + lo + 1)));
            if (hi + 1 < n) rows->Add(CVertexArray(std::vector<CVertex>(v.begin() + hi, v.end())));
        }
    }
    rows->JoinPolylines(1e-6);
    return rows;
}
