// Trim loops forced into the (u,v) triangulation: point location and
// insertion, trim-edge marking, and the recovery of edges the triangulation
// lacks by refilling the cavity of the triangles they cross.
//
// Every walk and loop here is bounded by the size of the mesh, so a broken
// triangulation or a loop that leaves the domain ends the insertion of that
// piece instead of looping; the caller is told how many pieces are missing.

#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/MeshIndexMaps.h"

#include "geometry/core/CVertexArray.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// Twice the signed area of the triangle 0, p, q: positive when q lies to the left of p, so p =
// (1,0) and q = (0,1) give 1. The callers rely on corners that run counter-clockwise, where the
// inner side of an edge taken from corner i+1 to corner i+2 is the positive one.
double LoopCross2D(const CVertex& p, const CVertex& q)
{
    return p.x * q.y - p.y * q.x;
}

// Sign class of a corner against the direction d from a: 1 right, 0 left,
// 2 on the line.
int SideClass(const CVertex& c, const CVertex& a, const CVertex& d)
{
    // For a = (0,0), d = (1,0) and c = (0,-1) this is 0*0 - (-1)*1 = 1, so a corner below a
    // direction pointing right is on its right.
    const double s = (c.x - a.x) * d.y - (c.y - a.y) * d.x;
    return s > 0.0 ? 1 : (s < 0.0 ? 0 : 2);
}

// The (u,v) part of the normalised (u,v,w) direction from a to b.
CVertex UvDirection(const CVertex& a, const CVertex& b)
{
    // Normalising happens before w is dropped, so the result is shorter than 1 when the points
    // differ in w. SideClass takes only the sign against it, which the length does not change.
    const CVektor d = Normalized(b - a);
    return CVertex(d.x, d.y, 0.0);
}

} // namespace

// ---- location and insertion ----------------------------------------------------------

int CTrirep::LocateUVPoint(const CVertex& P, int start, int& triangle, int& edge) const
{
    // Returns the number of the corner P coincides with, else -1. With -1, triangle and edge tell
    // the cases apart: edge >= 0 means P lies on that edge, edge -1 means inside, or outside
    // beyond the triangle where the walk stopped. triangle stays -1 only for an empty mesh.
    triangle = -1;
    edge = -1;
    const int count = static_cast<int>(triangles.size());
    if (count == 0)
        return -1;
    // A negative start means the last triangle, the one appended most recently, and a start past
    // the end is clamped to it.
    int t = start < 0 ? count - 1 : std::min(start, count - 1);
    // The (u, v) points of the current triangle's corners, each fetched
    // (checked) once per triangle the walk enters: every section point of a
    // trimmed face is located, and the fetch per corner and test with its
    // index modulo 3 was most of a step's cost. Corner k + 3 is corner k.
    const CVertex* corners[5];
    const auto enter = [&](int at) {
        const CTripel& tri = triangles[Slot(at)];
        for (int k = 0; k < 3; ++k)
            corners[k] = &uvPoints.at(Slot(tri.uvIndex[Slot(k)]));
        corners[3] = corners[0];
        corners[4] = corners[1];
    };
    const auto uv = [&](int k) -> const CVertex& { return *corners[k]; };
    const auto outside = [&](int i) {
        const CVertex& c1 = uv(i + 1);
        const CVertex& c2 = uv(i + 2);
        // True when P is strictly to the right of the edge from corner i+1 to corner i+2. A point
        // exactly on the edge is not outside, so the walk does not bounce between the two
        // triangles sharing it.
        return (c1.y - P.y) * (c2.x - P.x) > (c2.y - P.y) * (c1.x - P.x);
    };
    // Steps into the neighbour across edge i; false when there is none (the
    // point lies outside the triangulation) or the link is broken.
    int g = 0;
    const auto step = [&](int i) {
        const int n = triangles[Slot(t)].neighbour[Slot(i)];
        if (n < 0 || n >= count)
            return false;
        // The slot by which the neighbour lists t is the edge just entered through; the next round
        // skips that edge and tests the other two.
        const int back = triangles[Slot(n)].SlotOfNeighbour(t);
        if (back < 0)
            return false;
        t = n;
        g = back;
        enter(t);
        return true;
    };
    enter(t);
    // g is 0 at first, so edge 0 has to be settled here: the loop tests only the edges other than
    // g. If P is not beyond edge 0, the walk goes on in the start triangle with edges 1 and 2.
    bool walking = !outside(0) || step(0);
    for (int steps = 0; walking && steps <= count; ++steps) {
        const int e1 = g == 2 ? 0 : g + 1, e2 = g == 0 ? 2 : g - 1;
        const bool out1 = outside(e1), out2 = outside(e2);
        if (!out1 && !out2)
            break;
        int across;
        if (out1 && !out2) {
            across = e1;
        } else if (out2 && !out1) {
            across = e2;
        } else {
            // P is beyond both edges that meet in corner g. Of the two, the walk crosses the one
            // whose far corner lies on P's side of corner g; when P lies behind both, the edge
            // making the smaller angle with the direction to P is taken.
            const CVertex& cg = uv(g);
            const CVektor A = cg - P;
            const CVektor toNext = cg - uv(g + 1);
            const CVektor toPrev = cg - uv(g + 2);
            if (Dot(A, toNext) >= 0.0)
                across = e2;
            else if (Dot(A, toPrev) >= 0.0)
                across = e1;
            else
                across = CVertex::AngleTo(A, toNext) < CVertex::AngleTo(A, toPrev) ? e2 : e1;
        }
        walking = step(across);
    }
    triangle = t;
    const CTripel& tri = triangles[Slot(t)];
    int nearest = -1;
    // Squared distance, so a corner within 1e-4 of P counts as P itself. Corners are tested before
    // edges, because near a corner P is close to two edges as well.
    double best = 1e-8;
    for (int k = 0; k < 3; ++k) {
        const CVertex& c = uv(k);
        const double d2 = (c.x - P.x) * (c.x - P.x) + (c.y - P.y) * (c.y - P.y);
        if (d2 < best) {
            best = d2;
            nearest = k;
        }
    }
    if (nearest >= 0) {
        // Edge nearest+1 joins corners nearest+2 and nearest, so the edge reported along with a
        // corner ends in that corner.
        edge = (nearest + 1) % 3;
        return tri.uvIndex[Slot(nearest)];
    }
    // Again squared: P is on an edge when it is within about 1.41e-4 of it, and the closest edge
    // wins.
    double bestLine = 2e-8;
    for (int i = 0; i < 3; ++i) {
        const CVertex& a = uv(i + 1);
        const CVertex& b = uv(i + 2);
        const double len2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
        if (len2 <= 0.0)
            continue;
        // Only the segment counts, not the line beyond its ends.
        const double along = ((P.x - a.x) * (b.x - a.x) + (P.y - a.y) * (b.y - a.y)) / len2;
        if (along < 0.0 || along > 1.0)
            continue;
        const double c = LoopCross2D(CVertex(b.x - a.x, b.y - a.y, 0), CVertex(P.x - a.x, P.y - a.y, 0));
        const double d2 = c * c / len2;
        if (d2 < bestLine) {
            bestLine = d2;
            edge = i;
        }
    }
    return -1;
}

// Returns the number of the point at P, or -1 if P is refused. A point within tolerance is reused,
// so a caller that must know whether the mesh grew compares uvPoints.size() before and after, as
// RecoverTrimEdge does. P is taken by value because it may be moved onto an edge; the stored point
// can differ from the one passed in.
int CTrirep::InsertUVPoint(CVertex P, int start)
{
    int t, e;
    const int existing = LocateUVPoint(P, start, t, e);
    if (existing >= 0)
        return existing;
    if (t < 0)
        return -1;
    CTripel& tri = triangles[Slot(t)];
    // The walk ends at the mesh border for a point outside the
    // triangulation (a loop leaving the domain): refuse it.
    for (int i = 0; i < 3; ++i) {
        const CVertex& c1 = uvPoints.at(Slot(tri.uvIndex[Slot((i + 1) % 3)]));
        const CVertex& c2 = uvPoints.at(Slot(tri.uvIndex[Slot((i + 2) % 3)]));
        const double length = std::hypot(c2.x - c1.x, c2.y - c1.y);
        const double inside = LoopCross2D(CVertex(c2.x - c1.x, c2.y - c1.y, 0), CVertex(P.x - c1.x, P.y - c1.y, 0));
        // The limit is a little wider than the 1.41e-4 by which LocateUVPoint puts a point on an
        // edge. A point it placed on a border edge from just outside therefore still passes.
        if (length > 0.0 && inside / length < -1.5e-4)
            return -1;
    }
    if (e >= 0) {
        // Copies, not references: uvPoints grows below, which may move its elements.
        const CVertex E = uvPoints.at(Slot(tri.uvIndex[Slot((e + 2) % 3)]));
        const CVertex F = uvPoints.at(Slot(tri.uvIndex[Slot((e + 1) % 3)]));
        const std::uint16_t f = tri.edgeFlags[Slot(e)];
        if (f & (EdgeDomainBorder | EdgeKnotLine)) {
            // Onto the knot line exactly.
            if (std::fabs(E.y - F.y) > std::fabs(E.x - F.x))
                P.x = E.x;
            else
                P.y = E.y;
        } else {
            CTripel* mate;
            int k;
            if (tri.FindMate(e, mate, k)) {
                const CVertex& X = uvPoints.at(Slot(mate->uvIndex[Slot(k)]));
                const double s1 = LoopCross2D(E - P, X - P), s2 = LoopCross2D(F - P, X - P);
                // X is the corner of the mate opposite the shared edge. If E and F lie on opposite
                // sides of the line P-X, both halves of the mate keep their orientation and P may
                // stay slightly off the edge. Otherwise one half would be flat or turned over, so
                // P is projected onto E-F.
                if (!((s1 > 0.0 && s2 < 0.0) || (s1 < 0.0 && s2 > 0.0))) {
                    const CVektor d = Normalized(F - E);
                    P = E + Dot(P - E, d) * d;
                }
            }
        }
    }
    const int n = static_cast<int>(uvPoints.size());
    // The point has to be stored before the split, since both split methods throw for a number not
    // yet in uvPoints. The split may move the triangle list, so tri must not be used after it.
    uvPoints.push_back(P);
    if (e >= 0)
        SplitEdgeAtUVPoint(t, e, n);
    else
        SplitTriangleAtUVPoint(t, n);
    // The split copied whole triangles, layer number included, so the layers no longer match the
    // cells they were taken for.
    ReleaseTextureLayers();
    flags &= ~DerivedFlags;
    return n;
}

// ---- trim edges ------------------------------------------------------------------------

int CTrirep::FindEdgeTriangle(int a, int b, int start) const
{
    // Turns about a, triangle by triangle, until one holds b. For an inner edge the result is the
    // triangle that runs it from b to a; for a border edge it is the one triangle there is. -1
    // means the edge was not met.
    const int count = static_cast<int>(triangles.size());
    if (count == 0 || a < 0 || b < 0 || Slot(a) >= uvPoints.size())
        return -1;
    const int t0 = WalkToUVPoint(a, start);
    if (t0 < 0)
        return -1;
    int t = t0, previous = -1;
    int g = CTripel::CornerOf(triangles[Slot(t)].uvIndex, a);
    const CVertex& A = uvPoints[Slot(a)];
    const CVertex& Bp = uvPoints.at(Slot(b));
    for (int steps = 0; g >= 0 && steps <= count; ++steps) {
        const CTripel& tri = triangles[Slot(t)];
        const int k = CTripel::CornerOf(tri.uvIndex, b);
        if (k >= 0) {
            // Here the edge runs from a to b, so the triangle across it, running it from b to a,
            // is the answer if there is one.
            if (k == (g + 1) % 3) {
                const int n = tri.neighbour[Slot(3 - g - k)];
                return n >= 0 && n < count ? n : t;
            }
            return t;
        }
        const CVertex& C = uvPoints.at(Slot(tri.uvIndex[Slot((g + 2) % 3)]));
        // Across the edge a-C (opposite corner g+1) or a-(g+1) (opposite g+2).
        const int across = (C.x - A.x) * (Bp.y - A.y) > (C.y - A.y) * (Bp.x - A.x) ? (g + 1) % 3 : (g + 2) % 3;
        const int n = tri.neighbour[Slot(across)];
        // Coming back to the previous triangle means that b's direction falls between two
        // neighbouring spokes of a: one triangle sends the turn clockwise, the next one sends it
        // back. There is then no edge a-b. Reaching t0 again ends a full turn.
        if (n < 0 || n >= count || n == t0 || n == previous)
            return -1;
        previous = t;
        t = n;
        g = CTripel::CornerOf(triangles[Slot(t)].uvIndex, a);
    }
    return -1;
}

// Marks the edge on both of its sides and returns the triangle that runs it from a to b, or the
// single one at a border. -1 means no such edge; a degenerate call returns start unchanged, so the
// result can serve as the next hint.
int CTrirep::MarkTrimEdge(int a, int b, int start)
{
    if (a == b || a < 0 || b < 0)
        return start;
    const int t = FindEdgeTriangle(a, b, start);
    if (t < 0)
        return -1;
    CTripel& tri = triangles[Slot(t)];
    const int i = CTripel::CornerOf(tri.uvIndex, a);
    const int j = CTripel::CornerOf(tri.uvIndex, b);
    if (i < 0 || j < 0 || i == j)
        return -1;
    // The edge has the number of the corner it does not touch: corners 0 and 2 give edge 1.
    const int e = 3 - i - j;
    const bool withOrder = j == (i + 1) % 3;
    const auto mark = [](std::uint16_t& f, bool alongOrder) {
        // The mask keeps the bit in which the two values differ, so marking the same edge in both
        // directions adds up: 0 becomes 0x0A0, and marking that the other way gives 0x080 | 0x120
        // = 0x1A0.
        f = static_cast<std::uint16_t>((f & 0x19E) | (alongOrder ? 0x0A0 : 0x120));
    };
    mark(tri.edgeFlags[Slot(e)], withOrder);
    CTripel* mate;
    int k;
    if (tri.FindMate(e, mate, k)) {
        mark(mate->edgeFlags[Slot(k)], !withOrder);
        return withOrder ? t : mate->index;
    }
    return t;
}

// Returns the number of points refused plus the segments that could not be forced in, 0 for
// complete success. Points go in first, then the edges already present are marked, and the rest
// are recovered after the Delaunay flips.
int CTrirep::InsertBoundaryPolyline(const CVertexArray& polyline)
{
    const int n = polyline.GetSize();
    if (n == 0)
        return 0;
    // A point adds one (u,v) point and at most two triangles. RecoverTrimEdge may add more, so the
    // room is no guarantee that references stay valid.
    uvPoints.reserve(uvPoints.size() + Slot(n));
    triangles.reserve(triangles.size() + Slot(2 * n));

    // Coarse to fine: the middle point first, then the quarters, ...
    std::vector<int> vertex(Slot(n), -1);
    int missing = 0;
    // Levels are chosen so that 2^levels is at least n + 1, which visits each index once. For n =
    // 5 there are 3 levels with steps 8, 4 and 2, and the order is 3, then 1, then 0, 2, 4.
    const int levels = static_cast<int>(std::ceil(std::log(n + 1.0) / std::log(2.0)));
    int start = 0;
    for (int level = 0; level < levels; ++level) {
        const int s = 1 << (levels - level);
        for (int i = s / 2 - 1; i < n; i += s) {
            const int v = InsertUVPoint(polyline[i], start);
            vertex[Slot(i)] = v;
            if (v >= 0)
                start = WalkToUVPoint(v, start);
            else
                ++missing;
        }
    }
    // Has to come before the erase: front and back still stand for the first and last point here,
    // and the list is not empty yet.
    if (polyline.EndGap() < 1e-6)
        vertex.back() = vertex.front();
    // Refused points drop out, so the points on either side of a gap are joined by one straight
    // segment.
    std::erase(vertex, -1);

    // done[k] belongs to the segment from vertex[k] to vertex[k + 1], so the vertex list must not
    // change from here on.
    std::vector<char> done(vertex.size(), 0);
    int hint = 0;
    for (std::size_t k = 0; k + 1 < vertex.size(); ++k) {
        if (vertex[k] == vertex[k + 1])
            continue;
        const int r = MarkTrimEdge(vertex[k], vertex[k + 1], hint);
        if (r >= 0) {
            done[k] = 1;
            hint = r;
        }
    }
    FlipToDelaunayUV();
    hint = 0;
    for (std::size_t k = 0; k + 1 < vertex.size(); ++k) {
        if (done[k] || vertex[k] == vertex[k + 1])
            continue;
        const int r = RecoverTrimEdge(vertex[k], vertex[k + 1], hint);
        if (r >= 0)
            hint = r;
        else
            ++missing;
    }
    flags &= ~TopologyFlags;
    return missing;
}

// Works on the border edges present at the time of the call; edges that get a border flag later
// are not included. Repeating the call changes nothing.
void CTrirep::MarkTrimEdgesOuter()
{
    for (CTripel& t : triangles)
        for (std::uint16_t& f : t.edgeFlags)
            if (f & EdgeBorder)
                f |= EdgeOuterBorder;
}

// ---- edge recovery ------------------------------------------------------------------------

int CTrirep::FindTriangleTowards(int a, int b, int start) const
{
    // Finds the triangle at a through which the ray to b leaves, or one that already holds b. It
    // differs from FindEdgeTriangle in that the edge a-b need not exist.
    const int count = static_cast<int>(triangles.size());
    int t = WalkToUVPoint(a, start);
    if (t < 0)
        return -1;
    const CVertex& A = uvPoints.at(Slot(a));
    const CVertex d = UvDirection(A, uvPoints.at(Slot(b)));
    for (int steps = 0; steps <= count; ++steps) {
        const CTripel& tri = triangles[Slot(t)];
        if (CTripel::CornerOf(tri.uvIndex, b) >= 0)
            return t;
        const int o = CTripel::CornerOf(tri.uvIndex, a);
        if (o < 0)
            return -1;
        const int s1 = SideClass(uvPoints.at(Slot(tri.uvIndex[Slot((o + 1) % 3)])), A, d);
        const int s2 = SideClass(uvPoints.at(Slot(tri.uvIndex[Slot((o + 2) % 3)])), A, d);
        int across;  // edge slot to cross
        // The ray passes through the triangle when corner o+1 is on its right and corner o+2 is on
        // its left or on the line. With both on the right the ray lies further counter-clockwise,
        // across the edge a-(o+2).
        if (s1 == 1) {
            if (s2 != 1)
                return t;
            across = (o + 1) % 3;  // the edge a-(o+2)
        } else if (s1 == 2) {
            // Corner o+1 on the line with o+2 on the left means that o+1 lies ahead and the ray
            // runs along the edge. If o+1 lay behind a, o+2 would be on the right.
            if (s2 == 0)
                return t;
            across = (o + 1) % 3;
        } else {
            // Corner o+1 is on the left, so the turn goes clockwise; at a border, where that way
            // is closed, it goes counter-clockwise instead.
            across = tri.neighbour[Slot((o + 2) % 3)] >= 0 ? (o + 2) % 3 : (o + 1) % 3;
        }
        const int n = tri.neighbour[Slot(across)];
        if (n < 0 || n >= count)
            return -1;
        t = n;
    }
    return -1;
}

// Forces the segment into the mesh piece by piece. B is the final goal, while b is the end of the
// current piece and is drawn in whenever the segment meets a vertex or a hard edge. After each
// piece a moves up to b and the rest is tried again. Pieces already forced in stay when a later
// one fails with -1.
int CTrirep::RecoverTrimEdge(int a, int b, int hint)
{
    const int B = b;
    if (a == b)
        return hint;
    const int count = static_cast<int>(triangles.size());
    // Shared by the outer and inner loops and fixed at the start, although the mesh may grow: 100
    // triangles and 60 points allow 4 * 160 + 16 = 656 steps.
    const int budget = 4 * (count + static_cast<int>(uvPoints.size())) + 16;
    int work = 0;
    while (a != B) {
        if (++work > budget)
            return -1;
        b = B;
        const int first = FindTriangleTowards(a, b, hint);
        if (first < 0)
            return -1;
        if (CTripel::CornerOf(triangles[Slot(first)].uvIndex, b) >= 0) {
            MarkTrimEdge(a, b, first);
            return first;
        }
        std::vector<int> crossed{first};
        bool reached = false;
        while (!reached) {
            if (++work > budget)
                return -1;
            const int t = crossed.back();
            const CTripel& tri = triangles[Slot(t)];
            if (CTripel::CornerOf(tri.uvIndex, b) >= 0)
                break;
            const CVertex A = uvPoints.at(Slot(a));
            const CVektor d = Normalized(uvPoints.at(Slot(b)) - A);
            std::array<int, 3> side{-1, -1, -1};
            for (int k = 0; k < 3 && !reached; ++k) {
                const int v = tri.uvIndex[Slot(k)];
                if (v == a)
                    continue;
                const CVertex& V = uvPoints.at(Slot(v));
                // d has length 1, so the cross product is the distance of V from the line a-b.
                // Vertices this close become the end of the piece, as an edge passing them would
                // leave a sliver.
                if (Cross(V - A, d).Length() < 1e-6) {
                    b = v;  // the segment runs through this vertex
                    reached = true;
                } else {
                    side[Slot(k)] = (V.x - A.x) * d.y - (V.y - A.y) * d.x > 0.0 ? 1 : 0;
                }
            }
            if (reached)
                break;
            int j = -1;
            // With counter-clockwise corners the segment leaves through the edge that goes from
            // its right to its left; the edge it entered by goes the other way round. In the first
            // triangle corner a keeps -1, which leaves just the edge opposite a.
            for (int e = 0; e < 3 && j < 0; ++e)
                if (side[Slot((e + 1) % 3)] == 1 && side[Slot((e + 2) % 3)] == 0)
                    j = e;
            if (j < 0)
                return -1;
            if (!(tri.edgeFlags[Slot(j)] & EdgeHard)) {
                const int n = tri.neighbour[Slot(j)];
                if (n < 0 || n >= count)
                    return -1;
                crossed.push_back(n);
                if (crossed.size() > triangles.size())
                    return -1;
                continue;
            }
            // A hard edge is crossed at a new vertex, never flipped away.
            const CVertex X = tri.IntersectSegmentWithEdge(j, A, uvPoints.at(Slot(b)));
            // Read before the insertion, because InsertUVPoint may grow the triangle list and
            // leave tri dangling.
            const int endE = tri.uvIndex[Slot((j + 1) % 3)], endF = tri.uvIndex[Slot((j + 2) % 3)];
            const int nearer = SquaredDistance(uvPoints.at(Slot(endE)), X) <= SquaredDistance(uvPoints.at(Slot(endF)), X)
                                   ? endE
                                   : endF;
            const std::size_t before = uvPoints.size();
            int w = InsertUVPoint(X, t);
            if (w < 0)
                return -1;
            if (uvPoints.size() > before) {
                // The split has changed t. With a triangle before it in the list, t is dropped,
                // and the next round steps from that one into whichever half the shorter segment
                // now meets. The first triangle stays: both halves of it keep corner a, and the
                // one in slot t has w too.
                if (crossed.size() >= 2)
                    crossed.pop_back();
                b = w;
                continue;
            }
            // nearer is one end of the hard edge, so this leads straight into the next branch.
            if (w == B)
                w = nearer;
            if (w == endE || w == endF) {
                // The piece now ends at w, so the cavity must stop at the first triangle that
                // touches it; later ones are not crossed by a-w.
                const auto firstWith = std::find_if(crossed.begin(), crossed.end(), [&](int c) {
                    return CTripel::CornerOf(triangles[Slot(c)].uvIndex, w) >= 0;
                });
                if (firstWith != crossed.end())
                    crossed.erase(firstWith + 1, crossed.end());
                b = w;
                reached = true;
            } else if (w == a) {
                // X fell onto the start itself and a piece from a to a would make no progress, so
                // the piece goes to the nearer end of the hard edge.
                b = nearer;
                reached = true;
            } else {
                CTripel& cur = triangles[Slot(t)];
                CTripel* mate;
                int k;
                // w is neither end of the edge nor a, so it has to be a corner of one of the two
                // triangles at the edge; otherwise the mesh does not fit the walk.
                if (!cur.FindMate(j, mate, k) ||
                    (CTripel::CornerOf(cur.uvIndex, w) < 0 && CTripel::CornerOf(mate->uvIndex, w) < 0))
                    return -1;
                cur.FlipOntoPoint(j, w, X);
                crossed.pop_back();
                if (crossed.empty())
                    crossed.push_back(FindTriangleTowards(a, b, t));
                if (crossed.back() < 0)
                    return -1;
            }
        }
        const int filled = RetriangulateCavity(a, b, crossed);
        if (filled < 0)
            return -1;
        hint = filled;
        a = b;
    }
    return hint;
}

// Replaces the triangles crossed by a-b with others that have a-b as an edge, and marks it.
// crossed runs from a to b. Returns a triangle at the edge, or -1.
int CTrirep::RetriangulateCavity(int a, int b, std::vector<int> crossed)
{
    if (crossed.empty())
        return -1;
    flags &= ~DerivedFlags;
    if (crossed.size() == 1) {
        MarkTrimEdge(a, b, crossed[0]);
        return crossed[0];
    }
    // Two triangles form a quadrilateral with a and b as opposite corners, so swapping its
    // diagonal is enough.
    if (crossed.size() == 2) {
        CTripel& first = triangles.at(Slot(crossed[0]));
        const int e = first.SlotOfNeighbour(crossed[1]);
        if (e >= 0)
            first.Flip(e);
        MarkTrimEdge(a, b, crossed[0]);
        return crossed[0];
    }
    const CVertex A = uvPoints.at(Slot(a));
    const CVertex d = UvDirection(A, uvPoints.at(Slot(b)));
    const auto inList = [&](int t) { return std::find(crossed.begin(), crossed.end(), t) != crossed.end(); };
    // The record of the edge joining u and v in triangle t (its outer
    // neighbour and flags).
    const auto edgeRecord = [&](int t, int u, int v, int vertex) {
        const CTripel& tri = triangles[Slot(t)];
        const int cu = CTripel::CornerOf(tri.uvIndex, u), cv = CTripel::CornerOf(tri.uvIndex, v);
        SCavityRecord r{-1, vertex, 0};
        if (cu >= 0 && cv >= 0 && cu != cv) {
            const int e = 3 - cu - cv;
            const int n = tri.neighbour[Slot(e)];
            // A neighbour inside the cavity is about to be overwritten, so its number must not
            // survive as an outer link.
            r.neighbour = inList(n) ? -1 : n;
            r.flags = tri.edgeFlags[Slot(e)];
        }
        return r;
    };
    // A record describes the edge from the vertex before it to its own vertex. right runs from a
    // to b and left from b to a, both counter-clockwise, with a-b as the closing edge that has no
    // record.
    std::vector<SCavityRecord> right{{-1, a, 0}};
    std::deque<SCavityRecord> left{{-1, a, 0}};
    for (const int t : crossed) {
        // Each crossed triangle brings one new vertex: the chain ends as
        // they were when the triangle was entered are the other two.
        const int rightEnd = right.back().vertex, leftFront = left.front().vertex;
        for (const int v : triangles.at(Slot(t)).uvIndex) {
            if (v == a || v == b || v == rightEnd || v == leftFront)
                continue;
            const CVertex& V = uvPoints.at(Slot(v));
            if ((V.x - A.x) * d.y - (V.y - A.y) * d.x > 0.0) {
                right.push_back(edgeRecord(t, right.back().vertex, v, v));
            } else {
                const SCavityRecord r = edgeRecord(t, left.front().vertex, v, v);
                // The chain grows at its front, so the edge from v to the old front belongs to the
                // old front's record, while v's own record waits for the next vertex.
                left.front().neighbour = r.neighbour;
                left.front().flags = r.flags;
                left.push_front({-1, v, 0});
            }
        }
    }
    const int last = crossed.back();
    right.push_back(edgeRecord(last, right.back().vertex, b, b));
    const SCavityRecord closing = edgeRecord(last, left.front().vertex, b, b);
    left.front().neighbour = closing.neighbour;
    left.front().flags = closing.flags;
    left.push_front({-1, b, 0});

    // A polygon that does not clip into exactly the crossed slots would
    // leave old triangles overlapping the new ones: restore and fail.
    const std::vector<CTripel> saved = triangles;
    // The numbers work out: 4 crossed triangles have 6 corners, say a, b, three on the right and
    // one on the left. The right polygon then has 5 vertices and yields 3 triangles, the left one
    // 3 vertices and 1 triangle, which fills the 4 slots.
    std::vector<int> slots = crossed;
    std::vector<SCavityRecord> leftPolygon(left.begin(), left.end());
    const int leftResult = EarClipPolygon(leftPolygon, slots);
    const int rightResult = EarClipPolygon(right, slots);
    if (leftResult < 0 || rightResult < 0 || !slots.empty() || leftPolygon.size() != 2 || right.size() != 2) {
        triangles = saved;
        RelinkTriangles();
        return -1;
    }
    CTripel& lt = triangles[Slot(leftResult)];
    // The last ear clipped on each side holds the closing edge a-b, which clipping leaves without
    // a neighbour; here the two sides are joined across it.
    const int ca = CTripel::CornerOf(lt.uvIndex, a), cb = CTripel::CornerOf(lt.uvIndex, b);
    if (ca >= 0 && cb >= 0 && ca != cb) {
        lt.neighbour[Slot(3 - ca - cb)] = rightResult;
        lt.LinkNeighbours();
    }
    return MarkTrimEdge(a, b, leftResult);
}

// Cuts the polygon down to its first and last vertex, writing each ear into a slot taken from the
// back of slots. Returns the last slot filled, or -1 if none was. If no corner is convex it stops
// early, and the caller sees that from the leftover vertices and slots.
int CTrirep::EarClipPolygon(std::vector<SCavityRecord>& polygon, std::vector<int>& slots)
{
    int result = -1;
    while (polygon.size() >= 3 && !slots.empty()) {
        int best = -1;
        double bestC = 0.0;
        for (std::size_t j = 1; j + 1 < polygon.size(); ++j) {
            const int prev = polygon[j - 1].vertex, next = polygon[j + 1].vertex;
            if (prev == next)
                continue;
            const CVertex& P = uvPoints.at(Slot(prev));
            const CVertex& C = uvPoints.at(Slot(polygon[j].vertex));
            const CVertex& N = uvPoints.at(Slot(next));
            // Twice the area of the ear, positive at a convex corner: P = (0,0), C = (1,0), N =
            // (1,1) give 1. The largest ear goes first, and flat or reflex corners are passed over
            // because bestC starts at 0.
            const double c = (P.y - C.y) * (N.x - C.x) - (N.y - C.y) * (P.x - C.x);
            if (c > bestC) {
                bestC = c;
                best = static_cast<int>(j);
            }
        }
        if (best < 0)
            break;
        const auto j = Slot(best);
        const int prev = polygon[j - 1].vertex, cur = polygon[j].vertex, next = polygon[j + 1].vertex;
        const int slot = slots.back();
        slots.pop_back();
        CTripel& t = triangles.at(Slot(slot));
        t.owner = this;
        t.index = slot;
        t.kept = 1;
        t.mark = 0;
        t.cell = 0;
        t.layer = -1;
        t.uvIndex = {prev, cur, next};
        t.vertexIndex = {0, 0, 0};
        t.normalIndex = {0, 0, 0};
        t.scratch = {0, 0, 0};
        t.texCoord = {};
        // Edge 0 joins cur and next, whose record is that of next; edge 2 joins prev and cur,
        // recorded at cur. Edge 1 is the new diagonal, and its neighbour comes with a later ear or
        // from RetriangulateCavity.
        t.neighbour = {polygon[j + 1].neighbour, -1, polygon[j].neighbour};
        t.edgeFlags = {polygon[j + 1].flags, 0, polygon[j].flags};
        polygon.erase(polygon.begin() + best);
        // The record after prev now stands for the diagonal prev-next.
        polygon[j].neighbour = slot;
        polygon[j].flags = 0;
        // Where the polygon touches itself, the same edges run backwards
        // elsewhere: those records border the new triangle too.
        for (std::size_t m = 1; m < polygon.size(); ++m) {
            const int from = polygon[m - 1].vertex, to = polygon[m].vertex;
            const bool curNext = from == next && to == cur;
            const bool prevCur = from == cur && to == prev;
            if (!curNext && !prevCur)
                continue;
            polygon[m].neighbour = slot;
            // The polygon runs out and back along the same edge right beside the new diagonal. The
            // other side of that edge is still to be filled, so the link and flags taken from the
            // old record are cleared on the new triangle.
            const bool spike = m + 1 == j || m == j + 1;
            if (spike) {
                const int own = curNext ? 0 : 2;
                t.neighbour[Slot(own)] = -1;
                t.edgeFlags[Slot(own)] = 0;
            }
        }
        t.LinkNeighbours();
        result = slot;
    }
    return result;
}
