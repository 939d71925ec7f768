// Trim regions of a (u,v) mesh, border queries of the model-loop trimming,
// and the refinement by flips and smoothing.

#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/MeshIndexMaps.h"

#include "geometry/mesh/CSparseMatrix.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Sorts the triangles of a (u,v) mesh into kept and dropped ones, answers questions about its trim
// edges, and improves the triangles by edge flips and point smoothing. The two classifying methods
// differ only in how they choose a first triangle; FloodTrimRegions then spreads the answer over
// the mesh, changing it at each trim edge. RecordOuterKeptSides stores the kept side in the edge
// flags, so it has to run before ClassifyTrimRegionsFromOuter can start from those bits. The
// fields mark and scratch are working space that passes overwrite, so region numbers or freedom
// masks hold only until the next pass that writes them.
bool ValidTriangle(const CTrirep& mesh, int t)
{
    return t >= 0 && Slot(t) < mesh.triangles.size();
}

// Whether edge i of the triangle (the one facing corner i) lies on a border
// of the parameter rectangle where the surface closes on itself.
bool IsSeamEdge(const CTrirep& mesh, const CTripel& t, int i)
{
    const CSurface* s = mesh.surface;
    // A missing surface or a bad point index also gives false, so such an edge counts as an
    // ordinary border and is tried in the first round of the seed search.
    if (!s || (!s->closedU && !s->closedV))
        return false;
    const std::size_t a = Slot(t.uvIndex[Slot((i + 1) % 3)]), b = Slot(t.uvIndex[Slot((i + 2) % 3)]);
    if (a >= mesh.uvPoints.size() || b >= mesh.uvPoints.size())
        return false;
    const CVertex& p = mesh.uvPoints[a];
    const CVertex& q = mesh.uvPoints[b];
    const BoundingRect r = s->GetParamRange();
    const auto onLine = [](double x, double y, double line, double width) {
        // The tolerance grows with the range but never drops below 1e-9: a width of 0.5 gives
        // 1e-9, a width of 360 gives 3.6e-7. Both ends must lie on the same border line, so an
        // edge that only touches the seam with one corner is none.
        const double tol = 1e-9 * std::max(1.0, width);
        return std::fabs(x - line) <= tol && std::fabs(y - line) <= tol;
    };
    const double w = r.xmax - r.xmin, h = r.ymax - r.ymin;
    return (s->closedU && (onLine(p.x, q.x, r.xmin, w) || onLine(p.x, q.x, r.xmax, w))) ||
           (s->closedV && (onLine(p.y, q.y, r.ymin, h) || onLine(p.y, q.y, r.ymax, h)));
}

} // namespace

// ---- regions -----------------------------------------------------------------------

std::pair<int, int> CTrirep::ClassifyTrimRegions()
{
    // The pair {0, 0} means that nothing was done: either the regions are classified already, or
    // no seed was found further down. The counts alone do not tell the two apart.
    if (flags & RegionsClassified)
        return {0, 0};
    for (CTripel& t : triangles)
        t.mark = 0;
    flags &= ~MarksInverted;

    // Seed: a mesh border edge that is not a trim edge seen from both sides.
    // Edges along the seam of a closed surface come last: the surface goes
    // on beyond them, so a face across the seam has no loop edge there and
    // would be taken for the outside.
    int seed = -1;
    for (const bool seamEdges : {false, true}) {
        for (CTripel& t : triangles) {
            for (int i = 0; i < 3 && seed < 0; ++i) {
                const std::uint16_t f = t.edgeFlags[Slot(i)];
                if (t.neighbour[Slot(i)] < 0 &&
                    (f & (EdgeLeftSide | EdgeRightSide)) != (EdgeLeftSide | EdgeRightSide) &&
                    IsSeamEdge(*this, t, i) == seamEdges) {
                    seed = t.index;
                    // This one value decides the whole mesh, since the flood derives every other
                    // region from it. A mesh border edge that is also an outer trim edge has kept
                    // material beside it; any other border edge means the triangle lies outside
                    // the trim loop.
                    t.kept = (f & EdgeOuterBorder) ? 1 : 0;
                }
            }
            if (seed >= 0)
                break;
        }
        if (seed >= 0)
            break;
    }
    // The flag RegionsClassified stays unset here, so a later call searches again; the kept values
    // are left as they were.
    if (seed < 0)
        return {0, 0};
    return FloodTrimRegions(seed);
}

// Writes each triangle's own state into its outer trim edges: left for kept, right for dropped.
// The old side bits are cleared first so that exactly one is set, which is what
// ClassifyTrimRegionsFromOuter asks of a seed edge. The kept values must be valid when this runs.
void CTrirep::RecordOuterKeptSides()
{
    for (CTripel& t : triangles)
        for (std::uint16_t& f : t.edgeFlags)
            if ((f & EdgeBorder) && (f & EdgeOuterBorder))
                f = static_cast<std::uint16_t>((f & ~(EdgeLeftSide | EdgeRightSide)) |
                                               (t.kept ? EdgeLeftSide : EdgeRightSide));
}

std::pair<int, int> CTrirep::ClassifyTrimRegionsFromOuter()
{
    // Seed: a triangle beside a trim edge marked outer inside the mesh; a
    // region reaching the mesh border may lie inside a hole that a seam cuts.
    int seed = -1;
    std::uint8_t kept = 0;
    for (const CTripel& t : triangles) {
        for (int i = 0; i < 3 && seed < 0; ++i) {
            const std::uint16_t f = t.edgeFlags[Slot(i)];
            const std::uint16_t side = f & (EdgeLeftSide | EdgeRightSide);
            // Exactly one side bit must be set; with both or neither, the edge does not tell which
            // side is kept.
            if ((f & EdgeBorder) && (f & EdgeOuterBorder) && ValidTriangle(*this, t.neighbour[Slot(i)]) &&
                (side == EdgeLeftSide || side == EdgeRightSide)) {
                seed = t.index;
                kept = side == EdgeLeftSide ? 1 : 0;
            }
        }
        if (seed >= 0)
            break;
    }
    if (seed < 0) {
        // Without clearing the flag, ClassifyTrimRegions would return at once on a mesh classified
        // before.
        flags &= ~RegionsClassified;
        return ClassifyTrimRegions();
    }
    for (CTripel& t : triangles)
        t.mark = 0;
    flags &= ~MarksInverted;
    triangles[Slot(seed)].kept = kept;
    return FloodTrimRegions(seed);
}

// Expects all marks at zero and the seed's kept value set. Each round fills one region up to its
// trim edges, then starts the next one with the opposite value. For a plate with one hole, whose
// outer loop lies inside the mesh, a seed on the mesh border is dropped, the plate across the loop
// is kept and the hole is dropped again, giving {1, 2}.
std::pair<int, int> CTrirep::FloodTrimRegions(int seed)
{
    int keptRegions = 0, droppedRegions = 0;
    std::vector<int> stack;
    stack.reserve(10);
    int next = seed;
    while (next >= 0) {
        triangles[Slot(next)].mark = 1;
        stack.push_back(next);
        const std::uint8_t value = triangles[Slot(next)].kept;
        while (!stack.empty()) {
            // The reference outlives the pop because it points into the triangles, which do not
            // grow here, and not into the stack.
            const CTripel& p = triangles[Slot(stack.back())];
            stack.pop_back();
            for (int i = 0; i < 3; ++i) {
                const int n = p.neighbour[Slot(i)];
                if (!ValidTriangle(*this, n) || (p.edgeFlags[Slot(i)] & EdgeBorder))
                    continue;
                CTripel& q = triangles[Slot(n)];
                if (q.mark)
                    continue;
                q.kept = p.kept;
                q.mark = 1;
                stack.push_back(n);
            }
        }
        (value ? keptRegions : droppedRegions) += 1;
        // The next region lies across a trim edge from a filled one.
        next = -1;
        // The search starts over at the first triangle for each region, so the cost grows with
        // regions times triangles. Triangles with no chain of neighbours to the seed are not
        // reached and keep their old kept value.
        for (CTripel& t : triangles) {
            if (t.mark)
                continue;
            for (const int n : t.neighbour)
                if (ValidTriangle(*this, n) && triangles[Slot(n)].mark) {
                    t.kept = triangles[Slot(n)].kept ? 0 : 1;
                    next = t.index;
                    break;
                }
            if (next >= 0)
                break;
        }
    }
    flags |= RegionsClassified;
    return {keptRegions, droppedRegions};
}

// Numbers the regions from 0 in scratch[0] and returns how many there are. Only trim edges
// separate regions; whether a triangle is kept plays no part, so holes and the outside get numbers
// too. The marks are used up by this, and any earlier contents of scratch[0] are lost.
int CTrirep::CountRegions()
{
    for (CTripel& t : triangles)
        t.mark = 0;
    flags &= ~MarksInverted;
    int regions = 0;
    std::vector<int> stack;
    stack.reserve(10);
    for (int start = FindFirstUnmarked(); start >= 0; start = FindFirstUnmarked(), ++regions) {
        triangles[Slot(start)].mark = 1;
        triangles[Slot(start)].scratch[0] = regions;
        stack.push_back(start);
        while (!stack.empty()) {
            const CTripel& p = triangles[Slot(stack.back())];
            stack.pop_back();
            for (int i = 0; i < 3; ++i) {
                const int n = p.neighbour[Slot(i)];
                if (!ValidTriangle(*this, n) || (p.edgeFlags[Slot(i)] & EdgeBorder) || triangles[Slot(n)].mark)
                    continue;
                triangles[Slot(n)].mark = 1;
                triangles[Slot(n)].scratch[0] = regions;
                stack.push_back(n);
            }
        }
    }
    return regions;
}

// Drops every kept region but the one with the largest (u,v) area, and clears the trim edges that
// no longer separate kept from dropped.
bool CTrirep::KeepLargestRegion()
{
    const int regions = CountRegions();
    if (regions == 0)
        return false;
    std::vector<double> area(Slot(regions), 0.0);
    for (const CTripel& t : triangles)
        if (t.kept)
            area[Slot(t.scratch[0])] += t.GetUVArea();
    // Dropped regions take part with area 0. On a tie the lowest region number wins, as
    // max_element returns the first maximum.
    const int winner = static_cast<int>(std::max_element(area.begin(), area.end()) - area.begin());
    bool removed = false;
    for (CTripel& t : triangles) {
        if (!t.kept || t.scratch[0] == winner)
            continue;
        t.kept = 0;
        for (int i = 0; i < 3; ++i) {
            std::uint16_t& f = t.edgeFlags[Slot(i)];
            if (!(f & EdgeBorder))
                continue;
            const int n = t.neighbour[Slot(i)];
            if (!ValidTriangle(*this, n)) {
                f &= static_cast<std::uint16_t>(~EdgeBorder);
            } else if (!triangles[Slot(n)].kept) {
                // Both triangles carry their own copy of the edge's flags, so both must be cleared
                // or the flood would stop from one side only. Where the neighbour is still kept,
                // the edge stays a border; if that neighbour is dropped later in this loop, its
                // own turn clears the edge.
                f &= static_cast<std::uint16_t>(~EdgeBorder);
                CTripel& q = triangles[Slot(n)];
                const int k = q.SlotOfNeighbour(t.index);
                if (k >= 0)
                    q.edgeFlags[Slot(k)] &= static_cast<std::uint16_t>(~EdgeBorder);
                removed = true;
            }
        }
    }
    return removed;
}

// Tells whether the kept part reaches both ends of a closed direction, 1 for u and 2 for v; a
// direction that is not closed gives false.
bool CTrirep::HasBorderOnBothSides(int direction) const
{
    if (!surface || uvPoints.empty())
        return false;
    if (!(direction == 1 ? surface->closedU : surface->closedV))
        return false;
    bool low = false, high = false;
    for (const CTripel& t : triangles) {
        if (!t.kept)
            continue;
        for (int i = 0; i < 3; ++i) {
            const std::uint16_t f = t.edgeFlags[Slot(i)];
            if (!(f & EdgeDomainBorder))
                continue;
            const bool alongU = (f & EdgeIsoV) != 0;  // constant v: a border of v
            if ((direction == 2) != alongU)
                continue;
            const CVertex& opposite = uvPoints.at(Slot(t.uvIndex[Slot(i)]));
            const CVertex& end = uvPoints.at(Slot(t.uvIndex[Slot((i + 2) % 3)]));
            // The corner facing the edge shows which end it is: with v from 0 to 1, an edge at v =
            // 0 faces a corner at, say, 0.2 and is the low border, while one at v = 1 faces 0.8
            // and is the high border. One end of the edge is enough, its coordinate being
            // constant.
            const double a = direction == 2 ? opposite.y : opposite.x;
            const double b = direction == 2 ? end.y : end.x;
            (a > b ? low : high) = true;
        }
    }
    return low && high;
}

// Looks for a parameter value that no trim edge spans, for direction 1 in u and otherwise in v. On
// false the output parameter is left untouched.
bool CTrirep::FindUncutParameter(int direction, double& parameter) const
{
    if (!surface || uvPoints.empty())
        return false;
    const auto coordinate = [direction](const CVertex& p) { return direction == 1 ? p.x : p.y; };
    std::vector<std::pair<double, double>> intervals;
    intervals.reserve(Slot(CountActiveTriangles()));
    for (const CTripel& t : triangles)
        for (int i = 0; i < 3; ++i) {
            if (!(t.edgeFlags[Slot(i)] & EdgeBorder))
                continue;
            const double a = coordinate(uvPoints.at(Slot(t.uvIndex[Slot((i + 1) % 3)])));
            const double b = coordinate(uvPoints.at(Slot(t.uvIndex[Slot((i + 2) % 3)])));
            intervals.emplace_back(std::min(a, b), std::max(a, b));
        }
    std::sort(intervals.begin(), intervals.end());
    const BoundingRect range = surface->GetParamRange();
    const double lo = direction == 1 ? range.xmin : range.ymin;
    const double hi = direction == 1 ? range.xmax : range.ymax;
    std::vector<std::pair<double, double>> gaps;
    // Sweeps the sorted intervals, with current as the furthest end so far. Range 0 to 10 with [1,
    // 4], [3, 6] and [8, 9] leaves the gaps (0, 1), (6, 8) and (9, 10). The maximum is needed
    // because an interval may end inside an earlier one.
    double current = lo;
    for (const auto& [start, end] : intervals) {
        if (current < start)
            gaps.emplace_back(current, start);
        current = std::max(current, end);
    }
    if (hi > current)
        gaps.emplace_back(current, hi);
    if (gaps.empty())
        return false;
    const CKnots& knots = direction == 1 ? surface->knotsU : surface->knotsV;
    // A knot boundary inside a gap, its ends included, is preferred to any other value, and the
    // first gap that has one wins, however narrow.
    for (const auto& [start, end] : gaps) {
        const double above = knots.BoundaryAbove(start, knots.FindSpan(start));
        if (!(above > end)) {
            parameter = above;
            return true;
        }
        const double below = knots.BoundaryBelow(end, knots.FindSpan(end));
        if (!(below < start)) {
            parameter = below;
            return true;
        }
    }
    const auto widest = std::max_element(gaps.begin(), gaps.end(), [](const auto& a, const auto& b) {
        return a.second - a.first < b.second - b.first;
    });
    // With no knot boundary in any gap, the middle of the widest is taken: 7 for the gap (6, 8).
    parameter = (widest->first + widest->second) / 2.0;
    return true;
}

// ---- refinement --------------------------------------------------------------------

namespace {

// Pushes (min, max) unless the stack is full or the pair is on top already.
void PushPair(std::vector<std::pair<int, int>>& stack, std::size_t capacity, int a, int b)
{
    const std::pair<int, int> pair{std::min(a, b), std::max(a, b)};
    if (stack.size() < capacity && (stack.empty() || stack.back() != pair))
        stack.push_back(pair);
}

} // namespace

// The test does the flip itself and returns true only if it flipped, so the neighbours read
// afterwards are already the new ones. Each flip puts the pairs around the two triangles back on
// the stack, as their edges may now need a flip.
template <class Test>
void CTrirep::FlipPass(Test shouldFlip)
{
    std::vector<std::pair<int, int>> stack = GetAdjacentPairs();
    const std::size_t capacity = stack.size();
    // Bounds the work should flips keep undoing each other: 300 pairs allow 3000 tests. The pass
    // may therefore end with pairs still untested.
    std::size_t budget = 10 * capacity;
    while (!stack.empty() && budget-- > 0) {
        // Copied, not referenced, since the pop destroys the entry.
        const auto [t, n] = stack.back();
        stack.pop_back();
        if (!ValidTriangle(*this, t) || !ValidTriangle(*this, n))
            continue;
        // A pair may have been parted by a flip after it was pushed; its slot is then negative and
        // it is skipped.
        const int j = triangles[Slot(t)].SlotOfNeighbour(n);
        if (j < 0 || !shouldFlip(triangles[Slot(t)], j))
            continue;
        for (const int e : triangles[Slot(t)].neighbour)
            if (e >= 0 && e != n)
                PushPair(stack, capacity, e, t);
        for (const int e : triangles[Slot(n)].neighbour)
            if (e >= 0 && e != t)
                PushPair(stack, capacity, e, n);
    }
}

void CTrirep::FlipToDelaunayUV()
{
    FlipPass([](CTripel& t, int j) { return t.FlipIfNotDelaunayUV(j); });
}

void CTrirep::FlipToDelaunay3D()
{
    if (vertices.empty())
        return;
    FlipPass([](CTripel& t, int j) {
        const std::uint16_t f = t.edgeFlags[Slot(j)];
        // A triangle whose three edges all carry EdgeGrid is left alone; one or two such edges do
        // not prevent a flip.
        if (!t.kept || (f & EdgeFlipConstrained) || (t.edgeFlags[0] & t.edgeFlags[1] & t.edgeFlags[2] & EdgeGrid))
            return false;
        if (!t.CanFlip(j) || !t.IsNotDelaunay3D(j) || !t.FlipKeepsNormals(j))
            return false;
        t.Flip(j);
        return true;
    });
}

// Moves each free (u,v) point towards the average of its edge neighbours, in at most five passes.
// Returns the number of points moved in the last pass run, not the total.
int CTrirep::SmoothUVVertices()
{
    FlagIsoEdges();
    if (ComputeFreedomMasks() == 0)
        return 0;
    std::vector<int> mask(uvPoints.size(), 0);
    // ComputeFreedomMasks leaves its result per triangle corner; this gathers it per point before
    // scratch is used for something else. Mask 0 holds a point fixed, 1 lets only u change, 2 only
    // v, and other values both.
    for (const CTripel& t : triangles)
        for (int k = 0; k < 3; ++k)
            mask.at(Slot(t.uvIndex[Slot(k)])) = t.scratch[Slot(k)];
    ReleaseTextureLayers();
    // Both tables depend only on how points and triangles are connected, which smoothing does not
    // change, so one build serves all passes.
    const std::unique_ptr<CSparseMatrix> edges(BuildUVEdgeMatrix());
    const std::unique_ptr<CSparseMatrix> incidence(BuildUVIncidence());
    const auto allIncidentFine = [&](int p) {
        for (std::int32_t k = incidence->RowHead(static_cast<std::uint32_t>(p)); k != CSparseMatrix::kNone;
             k = incidence->NodeAt(k).nextInRow)
            if (triangles[incidence->NodeAt(k).column].GetUVArea() < 1e-12)
                return false;
        return true;
    };
    bool anyMoved = false;
    int movedLast = 0;
    for (int pass = 0; pass < 5; ++pass) {
        // All targets come from the positions at the start of the pass, so they do not depend on
        // the order of the points. The area tests below do see the points already moved.
        std::vector<CVertex> target(uvPoints.size());
        for (std::size_t p = 0; p < uvPoints.size() && p < edges->RowCount(); ++p) {
            if (!mask[p])
                continue;
            CVertex sum;
            int count = 0;
            for (std::int32_t k = edges->RowHead(static_cast<std::uint32_t>(p)); k != CSparseMatrix::kNone;
                 k = edges->NodeAt(k).nextInRow) {
                sum += uvPoints[edges->NodeAt(k).column];
                ++count;
            }
            target[p] = count ? (1.0 / count) * sum : uvPoints[p];
        }
        movedLast = 0;
        double largest = 0.0;
        for (std::size_t p = 0; p < uvPoints.size() && p < edges->RowCount(); ++p) {
            if (!mask[p])
                continue;
            const CVertex start = uvPoints[p];
            CVertex goal = target[p];
            if (mask[p] == 1)
                goal.y = start.y;
            else if (mask[p] == 2)
                goal.x = start.x;
            // Bisects for the longest step that keeps the triangles around the point fine, trying
            // the full step first. If steps up to 0.3 are fine, it rejects 1 and 0.5, accepts
            // 0.25, rejects 0.375 and 0.3125, accepts 0.28125 and 0.296875, rejects 0.3046875 and
            // stops with 0.296875.
            double good = -1.0, lo = 0.0, hi = 1.0, f = 1.0;
            while (true) {
                // The trial is written into the mesh because the area test reads the point from
                // there.
                uvPoints[p] = LerpPoint(start, goal, f);
                if (allIncidentFine(static_cast<int>(p))) {
                    good = f;
                    lo = f;
                } else {
                    hi = f;
                }
                if (hi - lo <= 0.01)
                    break;
                f = (lo + hi) / 2.0;
            }
            // The last trial may have been a rejected one, so the best accepted step is set again,
            // or the start where none was accepted.
            uvPoints[p] = good >= 0.0 ? LerpPoint(start, goal, good) : start;
            if (good > 0.0) {
                ++movedLast;
                anyMoved = true;
                // Only whether a move reached 1e-4 counts: once one has,
                // the points of the others are not needed.
                if (surface && largest < 1e-4)
                    largest = std::max(largest, SquaredDistance(surface->PointAt(start.x, start.y),
                                                                surface->PointAt(uvPoints[p].x, uvPoints[p].y)));
            }
        }
        // The distance is squared, so the passes end once no move reaches 0.01 on the surface.
        // Without a surface it stays 0 and a single pass is made.
        if (largest < 1e-4)
            break;
    }
    // Moves from any pass count here, even if the last one moved nothing: whatever these flags
    // vouch for was worked out from the old points.
    if (anyMoved)
        flags &= ~DerivedFlags;
    return movedLast;
}
