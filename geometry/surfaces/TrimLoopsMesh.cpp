/*
 * Cuts a surface's parameter rectangle along trim polylines into faces and decides which faces are
 * kept. The rectangle sides and the polylines are stored as segments; Built turns them into a
 * half-edge subdivision on first use and keeps it until new segments or outer marks drop it.
 * Classify then floods from a face at the rectangle border and switches between kept and dropped
 * at trim edges. A fresh subdivision counts every inner face as kept, so ClassifyTrimRegions has
 * to run before the kept state means anything to the region, seam and counting methods.
 * ExtractBorderPolylines runs it itself and walks the borders between kept and dropped faces back
 * into closed loops.
 */
#include "geometry/surfaces/TrimLoopsMesh.h"

#include "geometry/core/CKnots.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>

namespace {

// Loop points closer than this are one vertex (the tessellation's merge
// distance for loop points).
constexpr double kMergeTol = 1e-4;

// The side of the rectangle a segment came from, compared for equality; 0 marks a segment that
// came from a polyline.
constexpr int kSideU0 = 1, kSideU1 = 2, kSideV0 = 16, kSideV1 = 32;

// Positive when b points counter-clockwise from a, zero when they are parallel: (1, 0) and (0, 1)
// give 1. The crossing test and the cycle areas rely on this sign.
double Cross2(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Disjoint sets over 0 to n - 1, used for joining faces into regions and vertices into connected
// pieces. The root that stands for a set can change with each Unite, so Find results must not be
// kept across one.
struct UnionFind {
    std::vector<int> parent;
    explicit UnionFind(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    // Each step hangs the visited entry on its grandparent, which shortens the path for later
    // calls without recursion.
    int Find(int i)
    {
        while (parent[static_cast<std::size_t>(i)] != i) {
            const int p = parent[static_cast<std::size_t>(i)];
            parent[static_cast<std::size_t>(i)] = parent[static_cast<std::size_t>(p)];
            i = p;
        }
        return i;
    }
    void Unite(int a, int b) { parent[static_cast<std::size_t>(Find(a))] = Find(b); }
};

} // namespace

// Half-edge form of the subdivision. Half-edges 2e and 2e + 1 are the two directions of edge e, so
// h ^ 1 is the opposite one: edge 3 owns 6 and 7. Each has its face on the left.
struct CTrimLoopsMesh::Arrangement {
    struct Vert {
        double x, y;
        std::vector<int> out;  // outgoing half-edges, counter-clockwise by angle
    };
    // The stretch t0 to t1 of segment seg that runs along an edge, as fractions of the segment's
    // length. KeepLargestRegion uses it to carry a change on an edge back to the segments.
    struct Contribution {
        int seg;
        double t0, t1;
    };
    // Direction v0 to v1 comes from the first segment that produced the edge. Flags are the union
    // over all segments lying on it, and side is the first non-zero one, so a trim loop running
    // along the rectangle yields an edge with both a side and EdgeTrim.
    struct Edge {
        int v0, v1;
        std::uint16_t flags = 0;
        int side = 0;
        std::vector<Contribution> src;
    };
    // One closed walk along next. The area is signed: positive when the walk runs
    // counter-clockwise, negative when it goes round the outside of a piece, zero for a lone open
    // polyline walked there and back.
    struct Cycle {
        std::vector<int> halves;
        double area = 0.0;
        BoundingRect box;
    };

    std::vector<Vert> verts;
    std::vector<Edge> edges;
    // Half-edge h belongs to edge h / 2 and runs v0 -> v1 when even.
    std::vector<int> next, faceOf, pos;
    std::vector<Cycle> cycles;
    int faceCount = 1;  // face 0 lies outside the rectangle
    // Sum of the signed cycle areas of each face, so pieces lying inside a face are already
    // subtracted. Entry 0, the outside, comes out negative or zero.
    std::vector<double> faceArea;
    // Entry 0 stays 0. The outside thus reads as dropped, and a kept face at the rectangle gets a
    // border there without special treatment.
    std::vector<char> kept;

    int Origin(int h) const
    {
        const Edge& e = edges[static_cast<std::size_t>(h >> 1)];
        return (h & 1) ? e.v1 : e.v0;
    }
    int Dest(int h) const { return Origin(h ^ 1); }
    const Vert& V(int i) const { return verts[static_cast<std::size_t>(i)]; }
    int Face(int h) const { return faceOf[static_cast<std::size_t>(h)]; }
    bool Kept(int f) const { return kept[static_cast<std::size_t>(f)] != 0; }
    std::uint16_t Flags(int e) const { return edges[static_cast<std::size_t>(e)].flags; }

    // Regions: faces joined across edges that are not trim edges. Returns
    // the region number per face (-1 outside) and sets count.
    std::vector<int> Regions(int& count) const
    {
        UnionFind uf(static_cast<std::size_t>(faceCount));
        for (std::size_t e = 0; e < edges.size(); ++e) {
            const int f1 = Face(static_cast<int>(2 * e)), f2 = Face(static_cast<int>(2 * e + 1));
            // Face 0 is left out, otherwise faces on opposite sides of the rectangle would be
            // joined through the outside. The kept state plays no part here.
            if (f1 != 0 && f2 != 0 && !(edges[e].flags & EdgeTrim)) uf.Unite(f1, f2);
        }
        std::vector<int> region(static_cast<std::size_t>(faceCount), -1), number(static_cast<std::size_t>(faceCount), -1);
        count = 0;
        // The root found may be any face of the set, so numbers are handed out as faces are met.
        // They run from 0 to count - 1 without gaps.
        for (int f = 1; f < faceCount; ++f) {
            const int r = uf.Find(f);
            if (number[static_cast<std::size_t>(r)] < 0) number[static_cast<std::size_t>(r)] = count++;
            region[static_cast<std::size_t>(f)] = number[static_cast<std::size_t>(r)];
        }
        return region;
    }

    // Counts how often a ray from (x, y) towards larger x meets the cycle; an odd count means
    // inside. For the point (1, 1) and an edge from (2, 0) to (4, 2), xc is 3, which is to the
    // right and flips the result. An edge the cycle walks in both directions flips it twice and
    // has no effect.
    bool CycleContains(const Cycle& c, double x, double y) const
    {
        if (x < c.box.xmin || x > c.box.xmax || y < c.box.ymin || y > c.box.ymax) return false;
        bool inside = false;
        for (int h : c.halves) {
            const Vert& a = V(Origin(h));
            const Vert& b = V(Dest(h));
            // One end strictly above and the other not: a vertex at the ray's height is counted
            // once, and horizontal edges drop out, so the division below never meets a zero
            // height.
            if ((a.y > y) != (b.y > y)) {
                const double xc = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
                if (xc > x) inside = !inside;
            }
        }
        return inside;
    }
};

// Lays the rectangle down as four counter-clockwise segments. With borderIsOuter they are trim
// edges too and the face next to them starts as kept; without it that face starts as dropped
// unless an outer trim edge lies on the side. Either knot pointer may be null,
// CollectBorderIntervals then does without knots.
CTrimLoopsMesh::CTrimLoopsMesh(const BoundingRect& range, bool closedU, bool closedV, const CKnots* knotsU,
                               const CKnots* knotsV, bool borderIsOuter)
    : m_range(range), m_closedU(closedU), m_closedV(closedV), m_knotsU(knotsU), m_knotsV(knotsV)
{
    const std::uint16_t f = borderIsOuter ? static_cast<std::uint16_t>(EdgeTrim | EdgeOuterBorder) : 0;
    const double u0 = range.xmin, u1 = range.xmax, v0 = range.ymin, v1 = range.ymax;
    // These must stay the first segments: Built takes vertex 0, the corner (u0, v0), to recognise
    // the piece that holds the rectangle.
    AddSegment(CVertex(u0, v0, 0), CVertex(u1, v0, 0), f, kSideV0);
    AddSegment(CVertex(u1, v0, 0), CVertex(u1, v1, 0), f, kSideU1);
    AddSegment(CVertex(u1, v1, 0), CVertex(u0, v1, 0), f, kSideV1);
    AddSegment(CVertex(u0, v1, 0), CVertex(u0, v0, 0), f, kSideU0);
}

// Defined here, where Arrangement is a complete type, since destroying m_arrangement has to delete
// one.
CTrimLoopsMesh::~CTrimLoopsMesh() = default;

// Leaves an existing subdivision alone, so a caller that adds segments later must drop it, as
// InsertBoundaryPolyline does.
void CTrimLoopsMesh::AddSegment(const CVertex& a, const CVertex& b, std::uint16_t flags, int side)
{
    Segment s;
    s.a = a;
    s.b = b;
    s.flags = flags;
    s.side = side;
    m_segments.push_back(std::move(s));
}

bool CTrimLoopsMesh::RangeUsable() const
{
    // Cell numbers must fit 64 bits; a parameter range this wide (or not
    // finite) comes only from damaged data and is left undivided.
    const double limit = 1e12;
    // Comparisons with NaN are false, so a NaN bound is refused as well. At the limit a range is
    // up to 2e12 wide, which makes 2e16 cells of the merge distance, well within 64 bits. A range
    // of zero width passes.
    return m_range.xmin <= m_range.xmax && m_range.ymin <= m_range.ymax && std::fabs(m_range.xmin) < limit &&
           std::fabs(m_range.xmax) < limit && std::fabs(m_range.ymin) < limit && std::fabs(m_range.ymax) < limit;
}

bool CTrimLoopsMesh::IsSeamSide(int side) const
{
    return ((side == kSideU0 || side == kSideU1) && m_closedU) || ((side == kSideV0 || side == kSideV1) && m_closedV);
}

// Adds the polyline's chords as trim segments, pulled into the rectangle and flattened to z = 0.
// Fewer than two points or an unusable range add nothing. An open polyline stays open; it is not
// joined up here.
void CTrimLoopsMesh::InsertBoundaryPolyline(const CVertexArray& polyline)
{
    const int n = polyline.GetSize();
    if (n < 2 || !RangeUsable()) return;
    auto clamp = [&](const CVertex& p) {
        // NaN coordinates land on the lower border instead of poisoning the subdivision.
        const double x = std::isnan(p.x) ? m_range.xmin : std::clamp(p.x, m_range.xmin, m_range.xmax);
        const double y = std::isnan(p.y) ? m_range.ymin : std::clamp(p.y, m_range.ymin, m_range.ymax);
        return CVertex(x, y, 0.0);
    };
    // When the ends nearly coincide, the last chord ends exactly on the first point. Five points
    // whose last repeats the first give four segments, and the one with i = 3 goes back to point
    // 0.
    const bool closed = polyline.EndGap() < 1e-6;
    for (int i = 0; i + 1 < n; ++i) {
        const CVertex b = (closed && i + 2 == n) ? polyline[0] : polyline[i + 1];
        AddSegment(clamp(polyline[i]), clamp(b), EdgeTrim, 0);
    }
    // The subdivision no longer matches the segments; the next Built makes a new one, whose faces
    // have yet to be classified.
    m_arrangement.reset();
    m_classified = false;
}

// Makes every trim segment an outer border as well, so a border face seeded beside one starts as
// kept. Stretches cleared by KeepLargestRegion stay cleared, because their mask removes both flags
// when Built applies it.
void CTrimLoopsMesh::MarkTrimEdgesOuter()
{
    for (Segment& s : m_segments)
        if (s.flags & EdgeTrim) s.flags |= EdgeOuterBorder;
    m_arrangement.reset();
    m_classified = false;
}

// --- building the subdivision ------------------------------------------------

CTrimLoopsMesh::Arrangement& CTrimLoopsMesh::Built()
{
    // The reference returned stays good until InsertBoundaryPolyline or MarkTrimEdgesOuter drops
    // the subdivision.
    if (m_arrangement) return *m_arrangement;
    m_arrangement = std::make_unique<Arrangement>();
    Arrangement& ar = *m_arrangement;
    // Sets up the outside face alone, so that with an unusable range callers find a valid
    // subdivision with no edges and no inner faces.
    ar.faceArea.assign(1, 0.0);
    ar.kept.assign(1, 0);
    if (!RangeUsable()) return ar;

    const double tol2 = kMergeTol * kMergeTol;
    // 1. Vertices: points within the merge distance become one.
    std::unordered_map<std::uint64_t, std::vector<int>> cells;
    // Two different cells may share a key. That only adds candidates, since vertexAt compares real
    // distances.
    auto cellKey = [&](std::int64_t cx, std::int64_t cy) {
        return (static_cast<std::uint64_t>(cx) * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(cy);
    };
    // Cells are as wide as the merge distance, so a vertex within reach of a point lies in its
    // cell or one of the eight around it. An offset of 0.00025 falls in cell 2, and cells 1 to 3
    // cover 0.0001 to 0.0004.
    auto cellOf = [&](double x, double y) {
        return std::pair<std::int64_t, std::int64_t>(static_cast<std::int64_t>(std::floor((x - m_range.xmin) / kMergeTol)),
                                                     static_cast<std::int64_t>(std::floor((y - m_range.ymin) / kMergeTol)));
    };
    // Returns the nearest vertex within the merge distance or adds a new one. An existing vertex
    // keeps its position, so the result depends on the order of the calls, and the rectangle
    // corners, being first, win over nearby loop points.
    auto vertexAt = [&](double x, double y) {
        const auto [cx, cy] = cellOf(x, y);
        int best = -1;
        double bestD = tol2;
        for (std::int64_t i = cx - 1; i <= cx + 1; ++i)
            for (std::int64_t j = cy - 1; j <= cy + 1; ++j) {
                auto it = cells.find(cellKey(i, j));
                if (it == cells.end()) continue;
                for (int v : it->second) {
                    const double dx = ar.V(v).x - x, dy = ar.V(v).y - y;
                    const double d = dx * dx + dy * dy;
                    if (d <= bestD) {
                        bestD = d;
                        best = v;
                    }
                }
            }
        if (best >= 0) return best;
        ar.verts.push_back({x, y, {}});
        const int id = static_cast<int>(ar.verts.size()) - 1;
        cells[cellKey(cx, cy)].push_back(id);
        return id;
    };

    const std::size_t nSeg = m_segments.size();
    std::vector<int> segA(nSeg), segB(nSeg);
    for (std::size_t s = 0; s < nSeg; ++s) {
        segA[s] = vertexAt(m_segments[s].a.x, m_segments[s].a.y);
        segB[s] = vertexAt(m_segments[s].b.x, m_segments[s].b.y);
    }

    // 2. Bucket grid of the segments for the crossing and contact searches.
    const int G = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(nSeg))), 1, 256);
    // The grid has about as many cells a side as the square root of the segment count, so 100
    // segments give 10 by 10. It reaches one merge distance beyond the rectangle, and the clamps
    // in gridX and gridY put points on its rim into the last cell.
    const double gx0 = m_range.xmin - kMergeTol, gy0 = m_range.ymin - kMergeTol;
    const double gw = std::max((m_range.xmax - m_range.xmin + 2 * kMergeTol) / G, 1e-300);
    const double gh = std::max((m_range.ymax - m_range.ymin + 2 * kMergeTol) / G, 1e-300);
    auto gridX = [&](double x) { return std::clamp(static_cast<int>(std::floor((x - gx0) / gw)), 0, G - 1); };
    auto gridY = [&](double y) { return std::clamp(static_cast<int>(std::floor((y - gy0) / gh)), 0, G - 1); };
    struct CellRange {
        int x0, x1, y0, y1;
    };
    std::vector<CellRange> segCells(nSeg);
    std::vector<std::vector<int>> buckets(static_cast<std::size_t>(G) * static_cast<std::size_t>(G));
    for (std::size_t s = 0; s < nSeg; ++s) {
        // Both ends merged into one vertex: the segment has no length left and yields no edge.
        if (segA[s] == segB[s]) continue;
        const auto& a = ar.V(segA[s]);
        const auto& b = ar.V(segB[s]);
        // Widened by the merge distance so that step 4 needs to look only in the one cell holding
        // a vertex: every segment close enough to touch it is listed there.
        CellRange r{gridX(std::min(a.x, b.x) - kMergeTol), gridX(std::max(a.x, b.x) + kMergeTol),
                    gridY(std::min(a.y, b.y) - kMergeTol), gridY(std::max(a.y, b.y) + kMergeTol)};
        segCells[s] = r;
        for (int i = r.x0; i <= r.x1; ++i)
            for (int j = r.y0; j <= r.y1; ++j)
                buckets[static_cast<std::size_t>(j) * static_cast<std::size_t>(G) + static_cast<std::size_t>(i)].push_back(
                    static_cast<int>(s));
    }

    // 3. Proper crossings: a new vertex on both segments.
    std::vector<std::vector<std::pair<double, int>>> splits(nSeg);
    // Each entry of splits is a fraction along the segment and the vertex lying there; steps 3 and
    // 4 both add to it.
    for (int j = 0; j < G; ++j)
        for (int i = 0; i < G; ++i) {
            const auto& bucket = buckets[static_cast<std::size_t>(j) * static_cast<std::size_t>(G) + static_cast<std::size_t>(i)];
            for (std::size_t p = 0; p < bucket.size(); ++p)
                for (std::size_t q = p + 1; q < bucket.size(); ++q) {
                    const int s1 = bucket[p], s2 = bucket[q];
                    const CellRange& r1 = segCells[static_cast<std::size_t>(s1)];
                    const CellRange& r2 = segCells[static_cast<std::size_t>(s2)];
                    // Each pair once: in the first cell both cover.
                    if (std::max(r1.x0, r2.x0) != i || std::max(r1.y0, r2.y0) != j) continue;
                    const int a1 = segA[static_cast<std::size_t>(s1)], b1 = segB[static_cast<std::size_t>(s1)];
                    const int a2 = segA[static_cast<std::size_t>(s2)], b2 = segB[static_cast<std::size_t>(s2)];
                    // Segments that share an end vertex already meet there.
                    if (a1 == a2 || a1 == b2 || b1 == a2 || b1 == b2) continue;
                    const auto &A = ar.V(a1), &B = ar.V(b1), &C = ar.V(a2), &D = ar.V(b2);
                    const double rx = B.x - A.x, ry = B.y - A.y, sx = D.x - C.x, sy = D.y - C.y;
                    const double den = Cross2(rx, ry, sx, sy);
                    // Scaled by both lengths, so the test depends on the angle alone and not on
                    // the size of the range. Parallel segments that overlap are split in step 4,
                    // where the ends of one touch the other.
                    if (std::fabs(den) <= 1e-14 * std::hypot(rx, ry) * std::hypot(sx, sy)) continue;
                    // t and u are the fractions along the first and second segment. A(0, 0) to
                    // B(4, 0) and C(1, -1) to D(1, 1) give den = 8, t = 2 / 8 = 0.25 and u = 4 / 8
                    // = 0.5, hence the crossing (1, 0).
                    const double t = Cross2(C.x - A.x, C.y - A.y, sx, sy) / den;
                    const double u = Cross2(C.x - A.x, C.y - A.y, rx, ry) / den;
                    if (!(t > 0.0 && t < 1.0 && u > 0.0 && u < 1.0)) continue;
                    const double x = A.x + t * rx, y = A.y + t * ry;
                    auto near = [&](const Arrangement::Vert& w) {
                        return (w.x - x) * (w.x - x) + (w.y - y) * (w.y - y) <= tol2;
                    };
                    // A crossing at an end is a contact, found below.
                    if (near(A) || near(B) || near(C) || near(D)) continue;
                    // This may grow verts and move its contents, so A, B, C and D must not be used
                    // from here on. It may also return an existing vertex, as when several
                    // segments cross at nearly the same point.
                    const int v = vertexAt(x, y);
                    splits[static_cast<std::size_t>(s1)].push_back({t, v});
                    splits[static_cast<std::size_t>(s2)].push_back({u, v});
                }
        }

    // 4. Contacts: a vertex within the merge distance of a segment splits it.
    for (int v = 0; v < static_cast<int>(ar.verts.size()); ++v) {
        // The vertices made by crossings in step 3 are included, so a third segment passing close
        // to a crossing is split at the same vertex. This step therefore has to follow step 3.
        const double x = ar.V(v).x, y = ar.V(v).y;
        const auto& bucket = buckets[static_cast<std::size_t>(gridY(y)) * static_cast<std::size_t>(G) + static_cast<std::size_t>(gridX(x))];
        for (int s : bucket) {
            const int a = segA[static_cast<std::size_t>(s)], b = segB[static_cast<std::size_t>(s)];
            if (v == a || v == b) continue;
            const auto &A = ar.V(a), &B = ar.V(b);
            const double rx = B.x - A.x, ry = B.y - A.y;
            const double len2 = rx * rx + ry * ry;
            // Foot of the perpendicular from the vertex, as a fraction of the segment. len2 is not
            // zero, because segments whose ends merged were never put into a bucket.
            const double t = ((x - A.x) * rx + (y - A.y) * ry) / len2;
            if (!(t > 0.0 && t < 1.0)) continue;
            const double dx = A.x + t * rx - x, dy = A.y + t * ry - y;
            if (dx * dx + dy * dy <= tol2) splits[static_cast<std::size_t>(s)].push_back({t, v});
        }
    }

    // 5. Edges: the pieces between the split points; pieces of several
    // segments that join the same two vertices are one edge.
    std::unordered_map<std::uint64_t, int> edgeOf;
    for (std::size_t s = 0; s < nSeg; ++s) {
        if (segA[s] == segB[s]) continue;
        auto& list = splits[s];
        // With the two ends added, sorting by fraction lists the vertices in the order the segment
        // passes them, and each neighbouring pair bounds one piece.
        list.push_back({0.0, segA[s]});
        list.push_back({1.0, segB[s]});
        std::sort(list.begin(), list.end());
        int prev = -1;
        double prevT = 0.0;
        for (const auto& [t, v] : list) {
            // A vertex can be listed twice in a row, once as a crossing and once as a contact; it
            // must not produce an edge from itself to itself.
            if (v == prev) continue;
            if (prev >= 0) {
                // Ordering the two numbers gives the same key whichever way a segment runs: pieces
                // 3 to 7 and 7 to 3 share one edge.
                const int lo = std::min(prev, v), hi = std::max(prev, v);
                const std::uint64_t key = (static_cast<std::uint64_t>(lo) << 32) | static_cast<std::uint32_t>(hi);
                auto [it, fresh] = edgeOf.try_emplace(key, static_cast<int>(ar.edges.size()));
                if (fresh) ar.edges.push_back({prev, v, 0, 0, {}});
                Arrangement::Edge& e = ar.edges[static_cast<std::size_t>(it->second)];
                e.src.push_back({static_cast<int>(s), prevT, t});
                const Segment& seg = m_segments[s];
                std::uint16_t f = seg.flags;
                // The middle decides whether a cleared stretch covers the piece. Testing an end
                // would also catch a neighbouring stretch that merely begins or stops there.
                const double tm = 0.5 * (prevT + t);
                for (const auto& c : seg.cleared)
                    if (tm >= c.t0 && tm <= c.t1) f = static_cast<std::uint16_t>(f & ~c.mask);
                // Flags are joined, not counted: two trim segments lying on each other make one
                // trim edge, and Classify switches once when crossing it.
                e.flags = static_cast<std::uint16_t>(e.flags | f);
                if (seg.side && !e.side) e.side = seg.side;
            }
            prev = v;
            prevT = t;
        }
        list.clear();
        list.shrink_to_fit();
    }

    // 6. Half-edges, sorted around each vertex; the face on the left of a
    // half-edge continues with the next one clockwise around its end.
    const std::size_t nHalf = 2 * ar.edges.size();
    ar.next.assign(nHalf, -1);
    ar.pos.assign(nHalf, 0);
    ar.faceOf.assign(nHalf, 0);
    for (std::size_t h = 0; h < nHalf; ++h) ar.verts[static_cast<std::size_t>(ar.Origin(static_cast<int>(h)))].out.push_back(static_cast<int>(h));
    for (auto& vert : ar.verts) {
        std::vector<std::pair<double, int>> keyed;
        keyed.reserve(vert.out.size());
        for (int h : vert.out) {
            const auto& d = ar.V(ar.Dest(h));
            keyed.push_back({std::atan2(d.y - vert.y, d.x - vert.x), h});
        }
        // atan2 runs from -pi to pi, so ascending order is counter-clockwise. pos remembers where
        // each half-edge stands in that order, which lets the next loop find its neighbour
        // directly.
        std::sort(keyed.begin(), keyed.end());
        for (std::size_t k = 0; k < keyed.size(); ++k) {
            vert.out[k] = keyed[k].second;
            ar.pos[static_cast<std::size_t>(keyed[k].second)] = static_cast<int>(k);
        }
    }
    for (std::size_t h = 0; h < nHalf; ++h) {
        const int twin = static_cast<int>(h) ^ 1;
        const auto& out = ar.V(ar.Origin(twin)).out;
        const int k = static_cast<int>(out.size());
        // One place before the opposite half-edge is the next one clockwise; adding k keeps the
        // index from going negative. With exits at -90, 0, 90 and 180 degrees, a half-edge
        // arriving eastwards has its opposite at place 3 and goes on at place 2, a left turn to
        // the north. At a dead end k is 1 and the walk turns back.
        ar.next[h] = out[static_cast<std::size_t>((ar.pos[static_cast<std::size_t>(twin)] - 1 + k) % k)];
    }

    // 7. Boundary cycles.
    std::vector<int> cycleOf(nHalf, -1);
    for (std::size_t h0 = 0; h0 < nHalf; ++h0) {
        if (cycleOf[h0] >= 0) continue;
        Arrangement::Cycle c;
        int h = static_cast<int>(h0);
        // next is a permutation, so the walk returns to h0.
        do {
            cycleOf[static_cast<std::size_t>(h)] = static_cast<int>(ar.cycles.size());
            c.halves.push_back(h);
            const auto &a = ar.V(ar.Origin(h)), &b = ar.V(ar.Dest(h));
            c.area += 0.5 * Cross2(a.x, a.y, b.x, b.y);
            c.box.Grow(a.x, a.y);
            h = ar.next[static_cast<std::size_t>(h)];
        } while (h != static_cast<int>(h0) && c.halves.size() <= nHalf);
        ar.cycles.push_back(std::move(c));
    }

    // 8. Faces. Every connected piece of the subdivision has one outer cycle
    // (the least area); the piece holding the rectangle border has the
    // outside there, every other piece lies in a face of another piece.
    UnionFind comps(ar.verts.size());
    // Connectivity through edges tells separate pieces apart, such as a loop that touches neither
    // the rectangle nor another loop.
    for (const auto& e : ar.edges) comps.Unite(e.v0, e.v1);
    std::unordered_map<int, int> outerCycle;
    // A plain 4 by 2 rectangle has two cycles, of area 8 inside and -8 outside; the lesser one is
    // its outer cycle. A piece that is a lone open polyline has a single cycle of area 0, which is
    // then the outer one.
    for (std::size_t c = 0; c < ar.cycles.size(); ++c) {
        const int comp = comps.Find(ar.Origin(ar.cycles[c].halves.front()));
        auto [it, fresh] = outerCycle.try_emplace(comp, static_cast<int>(c));
        if (!fresh && ar.cycles[c].area < ar.cycles[static_cast<std::size_t>(it->second)].area) it->second = static_cast<int>(c);
    }
    const int borderComp = ar.verts.empty() ? -1 : comps.Find(0);
    std::vector<int> cycleFace(ar.cycles.size(), -1);
    std::vector<char> isOuter(ar.cycles.size(), 0);
    for (const auto& [comp, c] : outerCycle) isOuter[static_cast<std::size_t>(c)] = 1;
    // Each cycle that is not outer bounds a face of its own. Outer cycles get no number; they are
    // attached to the face around them below.
    for (std::size_t c = 0; c < ar.cycles.size(); ++c)
        if (!isOuter[c]) cycleFace[c] = ar.faceCount++;
    for (const auto& [comp, c] : outerCycle) {
        if (comp == borderComp) {
            cycleFace[static_cast<std::size_t>(c)] = 0;
            continue;
        }
        // One vertex is enough to place the whole piece, since different pieces do not meet and so
        // lie entirely within one face of another.
        const auto& p = ar.V(ar.Origin(ar.cycles[static_cast<std::size_t>(c)].halves.front()));
        int best = 0;
        double bestArea = 0.0;
        // Among the cycles of other pieces that contain the point, the one of least area is the
        // innermost and gives the surrounding face. If none contains it, the piece is put outside.
        for (std::size_t d = 0; d < ar.cycles.size(); ++d) {
            if (isOuter[d] || comps.Find(ar.Origin(ar.cycles[d].halves.front())) == comp) continue;
            const double area = std::fabs(ar.cycles[d].area);
            if (best != 0 && area >= bestArea) continue;
            if (ar.CycleContains(ar.cycles[d], p.x, p.y)) {
                best = cycleFace[d];
                bestArea = area;
            }
        }
        cycleFace[static_cast<std::size_t>(c)] = best;
    }
    ar.faceArea.assign(static_cast<std::size_t>(ar.faceCount), 0.0);
    for (std::size_t c = 0; c < ar.cycles.size(); ++c) {
        const int f = cycleFace[c];
        // A free 1 by 1 loop in a 4 by 2 rectangle adds its outer cycle of -1 to the rectangle's
        // 8, leaving 7 for the face around it; the loop's own face has 1.
        ar.faceArea[static_cast<std::size_t>(f)] += ar.cycles[c].area;
        for (int h : ar.cycles[c].halves) ar.faceOf[static_cast<std::size_t>(h)] = f;
    }
    // Until classified, every face counts as kept (a fresh mesh keeps all).
    ar.kept.assign(static_cast<std::size_t>(ar.faceCount), 1);
    ar.kept[0] = 0;
    m_classified = false;
    return ar;
}

// --- classification ---------------------------------------------------------------

void CTrimLoopsMesh::Classify(Arrangement& ar)
{
    const int F = ar.faceCount;
    // Seed: a face along the rectangle border, off the seams when possible.
    int seedFace = -1, seamFace = -1;
    bool seedKept = false, seamKept = false;
    // Looks for an edge with the outside on one side and an inner face on the other. The search
    // ends at the first one off a seam; a seam edge is only remembered, because the surface
    // continues across it and it is no real border.
    for (std::size_t e = 0; e < ar.edges.size() && seedFace < 0; ++e) {
        const auto& edge = ar.edges[e];
        if (!edge.side) continue;
        const int f1 = ar.Face(static_cast<int>(2 * e)), f2 = ar.Face(static_cast<int>(2 * e + 1));
        const int f = f1 == 0 ? f2 : (f2 == 0 ? f1 : -1);
        if (f <= 0) continue;
        // An outer border edge means that the material begins here, so the face inside it starts
        // as kept; otherwise it starts as dropped.
        const bool k = (edge.flags & EdgeOuterBorder) != 0;
        if (!IsSeamSide(edge.side)) {
            seedFace = f;
            seedKept = k;
        } else if (seamFace < 0) {
            seamFace = f;
            seamKept = k;
        }
    }
    if (seedFace < 0) {
        seedFace = seamFace;
        seedKept = seamKept;
    }

    std::vector<std::vector<std::pair<int, bool>>> adj(static_cast<std::size_t>(F));
    for (std::size_t e = 0; e < ar.edges.size(); ++e) {
        const int f1 = ar.Face(static_cast<int>(2 * e)), f2 = ar.Face(static_cast<int>(2 * e + 1));
        // An edge with the same face on both sides, such as the loose end of an open polyline,
        // separates nothing and must not switch the state.
        if (f1 == f2 || f1 == 0 || f2 == 0) continue;
        const bool trim = (ar.edges[e].flags & EdgeTrim) != 0;
        adj[static_cast<std::size_t>(f1)].push_back({f2, trim});
        adj[static_cast<std::size_t>(f2)].push_back({f1, trim});
    }
    std::vector<int> state(static_cast<std::size_t>(F), -1);
    if (seedFace > 0) {
        std::vector<int> stack{seedFace};
        state[static_cast<std::size_t>(seedFace)] = seedKept ? 1 : 0;
        // Crossing a trim edge flips the state, other edges pass it on, and the first visit
        // settles a face. Starting from a dropped border face, the inside of an outer loop becomes
        // kept and a hole within it dropped again.
        while (!stack.empty()) {
            const int f = stack.back();
            stack.pop_back();
            for (const auto& [g, trim] : adj[static_cast<std::size_t>(f)]) {
                if (state[static_cast<std::size_t>(g)] >= 0) continue;
                state[static_cast<std::size_t>(g)] = trim ? 1 - state[static_cast<std::size_t>(f)] : state[static_cast<std::size_t>(f)];
                stack.push_back(g);
            }
        }
    }
    for (int f = 1; f < F; ++f) {
        // A face no fill reaches keeps its state (kept, as in a fresh mesh).
        const bool k = state[static_cast<std::size_t>(f)] != 0;
        // The inversion is applied last, so it survives a rebuild and also covers faces the fill
        // did not reach.
        ar.kept[static_cast<std::size_t>(f)] = (k != m_inverted) ? 1 : 0;
    }
}

// Returns how many regions are kept and how many dropped, but only on the call that does the
// classifying; later calls return {0, 0} until the subdivision is rebuilt.
std::pair<int, int> CTrimLoopsMesh::ClassifyTrimRegions()
{
    Arrangement& ar = Built();
    if (m_classified) return {0, 0};
    Classify(ar);
    m_classified = true;
    int count = 0;
    const std::vector<int> region = ar.Regions(count);
    std::vector<int> regionKept(static_cast<std::size_t>(count), -1);
    for (int f = 1; f < ar.faceCount; ++f) regionKept[static_cast<std::size_t>(region[static_cast<std::size_t>(f)])] = ar.kept[static_cast<std::size_t>(f)];
    const int kept = static_cast<int>(std::count(regionKept.begin(), regionKept.end(), 1));
    return {kept, count - kept};
}

// Drops the kept faces of all regions but the one with the largest kept area; the first wins a
// tie. The result tells whether trim edges were removed, not whether faces were dropped, and is
// false when nothing was kept.
bool CTrimLoopsMesh::KeepLargestRegion()
{
    Arrangement& ar = Built();
    int count = 0;
    const std::vector<int> region = ar.Regions(count);
    std::vector<double> area(static_cast<std::size_t>(count), 0.0);
    std::vector<char> hasKept(static_cast<std::size_t>(count), 0);
    for (int f = 1; f < ar.faceCount; ++f)
        if (ar.Kept(f)) {
            area[static_cast<std::size_t>(region[static_cast<std::size_t>(f)])] += ar.faceArea[static_cast<std::size_t>(f)];
            hasKept[static_cast<std::size_t>(region[static_cast<std::size_t>(f)])] = 1;
        }
    int best = -1;
    for (int r = 0; r < count; ++r)
        if (hasKept[static_cast<std::size_t>(r)] && (best < 0 || area[static_cast<std::size_t>(r)] > area[static_cast<std::size_t>(best)])) best = r;
    if (best < 0) return false;
    // Remembers the faces dropped by this call, so that trim edges between faces that were dropped
    // before are left as they are.
    std::vector<char> loser(static_cast<std::size_t>(ar.faceCount), 0);
    for (int f = 1; f < ar.faceCount; ++f)
        if (ar.Kept(f) && region[static_cast<std::size_t>(f)] != best) {
            ar.kept[static_cast<std::size_t>(f)] = 0;
            loser[static_cast<std::size_t>(f)] = 1;
        }
    // Trim edges that now lie between dropped faces are no border any more;
    // the removal is recorded on the segments so that rebuilding agrees.
    bool removed = false;
    for (auto& edge : ar.edges) {
        const std::size_t e = static_cast<std::size_t>(&edge - ar.edges.data());
        const int f1 = ar.Face(static_cast<int>(2 * e)), f2 = ar.Face(static_cast<int>(2 * e + 1));
        // The outside counts as dropped, so edges on the rectangle beside a losing face lose their
        // flags too. An edge next to a kept face remains a border.
        if (!(edge.flags & (EdgeTrim | EdgeOuterBorder)) || ar.Kept(f1) || ar.Kept(f2)) continue;
        if (!loser[static_cast<std::size_t>(f1)] && !loser[static_cast<std::size_t>(f2)]) continue;
        edge.flags = static_cast<std::uint16_t>(edge.flags & ~(EdgeTrim | EdgeOuterBorder));
        // The edge flags are changed in place, so the current subdivision stays in use. Each
        // stretch is noted on every segment that runs along the edge; if one were left out, the
        // joined flags would bring the border back on the next build.
        for (const auto& c : edge.src)
            m_segments[static_cast<std::size_t>(c.seg)].cleared.push_back(
                {std::min(c.t0, c.t1), std::max(c.t0, c.t1), static_cast<std::uint16_t>(EdgeTrim | EdgeOuterBorder)});
        removed = true;
    }
    return removed;
}

// Flips the faces now and m_inverted for later, so a rebuilt and newly classified subdivision is
// inverted as well. Marking it classified keeps ClassifyTrimRegions from overwriting the flipped
// state.
void CTrimLoopsMesh::InvertActiveTriangles()
{
    Arrangement& ar = Built();
    m_inverted = !m_inverted;
    for (int f = 1; f < ar.faceCount; ++f) ar.kept[static_cast<std::size_t>(f)] = ar.Kept(f) ? 0 : 1;
    m_classified = true;
}

// Tells whether kept faces touch both ends of a closed direction: 1 is u, 2 is v. An open
// direction or another number gives false.
bool CTrimLoopsMesh::RegionCrossesSeam(int direction)
{
    const bool closed = direction == 1 ? m_closedU : (direction == 2 ? m_closedV : false);
    if (!closed) return false;
    Arrangement& ar = Built();
    const int low = direction == 1 ? kSideU0 : kSideV0, high = direction == 1 ? kSideU1 : kSideV1;
    bool atLow = false, atHigh = false;
    for (std::size_t e = 0; e < ar.edges.size(); ++e) {
        const int side = ar.edges[e].side;
        if (side != low && side != high) continue;
        // The outside is face 0, so the greater number is the face within the rectangle.
        const int f = std::max(ar.Face(static_cast<int>(2 * e)), ar.Face(static_cast<int>(2 * e + 1)));
        if (f <= 0 || !ar.Kept(f)) continue;
        (side == low ? atLow : atHigh) = true;
    }
    return atLow && atHigh;
}

// Projects the trim edges onto one axis, u for direction 1 and v otherwise, and looks for a
// parameter no trim edge covers. Returns false and leaves parameter unchanged if there is none, as
// when the rectangle sides are trim edges themselves and span the whole range.
bool CTrimLoopsMesh::CollectBorderIntervals(int direction, double& parameter)
{
    Arrangement& ar = Built();
    const bool inU = direction == 1;
    std::vector<std::pair<double, double>> covered;
    for (const auto& e : ar.edges) {
        if (!(e.flags & EdgeTrim)) continue;
        const double a = inU ? ar.V(e.v0).x : ar.V(e.v0).y, b = inU ? ar.V(e.v1).x : ar.V(e.v1).y;
        covered.push_back({std::min(a, b), std::max(a, b)});
    }
    std::sort(covered.begin(), covered.end());
    const double lo = inU ? m_range.xmin : m_range.ymin, hi = inU ? m_range.xmax : m_range.ymax;
    // Stretches narrower than the merge distance are no gap between loops.
    std::vector<std::pair<double, double>> gaps;
    double cur = lo;
    // With range 0 to 10 and intervals 1-3, 2-5 and 8-9 the gaps are 0-1, 5-8 and 9-10. The
    // maximum is needed because an interval that starts later may end earlier.
    for (const auto& [a, b] : covered) {
        if (cur + kMergeTol < a) gaps.push_back({cur, a});
        cur = std::max(cur, b);
    }
    if (cur + kMergeTol < hi) gaps.push_back({cur, hi});
    if (gaps.empty()) return false;
    // A knot boundary is preferred to any other place. Gaps are tried from the low end, and the
    // first one holding a boundary, its ends included, wins whatever its width.
    if (const CKnots* knots = inU ? m_knotsU : m_knotsV) {
        for (const auto& [a, b] : gaps) {
            const double above = knots->BoundaryAbove(a, knots->FindSpan(a));
            if (above <= b) {
                parameter = above;
                return true;
            }
            const double below = knots->BoundaryBelow(b, knots->FindSpan(b));
            if (below >= a) {
                parameter = below;
                return true;
            }
        }
    }
    // Without a usable knot the middle of the widest gap is taken: 6.5 for a gap from 5 to 8.
    auto widest = std::max_element(gaps.begin(), gaps.end(), [](const auto& x, const auto& y) {
        return x.second - x.first < y.second - y.first;
    });
    parameter = 0.5 * (widest->first + widest->second);
    return true;
}

// Returns a new matrix that the caller must delete, or null when no loop remains.
CVertexMatrix* CTrimLoopsMesh::ExtractBorderPolylines()
{
    ClassifyTrimRegions();
    Arrangement& ar = Built();
    const std::size_t nHalf = ar.next.size();
    // True for a half-edge with a kept face on its left and a dropped one, or the outside, on its
    // right. Of an edge's two directions at most one qualifies, so each border is walked once.
    auto isBorder = [&](int h) { return ar.Kept(ar.Face(h)) && !ar.Kept(ar.Face(h ^ 1)); };
    std::vector<char> seen(nHalf, 0);
    auto* result = new CVertexMatrix;
    for (std::size_t h0 = 0; h0 < nHalf; ++h0) {
        if (seen[h0] || !isBorder(static_cast<int>(h0))) continue;
        CVertexArray loop;
        int h = static_cast<int>(h0);
        std::size_t steps = 0;
        bool closed = false;
        while (steps++ <= 2 * nHalf) {
            seen[static_cast<std::size_t>(h)] = 1;
            loop.Add(CVertex(ar.V(ar.Origin(h)).x, ar.V(ar.Origin(h)).y, 0.0));
            // When next is no border, going on from its opposite half-edge gives the following
            // exit clockwise around the same vertex. Edges between two kept faces are skipped in
            // this way.
            int n = ar.next[static_cast<std::size_t>(h)];
            // Turn around the end vertex until the next border half-edge.
            for (std::size_t turn = 0; !isBorder(n) && turn <= nHalf; ++turn) n = ar.next[static_cast<std::size_t>(n ^ 1)];
            if (!isBorder(n)) break;
            h = n;
            if (h == static_cast<int>(h0)) {
                closed = true;
                break;
            }
        }
        // A walk that did not return to its start gives no loop; its half-edges stay marked as
        // seen.
        if (!closed) continue;
        // The walk left out the closing point, so it is added here; a triangle therefore has four
        // points, the least accepted below. Outer borders were collected counter-clockwise and run
        // clockwise once reversed, holes the other way round.
        loop.Add(loop[0]);
        // Kept region on the right.
        loop.Reverse();
        loop.RemoveClosePoints(1e-6);
        loop.RemoveCollinear(1e-6);
        if (loop.GetSize() >= 4) result->Add(std::move(loop));
    }
    if (result->IsEmpty()) {
        delete result;
        return nullptr;
    }
    return result;
}

// Counts faces, not regions: an edge without a trim flag still separates two of them. The outside
// is not included.
int CTrimLoopsMesh::CountFaces() { return Built().faceCount - 1; }

// Before classification this equals CountFaces, since a fresh subdivision keeps every inner face.
int CTrimLoopsMesh::CountKeptFaces()
{
    Arrangement& ar = Built();
    int n = 0;
    for (int f = 1; f < ar.faceCount; ++f) n += ar.Kept(f) ? 1 : 0;
    return n;
}
