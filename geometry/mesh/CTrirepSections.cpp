// Plane sections of a mesh: a family of parallel planes cuts the triangles,
// plane after plane in parallel, and every plane keeps its section lines as
// chains of points in the mesh's section cache (the layout the surfaces use,
// so the group reads both alike). Also the clipping of a trimmed surface's
// (u,v) section chains to the kept triangles of its (u,v) mesh.
//
// Speed: every triangle is listed under the first plane its extent can meet
// (a counting sort by plane), and a thread traces runs of consecutive
// planes, each plane's candidates following from the plane before, so a
// plane touches only the triangles near it; the visited marks are one-byte
// stamps, a new value per plane, cleared once in 255 planes. The work is
// O(triangles + planes + crossings), the memory O(triangles + planes).
// Planes traced on demand that are normal to a coordinate axis (the brick
// sets of the mass distribution) take a corner's distance from its one
// coordinate, with the very values the dot product gives. A plane traced on
// demand just after the plane before, among the same candidates, is first
// replayed from that plane's walk (the edges of its lines' points, read in
// a row, instead of a pointer chase through the triangles; long facets are
// crossed alike by hundreds of planes in a row); the replay checks every
// decision the walk makes, and the plane is walked where one differs.

#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/MeshIndexMaps.h"

#include "geometry/core/CPlaneSections.h"
#include "geometry/mesh/TrirepPlaneSections.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/log/Progress.h"
#include "geometry/core/CPlane.h"
#include "geometry/core/FirstLoopException.h"
#include "geometry/core/ScratchBuffer.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/surfaces/PatchSectionTracer.h"
#include "geometry/surfaces/SectionLines.h"
#include "geometry/surfaces/SectionParams.h"

#include <fmt/format.h>
#include <fmt/printf.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <span>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace {

constexpr double kSameSectionPoint = 1e-12;  // squared distance

double Distance2(const CVertex& a, const CVertex& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

SectionPoint MakeSectionPoint(const CVertex& p, const CVektor& d)
{
    SectionPoint s;
    s.values[0] = p.x;
    s.values[1] = p.y;
    s.values[2] = p.z;
    s.values[3] = d.x;
    s.values[4] = d.y;
    s.values[5] = d.z;
    return s;
}

CVertex PointOf(const SectionPoint& s)
{
    return CVertex(s.values[0], s.values[1], s.values[2]);
}

// The plane of a position: through w times the unit direction, the unit
// direction as its normal (a direction too short to normalise is used as
// it is).
CPlane SectionPlane(const SectionParams& params, int plane)
{
    const CVektor n = Normalized(params.cutDirection);
    const double w = params.PlanePosition(plane);
    return CPlane(CVertex(w * n.x, w * n.y, w * n.z), n);
}

// Every triangle's range of planes (clamped to the family; first > last
// for none), and the triangles listed under the first plane of their range
// (compressed rows: plane i starts items[start[i] .. start[i + 1]), in
// ascending index order). O(triangles + planes) memory: listing every
// triangle under every plane it can meet took O(crossings), a few hundred MB
// for a large part.
//
// The walks read what they need of a triangle from a compact copy (corners,
// neighbours and plane range in 32 bytes instead of the whole triangle
// record): a walk steps from neighbour to neighbour, each step waiting for
// the triangle before, so the fewer cache lines the faster.
struct STriangleLinks {
    std::array<int, 3> vertex;
    std::array<int, 3> neighbour;
    int first; // plane range, clamped to the family
    int last;
};

// Tables of a million triangles and more: written on all threads, in huge pages.
using STriangleLinkTable = std::vector<STriangleLinks, kest::ScratchAllocator<STriangleLinks>>;

STriangleLinkTable LinkTriangles(const std::vector<CTripel>& triangles, int planes)
{
    STriangleLinkTable links(triangles.size());
    for (std::size_t k = 0; k < triangles.size(); ++k) {
        const CTripel& t = triangles[k];
        links[k] = {t.vertexIndex, t.neighbour, std::max(t.scratch[0], 0), std::min(t.scratch[1], planes - 1)};
    }
    return links;
}

// A triangle's plane range alone: the candidates of a plane are found and
// moved on from the ranges, 8 bytes a triangle instead of the 32 of its links.
struct SPlaneSpan {
    int first;
    int last;
};

struct PlaneRanges {
    STriangleLinkTable links;
    std::vector<SPlaneSpan, kest::ScratchAllocator<SPlaneSpan>> spans;
    std::vector<std::size_t> start;
    std::vector<int, kest::ScratchAllocator<int>> items;
    // Per plane: whether its candidates are those of the plane before (no
    // range starts at it, none ended at the plane before), so that a walk
    // of the plane before may be replayed on it.
    std::vector<std::uint8_t> sameCandidates;
};

// The links listed by first plane. Triangles marked in `unlisted` (when
// given) are no candidates of any plane: walks reach them from others.
PlaneRanges RangeLinksByPlane(STriangleLinkTable links, int planes,
                              const int* unlisted = nullptr)
{
    PlaneRanges r;
    r.links = std::move(links);
    r.spans.resize(r.links.size());
    for (std::size_t t = 0; t < r.links.size(); ++t)
        r.spans[t] = unlisted && unlisted[t] >= 0 ? SPlaneSpan{1, 0} : SPlaneSpan{r.links[t].first, r.links[t].last};
    r.start.assign(Slot(planes) + 1, 0);
    for (const SPlaneSpan& t : r.spans)
        if (t.first <= t.last)
            ++r.start[Slot(t.first) + 1];
    for (std::size_t i = 1; i < r.start.size(); ++i)
        r.start[i] += r.start[i - 1];
    r.items.resize(r.start.back());
    std::vector<std::size_t> fill(r.start.begin(), r.start.end() - 1);
    for (std::size_t t = 0; t < r.spans.size(); ++t)
        if (r.spans[t].first <= r.spans[t].last)
            r.items[fill[Slot(r.spans[t].first)]++] = static_cast<int>(t);
    // The first plane has none before it.
    r.sameCandidates.assign(Slot(planes), 1);
    if (planes > 0)
        r.sameCandidates[0] = 0;
    for (const SPlaneSpan& span : r.spans)
        if (span.first <= span.last) {
            r.sameCandidates[Slot(span.first)] = 0;
            if (span.last + 1 < planes)
                r.sameCandidates[Slot(span.last + 1)] = 0;
        }
    return r;
}

// The triangles whose range holds a plane, in ascending index order, as
// the walks of that plane start from them. Moving on to a later plane
// drops those that end before it and merges in those that start after the
// plane before, up to it; any other plane, or one so far on that the
// merge would read more than a scan, is collected afresh from all ranges.
// A thread that traces consecutive planes thus spends O(candidates) per
// plane, and one that jumps a few planes ahead (the threads of a parallel
// loop take runs of planes in turn) does not scan every triangle again.
class CPlaneCandidates {
public:
    void MoveTo(int plane, const PlaneRanges& ranges)
    {
        MoveTo(plane, ranges, [](int) {});
    }

    // MoveTo, handing each triangle to `visit` in ascending order as the
    // list is made (the walks of a plane start from its triangles in that
    // order: one pass over them instead of two).
    template <class Visit>
    void MoveTo(int plane, const PlaneRanges& ranges, Visit&& visit)
    {
        if (plane == m_plane) {
            for (const int t : m_items)
                visit(t);
            return;
        }
        // No plane's list while it is made, should a visit throw.
        const int from = std::exchange(m_plane, -1);
        if (from >= 0 && plane > from && AdvanceCost(from, plane, ranges) < ranges.spans.size() / 2)
            Advance(from, plane, ranges, visit);
        else
            Collect(plane, ranges, visit);
        m_plane = plane;
    }

    // The triangles moving on to `plane` would read (ranges at or after
    // the current plane).
    std::size_t AdvanceCost(int from, int plane, const PlaneRanges& ranges) const
    {
        return m_items.size() + (ranges.start[Slot(plane) + 1] - ranges.start[Slot(from) + 1]);
    }

    // On to the next plane when its candidates are known to be those of
    // the current one (PlaneRanges::sameCandidates): the list stays as it is.
    void StepToSame(int plane)
    {
        if (m_plane >= 0 && plane == m_plane + 1)
            m_plane = plane;
    }

    const std::vector<int>& Items() const { return m_items; }
    int Plane() const { return m_plane; }

private:
    template <class Visit>
    void Collect(int plane, const PlaneRanges& ranges, Visit& visit)
    {
        m_items.clear();
        const auto& spans = ranges.spans;
        for (std::size_t t = 0; t < spans.size(); ++t)
            if (spans[t].first <= plane && plane <= spans[t].last) {
                m_items.push_back(static_cast<int>(t));
                visit(static_cast<int>(t));
            }
    }

    // From plane `from` on to a later plane: those listed under the planes
    // in between are sorted together first when there is more than one list.
    template <class Visit>
    void Advance(int from, int plane, const PlaneRanges& ranges, Visit& visit)
    {
        const int* added = ranges.items.data() + ranges.start[Slot(plane)];
        const int* addedEnd = ranges.items.data() + ranges.start[Slot(plane) + 1];
        if (plane > from + 1) {
            m_added.clear();
            for (std::size_t k = ranges.start[Slot(from) + 1]; k < ranges.start[Slot(plane) + 1]; ++k)
                if (ranges.spans[Slot(ranges.items[k])].last >= plane)
                    m_added.push_back(ranges.items[k]);
            std::sort(m_added.begin(), m_added.end());
            added = m_added.data();
            addedEnd = added + m_added.size();
        }
        // Written through a pointer into room made beforehand: a push_back
        // per item costs a capacity test and a store of the size.
        m_next.resize(m_items.size() + std::size_t(addedEnd - added));
        int* out = m_next.data();
        const SPlaneSpan* spans = ranges.spans.data();
        for (const int t : m_items) {
            if (spans[Slot(t)].last < plane)
                continue;
            while (added != addedEnd && *added < t) {
                visit(*added);
                *out++ = *added++;
            }
            visit(t);
            *out++ = t;
        }
        for (; added != addedEnd; ++added) {
            visit(*added);
            *out++ = *added;
        }
        m_next.resize(std::size_t(out - m_next.data()));
        m_items.swap(m_next);
    }

    int m_plane = -1;
    std::vector<int> m_items;
    std::vector<int> m_next;
    std::vector<int> m_added;
};

// The point where the plane crosses the edge from A to B (signed distances
// sa and sb of opposite sides), A being the end with the lower vertex index.
[[gnu::always_inline]] inline CVertex EdgeCrossing(const CVertex* A, double sa, const CVertex* B, double sb)
{
    if (sa == 0.0)
        return *A;
    if (sb == 0.0)
        return *B;
    const double t = sa / (sa - sb);
    return CVertex(A->x + t * (B->x - A->x), A->y + t * (B->y - A->y), A->z + t * (B->z - A->z));
}

// The signed distance of a point from a plane, Dot(x - point, normal), for
// any plane; an infinite or undefined distance (a corner far off or not a
// number) makes the triangle no crossing.
struct SPlaneSide {
    CPlane plane;

    double operator()(const CVertex& x) const { return Dot(x - plane.point, plane.normal); }
    static bool Finite(double s0, double s1, double s2)
    {
        return std::isfinite(s0) && std::isfinite(s1) && std::isfinite(s2);
    }
};

// The same distance from a plane normal to a coordinate axis: the two
// other terms of the dot product are zeros, which change neither the value
// nor the side (only the sign of a zero distance, and a zero counts as above
// either way and gives the corner itself as crossing). Used only where every
// corner index is valid and every coordinate and the plane's position are
// finite and far below overflow, so the distance is finite too.
struct SAxisPlaneSide {
    double CVertex::*coordinate; // along the axis
    double at;                   // the plane's point on the axis
    double normal;               // the normal's component along the axis

    double operator()(const CVertex& x) const { return (x.*coordinate - at) * normal; }
    static bool Finite(double, double, double) { return true; }
};

template <class Side>
inline constexpr bool kChecksCorners = std::is_same_v<Side, SPlaneSide>;

// An edge by its corners' indices, the lower one first.
using EdgeKey = std::uint64_t;

inline EdgeKey KeyOfEdge(int lower, int higher)
{
    return (EdgeKey(std::uint32_t(lower)) << 32) | std::uint32_t(higher);
}

// The corners of an edge by its key: the lower index, then the higher.
inline std::pair<int, int> CornersOfEdge(EdgeKey edge)
{
    return {int(edge >> 32), int(edge & 0xffffffffu)};
}

// Flat stretches of a mesh that the planes cross at right angles (an end
// face's fan, a shaft's step ring: every corner of one coordinate, the
// planes normal to another axis). A plane crosses such a stretch in
// straight chords whose inner points all have the stretch's coordinate to
// the bit, and callers that keep only a line's corners (the mass
// distribution's envelopes) have no use for them; a fan of long facets puts
// most of a plane's points there. With these, a walk that enters a stretch
// goes on from the edge where its chord leaves it, found among the
// stretch's border edges that the plane crosses, without walking the
// triangles between. Only stretches whose every border edge has a
// triangle across it that shares the edge (so every chord is reached from
// outside the stretch, whose triangles then start no walk), of a mesh
// whose flat triangles meet many planes each (FindFlatRegions).
struct SFlatRegions {
    struct SBorderEdge {
        int lower;   // corners, the lower index first
        int higher;
        int inside;  // the triangle of the stretch
        int outside; // the triangle across
        int region;
    };
    kest::ScratchBuffer<int> region;          // per triangle, -1 for none
    std::size_t triangles = 0;
    std::vector<double CVertex::*> along;     // per stretch: the coordinate along its chords
    // Hundreds of thousands of border edges where fans of long facets end
    // the part, grown edge by edge: in huge pages.
    std::vector<SBorderEdge, kest::ScratchAllocator<SBorderEdge>> borders;
    // The border edges a plane can cross: borderIndex[borderStart[p] ..
    // borderStart[p + 1]).
    std::vector<std::size_t> borderStart;
    std::vector<int, kest::ScratchAllocator<int>> borderIndex;

    bool Empty() const { return borders.empty(); }
};

// Bits of SCrossing::sides: which corners lie below the plane (bit k for
// corner k), and whether a corner lies exactly on it.
constexpr unsigned kCornerOnPlane = 8;

// A triangle's crossing with the plane: the points on its two crossed
// edges, the neighbours across them and the edges; which of them is the
// edge the walk came in by (-1 for neither); the sides of its corners.
struct SCrossing {
    std::array<CVertex, 2> points;
    std::array<int, 2> neighbours{-1, -1};
    std::array<EdgeKey, 2> edges{};
    std::array<int, 2> below{}; // each edge's corner below the plane
    int entered = -1;
    unsigned sides = 0;
};

// The edge a walk came in by, and the point where the plane crosses it.
// The triangle on the other side computes the same point from the same two
// corners, bit for bit, so it takes the point over instead.
struct SEntryEdge {
    EdgeKey edge = ~EdgeKey(0); // none: no edge has this key
    CVertex point;
};

// The crossing of a triangle with the plane. A vertex exactly on the plane
// counts as lying above it, so an edge or a face in the plane is no crossing
// and a line through a vertex goes on into the neighbours like any other:
// every edge crossed here is crossed by the triangle across it too, at the
// same point (computed from the edge's lower vertex index, so both sides
// agree to the bit), or taken over from the walk's entry edge. False when
// the triangle lies on one side.
// The corners' sides and each edge's corner below are found only when a
// walk is recorded (WithSides): every other walk goes without the stores.
template <class Side, bool WithSides = false>
[[gnu::always_inline]] inline bool CrossPlane(const CVertex* vertices, std::size_t vertexCount,
                                              const STriangleLinks& tri, const Side& side, const SEntryEdge& entry,
                                              SCrossing& crossing)
{
    const int v0 = tri.vertex[0], v1 = tri.vertex[1], v2 = tri.vertex[2];
    if constexpr (kChecksCorners<Side>) {
        const auto valid = [n = vertexCount](int v) {
            return static_cast<std::size_t>(static_cast<unsigned>(v)) < n;
        };
        if (!valid(v0) || !valid(v1) || !valid(v2))
            return false;
    }
    const CVertex& x0 = vertices[Slot(v0)];
    const CVertex& x1 = vertices[Slot(v1)];
    const CVertex& x2 = vertices[Slot(v2)];
    const double s0 = side(x0);
    const double s1 = side(x1);
    const double s2 = side(x2);
    if (!Side::Finite(s0, s1, s2))
        return false;
    const bool below0 = s0 < 0.0, below1 = s1 < 0.0, below2 = s2 < 0.0;
    // Edge k lies opposite corner k. The corners' sides differ along
    // exactly two edges or none.
    if (below0 == below1 && below1 == below2)
        return false;
    std::size_t found = 0;
    crossing.entered = -1;
    if constexpr (WithSides)
        crossing.sides = unsigned(below0) | unsigned(below1) << 1 | unsigned(below2) << 2 |
                         (s0 == 0.0 || s1 == 0.0 || s2 == 0.0 ? kCornerOnPlane : 0u);
    const auto take = [&](int va, const CVertex* xa, double sa, int vb, const CVertex* xb, double sb,
                          int neighbour) {
        const EdgeKey edge = KeyOfEdge(std::min(va, vb), std::max(va, vb));
        if (edge == entry.edge) {
            crossing.points[found] = entry.point;
            crossing.entered = int(found);
        } else {
            crossing.points[found] = vb < va ? EdgeCrossing(xb, sb, xa, sa) : EdgeCrossing(xa, sa, xb, sb);
        }
        crossing.neighbours[found] = neighbour;
        crossing.edges[found] = edge;
        if constexpr (WithSides)
            crossing.below[found] = sa < 0.0 ? va : vb;
        ++found;
    };
    if (below2 != below1)
        take(v2, &x2, s2, v1, &x1, s1, tri.neighbour[0]);
    if (below0 != below2)
        take(v0, &x0, s0, v2, &x2, s2, tri.neighbour[1]);
    if (below1 != below0)
        take(v1, &x1, s1, v0, &x0, s0, tri.neighbour[2]);
    return true;
}

// A polyline while it is traced: points put before its first point go to
// `front` (in reverse order), all others to `back`, so that both ends grow
// in constant time; a line starts with two points in `back`.
template <class Point>
struct STracedLine {
    std::vector<Point> front;
    std::vector<Point> back;
    std::size_t lastSize = 0; // points at the plane before

    const Point& First() const { return front.empty() ? back.front() : front.back(); }
    const Point& Last() const { return back.back(); }
    std::size_t Size() const { return front.size() + back.size(); }
    template <class Out>
    void CopyTo(Out out) const
    {
        out = std::copy(front.rbegin(), front.rend(), out);
        std::copy(back.begin(), back.end(), out);
    }
};

// The two ends of a traced line, kept side by side so that matching a
// segment against the lines reads one small record per line.
struct SLineEnds {
    CVertex first;
    CVertex last;
};

// The walk of the plane a scratch traced last, kept so that the next plane
// may be replayed from it (ReplayWalk) instead of walked: the lines as the
// edges their points lie on, when every walk made one line and grew it at
// its end (the common kind of walk; a walk of any other kind is not kept).
// 8 bytes a point; one record a scratch, its memory kept from plane to
// plane.
struct SWalkRecord {
    // The edge of a point: its corner below the plane and the one above.
    struct SEdgeSides {
        int below;
        int above;
    };
    // A line: its points are edges[begin .. end) in order; a closed line's
    // walk came round to its first point over one more edge (the last of
    // the range), and put the last point before the first too.
    struct SLine {
        std::size_t end;
        bool closed;
    };
    int plane = -1; // the plane walked or replayed; -1 for none to replay
    bool replayable = false;
    std::vector<SEdgeSides> edges;
    std::vector<SLine> lines;
    // The triangles of the plane's range that the walks visited and found
    // not crossing it.
    std::vector<int> apart;

    void Restart()
    {
        plane = -1;
        replayable = true;
        edges.clear();
        lines.clear();
        apart.clear();
    }
    std::size_t Begin(std::size_t line) const { return line == 0 ? 0 : lines[line - 1].end; }
};

// Per thread: a stamp per triangle (the stamp of the plane being traced
// marks it visited), the walk's stack and the lines, kept from plane to
// plane with their memory.
struct SectionScratch {
    // One byte a triangle keeps the marks of the triangles a plane walks
    // through within a few cache lines.
    std::vector<std::uint8_t> stamp;
    std::uint8_t lastStamp = 0;
    std::vector<int> stack;
    std::vector<SLineEnds> ends;
    std::vector<STracedLine<SectionPoint>> sectionLines;
    std::vector<STracedLine<CVertex>> pointLines;

    // The stamp of a new plane; no stamp left by an earlier plane equals it.
    std::uint8_t NextStamp(std::size_t triangles)
    {
        if (stamp.size() != triangles || lastStamp == std::numeric_limits<std::uint8_t>::max()) {
            stamp.assign(triangles, 0);
            lastStamp = 0;
        }
        return ++lastStamp;
    }

    template <class Point>
    std::vector<STracedLine<Point>>& Lines()
    {
        if constexpr (std::is_same_v<Point, CVertex>)
            return pointLines;
        else
            return sectionLines;
    }
};

// A traced point: with the direction of its segment (from `from` to `to`)
// for the section cache, the point alone for point rows.
template <class Point>
Point MakeTracedPoint(const CVertex& p, const CVertex& to, const CVertex& from)
{
    if constexpr (std::is_same_v<Point, CVertex>)
        return p;
    else
        return MakeSectionPoint(p, to - from);
}

} // namespace

// ---- the section of one plane -----------------------------------------------------------

namespace {

// The coordinate along which the points of a section differ most (the
// normal's smallest component): points apart in it are told apart by it
// alone.
double CVertex::*KeyCoordinate(const CVektor& normal)
{
    const double x = std::fabs(normal.x), y = std::fabs(normal.y), z = std::fabs(normal.z);
    if (x <= y && x <= z)
        return &CVertex::x;
    return y <= z ? &CVertex::y : &CVertex::z;
}

// Distance2(a, b) < kSameSectionPoint, the same answer: one square alone
// reaching the bound decides it (a sum of squares never falls below one of
// its terms, rounded or not), and most of the ends compared lie a segment
// apart.
inline bool SamePointAlong(double CVertex::*key, const CVertex& a, const CVertex& b)
{
    const double d = a.*key - b.*key;
    if (d * d >= kSameSectionPoint)
        return false;
    return Distance2(a, b) < kSameSectionPoint;
}

// The tracing of one plane: segments grow the polylines at either end;
// a segment that fits none starts a new one. Polylines are never merged, so
// one that does not close (an open mesh, a gap) stays open.
template <class Point, class Side = SPlaneSide>
class CTrirepPlaneTracer {
public:
    // The walks are written to `record` when one is given (after its
    // Restart), for the next plane to replay.
    // With `flatQuads` (a byte per triangle, all zero at first, shared by
    // the tracers of a family: see CrossFlatQuad), a line across two
    // triangles of one plane goes from its first edge to its last.
    CTrirepPlaneTracer(const CTrirep& mesh, const STriangleLinkTable& links, const CPlane& plane,
                       const Side& side, std::uint8_t stampValue, SectionScratch& scratch,
                       SWalkRecord* record = nullptr, const SFlatRegions* flat = nullptr,
                       std::uint8_t* flatQuads = nullptr)
        : m_mesh(mesh), m_links(links), m_side(side), m_stampValue(stampValue), m_scratch(scratch),
          m_lines(scratch.Lines<Point>()), m_key(KeyCoordinate(plane.normal)), m_record(record),
          m_flat(flat && !flat->Empty() ? flat : nullptr), m_flatQuads(flatQuads)
    {
    }

    // Walks from a candidate, the candidates taken in ascending order. Most
    // lie on a line walked from an earlier one: they are passed over here,
    // without a call.
    void Visit(int candidate, int planeIndex)
    {
        if (m_scratch.stamp[Slot(candidate)] != m_stampValue)
            WalkFrom(candidate, planeIndex);
    }

    // The walk from a candidate not visited yet.
    void WalkFrom(int start, int planeIndex)
    {
        // Once a walk of the plane is not of the kind kept, the others need
        // not be recorded.
        if (m_record && m_record->replayable)
            Walk<true>(start, planeIndex);
        else
            Walk<false>(start, planeIndex);
    }

private:
    template <bool Recorded>
    [[gnu::noinline, gnu::flatten]] void Walk(int start, int planeIndex)
    {
        // The stamp is stored a byte at a time, and a byte store may alias
        // anything in memory: what the loop reads on every triangle is held
        // in locals, so that the store does not make it load them again.
        std::uint8_t* const stamps = m_scratch.stamp.data();
        const std::uint8_t stampValue = m_stampValue;
        const STriangleLinks* const links = m_links.data();
        const CVertex* const vertices = m_mesh.vertices.data();
        const std::size_t vertexCount = m_mesh.vertices.size();
        const SFlatRegions* const flat = m_flat;
        const bool flatQuads = m_flatQuads != nullptr;
        // The stack grows by hand: a push is a store in the loop, not a call.
        std::vector<int>& stack = m_scratch.stack;
        std::size_t top = 0;
        const auto pushAlways = [&stack, &top](int n) {
            if (top == stack.size())
                stack.resize(2 * stack.size() + 16);
            stack[top++] = n;
        };
        pushAlways(start);
        const int count = static_cast<int>(m_links.size());
        const auto unvisited = [&](int n) { return n >= 0 && n < count && stamps[Slot(n)] != stampValue; };
        SCrossing crossing;
        while (top > 0) {
            // The walk follows a line from triangle to triangle, as if the
            // one neighbour were pushed and popped at once; where it goes on
            // both ways, the first way waits on the stack.
            int g = stack[--top];
            SEntryEdge entry;
            bool fromLineEnd = false; // the entry point ends the line extended last
            for (;;) {
                std::uint8_t& stamp = stamps[Slot(g)];
                if (stamp == stampValue)
                    break;
                stamp = stampValue;
                const STriangleLinks& tri = links[Slot(g)];
                if (planeIndex < tri.first || planeIndex > tri.last)
                    break;
                if (!CrossPlane<Side, Recorded>(vertices, vertexCount, tri, m_side, entry, crossing)) {
                    if constexpr (Recorded)
                        m_record->apart.push_back(g);
                    break;
                }
                if (flat && flat->region[Slot(g)] >= 0) {
                    // The record replays edges of triangles only.
                    if constexpr (Recorded)
                        m_record->replayable = false;
                    if (crossing.entered >= 0) {
                        const int leftBy = CrossStretch(g, planeIndex, crossing);
                        if (leftBy >= 0)
                            stamps[Slot(leftBy)] = stampValue;
                    }
                } else if (flatQuads && crossing.entered >= 0) {
                    const int across = CrossFlatQuad<Recorded>(g, tri, planeIndex, stamps, crossing);
                    if (across >= 0)
                        stamps[Slot(across)] = stampValue;
                }
                const CVertex& p0 = crossing.points[0];
                const CVertex& p1 = crossing.points[1];
                // Crossed at one point only (both crossed edges meet at a
                // vertex on the plane): no line here, but the line goes on
                // beyond.
                const bool point = SamePoint(p0, p1);
                const int across = point ? 2 : AddSegment(p0, p1, fromLineEnd ? crossing.entered : -1);
                if constexpr (Recorded)
                    if (m_record->replayable)
                        Note(*m_record, crossing, point, entry.edge != SEntryEdge{}.edge, across);
                if (across == 2 && unvisited(crossing.neighbours[0]))
                    pushAlways(crossing.neighbours[0]);
                const std::size_t on = across == 0 ? 0 : 1;
                g = crossing.neighbours[on];
                if (!unvisited(g))
                    break;
                entry.edge = crossing.edges[on];
                entry.point = crossing.points[on];
                fromLineEnd = !point;
            }
        }
    }

public:
    // Ownership of the polylines goes to the new entry; null for none.
    SectionPlaneLines* TakeLines(int& openLines)
    {
        if (m_used == 0)
            return nullptr;
        auto entry = std::make_unique<SectionPlaneLines>();
        entry->polylines.reserve(m_used);
        for (std::size_t k = 0; k < m_used; ++k) {
            const STracedLine<Point>& line = m_lines[k];
            if (Distance2(PointOf(line.First()), PointOf(line.Last())) >= kSameSectionPoint)
                ++openLines;
            auto polyline = std::make_unique<SectionPolyline>(line.Size());
            line.CopyTo(polyline->begin());
            entry->polylines.push_back(std::move(polyline));
        }
        return entry.release();
    }

    // The lines as point rows; null for none.
    CVertexMatrix* TakeRows()
    {
        if (m_used == 0)
            return nullptr;
        auto rows = std::make_unique<CVertexMatrix>();
        rows->Rows().reserve(m_used);
        for (std::size_t k = 0; k < m_used; ++k) {
            STracedLine<Point>& line = m_lines[k];
            CVertexArray points;
            std::vector<CVertex>& p = points.Points();
            line.lastSize = line.Size();
            // The points before the first go in front of the others in one
            // move (a closed line has one there: its closing segment adds
            // the last point before the first), and the row takes the
            // points over instead of a copy.
            if (!line.front.empty()) {
                line.back.insert(line.back.begin(), line.front.rbegin(), line.front.rend());
                line.front.clear();
            }
            p.swap(line.back);
            rows->Add(std::move(points));
        }
        return rows.release();
    }

private:
    bool SamePoint(const CVertex& a, const CVertex& b) const { return SamePointAlong(m_key, a, b); }

    // The crossing of flat triangle g, entered over crossing.entered, made
    // the crossing of its whole chord through the stretch: its far point
    // becomes the one where the chord leaves the stretch, worked out from
    // that border edge as the walk would work it out there. Returns the
    // stretch's triangle at that edge, -1 where the crossing stays as it is
    // (the chord leaves g itself, a corner of the stretch's border lies on
    // the plane, or the exit is not clear: the walk then goes on triangle
    // by triangle).
    int CrossStretch(int g, int plane, SCrossing& crossing) const
    {
        const SFlatRegions& flat = *m_flat;
        const int r = flat.region[Slot(g)];
        const std::size_t in = std::size_t(crossing.entered), out = 1 - in;
        const int next = crossing.neighbours[out];
        if (next < 0 || std::size_t(next) >= flat.triangles || flat.region[Slot(next)] != r)
            return -1;
        double CVertex::*const u = flat.along[Slot(r)];
        const double from = crossing.points[in].*u;
        const double toward = crossing.points[out].*u;
        if (!(from != toward))
            return -1;
        const bool rising = toward > from;
        const CVertex* const vertices = m_mesh.vertices.data();
        double nearest = std::numeric_limits<double>::infinity();
        int exit = -1;
        bool tie = false;
        CVertex at;
        for (std::size_t k = flat.borderStart[Slot(plane)]; k < flat.borderStart[Slot(plane) + 1]; ++k) {
            const SFlatRegions::SBorderEdge& b = flat.borders[Slot(flat.borderIndex[k])];
            if (b.region != r)
                continue;
            const CVertex* lower = &vertices[Slot(b.lower)];
            const CVertex* higher = &vertices[Slot(b.higher)];
            const double sl = m_side(*lower), sh = m_side(*higher);
            if (sl == 0.0 || sh == 0.0 || !Side::Finite(sl, sh, 0.0))
                return -1;
            if ((sl < 0.0) == (sh < 0.0))
                continue;
            const CVertex p = EdgeCrossing(lower, sl, higher, sh);
            const double d = rising ? p.*u - from : from - p.*u;
            if (!(d > 0.0) || d > nearest)
                continue;
            tie = d == nearest;
            nearest = d;
            exit = flat.borderIndex[k];
            at = p;
        }
        if (exit < 0 || tie)
            return -1;
        const SFlatRegions::SBorderEdge& b = flat.borders[Slot(exit)];
        if (m_scratch.stamp[Slot(b.inside)] == m_stampValue || SamePoint(crossing.points[in], at))
            return -1;
        crossing.points[out] = at;
        crossing.neighbours[out] = b.outside;
        crossing.edges[out] = KeyOfEdge(b.lower, b.higher);
        return b.inside;
    }

    // A triangle entered by the walk and the one across its other crossed
    // edge, when both lie in one plane and the line leaves the second by
    // the edge opposite to the one it came in by (a quad's diagonal
    // crossed between two of its sides), crossed as one: the point on the
    // diagonal lies on the straight chord between the others, and callers
    // that keep only a line's corners have no use for it. Returns the
    // triangle across, whose crossing now ends the chord, or -1 where the
    // crossing stays as it is. The replay of such a walk checks every
    // corner of both, those of the two edges recorded; whether the two
    // lie in one plane (for the family's axis) does not depend on the
    // plane of the section.
    // Apart from the walk's loop, which most triangles pass through without
    // it.
    template <bool Recorded>
    [[gnu::noinline]] int CrossFlatQuad(int g, const STriangleLinks& tri, int planeIndex, const std::uint8_t* stamps,
                      SCrossing& crossing) const
    {
        const std::size_t in = std::size_t(crossing.entered), out = 1 - in;
        const int next = crossing.neighbours[out];
        if (next < 0 || std::size_t(next) >= m_links.size() || stamps[Slot(next)] == m_stampValue)
            return -1;
        if (m_flat && std::size_t(next) < m_flat->triangles && m_flat->region[Slot(next)] >= 0)
            return -1;
        const STriangleLinks& other = m_links[Slot(next)];
        if (planeIndex < other.first || planeIndex > other.last)
            return -1;
        const EdgeKey diagonal = crossing.edges[out];
        const auto [a, b] = CornersOfEdge(diagonal);
        const int far = FarCorner(other, a, b), near = FarCorner(tri, a, b);
        if (far < 0 || near < 0)
            return -1;
        const CVertex* const vertices = m_mesh.vertices.data();
        // The line leaves the second triangle by the side opposite the first
        // one's only where the far corners lie on opposite sides of the plane
        // (a plane that cuts a corner off the quad leaves it otherwise):
        // seen before the second triangle is crossed.
        if ((m_side(vertices[Slot(near)]) < 0.0) == (m_side(vertices[Slot(far)]) < 0.0))
            return -1;
        // Whether the two lie in one plane is known after the first plane
        // that asks: most edges that are no quad's diagonal are then turned
        // away without crossing the second triangle. The diagonal is the
        // edge opposite the near corner.
        const int edge = int(std::find(tri.vertex.begin(), tri.vertex.end(), near) - tri.vertex.begin());
        double CVertex::*along = nullptr;
        if constexpr (std::is_same_v<Side, SAxisPlaneSide>)
            along = m_side.coordinate;
        else
            return -1; // chord ends are for planes normal to an axis only
        if (!FlatAcross(g, edge, [&] {
                return InOnePlane(vertices[Slot(a)], vertices[Slot(b)], vertices[Slot(std::min(near, far))],
                                  vertices[Slot(std::max(near, far))], along);
            }))
            return -1;
        SCrossing second;
        if (!CrossPlane<Side, Recorded>(vertices, m_mesh.vertices.size(), other, m_side,
                                        SEntryEdge{diagonal, crossing.points[out]}, second) ||
            second.entered < 0)
            return -1;
        const std::size_t leave = 1 - std::size_t(second.entered);
        // Opposite sides: no corner in common (so the four corners are
        // the ends of the two).
        const auto [i0, i1] = CornersOfEdge(crossing.edges[in]);
        const auto [o0, o1] = CornersOfEdge(second.edges[leave]);
        if (i0 == o0 || i0 == o1 || i1 == o0 || i1 == o1)
            return -1;
        crossing.points[out] = second.points[leave];
        crossing.neighbours[out] = second.neighbours[leave];
        crossing.edges[out] = second.edges[leave];
        if constexpr (Recorded) {
            crossing.below[out] = second.below[leave];
            crossing.sides |= second.sides & kCornerOnPlane;
        }
        return next;
    }

    // Whether triangle g and the one across its edge `edge` lie in one
    // plane, as `inOnePlane` finds it the first time any plane of the family
    // asks (a fine mesh's quads are crossed by a few planes each): per
    // triangle, bit k tells that edge k was looked at, bit k + 3 that it is
    // flat. Tracers on other threads may look at the same triangle at once:
    // the bits are stored without a lock, and one thread's bits may
    // overwrite another's, which then are found again (the answer is the
    // same).
    template <class Test>
    bool FlatAcross(int g, int edge, const Test& inOnePlane) const
    {
        std::atomic_ref<std::uint8_t> bits(m_flatQuads[Slot(g)]);
        const unsigned known = bits.load(std::memory_order_relaxed);
        if (known & (1u << edge))
            return (known & (8u << edge)) != 0;
        const bool flat = inOnePlane();
        bits.store(std::uint8_t(known | (1u << edge) | (flat ? 8u << edge : 0u)), std::memory_order_relaxed);
        return flat;
    }

    // The corner of a triangle other than a and b; -1 unless it has both.
    static int FarCorner(const STriangleLinks& t, int a, int b)
    {
        int far = -1, shared = 0;
        for (const int v : t.vertex) {
            if (v == a || v == b)
                ++shared;
            else
                far = v;
        }
        return shared == 2 ? far : -1;
    }

    // Whether the triangles (a, b, p) and (a, b, q) lie in one plane, on
    // either side of their edge, as the planes normal to the axis `along`
    // see it: a line of such a plane across both within 2^-40 of the
    // largest coordinate across the axis of the straight one, the
    // tolerance within which the envelopes take a point for one on a
    // segment. A far corner at distance d from the other triangle's
    // plane turns the line by d / sin(angle between that plane and the
    // section's), so d is bounded by the tolerance times that sine: a quad
    // all but parallel to the planes must be flat to far less than the
    // tolerance (2^-30 off parallel and 2^-42 out of plane, the line turns
    // by 2^-15). Its arguments in the order of their indices (the shared
    // edge's first), so that the answer does not depend on the side a walk
    // comes from; nor does it depend on the plane of the family.
    static bool InOnePlane(const CVertex& a, const CVertex& b, const CVertex& p, const CVertex& q,
                           double CVertex::*along)
    {
        // The largest coordinate on each axis.
        CVertex largest;
        for (double CVertex::*c : {&CVertex::x, &CVertex::y, &CVertex::z})
            largest.*c = std::max({std::fabs(a.*c), std::fabs(b.*c), std::fabs(p.*c), std::fabs(q.*c)});
        // Squares of larger parts would overflow.
        if (!(std::max({largest.x, largest.y, largest.z}) <= 1e40))
            return false;
        const CVektor u = b - a, v = p - a, w = q - a;
        CVektor n1 = Cross(u, v), n2 = Cross(u, w);
        // The far corners on opposite sides of the shared edge: two
        // triangles folded onto each other send the line back at the edge,
        // whose point then lies beyond the others, not between them.
        if (!(Dot(n1, n2) < 0.0))
            return false;
        const double volume = Dot(n1, w);
        // |d| / sin = |volume| / |n with its part along the axis left out|.
        n1.*along = 0.0;
        n2.*along = 0.0;
        const double least = std::min(Dot(n1, n1), Dot(n2, n2));
        // The envelopes take a section's coordinates across the axis, and
        // their tolerance is of those: a quad far along the axis is held to
        // them, not to its distance along it.
        largest.*along = 0.0;
        const double tol = std::max({largest.x, largest.y, largest.z}) * 0x1p-40;
        return least > 0.0 && volume * volume <= tol * tol * least;
    }

    // Whether the segment from P0 to P1 fits a line's ends, by the first
    // of four cases that holds: P1 at its first point, P0 there, P1 at its
    // last point, P0 there. Returns across which end the walk goes on (0
    // for P0, 1 for P1) and sets atFront; -1 for none.
    int Fit(const SLineEnds& end, const CVertex& p0, const CVertex& p1, bool& atFront) const
    {
        atFront = true;
        if (SamePoint(p1, end.first))
            return 0;
        if (SamePoint(p0, end.first))
            return 1;
        atFront = false;
        if (SamePoint(p1, end.last))
            return 0;
        if (SamePoint(p0, end.last))
            return 1;
        return -1;
    }

    // Fit for the line extended last when the segment goes on from the
    // point just added (P0 for kept 0, P1 for kept 1), the same answer with
    // fewer tests. That point's case holds, and the case of the other end
    // at that line end fails (P0 and P1 are no same point). At the last
    // point, the cases at the first point come before: the kept point's
    // fails, as it did when that point was added (or, for a new line, as
    // its two points differ), and the first point has not moved since.
    int FitContinued(const SLineEnds& end, const CVertex& p0, const CVertex& p1, int kept, bool& atFront) const
    {
        atFront = true;
        if (m_lastAtFront)
            return kept == 1 ? 0 : 1;
        if (SamePoint(kept == 1 ? p0 : p1, end.first))
            return kept;
        atFront = false;
        return kept == 1 ? 0 : 1;
    }

    // Returns across which end the walk goes on: 0 for P0, 1 for P1, 2 for
    // both (a new polyline). The first line that fits takes the segment.
    // P0 and P1 are no same point; `continued` tells which of them (0, 1)
    // is the point the segment before left at the end of its line, -1 for
    // neither.
    int AddSegment(const CVertex& p0, const CVertex& p1, int continued)
    {
        std::vector<SLineEnds>& ends = m_scratch.ends;
        const auto extend = [&](std::size_t k, int across, bool atFront) {
            const CVertex& added = across == 0 ? p0 : p1;
            (atFront ? ends[k].first : ends[k].last) = added;
            (atFront ? m_lines[k].front : m_lines[k].back).push_back(MakeTracedPoint<Point>(added, p1, p0));
            m_lastLine = k;
            m_lastAtFront = atFront;
            return across;
        };
        // The lines before the one extended last come first; that one then
        // takes the segment when it goes on from its end.
        const std::size_t before = continued >= 0 ? m_lastLine : m_used;
        bool atFront = true;
        for (std::size_t k = 0; k < before; ++k)
            if (const int across = Fit(ends[k], p0, p1, atFront); across >= 0)
                return extend(k, across, atFront);
        if (continued >= 0) {
            const int across = FitContinued(ends[m_lastLine], p0, p1, continued, atFront);
            return extend(m_lastLine, across, atFront);
        }
        // The walk goes on across P1 first.
        m_lastLine = m_used;
        m_lastAtFront = false;
        if (m_used == m_lines.size())
            m_lines.emplace_back();
        if (m_used == ends.size())
            ends.emplace_back();
        ends[m_used] = {p0, p1};
        STracedLine<Point>& line = m_lines[m_used++];
        line.front.clear();
        line.back.clear();
        // Rows handed out take their points with them: a line starts with
        // room for about as many as it held at the plane before.
        if (line.back.capacity() == 0)
            line.back.reserve(line.lastSize + line.lastSize / 8 + 16);
        line.back.push_back(MakeTracedPoint<Point>(p0, p1, p0));
        line.back.push_back(MakeTracedPoint<Point>(p1, p1, p0));
        return 2;
    }

    // Writes a crossed triangle's part of the line to the record, or finds
    // the walk not of the kind kept (see SWalkRecord): `chained` tells
    // whether the walk came in from the triangle before, `across` is what
    // AddSegment returned.
    void Note(SWalkRecord& record, const SCrossing& crossing, bool point, bool chained, int across)
    {
        const auto edge = [&crossing](std::size_t k) {
            const auto [lower, higher] = CornersOfEdge(crossing.edges[k]);
            const int below = crossing.below[k];
            return SWalkRecord::SEdgeSides{below, below == lower ? higher : lower};
        };
        if (point || (crossing.sides & kCornerOnPlane)) {
            record.replayable = false;
        } else if (!chained) {
            // A walk's first segment makes its line.
            if (across != 2) {
                record.replayable = false;
                return;
            }
            record.edges.push_back(edge(0));
            record.edges.push_back(edge(1));
            record.lines.push_back({record.edges.size(), false});
        } else if (crossing.entered < 0 || record.lines.size() != m_used || m_lastLine + 1 != m_used ||
                   record.lines.back().closed) {
            // The walk came in over an edge the triangle does not share by
            // its corners (a neighbour link of another kind: the segment was
            // matched to the line by distance, which the record does not
            // keep), another line grew, or the line grows on after it closed.
            record.replayable = false;
        } else {
            // The segment added its far point at the line's end, or came
            // round to its first point and put its near point before it.
            record.edges.push_back(edge(m_lastAtFront ? 1 - std::size_t(across) : std::size_t(across)));
            record.lines.back() = {record.edges.size(), m_lastAtFront};
        }
    }

    const CTrirep& m_mesh;
    const STriangleLinkTable& m_links;
    Side m_side;
    std::uint8_t m_stampValue;
    SectionScratch& m_scratch;
    std::vector<STracedLine<Point>>& m_lines; // the first m_used are this plane's
    std::size_t m_used = 0;
    double CVertex::*m_key;
    // The line extended last, and at which end.
    std::size_t m_lastLine = std::numeric_limits<std::size_t>::max();
    bool m_lastAtFront = false;
    SWalkRecord* m_record;
    const SFlatRegions* m_flat;
    std::uint8_t* m_flatQuads;
};

} // namespace

namespace {

// Traces a plane from the record of the walk of the plane before (see
// SWalkRecord), without walking: a walk is a pointer chase from neighbour
// to neighbour, each step waiting for the triangle before, whereas the
// record's edges are read in a row. True with the plane's rows (null for
// none) when its walks would have gone the very way the record's went, so
// that the rows are theirs bit for bit; false as soon as it shows that
// they would not (the plane is then to be walked).
//
// The caller has seen that the plane's candidates are those of the plane
// before, so every triangle in range is in range here as well, and none
// outside it comes in. The rest of the walks' course follows from what they
// find at each triangle of the range, and that is checked here: one that
// did not cross does not cross; one that crossed has its corners on the
// same sides (every corner is an end of one of its two crossed edges, all
// of them recorded), none on the plane, so the same edges cross in the same
// order and lead to the same neighbours; and every test of two points for
// the same point that the walk made gives the same answer (the one-point
// test of each triangle, AddSegment's tests against the ends of the lines
// made before and against the first point of the line, which fail but for
// the closing one). The points are worked out from the same edges as the
// walk works them out (EdgeCrossing from the lower vertex index, with the
// plane's sides).
// The point where the plane crosses a recorded edge, as CrossPlane works
// it out; false unless its corners still lie on their sides of the plane,
// neither on it.
template <class Side>
[[gnu::always_inline]] inline bool CrossRecordedEdge(const CVertex* vertices, const SWalkRecord::SEdgeSides& e,
                                                     const Side& side, CVertex& p)
{
    const CVertex* below = &vertices[Slot(e.below)];
    const CVertex* above = &vertices[Slot(e.above)];
    const double sb = side(*below), sa = side(*above);
    if (!(sb < 0.0 && sa > 0.0 && Side::Finite(sb, sa, 0.0)))
        return false;
    p = e.below < e.above ? EdgeCrossing(below, sb, above, sa) : EdgeCrossing(above, sa, below, sb);
    return true;
}

// The crossings of a stretch of recorded edges (at most kReplayStretch), as
// CrossRecordedEdge works them out one by one; false unless every edge's
// corners still lie on their sides. Two edges at a time, their divisions in
// one instruction: a division a point bounded the loop.
constexpr std::size_t kReplayStretch = 64;

// An edge's corners and sides as EdgeCrossing takes them (A the corner of
// the lower vertex index, sA its side, span sA less B's side); false unless
// they still lie on their sides of the plane.
template <class Side>
[[gnu::always_inline]] inline bool RecordedEdgeSides(const CVertex* vertices, const SWalkRecord::SEdgeSides e,
                                                     const Side& side, const CVertex*& A, const CVertex*& B,
                                                     double& sA, double& span)
{
    const CVertex* below = &vertices[Slot(e.below)];
    const CVertex* above = &vertices[Slot(e.above)];
    const double sBelow = side(*below), sAbove = side(*above);
    const bool belowFirst = e.below < e.above;
    A = belowFirst ? below : above;
    B = belowFirst ? above : below;
    sA = belowFirst ? sBelow : sAbove;
    span = sA - (belowFirst ? sAbove : sBelow);
    return (sBelow < 0.0) & (sAbove > 0.0) & Side::Finite(sBelow, sAbove, 0.0);
}

// EdgeCrossing's point where neither side is zero, from its t.
[[gnu::always_inline]] inline CVertex CrossingAt(const CVertex* A, const CVertex* B, double t)
{
    return CVertex(A->x + t * (B->x - A->x), A->y + t * (B->y - A->y), A->z + t * (B->z - A->z));
}

template <class Side>
[[gnu::always_inline]] inline bool CrossRecordedStretch(const CVertex* vertices, const SWalkRecord::SEdgeSides* edges,
                                                        std::size_t length, const Side& side, CVertex* out)
{
    using Pair = double __attribute__((vector_size(16)));
    bool crossed = true;
    std::size_t j = 0;
    for (; j + 2 <= length; j += 2) {
        const CVertex *A0, *B0, *A1, *B1;
        double s0, span0, s1, span1;
        crossed &= RecordedEdgeSides(vertices, edges[j], side, A0, B0, s0, span0);
        crossed &= RecordedEdgeSides(vertices, edges[j + 1], side, A1, B1, s1, span1);
        const Pair t = Pair{s0, s1} / Pair{span0, span1};
        out[j] = CrossingAt(A0, B0, t[0]);
        out[j + 1] = CrossingAt(A1, B1, t[1]);
    }
    if (j < length) {
        const CVertex *A, *B;
        double s, span;
        crossed &= RecordedEdgeSides(vertices, edges[j], side, A, B, s, span);
        out[j] = CrossingAt(A, B, s / span);
    }
    return crossed;
}

#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
// CrossRecordedStretch four edges at a time where the processor has 256-bit
// vectors: each lane takes the same operations in the same order (the target
// has no fused ones, and none are contracted), so the points are the same
// to the bit.
template <class Side>
[[gnu::target("avx2"), gnu::optimize("fp-contract=off"), gnu::noinline]] bool
CrossRecordedStretch4(const CVertex* vertices, const SWalkRecord::SEdgeSides* edges, std::size_t length,
                      const Side& side, CVertex* out)
{
    using Quad = double __attribute__((vector_size(32)));
    bool crossed = true;
    std::size_t j = 0;
    for (; j + 4 <= length; j += 4) {
        const CVertex *A[4], *B[4];
        double s[4], span[4];
        for (std::size_t i = 0; i < 4; ++i)
            crossed &= RecordedEdgeSides(vertices, edges[j + i], side, A[i], B[i], s[i], span[i]);
        const Quad t = Quad{s[0], s[1], s[2], s[3]} / Quad{span[0], span[1], span[2], span[3]};
        for (std::size_t i = 0; i < 4; ++i)
            out[j + i] = CrossingAt(A[i], B[i], t[i]);
    }
    for (; j < length; ++j) {
        const CVertex *A, *B;
        double s, span;
        crossed &= RecordedEdgeSides(vertices, edges[j], side, A, B, s, span);
        out[j] = CrossingAt(A, B, s / span);
    }
    return crossed;
}

std::atomic<bool> g_wideReplaysAllowed{true};

inline bool WideStretches()
{
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide && g_wideReplaysAllowed.load(std::memory_order_relaxed);
}
#else
template <class Side>
bool CrossRecordedStretch4(const CVertex*, const SWalkRecord::SEdgeSides*, std::size_t, const Side&, CVertex*)
{
    return false;
}

inline bool WideStretches()
{
    return false;
}
#endif

template <class Side>
bool ReplayWalk(const SWalkRecord& record, const CTrirep& mesh, const STriangleLinkTable& links,
                const Side& side, double CVertex::*key, std::unique_ptr<CVertexMatrix>& rows)
{
    rows.reset();
    const CVertex* const vertices = mesh.vertices.data();
    {
        SCrossing crossing;
        const SEntryEdge none;
        for (const int t : record.apart)
            if (CrossPlane(vertices, mesh.vertices.size(), links[Slot(t)], side, none, crossing))
                return false;
    }
    if (record.lines.empty())
        return true;
    const auto cross = [vertices, &side](const SWalkRecord::SEdgeSides& e, CVertex& p) {
        return CrossRecordedEdge(vertices, e, side, p);
    };
    const auto same = [key](const CVertex& a, const CVertex& b) { return SamePointAlong(key, a, b); };
    const bool wide = WideStretches();
    auto matrix = std::make_unique<CVertexMatrix>();
    std::vector<CVertexArray>& made = matrix->Rows();
    made.reserve(record.lines.size());
    // Whether a point is at an end of a line made before, where AddSegment
    // would have put the segment.
    const auto atEarlierEnd = [&made, &same](const CVertex& p) {
        for (const CVertexArray& row : made)
            if (same(p, row.Points().front()) || same(p, row.Points().back()))
                return true;
        return false;
    };
    for (std::size_t line = 0; line < record.lines.size(); ++line) {
        const SWalkRecord::SEdgeSides* edges = record.edges.data() + record.Begin(line);
        const bool closed = record.lines[line].closed;
        // A closed line's last edge is that of the point it came round to.
        const std::size_t count = record.lines[line].end - record.Begin(line) - (closed ? 1 : 0);
        CVertexArray row;
        std::vector<CVertex>& points = row.Points();
        // Room made without filling it first: the points are written once.
        points.reserve(count + (closed ? 1 : 0));
        if (closed)
            points.emplace_back(); // the last point goes before the first too
        CVertex first, previous;
        if (!cross(edges[0], first) || !cross(edges[1], previous) || same(first, previous) || atEarlierEnd(first) ||
            atEarlierEnd(previous))
            return false;
        points.push_back(first);
        points.push_back(previous);
        // The points a stretch at a time: first all of the stretch's
        // crossings, whose loads of the corners then overlap instead of
        // each waiting on the tests of the point before, then the tests in
        // the walk's order. A failed crossing fails the plane as at once.
        CVertex stretch[kReplayStretch];
        for (std::size_t k = 2; k < count; k += kReplayStretch) {
            const std::size_t length = std::min(kReplayStretch, count - k);
            if (!(wide ? CrossRecordedStretch4(vertices, edges + k, length, side, stretch)
                       : CrossRecordedStretch(vertices, edges + k, length, side, stretch)))
                return false;
            // A point whose key coordinate lies apart from the point before
            // and the first one (the square of the difference reaching the
            // bound) passes both tests, as SamePointAlong finds at its first
            // test: only a stretch with a point nearer, or lines made
            // before, takes the tests point by point.
            bool near = !made.empty();
            double before = previous.*key;
            const double atFirst = first.*key;
            for (std::size_t j = 0; j < length; ++j) {
                const double at = stretch[j].*key;
                const double fromBefore = at - before, fromFirst = at - atFirst;
                near |= (fromBefore * fromBefore < kSameSectionPoint) | (fromFirst * fromFirst < kSameSectionPoint);
                before = at;
            }
            if (near)
                for (std::size_t j = 0; j < length; ++j) {
                    const CVertex& p = stretch[j];
                    if (same(previous, p) || atEarlierEnd(p) || same(p, first))
                        return false;
                    previous = p;
                }
            previous = stretch[length - 1];
            points.insert(points.end(), stretch, stretch + length);
        }
        if (closed) {
            CVertex round;
            if (!cross(edges[count], round) || same(previous, round) || atEarlierEnd(round) || !same(round, first))
                return false;
            points.front() = previous;
        }
        made.push_back(std::move(row));
    }
    rows = std::move(matrix);
    return true;
}

SectionPlaneLines* TracePlane(const CTrirep& mesh, const STriangleLinkTable& links,
                              const SectionParams& params, int plane, const int* candidates,
                              std::size_t candidateCount, SectionScratch& scratch, int& openLines)
{
    const std::uint8_t stamp = scratch.NextStamp(mesh.triangles.size());
    const CPlane at = SectionPlane(params, plane);
    CTrirepPlaneTracer<SectionPoint> tracer(mesh, links, at, SPlaneSide{at}, stamp, scratch);
    for (std::size_t k = 0; k < candidateCount; ++k)
        tracer.Visit(candidates[k], plane);
    return tracer.TakeLines(openLines);
}

// Marks the triangles' plane ranges for the family (every triangle's
// scratch) and lists them by first plane; the triangles know their mesh and index.
PlaneRanges PrepareTriangles(CTrirep& mesh, const SectionParams& params, int count)
{
    mesh.RelinkTriangles();
    std::vector<CTripel>& triangles = mesh.triangles;
    const long n = static_cast<long>(triangles.size());
    FirstLoopException failure;
#pragma omp parallel for schedule(dynamic, 1024)
    for (long t = 0; t < n; ++t)
        failure.Guard([&] { triangles[static_cast<std::size_t>(t)].SetPlaneIndexRange(params); });
    failure.Rethrow();
    return RangeLinksByPlane(LinkTriangles(triangles, count), count);
}

// The compact table for the family with every triangle's plane range,
// worked out in parallel from the mesh as it stands: nothing is written to
// the mesh (a corner index out of range throws, as the triangles' own
// ranges do).
// The flat axis of a triangle with these corners: 1 + the one axis other
// than the planes' normal that all its corners share, 0 for none (no such
// axis, or more than one).
inline int FlatAxis(const CVertex& a, const CVertex& b, const CVertex& c, double CVertex::*normal)
{
    double CVertex::*const axes[3] = {&CVertex::x, &CVertex::y, &CVertex::z};
    int found = 0, shared = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const auto m = axes[axis];
        if (a.*m == b.*m && b.*m == c.*m) {
            ++shared;
            found = m == normal ? -1 : axis + 1;
        }
    }
    return shared == 1 && found > 0 ? found : 0;
}

// Where the planes are normal to an axis (`flats` given): how many
// triangles are flat (FlatAxis), and how many planes their ranges hold,
// counted from the corners read for the ranges. Nothing is kept per
// triangle: a fine mesh, whose stretches are not looked for, would pay
// for a table's fresh pages.
struct SFlatTriangles {
    double CVertex::*normal = nullptr;
    long count = 0;
    std::size_t planes = 0;
};

STriangleLinkTable LinkTrianglesInPlace(const CTrirep& mesh, const SectionParams& params, int planes,
                                        SFlatTriangles* flats = nullptr)
{
    const std::vector<CTripel>& triangles = mesh.triangles;
    const std::vector<CVertex>& vertices = mesh.vertices;
    STriangleLinkTable links(triangles.size());
    const long n = static_cast<long>(triangles.size());
    long flatCount = 0;
    std::size_t flatPlanes = 0;
    FirstLoopException failure;
#pragma omp parallel for schedule(static) reduction(+ : flatCount, flatPlanes)
    for (long k = 0; k < n; ++k)
        failure.Guard([&] {
            const CTripel& t = triangles[static_cast<std::size_t>(k)];
            const CVertex& a = vertices.at(Slot(t.vertexIndex[0]));
            const CVertex& b = vertices.at(Slot(t.vertexIndex[1]));
            const CVertex& c = vertices.at(Slot(t.vertexIndex[2]));
            const std::array<int, 2> range = PlaneIndexRange(a, b, c, params);
            const STriangleLinks link = {t.vertexIndex, t.neighbour, std::max(range[0], 0),
                                         std::min(range[1], planes - 1)};
            links[static_cast<std::size_t>(k)] = link;
            if (flats && FlatAxis(a, b, c, flats->normal) != 0) {
                ++flatCount;
                flatPlanes += link.first <= link.last ? std::size_t(link.last - link.first + 1) : 0;
            }
        });
    failure.Rethrow();
    if (flats) {
        flats->count = flatCount;
        flats->planes = flatPlanes;
    }
    return links;
}

// A flat triangle's stretch key: its flat axis and the coordinate that all
// its corners share on it (a zero of either sign as +0, the two comparing
// equal). A region never holds triangles of two keys, and the regions of
// one key are found in the same order whatever the other keys' are: so
// each key's triangles are flooded on their own, on as many threads as
// there are keys.
struct SFlatKey {
    int axis;
    std::uint64_t bits;

    bool operator==(const SFlatKey&) const = default;
    bool operator<(const SFlatKey& other) const
    {
        return axis != other.axis ? axis < other.axis : bits < other.bits;
    }
};

struct SFlatKeyHash {
    std::size_t operator()(const SFlatKey& key) const noexcept
    {
        // Steps' coordinates differ in their high bits (exponent, leading
        // mantissa): mixed down so that they spread over the buckets.
        const std::uint64_t h = (key.bits ^ std::uint64_t(key.axis)) * 0x9E3779B97F4A7C15ull;
        return std::size_t(h ^ (h >> 32));
    }
};

// One region as flooded from its first triangle, before it is taken or
// not: its triangles in members[begin .. end) in the order the flood takes
// them (the order of its border edges), cut into pieces (those of the
// flooding thread from firstPiece on).
struct SFlatFlood {
    int start;
    int key;
    std::size_t begin;
    std::size_t end;
    std::size_t firstPiece;
    std::size_t pieces;
};

// A run of one flood's members whose border edges one thread looks at, and
// later numbers and lists.
struct SFlatPiece {
    std::size_t begin;
    std::size_t end;
    int key;
    bool open = false; // an edge without a triangle across that shares it
    std::size_t triangleCrossings = 0;
    std::size_t borderCrossings = 0;
    std::size_t borders = 0;
    int region = -1;    // the flood's number where taken
    std::size_t at = 0; // then the slot of its first border edge
};

// Pieces of a few thousand members: a large stretch is shared among the
// threads, a small one is a piece of its own.
constexpr std::size_t kFlatPieceMembers = 4096;

// What a thread keeps between the steps (its own cache lines: the threads
// grow their lists at once).
struct alignas(64) SFlatThread {
    std::unordered_map<SFlatKey, int, SFlatKeyHash> index; // the keys' numbers it met
    std::vector<std::vector<int>> lists; // per key: its triangles in the share, in index order
    std::vector<SFlatFlood> floods;
    std::deque<SFlatPiece> pieces; // kept in place while other threads work on them
    std::vector<int> stack;
    std::vector<std::size_t> planeFill; // per plane: the next slot of borderIndex
};

// The fewest triangles a stretch's chords cross on average for it to be
// taken (each chord has two border crossings: 16 triangle crossings to a
// border crossing).
constexpr long kFlatChordTriangles = 32;

// The flat stretches of the mesh that planes normal to `normal` cross at
// right angles (see SFlatRegions), with their border edges listed by the
// planes that can cross them; none where the listing would grow far beyond
// the mesh (long border edges crossed by many planes each).
// Regions are numbered by their first triangle and flooded from it depth
// first, as one pass over the triangles would: the same regions, numbers
// and border edges in the same order on any number of threads. The floods
// run a key at a time on each thread; their members' border edges (the
// costly part: each reads the triangle across) are looked at in pieces on
// any thread as soon as a flood ends. Few steps wait for each other: on a
// busy machine each wait may cost a time slice.
SFlatRegions FindFlatRegions(const CTrirep& mesh, const STriangleLinkTable& links,
                             const SectionParams& params, int planes, const SFlatTriangles& flats)
{
    // Finding the stretches costs a pass over their triangles; it pays
    // where planes cross their triangles many times over (long facets),
    // not where each triangle meets a few planes (a fine mesh, whose walks
    // through it are short). A stretch is taken only where its chords cross
    // 32 triangles or more on average (below): fewer flat triangles in all
    // (the few slivers of a revolved mesh whose ends share a coordinate)
    // cannot make one.
    if (flats.count < kFlatChordTriangles || flats.planes < 24 * std::size_t(flats.count))
        return SFlatRegions{};
    const std::vector<CVertex>& vertices = mesh.vertices;
    const std::size_t n = links.size();
    const int last = static_cast<int>(n);
    const std::size_t planeCount = Slot(planes);
    double CVertex::*const axes[3] = {&CVertex::x, &CVertex::y, &CVertex::z};
    double CVertex::*const normal = flats.normal;
    const auto sharesEdge = [&](int t, int va, int vb) {
        const std::array<int, 3>& v = links[Slot(t)].vertex;
        const auto has = [&v](int w) { return v[0] == w || v[1] == w || v[2] == w; };
        return has(va) && has(vb);
    };
    const auto planesOf = [](int first, int lastPlane) {
        return first <= lastPlane ? std::size_t(lastPlane - first + 1) : std::size_t(0);
    };
    const auto edgePlanes = [&](int va, int vb) {
        const CVertex& x = vertices[Slot(va)];
        const CVertex& y = vertices[Slot(vb)];
        const std::array<int, 2> crossing = PlaneIndexRange(x, y, y, params);
        return std::array<int, 2>{std::max(crossing[0], 0), std::min(crossing[1], planes - 1)};
    };
    // Per triangle: its key's number (-1 for no flat triangle), and its
    // region; written first on all threads, their pages being fresh.
    kest::ScratchBuffer<int> key(n);
    kest::ScratchBuffer<int> region(n);
    std::vector<SFlatThread> threads(Slot(omp_get_max_threads()));
    // The keys, numbered as the threads first meet them (the numbers
    // change nothing but the order the keys are flooded in).
    std::mutex keysMutex;
    std::unordered_map<SFlatKey, int, SFlatKeyHash> keyNumbers;
    std::vector<SFlatKey> keys;
    // Per member slot, key by key (members[keyStart[g] .. keyStart[g + 1])
    // for key g) in the order of the floods: the triangle, its border edges
    // (bit e for edge e) and the planes of its first border edge, worked
    // out once (a member has one border edge or none but where stretches
    // narrow to a triangle). As many as the flat triangles counted before.
    const std::size_t flatCount = static_cast<std::size_t>(flats.count);
    kest::ScratchBuffer<int> members(flatCount);
    kest::ScratchBuffer<std::uint8_t> edges(flatCount);
    kest::ScratchBuffer<std::array<int, 2>> firstPlanes(flatCount);
    SFlatRegions flat;
    std::vector<SFlatRegions::SBorderEdge, kest::ScratchAllocator<SFlatRegions::SBorderEdge>> borders;
    std::vector<std::array<int, 2>, kest::ScratchAllocator<std::array<int, 2>>> range;
    // Per listing share and plane: its border edges that the plane can cross.
    std::vector<std::size_t> planeCounts;
    bool none = true;
    FirstLoopException failure;
    std::atomic<bool> failed{false};
    const auto guarded = [&](auto&& body) {
        if (failed.load(std::memory_order_relaxed))
            return;
        failure.Guard([&] {
            try {
                body();
            } catch (...) {
                failed.store(true, std::memory_order_relaxed);
                throw;
            }
        });
    };
    // The pieces of all threads in one count: piece j is
    // threads[c].pieces[j - pieceStart[c]].
    const auto pieceOf = [&](const std::vector<std::size_t>& pieceStart, std::size_t j) -> SFlatPiece& {
        const std::size_t c = Slot(static_cast<int>(
            std::upper_bound(pieceStart.begin(), pieceStart.end(), j) - pieceStart.begin() - 1));
        return threads[c].pieces[j - pieceStart[c]];
    };
    // The border edges of a piece's members, and what the choice of the
    // floods needs.
    const auto lookAtEdges = [&](SFlatPiece& piece) {
        const int g = piece.key;
        bool open = false;
        std::size_t triangleCrossings = 0, borderCrossings = 0, count = 0;
        for (std::size_t i = piece.begin; i < piece.end; ++i) {
            const STriangleLinks& tri = links[Slot(members[i])];
            triangleCrossings += planesOf(tri.first, tri.last);
            std::uint8_t bits = 0;
            for (int e = 0; e < 3; ++e) {
                const int across = tri.neighbour[Slot(e)];
                const int va = tri.vertex[Slot((e + 1) % 3)], vb = tri.vertex[Slot((e + 2) % 3)];
                if (across >= 0 && across < last && key[Slot(across)] == g)
                    continue;
                if (across < 0 || across >= last || !sharesEdge(across, va, vb)) {
                    open = true;
                    continue;
                }
                const std::array<int, 2> crossing = edgePlanes(va, vb);
                if (bits == 0)
                    firstPlanes[i] = crossing;
                borderCrossings += planesOf(crossing[0], crossing[1]);
                bits = std::uint8_t(bits | (1u << e));
                ++count;
            }
            edges[i] = bits;
        }
        piece.open = open;
        piece.triangleCrossings = triangleCrossings;
        piece.borderCrossings = borderCrossings;
        piece.borders = count;
    };
#pragma omp parallel
    {
        const std::size_t size = Slot(omp_get_num_threads()), me = Slot(omp_get_thread_num());
        SFlatThread& mine = threads[me];
        const std::size_t from = n * me / size, to = n * (me + 1) / size;
        // Each thread's share of the triangles: their keys, and each key's
        // triangles.
        guarded([&] {
            int previous = -1;
            SFlatKey previousKey{};
            for (std::size_t k = from; k < to; ++k) {
                const std::array<int, 3>& v = links[k].vertex;
                region[k] = -1;
                const int axis = FlatAxis(vertices[Slot(v[0])], vertices[Slot(v[1])], vertices[Slot(v[2])], normal);
                if (axis == 0) {
                    key[k] = -1;
                    continue;
                }
                const double value = vertices[Slot(v[0])].*axes[axis - 1];
                const SFlatKey at{axis, std::bit_cast<std::uint64_t>(value == 0.0 ? 0.0 : value)};
                if (previous < 0 || !(at == previousKey)) {
                    auto it = mine.index.find(at);
                    if (it == mine.index.end()) {
                        int number = 0;
                        {
                            const std::lock_guard<std::mutex> lock(keysMutex);
                            const auto [common, added] = keyNumbers.try_emplace(at, static_cast<int>(keys.size()));
                            if (added)
                                keys.push_back(at);
                            number = common->second;
                        }
                        it = mine.index.emplace(at, number).first;
                    }
                    previous = it->second;
                    previousKey = at;
                    if (mine.lists.size() <= Slot(previous))
                        mine.lists.resize(Slot(previous) + 1);
                }
                mine.lists[Slot(previous)].push_back(static_cast<int>(k));
                key[k] = previous;
            }
        });
#pragma omp barrier
        // Each thread the same from the same lists: where each key's
        // members go, and the keys with the most triangles first.
        std::vector<std::size_t> keyStart(keys.size() + 1, 0);
        for (std::size_t g = 0; g < keys.size(); ++g) {
            keyStart[g + 1] = keyStart[g];
            for (std::size_t c = 0; c < size; ++c)
                if (g < threads[c].lists.size())
                    keyStart[g + 1] += threads[c].lists[g].size();
        }
        std::vector<int> bySize(keys.size());
        std::iota(bySize.begin(), bySize.end(), 0);
        std::stable_sort(bySize.begin(), bySize.end(), [&keyStart](int a, int b) {
            return keyStart[Slot(a) + 1] - keyStart[Slot(a)] > keyStart[Slot(b) + 1] - keyStart[Slot(b)];
        });
        // A share cut short by an error lists fewer: then all threads go
        // on alike to the end.
        if (keyStart.back() == flatCount) {
            // The floods, a key at a time: each from the first triangle of
            // the key that no flood before took, depth first.
#pragma omp for schedule(dynamic, 1)
            for (long j = 0; j < static_cast<long>(bySize.size()); ++j)
                guarded([&] {
                    const int g = bySize[static_cast<std::size_t>(j)];
                    std::size_t out = keyStart[Slot(g)];
                    // A thread's triangles of the key follow those of the
                    // threads before it: in index order.
                    for (std::size_t c = 0; c < size; ++c)
                        for (const int start :
                             Slot(g) < threads[c].lists.size() ? std::span<const int>(threads[c].lists[Slot(g)])
                                                               : std::span<const int>()) {
                            if (region[Slot(start)] != -1)
                                continue;
                            const std::size_t begin = out;
                            // Taken: the number follows once the regions are known.
                            region[Slot(start)] = 0;
                            mine.stack.assign(1, start);
                            while (!mine.stack.empty()) {
                                const int t = mine.stack.back();
                                mine.stack.pop_back();
                                members[out++] = t;
                                for (const int across : links[Slot(t)].neighbour)
                                    if (across >= 0 && across < last && key[Slot(across)] == g &&
                                        region[Slot(across)] == -1) {
                                        region[Slot(across)] = 0;
                                        mine.stack.push_back(across);
                                    }
                            }
                            // Its pieces' border edges on any thread, while
                            // this one floods on (a task may outlive this
                            // call: it holds only what outlives the loop).
                            const std::size_t firstPiece = mine.pieces.size();
                            for (std::size_t b = begin; b < out; b += kFlatPieceMembers) {
                                SFlatPiece* const piece =
                                    &mine.pieces.emplace_back(SFlatPiece{b, std::min(b + kFlatPieceMembers, out), g});
                                const auto* const guard = &guarded;
                                const auto* const look = &lookAtEdges;
#pragma omp task firstprivate(piece, guard, look)
                                (*guard)([piece, look] { (*look)(*piece); });
                            }
                            mine.floods.push_back({start, g, begin, out, firstPiece, mine.pieces.size() - firstPiece});
                        }
                });
#pragma omp single
            guarded([&] {
                // The floods in the order of their first triangles.
                std::vector<std::array<std::size_t, 3>> order; // first triangle, thread, flood
                for (std::size_t c = 0; c < size; ++c)
                    for (std::size_t f = 0; f < threads[c].floods.size(); ++f)
                        order.push_back({Slot(threads[c].floods[f].start), c, f});
                std::sort(order.begin(), order.end());
                // Taken only where every chord is reached from outside, and
                // where chords cross 32 triangles or more on average (a
                // chord has two border crossings): a walk through a
                // stretch is not recorded for the next plane to replay, so
                // skipping short chords (a long flat facet, the fan of a
                // coarse mesh, whose planes were mostly replayed) would
                // cost more than it saves. The triangles of a region not
                // taken are no start of another.
                std::size_t total = 0, listed = 0;
                for (const auto& [start, c, f] : order) {
                    const SFlatFlood& flood = threads[c].floods[f];
                    const auto piece = threads[c].pieces.begin() + static_cast<long>(flood.firstPiece);
                    bool open = false;
                    std::size_t triangleCrossings = 0, borderCrossings = 0;
                    for (std::size_t q = 0; q < flood.pieces; ++q) {
                        open = open || piece[q].open;
                        triangleCrossings += piece[q].triangleCrossings;
                        borderCrossings += piece[q].borderCrossings;
                    }
                    if (open || triangleCrossings < 16 * borderCrossings)
                        continue;
                    const int r = static_cast<int>(flat.along.size());
                    // The coordinate along the chords: neither the normal
                    // nor the stretch's own.
                    double CVertex::*u = nullptr;
                    for (const auto m : axes)
                        if (m != normal && m != axes[keys[Slot(flood.key)].axis - 1])
                            u = m;
                    flat.along.push_back(u);
                    for (std::size_t q = 0; q < flood.pieces; ++q) {
                        piece[q].region = r;
                        piece[q].at = total;
                        total += piece[q].borders;
                    }
                    listed += borderCrossings;
                }
                if (total == 0 || listed > 8 * (total + planeCount))
                    return;
                borders.resize(total);
                range.resize(total);
                flat.borderStart.resize(planeCount + 1);
                flat.borderIndex.resize(listed);
                planeCounts.assign(size * planeCount, 0);
                none = false;
            });
        }
        if (!none) {
            // The listing's shares: border edges [edgeFrom(c) .. edgeFrom(c + 1)).
            const auto edgeFrom = [&](std::size_t c) { return borders.size() * c / size; };
            std::vector<std::size_t> pieceStart(size + 1, 0);
            for (std::size_t c = 0; c < size; ++c)
                pieceStart[c + 1] = pieceStart[c] + threads[c].pieces.size();
            // The regions' numbers and border edges, in the order of the
            // regions and of their floods; the border edges that each plane
            // can cross counted by share.
#pragma omp for schedule(dynamic, 1)
            for (long j = 0; j < static_cast<long>(pieceStart.back()); ++j)
                guarded([&] {
                    const SFlatPiece& piece = pieceOf(pieceStart, static_cast<std::size_t>(j));
                    const int r = piece.region;
                    std::size_t at = piece.at;
                    std::size_t share = r < 0 ? 0 : std::min(size - 1, at * size / borders.size());
                    for (std::size_t i = piece.begin; i < piece.end; ++i) {
                        const int t = members[i];
                        region[Slot(t)] = r;
                        if (r < 0)
                            continue;
                        const STriangleLinks& tri = links[Slot(t)];
                        for (int e = 0; e < 3; ++e) {
                            if ((edges[i] & (1u << e)) == 0)
                                continue;
                            const int va = tri.vertex[Slot((e + 1) % 3)], vb = tri.vertex[Slot((e + 2) % 3)];
                            const bool first = (edges[i] & ((1u << e) - 1)) == 0;
                            const std::array<int, 2> crossing = first ? firstPlanes[i] : edgePlanes(va, vb);
                            range[at] = crossing;
                            borders[at] = {std::min(va, vb), std::max(va, vb), t, tri.neighbour[Slot(e)], r};
                            while (share > 0 && edgeFrom(share) > at)
                                --share;
                            while (share + 1 < size && edgeFrom(share + 1) <= at)
                                ++share;
                            for (int p = crossing[0]; p <= crossing[1]; ++p)
                                std::atomic_ref<std::size_t>(planeCounts[share * planeCount + Slot(p)])
                                    .fetch_add(1, std::memory_order_relaxed);
                            ++at;
                        }
                    }
                });
            // The border edges by plane, in their order: each thread lists
            // its share, from the counts before it.
            guarded([&] {
                mine.planeFill.resize(planeCount);
                std::size_t at = 0;
                for (std::size_t p = 0; p < planeCount; ++p) {
                    if (me == 0)
                        flat.borderStart[p] = at;
                    for (std::size_t c = 0; c < size; ++c) {
                        if (c == me)
                            mine.planeFill[p] = at;
                        at += planeCounts[c * planeCount + p];
                    }
                }
                if (me == 0)
                    flat.borderStart[planeCount] = at;
                for (std::size_t k = edgeFrom(me); k < edgeFrom(me + 1); ++k)
                    for (int p = range[k][0]; p <= range[k][1]; ++p)
                        flat.borderIndex[mine.planeFill[Slot(p)]++] = static_cast<int>(k);
            });
        }
    }
    failure.Rethrow();
    if (none)
        return SFlatRegions{};
    flat.region = std::move(region);
    flat.triangles = n;
    flat.borders = std::move(borders);
    return flat;
}

// Sections traced when asked for. Each call borrows a scratch from a pool
// (one per thread at a time, kept for the next call), preferably the one
// that traced the nearest plane before, whose candidates move on cheaply
// and whose record of the plane before's walk may be replayed; a scratch's
// stamp changes with every plane it traces, so a plane asked for twice is
// traced afresh.
class CTrirepOnDemandSections : public CPlaneSections {
public:
    CTrirepOnDemandSections(const CTrirep& mesh, const SectionParams& params, bool chordEnds)
        : m_mesh(mesh), m_params(params), m_count(std::max(params.planeCount, 0))
    {
        if (m_count > 0 && !mesh.triangles.empty() && !mesh.vertices.empty()) {
            m_axis = SidesAlongAnAxis(mesh, params);
            SFlatTriangles flats;
            flats.normal = m_axis;
            STriangleLinkTable links =
                LinkTrianglesInPlace(mesh, params, m_count, m_axis && chordEnds ? &flats : nullptr);
            if (m_axis && chordEnds) {
                m_flat = FindFlatRegions(mesh, links, params, m_count, flats);
                // Scratch memory: a fresh table's pages would each fault.
                m_flatQuads.resize(links.size());
                std::fill(m_flatQuads.begin(), m_flatQuads.end(), std::uint8_t(0));
            }
            m_ranges = RangeLinksByPlane(std::move(links), m_count, m_flat.Empty() ? nullptr : m_flat.region.data());
        }
    }

    CVertexMatrix* CutLines(int plane) const override
    {
        if (plane < 0 || plane >= m_count || m_ranges.start.empty())
            return nullptr;
        Lease lease(*this, plane);
        SectionScratch& scratch = lease.scratch->marks;
        SWalkRecord& record = lease.scratch->record;
        CPlaneCandidates& candidates = lease.scratch->candidates;
        const std::uint8_t stamp = scratch.NextStamp(m_mesh.triangles.size());
        const CPlane at = SectionPlane(m_params, plane);
        const auto trace = [&](const auto& side) {
            using Tracer = CTrirepPlaneTracer<CVertex, std::decay_t<decltype(side)>>;
            if (MayReplay(*lease.scratch, plane)) {
                std::unique_ptr<CVertexMatrix> rows;
                if (ReplayWalk(record, m_mesh, m_ranges.links, side, KeyCoordinate(at.normal), rows)) {
                    // The record and the candidates are this plane's now.
                    record.plane = plane;
                    candidates.StepToSame(plane);
                    m_replayed.fetch_add(1, std::memory_order_relaxed);
                    return rows.release();
                }
            }
            // Recorded only for a next plane that may replay it.
            record.Restart();
            const bool keep = plane + 1 < m_count && m_ranges.sameCandidates[Slot(plane + 1)] != 0;
            // Flat stretches are skipped only with planes normal to the
            // axis they were found for.
            constexpr bool kAlongTheAxis = std::is_same_v<std::decay_t<decltype(side)>, SAxisPlaneSide>;
            Tracer tracer(m_mesh, m_ranges.links, at, side, stamp, scratch, keep ? &record : nullptr,
                          kAlongTheAxis ? &m_flat : nullptr, kAlongTheAxis && !m_flatQuads.empty() ? m_flatQuads.data() : nullptr);
            // The stamps by value: the candidates' stores cannot change them.
            const std::uint8_t* stamps = scratch.stamp.data();
            candidates.MoveTo(plane, m_ranges, [stamps, stamp, plane, &tracer](int t) {
                if (stamps[Slot(t)] != stamp)
                    tracer.WalkFrom(t, plane);
            });
            if (keep && record.replayable)
                record.plane = plane;
            return tracer.TakeRows();
        };
        if (m_axis) {
            const double position = at.point.*m_axis;
            if (std::fabs(position) <= kFarBelowOverflow)
                return trace(SAxisPlaneSide{m_axis, position, at.normal.*m_axis});
        }
        return trace(SPlaneSide{at});
    }

    // How many planes were replayed from the walk of the plane before.
    std::size_t Replayed() const { return m_replayed.load(std::memory_order_relaxed); }

    const SFlatRegions& FlatRegions() const { return m_flat; }

private:
    struct Scratch {
        SectionScratch marks;
        CPlaneCandidates candidates;
        SWalkRecord record;
        std::thread::id user; // the thread that took it last
    };

    // Whether the scratch holds the walk of the plane before, among the
    // same candidates.
    bool MayReplay(const Scratch& scratch, int plane) const
    {
        return plane > 0 && scratch.record.plane == plane - 1 && scratch.candidates.Plane() == plane - 1 &&
               m_ranges.sameCandidates[Slot(plane)] != 0;
    }

    // A scratch taken from the pool for one call (the one left nearest
    // before the plane when there is one), handed back however the call
    // ends.
    struct Lease {
        Lease(const CTrirepOnDemandSections& owner, int plane) : pool(owner)
        {
            const std::thread::id self = std::this_thread::get_id();
            {
                const std::lock_guard<std::mutex> lock(pool.m_poolLock);
                std::vector<std::unique_ptr<Scratch>>& free = pool.m_pool;
                if (!free.empty()) {
                    // The nearest plane before this one moves on cheapest,
                    // the plane just before cheapest of all (its walk may be
                    // replayed). Short of that plane, the scratch this thread
                    // left last is taken when it lies before: threads ask
                    // for runs of consecutive planes, and a scratch another
                    // thread left is likely to be in the middle of its run,
                    // whose next plane would be walked again had this call
                    // taken it over.
                    auto pick = free.end() - 1;
                    auto own = free.end();
                    int nearest = -1;
                    int nearestOwn = -1;
                    for (auto it = free.begin(); it != free.end(); ++it) {
                        const int at = (*it)->candidates.Plane();
                        if (at >= plane)
                            continue;
                        if (at > nearest) {
                            nearest = at;
                            pick = it;
                        }
                        if ((*it)->user == self && at > nearestOwn) {
                            nearestOwn = at;
                            own = it;
                        }
                    }
                    if (nearest != plane - 1 && own != free.end())
                        pick = own;
                    scratch = std::move(*pick);
                    free.erase(pick);
                }
            }
            if (!scratch)
                scratch = std::make_unique<Scratch>();
            scratch->user = self;
        }
        ~Lease()
        {
            const std::lock_guard<std::mutex> lock(pool.m_poolLock);
            pool.m_pool.push_back(std::move(scratch));
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        const CTrirepOnDemandSections& pool;
        std::unique_ptr<Scratch> scratch;
    };

    // Coordinates and plane positions at most this large never overflow
    // in a distance.
    static constexpr double kFarBelowOverflow = 1e300;

    // The axis the planes are normal to, when the distance to them may be
    // taken from that coordinate alone (the table's corner indices are all
    // valid, having been read when it was built); null for the general way.
    static double CVertex::*SidesAlongAnAxis(const CTrirep& mesh, const SectionParams& params)
    {
        const CVektor n = Normalized(params.cutDirection);
        double CVertex::*const axis = n.y == 0.0 && n.z == 0.0 && n.x != 0.0   ? &CVertex::x
                                      : n.x == 0.0 && n.z == 0.0 && n.y != 0.0 ? &CVertex::y
                                      : n.x == 0.0 && n.y == 0.0 && n.z != 0.0 ? &CVertex::z
                                                                               : nullptr;
        if (!axis)
            return nullptr;
        const auto near = [](double c) { return std::fabs(c) <= kFarBelowOverflow; };
        for (const CVertex& v : mesh.vertices)
            if (!(near(v.x) && near(v.y) && near(v.z)))
                return nullptr;
        return axis;
    }

    const CTrirep& m_mesh;
    SectionParams m_params;
    int m_count;
    PlaneRanges m_ranges;
    double CVertex::*m_axis = nullptr;
    SFlatRegions m_flat;
    // Per triangle, which of its edges are known to lie between two
    // triangles of one plane (see CrossFlatQuad); empty without chord ends.
    mutable std::vector<std::uint8_t, kest::ScratchAllocator<std::uint8_t>> m_flatQuads;
    mutable std::mutex m_poolLock;
    mutable std::vector<std::unique_ptr<Scratch>> m_pool;
    mutable std::atomic<std::size_t> m_replayed{0};
};

} // namespace

void CTrirep::SectionAtPlane(const SectionParams& params, int plane, std::vector<int>& visited)
{
    if (!sections || plane < 0 || plane >= static_cast<int>(sections->size()))
        return;
    SectionScratch scratch;
    std::vector<int> all(triangles.size());
    for (std::size_t t = 0; t < all.size(); ++t)
        all[t] = static_cast<int>(t);
    int open = 0;
    const STriangleLinkTable links = LinkTriangles(triangles, static_cast<int>(sections->size()));
    (*sections)[Slot(plane)].reset(TracePlane(*this, links, params, plane, all.data(), all.size(), scratch, open));
    // The caller's set marks the triangles visited with the plane's number + 1.
    visited.assign(triangles.size(), 0);
    for (std::size_t t = 0; t < triangles.size(); ++t)
        if (scratch.stamp[t] != 0)
            visited[t] = plane + 1;
}

// ---- the whole family of planes ------------------------------------------------------------

void CTrirep::GenCutLines(const SectionParams& params)
{
    if (!IsVisible())
        return;
    CutAllPlanes(params, false);
}

int CTrirep::GenCutLinesMT(const SectionParams& params)
{
    if (!IsVisible())
        return 2;
    ReportProgress(PROGRESS_RANGE, params.planeCount);
    ReportProgress(PROGRESS_POS, 1);
    CutAllPlanes(params, true);
    return 0;
}

void CTrirep::CutAllPlanes(const SectionParams& params, bool reportProgress)
{
    ClearCutLines();
    const int count = std::max(params.planeCount, 0);
    sections = std::make_unique<SectionLineCache>(Slot(count));
    openSectionLines = 0;
    if (count == 0 || triangles.empty())
        return;

    RelinkTriangles();
    if (vertices.empty())
        return;
    const PlaneRanges ranges = PrepareTriangles(*this, params, count);
    FirstLoopException failure;
    const int threads = std::max(omp_get_max_threads(), 1);
    std::vector<SectionScratch> perThread(Slot(threads));
    std::vector<CPlaneCandidates> candidates(Slot(threads));
    // Runs of consecutive planes per thread, so that each plane's
    // candidates follow from the plane before.
    const int block = std::clamp(count / (8 * threads), 1, 16);
    const int blocks = (count + block - 1) / block;
    const int step = std::max(1, count / 100);
    std::atomic<int> counter{0};
    std::atomic<int> open{0};
#pragma omp parallel for schedule(dynamic, 1)
    for (int b = 0; b < blocks; ++b) {
        const int end = std::min(count, (b + 1) * block);
        for (int i = b * block; i < end; ++i) {
            failure.Guard([&] {
                SectionScratch& scratch = perThread.at(Slot(omp_get_thread_num()));
                CPlaneCandidates& near = candidates.at(Slot(omp_get_thread_num()));
                near.MoveTo(i, ranges);
                const std::vector<int>& items = near.Items();
                int openHere = 0;
                if (!items.empty())
                    (*sections)[Slot(i)].reset(
                        TracePlane(*this, ranges.links, params, i, items.data(), items.size(), scratch, openHere));
                open += openHere;
            });
            // Only the calling thread reports, so the callbacks never run on a
            // worker.
            if (reportProgress && omp_get_thread_num() == 0 && i + 1 >= counter.load() + step) {
                counter.exchange(i + 1);
                ReportProgressText(PROGRESS_TEXT3, fmt::sprintf("Processing cutting planes: %d / %d", i + 1, count));
                ReportProgress(PROGRESS_POS, i + 1);
            }
        }
    }
    failure.Rethrow();
    openSectionLines = open.load();
    if (openSectionLines > 0)
        WriteLog(LOG_DEBUG, fmt::format("Mesh \"{}\": {} section line(s) do not close.", name, openSectionLines));
}

CVertexMatrix* CTrirep::GetCutLines(int plane) const
{
    if (!sections || plane < 0 || plane >= static_cast<int>(sections->size()))
        return nullptr;
    const SectionPlaneLines* entry = (*sections)[Slot(plane)].get();
    if (!entry)
        return nullptr;
    auto result = std::make_unique<CVertexMatrix>();
    for (const auto& line : entry->polylines) {
        if (!line || line->empty())
            continue;
        CVertexArray points;
        for (const SectionPoint& s : *line)
            points.Add(PointOf(s));
        result->Add(std::move(points));
    }
    if (result->GetSize() == 0)
        return nullptr;
    return result.release();
}

CPlaneSections* NewTrirepPlaneSections(const CTrirep& mesh, const SectionParams& params, bool chordEnds)
{
    if (!mesh.IsVisible())
        return nullptr;
    return new CTrirepOnDemandSections(mesh, params, chordEnds);
}

void AllowWideTrirepReplays(bool allowed)
{
#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
    g_wideReplaysAllowed.store(allowed, std::memory_order_relaxed);
#else
    (void)allowed;
#endif
}

std::size_t ReplayedTrirepPlanes(const CPlaneSections& sections)
{
    const auto* own = dynamic_cast<const CTrirepOnDemandSections*>(&sections);
    return own ? own->Replayed() : 0;
}

STrirepFlatStretches TrirepFlatStretches(const CPlaneSections& sections)
{
    STrirepFlatStretches out;
    const auto* own = dynamic_cast<const CTrirepOnDemandSections*>(&sections);
    if (!own || own->FlatRegions().Empty())
        return out;
    const SFlatRegions& flat = own->FlatRegions();
    out.region.assign(flat.region.data(), flat.region.data() + flat.triangles);
    for (const auto along : flat.along)
        out.along.push_back(along == &CVertex::x ? 0 : along == &CVertex::y ? 1 : 2);
    for (const SFlatRegions::SBorderEdge& b : flat.borders)
        out.borders.push_back({b.lower, b.higher, b.inside, b.outside, b.region});
    out.borderStart = flat.borderStart;
    out.borderIndex.assign(flat.borderIndex.begin(), flat.borderIndex.end());
    return out;
}

void CTrirep::ClearCutLines()
{
    if (sections)
        ClearSectionChains(*sections);
    sections.reset();
}

// ---- clipping a surface's (u,v) section chains --------------------------------------------

namespace {

// A chain point during the clipping: (u,v,w), its direction and the
// triangle it lies in.
struct SClipPoint {
    CVertex p;
    CVektor d;
    int triangle = -1;
};

double Cross2(const CVertex& a, const CVertex& b)
{
    return a.x * b.y - a.y * b.x;
}

CVertex Minus2(const CVertex& a, const CVertex& b)
{
    return CVertex(a.x - b.x, a.y - b.y, 0.0);
}

const CVertex& UvCorner(const CTrirep& mesh, const CTripel& tri, int corner)
{
    return mesh.uvPoints.at(Slot(tri.uvIndex[Slot(corner % 3)]));
}

// Walks from triangle f (holding Q1) towards the triangle l that holds Q2
// and appends the crossings of trim borders on the way, in order.
void AppendBorderCrossings(const CTrirep& mesh, const CVertex& q1, const CVertex& q2, int f, int l,
                           std::vector<SClipPoint>& out)
{
    const int count = static_cast<int>(mesh.triangles.size());
    const CVertex seg = Minus2(q2, q1);
    for (int steps = 0; f != l && f >= 0 && f < count && steps <= count; ++steps) {
        const CTripel& tri = mesh.triangles[Slot(f)];
        int crossed = -1;
        for (int k = 0; k < 3 && crossed < 0; ++k) {
            const CVertex& T = UvCorner(mesh, tri, k + 1);
            const CVertex& V = UvCorner(mesh, tri, k + 2);
            if (Cross2(Minus2(V, q2), Minus2(T, q2)) >= 0.0 &&
                Cross2(Minus2(V, q1), seg) * Cross2(Minus2(T, q1), seg) <= 0.0)
                crossed = k;
        }
        if (crossed < 0)
            return;
        if (tri.edgeFlags[Slot(crossed)] & EdgeBorder)
            out.push_back({tri.IntersectSegmentWithEdge(crossed, q1, q2), CVektor(0.0, 0.0, 0.0), f});
        f = tri.neighbour[Slot(crossed)];
    }
}

bool IsKeptTriangle(const CTrirep& mesh, int t)
{
    return t >= 0 && t < static_cast<int>(mesh.triangles.size()) && mesh.triangles[Slot(t)].kept != 0;
}

// A segment inside one triangle is kept with it; one that crosses edges is
// judged at its middle (on an edge, either side being kept keeps it).
bool IsKeptSegment(const CTrirep& mesh, const SClipPoint& a, const SClipPoint& b)
{
    if (a.triangle == b.triangle)
        return IsKeptTriangle(mesh, a.triangle);
    const CVertex mid(0.5 * (a.p.x + b.p.x), 0.5 * (a.p.y + b.p.y), 0.5 * (a.p.z + b.p.z));
    int t = -1, edge = -1;
    mesh.LocateUVPoint(mid, a.triangle, t, edge);
    if (IsKeptTriangle(mesh, t))
        return true;
    return t >= 0 && edge >= 0 && IsKeptTriangle(mesh, mesh.triangles[Slot(t)].neighbour[Slot(edge)]);
}

// The chain's points located in the mesh, with the trim-border crossings
// between them, into `points` (emptied first).
void LocateChain(const CTrirep& mesh, SectionChain& chain, int start, std::vector<SClipPoint>& points)
{
    points.clear();
    for (SectionNode& node : chain) {
        const CVertex p(node.u, node.v, node.w);
        int t = -1, edge = -1;
        mesh.LocateUVPoint(p, points.empty() ? start : points.back().triangle, t, edge);
        node.index = t;
        if (!points.empty()) {
            const SClipPoint from = points.back();
            AppendBorderCrossings(mesh, from.p, p, from.triangle, t, points);
        }
        points.push_back({p, CVektor(node.tangent[0], node.tangent[1], node.tangent[2]), t});
    }
}

// Appends the points first .. last (inclusive) to a section polyline.
void AppendClipPoints(const std::vector<SClipPoint>& points, std::size_t first, std::size_t last,
                      SectionPolyline& piece)
{
    for (std::size_t k = first; k <= last; ++k)
        piece.push_back(MakeSectionPoint(points[k].p, points[k].d));
}

} // namespace

SectionPlaneLines* CTrirep::ClipSectionChains(SectionChainList& chains) const
{
    if (triangles.empty() || uvPoints.empty())
        return nullptr;
    auto result = std::make_unique<SectionPlaneLines>();
    int previous = -1;  // triangle of the previous chain's last point
    // The located points stay with the thread from plane to plane: a buffer
    // grown afresh for every plane kept asking the heap for new pages (each
    // a fault at its first touch), most of the clipping's time on all
    // threads. Each piece is written once at its final size.
    thread_local std::vector<SClipPoint> points;
    thread_local std::vector<std::pair<std::size_t, std::size_t>> runs; // first and last point of each kept run
    for (SectionChain& chain : chains.chains) {
        LocateChain(*this, chain, previous, points);
        if (points.empty())
            continue;
        previous = points.back().triangle;

        runs.clear();
        bool open = false;
        for (std::size_t k = 0; k + 1 < points.size(); ++k) {
            if (!IsKeptSegment(*this, points[k], points[k + 1])) {
                open = false;
                continue;
            }
            if (!open)
                runs.emplace_back(k, k);
            open = true;
            runs.back().second = k + 1;
        }
        if (runs.empty())
            continue;
        // A closed chain cut open by the clipping: its last piece runs on
        // into its first.
        const auto [lastFirst, lastEnd] = runs.back();
        const bool wraps = open && runs.size() > 1 &&
                           Distance2(points[lastEnd].p, points[runs.front().first].p) < 1e-12;
        const std::size_t kept = wraps ? runs.size() - 1 : runs.size();
        for (std::size_t r = 0; r < kept; ++r) {
            const auto [first, last] = runs[r];
            const bool prefixed = r == 0 && wraps;
            auto piece = std::make_unique<SectionPolyline>();
            piece->reserve(last - first + 1 + (prefixed ? lastEnd - lastFirst : 0));
            if (prefixed)
                AppendClipPoints(points, lastFirst, lastEnd - 1, *piece);
            AppendClipPoints(points, first, last, *piece);
            result->polylines.push_back(std::move(piece));
        }
    }
    if (result->polylines.empty())
        return nullptr;
    return result.release();
}
