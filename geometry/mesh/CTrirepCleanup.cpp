// Mesh maintenance: welding, normal merging, removal of marked, degenerate
// and duplicate triangles, compaction, appending, stitching, clearing and
// reversing. Every operation leaves the index triples consistent.

#include "geometry/mesh/CTrirep.h"

#include "geometry/mesh/IsoTextureLayers.h"
#include "geometry/mesh/MeshIndexMaps.h"
#include "geometry/mesh/TrianglesAtPoints.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// The corner pair whose (u,v) indices coincide while the third differs, as
// the slots of the two other edges; false unless exactly one edge collapses.
bool CollapsedEdgeSides(const CTripel& t, int& sideA, int& sideB)
{
    const auto& uv = t.uvIndex;
    if (uv[0] == uv[1] && uv[1] == uv[2])
        return false;
    for (int c = 0; c < 3; ++c) {
        const int a = (c + 1) % 3, b = (c + 2) % 3;
        if (uv[Slot(a)] == uv[Slot(b)]) {
            sideA = a;
            sideB = b;
            return true;
        }
    }
    return false;
}

// A triangle naming a vertex twice, or whose area is all but nought.
// Corners without a vertex (dropped parts of a surface mesh) are left alone.
bool IsDegenerateTriangle(const std::array<int, 3>& v, const std::vector<CVertex>& vertices)
{
    if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2])
        return true;
    if (v[0] < 0 || v[1] < 0 || v[2] < 0)
        return false;
    const CVertex& x0 = vertices.at(Slot(v[0]));
    const CVektor c = Cross(vertices.at(Slot(v[2])) - x0, vertices.at(Slot(v[1])) - x0);
    return c.SquaredLength() / 4.0 < 1e-12;
}

} // namespace

// ---- welding ------------------------------------------------------------------------

void CTrirep::MergeVertices(double tolerance)
{
    vertices.resize(Slot(LargestIndex(triangles, &CTripel::vertexIndex) + 1));
    // A sorted grid of cells keeps the weld near linear in the vertex count.
    std::vector<std::uint32_t> map;
    if (WeldPointsByCells(vertices, tolerance, map) == 0)
        return;
    CompactPointsByMap(vertices, map);
    vertices.shrink_to_fit();
    // Dropped triangles are renumbered too, so that no index of theirs is
    // left pointing past the shortened list.
    for (CTripel& t : triangles)
        for (int& v : t.vertexIndex)
            if (v >= 0)
                v = static_cast<int>(map.at(Slot(v)));
    flags &= ~GpuBuffersValid;
}

void CTrirep::MergeNormals()
{
    if (normals.empty())
        return;
    normals.resize(Slot(LargestIndex(triangles, &CTripel::normalIndex) + 1));
    // Exact duplicates (every facet of a flat face) join first through a
    // hash, so the clustering sweep only sees distinct normals.
    std::vector<std::uint32_t> same;
    const std::vector<CVertex> asPoints(normals.begin(), normals.end());
    const bool duplicates = WeldPointsByCells(asPoints, 0.0, same) > 0;
    std::vector<int> map(normals.size());
    for (std::size_t i = 0; i < normals.size(); ++i)
        map[i] = static_cast<int>(same[i]);
    if (duplicates)
        CompactPointsByMap(normals, map);
    std::vector<int> near;
    if (ClusterNearPoints(normals, near) > 0) {
        CompactPointsByMap(normals, near);
        for (int& m : map)
            m = near[Slot(m)];
    } else if (!duplicates) {
        return;
    }
    normals.shrink_to_fit();
    for (CTripel& t : triangles)
        for (int& n : t.normalIndex)
            if (n >= 0)
                n = map.at(Slot(n));
    flags &= ~GpuBuffersValid;
}

// ---- removal ------------------------------------------------------------------------

void CTrirep::RemoveMarkedTriangles()
{
    const int count = static_cast<int>(triangles.size());
    bool anyMarked = false;
    for (const CTripel& t : triangles) {
        if (!t.mark)
            continue;
        anyMarked = true;
        int a, b;
        if (!CollapsedEdgeSides(t, a, b))
            continue;
        // The two neighbours across the remaining edges become each other's.
        const int na = t.neighbour[Slot(a)];
        const int nb = t.neighbour[Slot(b)];
        const std::uint16_t joined = t.edgeFlags[Slot(a)] | t.edgeFlags[Slot(b)];
        for (const auto& [at, other] : {std::pair{na, nb}, std::pair{nb, na}}) {
            if (at < 0 || at >= count)
                continue;
            CTripel& m = triangles[Slot(at)];
            const int slot = m.SlotOfNeighbour(t.index);
            if (slot < 0)
                continue;
            m.neighbour[Slot(slot)] = other;
            m.edgeFlags[Slot(slot)] = joined;
        }
    }
    if (!anyMarked)
        return;
    flags &= ~EdgesClassified;

    std::vector<int> newIndex(Slot(count), -1);
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (!triangles[Slot(i)].mark)
            newIndex[Slot(i)] = kept++;
    if (kept == count)
        return;
    std::erase_if(triangles, [](const CTripel& t) { return t.mark != 0; });
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        CTripel& t = triangles[i];
        t.index = static_cast<int>(i);
        t.owner = this;
        for (int& n : t.neighbour)
            n = (n >= 0 && n < count) ? newIndex[Slot(n)] : -1;
    }
    CompactUVPoints();
    CompactVertices();
    flags &= ~GpuBuffersValid;
}

void CTrirep::RemoveDegenerateTriangles()
{
    for (CTripel& t : triangles)
        t.mark = IsDegenerateTriangle(t.vertexIndex, vertices) ? 1 : 0;
    RemoveMarkedTriangles();
}

void CTrirep::RemoveDuplicateTriangles()
{
    if (triangles.empty())
        return;
    const STrianglesAtPoints incidence(triangles, &CTripel::vertexIndex);
    for (CTripel& t : triangles)
        t.mark = 0;
    flags &= ~MarksInverted;
    for (CTripel& p : triangles) {
        if (p.mark || p.vertexIndex[0] < 0)
            continue;
        const auto& pv = p.vertexIndex;
        for (const int* k = incidence.Begin(pv[0]); k != incidence.End(pv[0]); ++k) {
            CTripel& s = triangles[Slot(*k)];
            if (&s == &p || s.mark)
                continue;
            const auto& sv = s.vertexIndex;
            const auto inP = [&](int v) { return v == pv[0] || v == pv[1] || v == pv[2]; };
            const auto inS = [&](int v) { return v == sv[0] || v == sv[1] || v == sv[2]; };
            if (inS(pv[1]) && inS(pv[2]) && inP(sv[0]) && inP(sv[1]) && inP(sv[2]))
                s.mark = 1;
        }
    }
    RemoveMarkedTriangles();
}

// ---- compaction ----------------------------------------------------------------------

template <class Point>
void CTrirep::CompactPointList(std::vector<Point>& points, std::array<int, 3> CTripel::*triple)
{
    if (points.empty())
        return;
    const int largest = LargestIndex(triangles, triple);
    if (largest >= static_cast<int>(points.size()))
        throw std::out_of_range("triangle index beyond its point list");
    std::vector<int> newIndex(Slot(largest + 1), -1);
    for (const CTripel& t : triangles)
        for (const int i : t.*triple)
            if (i >= 0)
                newIndex[Slot(i)] = 0;
    int used = 0;
    for (int& n : newIndex)
        if (n == 0)
            n = used++;
    if (used == largest + 1) {
        points.resize(Slot(used));
        return;
    }
    for (std::size_t i = 0; i < newIndex.size(); ++i)
        if (newIndex[i] >= 0)
            points[Slot(newIndex[i])] = points[i];
    points.resize(Slot(used));
    points.shrink_to_fit();
    for (CTripel& t : triangles)
        for (int& i : t.*triple)
            if (i >= 0)
                i = newIndex[Slot(i)];
    if (triple == &CTripel::uvIndex)
        flags |= Compacted;
}

void CTrirep::CompactUVPoints()
{
    CompactPointList(uvPoints, &CTripel::uvIndex);
}

void CTrirep::CompactVertices()
{
    CompactPointList(vertices, &CTripel::vertexIndex);
}

// ---- appending ------------------------------------------------------------------------

void CTrirep::AppendMesh(const CTrirep* source)
{
    if (!source || source->triangles.empty())
        return;
    if (source == this) {
        const CTrirep copy(*this);
        AppendMesh(&copy);
        return;
    }
    ReleaseTextureLayers();
    surface = nullptr;
    uvPoints.clear();

    const int firstNew = static_cast<int>(triangles.size());
    const auto& from = source->triangles;
    std::vector<int> triangleNumber(from.size(), -1);
    std::vector<int> vertexNumber(source->vertices.size(), -1);
    std::vector<int> normalNumber(source->normals.size(), -1);
    int keptCount = 0;
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (!from[i].kept)
            continue;
        triangleNumber[i] = firstNew + keptCount++;
        for (const int v : from[i].vertexIndex)
            vertexNumber.at(Slot(v)) = 0;
        if (!normalNumber.empty())
            for (const int n : from[i].normalIndex)
                normalNumber.at(Slot(n)) = 0;
    }
    const auto numberUsed = [](std::vector<int>& numbers, int start) {
        int next = start;
        for (int& n : numbers)
            if (n == 0)
                n = next++;
        return next - start;
    };
    const int newVertices = numberUsed(vertexNumber, static_cast<int>(vertices.size()));
    const int newNormals = numberUsed(normalNumber, static_cast<int>(normals.size()));
    // No exact reserves here: meshes grow by many appends (chunked readers,
    // merged meshes), and reserving just enough each time would copy the
    // whole mesh on every append.
    (void)newVertices;
    (void)newNormals;
    for (std::size_t v = 0; v < vertexNumber.size(); ++v)
        if (vertexNumber[v] >= 0)
            vertices.push_back(source->vertices[v]);
    for (std::size_t n = 0; n < normalNumber.size(); ++n)
        if (normalNumber[n] >= 0)
            normals.push_back(source->normals[n]);

    for (std::size_t i = 0; i < from.size(); ++i) {
        if (!from[i].kept)
            continue;
        // Copied in place: a triangle is large, and a copy moved into the
        // list wrote each one twice.
        CTripel& copy = triangles.emplace_back(from[i]);  // the copy takes no texture layer
        copy.index = triangleNumber[i];
        for (int& v : copy.vertexIndex)
            v = vertexNumber[Slot(v)];
        // A source without normals gives triangles without normals.
        for (int& n : copy.normalIndex)
            n = normalNumber.empty() ? -1 : normalNumber[Slot(n)];
        const int sourceCount = static_cast<int>(from.size());
        for (int& m : copy.neighbour)
            m = (m >= 0 && m < sourceCount) ? triangleNumber[Slot(m)] : -1;
    }
    for (std::size_t t = Slot(firstNew); t < triangles.size(); ++t)
        triangles[t].owner = this;
    flags = Tessellated | VerticesEvaluated | NormalsValid | Compacted;
}

// ---- open boundaries ---------------------------------------------------------------------

int CTrirep::CountOpenEdges() const
{
    int open = 0;
    for (const CTripel& t : triangles)
        for (const int n : t.neighbour)
            if (n < 0)
                ++open;
    return open;
}

namespace {

struct SOpenEdge {
    int triangle;
    int slot;
};

// Union of merged vertices: each merged vertex points at its target.
int Resolve(const std::vector<int>& target, int v)
{
    for (std::size_t steps = 0; steps < target.size() && target[Slot(v)] != v; ++steps)
        v = target[Slot(v)];
    return v;
}

// Points every corner at the vertex it was merged into; moved(t, before)
// hears of each triangle that held a merged vertex, with its corners before.
template <class Moved>
void ResolveMergedCorners(std::vector<CTripel>& triangles, const std::vector<int>& target, Moved&& moved)
{
    const auto merges = [&target](int c) { return c >= 0 && Slot(c) < target.size() && target[Slot(c)] != c; };
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        std::array<int, 3>& v = triangles[t].vertexIndex;
        if (!merges(v[0]) && !merges(v[1]) && !merges(v[2]))
            continue;
        const std::array<int, 3> before = v;
        for (int& c : v)
            if (c >= 0 && Slot(c) < target.size())
                c = Resolve(target, c);
        moved(t, before);
    }
}

// The boundary vertices of one pass ordered along x, y and z, so that an
// open edge looks only at those in the slab its ends span along one axis,
// widened by the tolerance: every vertex it can take lies there (within the
// tolerance of an end, or between the ends). The edge takes the axis whose
// slab holds the fewest vertices. Comparing every open edge with every
// boundary vertex made a large open mesh (a scan full of holes) take hours.
// A vertex it can take lies in the box of its ends widened so along every
// axis, so the slab's vertices outside that box are passed over unasked:
// a slab along one axis still held hundreds of vertices for each edge.
class CBoundarySlabs {
public:
    CBoundarySlabs(const std::vector<CVertex>& vertices, const std::vector<int>& boundary)
    {
        for (int axis = 0; axis < 3; ++axis) {
            auto& list = m_byAxis[Slot(axis)];
            for (const int x : boundary)
                if (x >= 0 && std::isfinite(Coordinate(vertices.at(Slot(x)), axis)))
                    list.push_back({Coordinate(vertices[Slot(x)], axis), x});
            std::sort(list.begin(), list.end());
            auto& points = m_points[Slot(axis)];
            points.reserve(list.size());
            for (const auto& entry : list)
                points.push_back(vertices[Slot(entry.second)]);
        }
    }
    // Whether the slabs' search offers p to an edge from a to b: p lies in
    // the box of the ends widened by the tolerance along every axis whose
    // bounds are finite (every vertex when no axis has).
    static bool Offers(const CVertex& a, const CVertex& b, double tol, const CVertex& p)
    {
        for (int axis = 0; axis < 3; ++axis) {
            const double lo = std::min(Coordinate(a, axis), Coordinate(b, axis)) - tol;
            const double hi = std::max(Coordinate(a, axis), Coordinate(b, axis)) + tol;
            const double c = Coordinate(p, axis);
            if (std::isfinite(lo) && std::isfinite(hi) && !(c >= lo && c <= hi))
                return false;
        }
        return true;
    }
    // Calls take(x) for the vertices of the narrowest slab between a and b
    // widened by the tolerance that lie in the box so widened; false when
    // no slab has finite bounds.
    template <class Take>
    bool ForEachNear(const CVertex& a, const CVertex& b, double tol, Take take) const
    {
        using Range = std::pair<Entries::const_iterator, Entries::const_iterator>;
        Range best;
        int bestAxis = -1;
        std::array<double, 3> lo{}, hi{};
        std::array<bool, 3> bounded{};
        for (int axis = 0; axis < 3; ++axis) {
            lo[Slot(axis)] = std::min(Coordinate(a, axis), Coordinate(b, axis)) - tol;
            hi[Slot(axis)] = std::max(Coordinate(a, axis), Coordinate(b, axis)) + tol;
            bounded[Slot(axis)] = std::isfinite(lo[Slot(axis)]) && std::isfinite(hi[Slot(axis)]);
            if (!bounded[Slot(axis)])
                continue;
            const Entries& list = m_byAxis[Slot(axis)];
            const auto first = std::lower_bound(list.begin(), list.end(), std::pair<double, int>{lo[Slot(axis)], -1});
            const auto last = std::upper_bound(first, list.end(), std::pair<double, int>{hi[Slot(axis)], INT_MAX});
            if (bestAxis < 0 || last - first < best.second - best.first) {
                best = {first, last};
                bestAxis = axis;
            }
        }
        if (bestAxis < 0)
            return false;
        const Entries& list = m_byAxis[Slot(bestAxis)];
        const std::vector<CVertex>& points = m_points[Slot(bestAxis)];
        // Only finite bounds pass a vertex over: an edge with an end off to
        // infinity is left to take() along such an axis.
        const auto inBox = [&](const CVertex& p) {
            for (int axis = 0; axis < 3; ++axis) {
                const double c = Coordinate(p, axis);
                if (bounded[Slot(axis)] && !(c >= lo[Slot(axis)] && c <= hi[Slot(axis)]))
                    return false;
            }
            return true;
        };
        for (auto it = best.first; it != best.second; ++it)
            if (inBox(points[Slot(static_cast<int>(it - list.begin()))]))
                take(it->second);
        return true;
    }

private:
    using Entries = std::vector<std::pair<double, int>>;
    static double Coordinate(const CVertex& p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }
    std::array<Entries, 3> m_byAxis;
    // The vertices of each list, in its order.
    std::array<std::vector<CVertex>, 3> m_points;
};

// Whether an open edge from vertex e to vertex r can take vertex x: x
// lies near its line, within the tolerance of an end or between the ends.
bool TakesVertex(const std::vector<CVertex>& vertices, int e, int r, double tol, int x)
{
    if (x < 0 || x == e || x == r)
        return false;
    const CVertex& E = vertices[Slot(e)];
    const CVertex& R = vertices[Slot(r)];
    const CVertex& X = vertices[Slot(x)];
    if (Cross(X - E, Normalized(R - E)).Length() > tol)
        return false;
    return Distance(E, X) < tol || Distance(R, X) < tol || Dot(R - X, E - X) <= 0.0;
}

// The boundary vertex an open edge from vertex e to vertex r takes: the
// first in index order that it can take and for which free(x) holds; -1
// for none.
template <class Free>
int FirstTakenVertex(const std::vector<CVertex>& vertices, const CBoundarySlabs& slabs, const std::vector<int>& boundary,
                     int e, int r, double tol, Free free)
{
    const auto takes = [&](int x) { return x >= 0 && x != e && x != r && free(x) && TakesVertex(vertices, e, r, tol, x); };
    int chosen = -1;
    const bool sliced = slabs.ForEachNear(vertices[Slot(e)], vertices[Slot(r)], tol, [&](int x) {
        if ((chosen < 0 || x < chosen) && takes(x))
            chosen = x;
    });
    if (!sliced)
        for (const int x : boundary)
            if (takes(x))
                return x;
    return chosen;
}

// A pass's search for an open edge's vertex, kept for the pass after it:
// the ends it had (ve, vr) and the vertex it would take were every
// boundary vertex free.
struct SStitchFind {
    int ve = -1;
    int vr = -1;
    int x = -1;
};

// Vertices a pass's boundary may gain over the one before while the
// searches of that one are kept (each is asked of every kept edge).
constexpr std::size_t kStitchAddedLimit = 64;

// Links a mesh afresh after a pass, as BuildNeighbours would: an edge's
// link depends only on the triangles holding both its ends, in index
// order, so only the edges on a pair of ends that a changed triangle held
// before or holds now (pairs, ascending) are linked again; the others keep
// the links the pass began with (split edges and merged vertices change
// links on such pairs only, and the removal of degenerate triangles
// renumbers them in order). changed: the split, added and merged triangles
// that are left.
void RelinkAfterSplits(CTrirep& mesh, const std::vector<int>& changed, const std::vector<std::pair<int, int>>& pairs)
{
    auto& triangles = mesh.triangles;
    const int count = static_cast<int>(triangles.size());
    std::vector<std::array<int, 3>> corners(Slot(count));
    for (int t = 0; t < count; ++t)
        corners[Slot(t)] = triangles[Slot(t)].vertexIndex;
    for (const int t : changed)
        triangles[Slot(t)].neighbour = {-1, -1, -1};

    const STrianglesAtPoints around(corners);
    std::vector<int> holders;
    for (const auto& [lo, hi] : pairs) {
        if (Slot(hi) + 1 >= around.first.size())
            continue;
        const int fewer = around.Count(hi) < around.Count(lo) ? hi : lo;
        const int other = fewer == lo ? hi : lo;
        holders.clear();
        for (const int* k = around.Begin(fewer); k != around.End(fewer); ++k)
            if (CTripel::CornerOf(corners[Slot(*k)], other) >= 0)
                holders.push_back(*k);
        const auto onPair = [&](int t, int i, int& a, int& b) {
            a = corners[Slot(t)][Slot((i + 2) % 3)];
            b = corners[Slot(t)][Slot((i + 1) % 3)];
            return (a == lo && b == hi) || (a == hi && b == lo);
        };
        int a = -1, b = -1;
        for (const int t : holders)
            for (int i = 0; i < 3; ++i)
                if (onPair(t, i, a, b))
                    triangles[Slot(t)].neighbour[Slot(i)] = -1;
        // As BuildNeighbours pairs them: each edge in triangle order that
        // has no link yet takes the next triangle holding both its ends.
        for (std::size_t h = 0; h + 1 < holders.size(); ++h) {
            const int t = holders[h];
            for (int i = 0; i < 3; ++i) {
                if (!onPair(t, i, a, b) || triangles[Slot(t)].neighbour[Slot(i)] != -1)
                    continue;
                const int c = holders[h + 1];
                const std::array<int, 3>& next = corners[Slot(c)];
                const int j = CTripel::CornerOf(next, b);
                int m = -1;
                for (int q = 0; q < 3; ++q)
                    if (q != j && next[Slot(q)] == a)
                        m = q;
                triangles[Slot(t)].neighbour[Slot(i)] = c;
                triangles[Slot(c)].neighbour[Slot(3 - j - m)] = t;
            }
        }
    }
}

// The pairs of distinct ends of the triangle's edges, ascending within.
void AddEndPairs(const std::array<int, 3>& v, std::vector<std::pair<int, int>>& pairs)
{
    for (int p = 0; p < 3; ++p)
        for (int q = p + 1; q < 3; ++q)
            if (v[Slot(p)] >= 0 && v[Slot(q)] >= 0 && v[Slot(p)] != v[Slot(q)])
                pairs.emplace_back(std::min(v[Slot(p)], v[Slot(q)]), std::max(v[Slot(p)], v[Slot(q)]));
}

// New numbers of kept entries (-1 for those taken out) as compacting a
// list by the kept flags numbers them: in order.
std::vector<int> NumberKept(const std::vector<char>& keep)
{
    std::vector<int> number(keep.size(), -1);
    int next = 0;
    for (std::size_t i = 0; i < keep.size(); ++i)
        if (keep[i])
            number[i] = next++;
    return number;
}

// Closes what the tolerance reaches: an open edge takes the first boundary
// vertex (in index order) near its line, merging it into an end within the
// tolerance or splitting the edge at it. linked tells that the mesh is as
// the end of a pass leaves it (degenerate triangles removed, neighbours
// linked afresh, nothing changed since); a pass that changes nothing then
// ends without redoing both, which would give the same mesh again.
void StitchAtTolerance(CTrirep& mesh, double tol, bool& linked)
{
    auto& vertices = mesh.vertices;
    auto& triangles = mesh.triangles;
    // Each changing pass consumes a vertex or splits an edge at one, so the
    // vertex count bounds the passes even on input that is not well formed.
    const std::size_t passLimit = vertices.size() + 1;
    const auto isVertex = [&](int v) { return v >= 0 && Slot(v) < vertices.size(); };
    // What a pass found for each open edge, for the pass after it. The
    // vertices move in no pass, and the slabs offer an edge the vertices
    // of the boundary in the box of its ends widened by the tolerance,
    // whatever slab is read: on a boundary that lost vertices and gained a
    // few, an edge with the same ends takes the first of the vertex found
    // before (while still on it) and those gained that it can take; none
    // found before leaves only those. Kept while no triangle is taken out
    // (which renumbers).
    std::vector<SOpenEdge> keptOpen;
    std::vector<SStitchFind> kept;
    std::vector<int> keptBoundary;
    for (std::size_t pass = 0; pass < passLimit; ++pass) {
        if (triangles.empty())
            return;
        std::vector<SOpenEdge> open;
        std::vector<int> boundary;
        for (const CTripel& t : triangles) {
            for (int i = 0; i < 3; ++i)
                if (t.neighbour[Slot(i)] < 0) {
                    open.push_back({t.index, i});
                    boundary.push_back(t.vertexIndex[Slot((i + 1) % 3)]);
                    boundary.push_back(t.vertexIndex[Slot((i + 2) % 3)]);
                }
        }
        if (open.empty())
            return;
        std::sort(boundary.begin(), boundary.end());
        boundary.erase(std::unique(boundary.begin(), boundary.end()), boundary.end());
        std::vector<int> added;
        std::set_difference(boundary.begin(), boundary.end(), keptBoundary.begin(), keptBoundary.end(),
                            std::back_inserter(added));
        if (pass == 0 || added.size() > kStitchAddedLimit)
            keptOpen.clear();
        keptBoundary = boundary;
        // Both lists run in triangle and slot order.
        std::vector<SStitchFind> founds(open.size());
        std::size_t before = 0;

        std::vector<int> target(vertices.size());
        for (std::size_t v = 0; v < target.size(); ++v)
            target[v] = static_cast<int>(v);
        std::vector<char> consumed(vertices.size(), 0);
        bool changed = false;
        bool merged = false;
        std::optional<CBoundarySlabs> slabs;
        const auto find = [&](int e, int r, auto free) {
            if (!slabs)
                slabs.emplace(vertices, boundary);
            return FirstTakenVertex(vertices, *slabs, boundary, e, r, tol, free);
        };
        const auto anyFree = [](int) { return true; };

        // Each edge's vertex as the pass finds the mesh. Merges and splits
        // of edges before it can only take vertices away or change its
        // ends: a vertex so found that is still free is the first free one,
        // none found stays none, and only an edge whose ends moved or whose
        // vertex went is sought again in turn below.
        for (std::size_t k = 0; k < open.size(); ++k) {
            const SOpenEdge& edge = open[k];
            const CTripel& t = triangles[Slot(edge.triangle)];
            const int ve = t.vertexIndex[Slot((edge.slot + 1) % 3)];
            const int vr = t.vertexIndex[Slot((edge.slot + 2) % 3)];
            SStitchFind& found = founds[k];
            if (!isVertex(ve) || !isVertex(vr))
                continue;
            const auto order = [](const SOpenEdge& p) { return std::pair{p.triangle, p.slot}; };
            while (before < keptOpen.size() && order(keptOpen[before]) < order(edge))
                ++before;
            if (before < keptOpen.size() && order(keptOpen[before]) == order(edge)) {
                const SStitchFind& last = kept[before];
                if (last.ve == ve && last.vr == vr &&
                    (last.x < 0 || std::binary_search(boundary.begin(), boundary.end(), last.x))) {
                    found = last;
                    for (const int x : added)
                        if ((found.x < 0 || x < found.x) && isVertex(x) &&
                            CBoundarySlabs::Offers(vertices[Slot(ve)], vertices[Slot(vr)], tol, vertices[Slot(x)]) &&
                            TakesVertex(vertices, ve, vr, tol, x))
                            found.x = x;
                    continue;
                }
            }
            found = {ve, vr, find(ve, vr, anyFree)};
        }

        // The triangles split in this pass, with their corners before.
        std::vector<std::pair<int, std::array<int, 3>>> splitBefore;
        const int countBefore = static_cast<int>(triangles.size());
        std::vector<char> isSplit(Slot(countBefore), 0);
        for (std::size_t k = 0; k < open.size(); ++k) {
            const SOpenEdge& edge = open[k];
            const CTripel& t = triangles.at(Slot(edge.triangle));
            // Earlier splits and merges of this pass may have changed the
            // edge: read its ends now.
            if (t.neighbour[Slot(edge.slot)] >= 0)
                continue;
            const int ve = t.vertexIndex[Slot((edge.slot + 1) % 3)];
            const int vr = t.vertexIndex[Slot((edge.slot + 2) % 3)];
            // A corner without a vertex (-1, which the mesh allows) gives the
            // edge no line to stitch along.
            if (!isVertex(ve) || !isVertex(vr))
                continue;
            const int e = Resolve(target, ve);
            const int r = Resolve(target, vr);
            const auto free = [&](int x) { return !consumed.at(Slot(x)) && target[Slot(x)] == x; };
            const SStitchFind& found = founds[k];
            int chosen = -1;
            if (e == found.ve && r == found.vr && (found.x < 0 || free(found.x)))
                chosen = found.x;
            else
                chosen = find(e, r, free);
            if (chosen < 0)
                continue;
            const CVertex& E = vertices.at(Slot(e));
            const CVertex& R = vertices.at(Slot(r));
            const CVertex& X = vertices[Slot(chosen)];
            if (Distance(E, X) < tol || Distance(R, X) < tol) {
                target[Slot(chosen)] = Distance(E, X) < tol ? e : r;
                consumed[Slot(chosen)] = 1;
                merged = true;
            } else {
                if (!std::exchange(isSplit[Slot(edge.triangle)], char{1}))
                    splitBefore.emplace_back(edge.triangle, t.vertexIndex);
                mesh.SplitEdgeAtVertex(edge.triangle, edge.slot, chosen);
            }
            changed = true;
        }
        keptOpen = std::move(open);
        kept = std::move(founds);
        if (!changed && linked)
            return;
        // A pass leaves the rest of the mesh as the pass before linked it:
        // only the triangles it split, added or gave a merged vertex can
        // have come out degenerate, and only links on pairs of their ends
        // (before and after) can differ. Linking the whole mesh again after
        // each merging pass was most of stitching a large solid.
        if (linked) {
            std::vector<int> changedNow;
            std::vector<std::pair<int, int>> pairs;
            std::vector<char> keepTriangle(triangles.size(), 1);
            bool removes = false;
            for (const auto& [t, cornersBefore] : splitBefore) {
                AddEndPairs(cornersBefore, pairs);
                changedNow.push_back(t);
            }
            for (int t = countBefore; t < static_cast<int>(triangles.size()); ++t)
                changedNow.push_back(t);
            if (merged)
                ResolveMergedCorners(triangles, target, [&](std::size_t t, const std::array<int, 3>& before) {
                    AddEndPairs(before, pairs);
                    if (static_cast<int>(t) < countBefore && !isSplit[t])
                        changedNow.push_back(static_cast<int>(t));
                });
            for (const int t : changedNow) {
                const auto& v = triangles[Slot(t)].vertexIndex;
                AddEndPairs(v, pairs);
                if (IsDegenerateTriangle(v, vertices)) {
                    keepTriangle[Slot(t)] = 0;
                    removes = true;
                }
            }
            if (removes) {
                // Numbered as the removal will renumber triangles and vertices.
                const std::vector<int> triangleNumber = NumberKept(keepTriangle);
                std::vector<char> used(vertices.size(), 0);
                for (std::size_t t = 0; t < triangles.size(); ++t)
                    if (keepTriangle[t])
                        for (const int v : triangles[t].vertexIndex)
                            if (isVertex(v))
                                used[Slot(v)] = 1;
                const std::vector<int> vertexNumber = NumberKept(used);
                const std::size_t count = triangles.size();
                // Only changed triangles can be degenerate (the others were
                // not, and their corners stand): they alone are taken out,
                // without testing the whole mesh again.
                for (const int t : changedNow)
                    triangles[Slot(t)].mark = keepTriangle[Slot(t)] ? 0 : 1;
                mesh.RemoveMarkedTriangles();
                if (triangles.size() + static_cast<std::size_t>(std::count(keepTriangle.begin(), keepTriangle.end(), 0)) != count) {
                    keptOpen.clear();
                    mesh.BuildNeighbours();
                    continue;
                }
                const auto renumbered = [&](int v) { return v >= 0 && Slot(v) < vertexNumber.size() ? vertexNumber[Slot(v)] : -1; };
                std::vector<std::pair<int, int>> pairsKept;
                for (const auto& [lo, hi] : pairs)
                    if (renumbered(lo) >= 0 && renumbered(hi) >= 0)
                        pairsKept.emplace_back(renumbered(lo), renumbered(hi));
                pairs = std::move(pairsKept);
                std::vector<int> changedKept;
                for (const int t : changedNow)
                    if (triangleNumber[Slot(t)] >= 0)
                        changedKept.push_back(triangleNumber[Slot(t)]);
                changedNow = std::move(changedKept);
                // The searches kept for the next pass, renumbered alike (in
                // order, so that the first vertex stays the first). Merged
                // vertices stay where they are, so a kept search whose edge
                // has its ends and vertex still is the first it can take
                // also after a merging pass (the ends and vertex checks and
                // the vertices gained take care of the rest): searching all
                // edges afresh after such a pass took a fifth of the stitch.
                std::vector<SOpenEdge> openKept;
                std::vector<SStitchFind> foundKept;
                for (std::size_t k = 0; k < keptOpen.size(); ++k) {
                    const int t = triangleNumber[Slot(keptOpen[k].triangle)];
                    const SStitchFind& f = kept[k];
                    const int ve = renumbered(f.ve), vr = renumbered(f.vr), x = renumbered(f.x);
                    if (t < 0 || ve < 0 || vr < 0 || (f.x >= 0 && x < 0))
                        continue;
                    openKept.push_back({t, keptOpen[k].slot});
                    foundKept.push_back({ve, vr, x});
                }
                keptOpen = std::move(openKept);
                kept = std::move(foundKept);
                std::vector<int> boundaryKept;
                for (const int v : keptBoundary)
                    if (renumbered(v) >= 0)
                        boundaryKept.push_back(renumbered(v));
                keptBoundary = std::move(boundaryKept);
            } else {
                for (const int t : changedNow)
                    triangles[Slot(t)].mark = 0;
            }
            std::sort(pairs.begin(), pairs.end());
            pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
            RelinkAfterSplits(mesh, changedNow, pairs);
            continue;
        }
        // Without a merge every vertex is its own target.
        if (merged)
            ResolveMergedCorners(triangles, target, [](std::size_t, const std::array<int, 3>&) {});
        const std::size_t unremoved = triangles.size();
        mesh.RemoveDegenerateTriangles();
        if (triangles.size() != unremoved)
            keptOpen.clear();
        mesh.BuildNeighbours();
        linked = true;
        if (!changed)
            return;
    }
}

} // namespace

void CTrirep::StitchBoundaryEdges(double tolerance, bool linkedAfresh)
{
    // Nearest gaps first: seams whose sides nearly coincide close at a
    // fraction of the tolerance, and their points leave the boundary before
    // the full tolerance could pull them onto a neighbour of their own
    // boundary or onto a seam that meets theirs at a shallow angle (a fillet
    // edge running into a plane's edge), which folded triangles away.
    bool linked = linkedAfresh;
    for (const double fraction : {1.0 / 16.0, 1.0 / 4.0, 1.0})
        StitchAtTolerance(*this, tolerance * fraction, linked);
}

// ---- clearing and orientation -----------------------------------------------------------

void CTrirep::Clear()
{
    ReleaseTextureLayers();
    triangles.clear();
    uvPoints.clear();
    vertices.clear();
    normals.clear();
    flags = 0;
}

void CTrirep::Reverse()
{
    ReleaseTextureLayers();
    for (CTripel& t : triangles)
        t.TurnOver();
    for (CVektor& n : normals)
        n = -n;
    flags &= ~GpuBuffersValid;
}

void CTrirep::ReleaseTextureLayers()
{
    const IsoLayerReleaseFunction release = GetIsoTextureLayerRelease();
    if (!release)
        return;
    std::vector<int> layers;
    for (CTripel& t : triangles) {
        if (t.layer > 0)
            layers.push_back(t.layer);
        t.layer = -1;
    }
    if (layers.empty())
        return;
    std::sort(layers.begin(), layers.end());
    layers.erase(std::unique(layers.begin(), layers.end()), layers.end());
    release(layers);
    flags &= ~(TilesAssigned | GpuBuffersValid);
}
