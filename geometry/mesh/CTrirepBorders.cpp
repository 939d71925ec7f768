// Coplanar regions and their outlines (planar faces for the exporters), and
// the border loops of the kept region of a (u,v) mesh (trim loops for the
// trimming by model loops). Every walk is bounded by the mesh size.

#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/MeshIndexMaps.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <list>
#include <memory>

namespace {

bool HasBorderEdge(const CTripel& t)
{
    return ((t.edgeFlags[0] | t.edgeFlags[1] | t.edgeFlags[2]) & EdgeBorder) != 0;
}

} // namespace

// Gives dropped triangles mark 1 and kept ones 0, so the walks below test one field for both
// dropped and already visited. MarksInverted says the marks still stand so; a walk that sets marks
// must clear it, or the next call returns early on stale marks.
void CTrirep::BringMarksToNotKept()
{
    if (flags & MarksInverted)
        return;
    for (CTripel& t : triangles)
        t.mark = t.kept ? 0 : 1;
    flags |= MarksInverted;
}

// ---- coplanar regions ---------------------------------------------------------------

int CTrirep::GroupCoplanarTriangles(double tolerance)
{
    std::vector<int> order(triangles.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::vector<double> area(triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i)
        area[i] = triangles[i].GetArea();
    // A region takes its plane from its seed, so large triangles come first and slivers last. The
    // stable sort keeps equal areas in index order, which makes the numbering repeatable.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return area[Slot(a)] > area[Slot(b)]; });
    BringMarksToNotKept();
    const int count = static_cast<int>(triangles.size());
    int regions = 0;
    std::vector<int> stack;
    for (const int first : order) {
        if (triangles[Slot(first)].mark)
            continue;
        const CTripel& seed = triangles[Slot(first)];
        // The seed's plane stays the reference for the whole region; measuring from neighbour to
        // neighbour would let a gentle curve creep into one region.
        const CVertex P = vertices.at(Slot(seed.vertexIndex[0]));
        const CVektor N = seed.GetNormal();
        ++regions;
        stack.assign(1, first);
        while (!stack.empty()) {
            CTripel& h = triangles[Slot(stack.back())];
            stack.pop_back();
            // Several neighbours can push the same triangle before it is popped; later copies end
            // here.
            if (h.mark)
                continue;
            h.mark = 1;
            h.scratch[0] = regions;
            for (const int n : h.neighbour) {
                if (n < 0 || n >= count || triangles[Slot(n)].mark)
                    continue;
                const CTripel& q = triangles[Slot(n)];
                const int j = q.SlotOfNeighbour(h.index);
                if (j < 0)
                    continue;
                // Slot j faces the shared edge, so this is the corner of q that h lacks. With a
                // tolerance of 0.01, an offset of 0.02 along N keeps q out, though a later seed
                // may still take it.
                const CVertex& far = vertices.at(Slot(q.vertexIndex[Slot(j)]));
                if (std::fabs(Dot(far - P, N)) < tolerance)
                    stack.push_back(n);
            }
        }
    }
    flags &= ~MarksInverted;
    return regions;
}

// Grows the region from one triangle, keeping the ring of edges around what is absorbed so far.
// Needs region numbers in scratch[0]; null when no kept triangle has this one. The caller owns the
// result.
CVertexArray* CTrirep::RegionOutline(int region)
{
    const auto inRegion = [&](const CTripel& t) { return t.kept && t.scratch[0] == region; };
    const auto first = std::find_if(triangles.begin(), triangles.end(), inRegion);
    if (first == triangles.end())
        return nullptr;
    BringMarksToNotKept();
    const int count = static_cast<int>(triangles.size());
    struct SEntry {
        int triangle, edge;
    };
    // Edge i faces corner i and runs from corner i+1 to i+2, so 0, 1, 2 go round as 1-2, 2-0, 0-1.
    // Inserting into or erasing from a list leaves iterators to other entries valid.
    std::list<SEntry> entries{{first->index, 0}, {first->index, 1}, {first->index, 2}};
    first->mark = 1;
    const auto across = [&](const SEntry& s) { return triangles[Slot(s.triangle)].neighbour[Slot(s.edge)]; };
    for (auto cursor = entries.begin(); cursor != entries.end();) {
        const int v = across(*cursor);
        // Marked means dropped or already absorbed. Such an edge stays in the ring, also where the
        // growing region meets itself around a hole.
        if (v < 0 || v >= count || !inRegion(triangles[Slot(v)]) || triangles[Slot(v)].mark) {
            ++cursor;
            continue;
        }
        CTripel& tv = triangles[Slot(v)];
        const int C = tv.SlotOfNeighbour(cursor->triangle);
        if (C < 0) {
            ++cursor;
            continue;
        }
        tv.mark = 1;
        // The run of entries (around the cursor) whose edges border v.
        auto begin = cursor, end = std::next(cursor);
        for (int k = 0; k < 2 && begin != entries.begin() && across(*std::prev(begin)) == v; ++k)
            --begin;
        for (int k = 0; k < 2 && end != entries.end() && across(*end) == v; ++k)
            ++end;
        const auto run = std::distance(begin, end);
        // One shared edge gives way to v's two others: with C = 0 the ring ran from v's corner 2
        // to 1 and now takes edges 1 and 2 by way of corner 0. The cursor goes back to the first
        // of them.
        if (run == 1) {
            *cursor = {v, (C + 2) % 3};
            cursor = entries.insert(cursor, {v, (C + 1) % 3});
        } else if (run == 2) {
            // The slots add up to 3, so shared slots 0 and 2 leave edge 1. The corner between the
            // shared edges drops out of the ring.
            const int c1 = tv.SlotOfNeighbour(begin->triangle);
            const int c2 = tv.SlotOfNeighbour(std::next(begin)->triangle);
            *begin = {v, 3 - c1 - c2};
            entries.erase(std::next(begin));
            cursor = begin;
        } else {
            cursor = entries.erase(begin, end);
        }
    }
    auto* outline = new CVertexArray();
    for (const SEntry& s : entries) {
        const CTripel& t = triangles[Slot(s.triangle)];
        outline->Add(vertices.at(Slot(t.vertexIndex[Slot((s.edge + 2) % 3)])));
    }
    // Repeating the first point closes the outline; an emptied ring gives an empty array, not
    // null.
    if (outline->GetSize() > 0)
        outline->Add((*outline)[0]);
    flags &= ~MarksInverted;
    return outline;
}

// ---- border loops of the kept region ---------------------------------------------------

CVertexMatrix* CTrirep::ExtractBorderPolylines()
{
    ClassifyTrimRegions();
    BringMarksToNotKept();
    std::unique_ptr<CVertexMatrix> result(new CVertexMatrix());
    // Every round marks at least the traced triangle.
    for (std::size_t round = 0; round <= triangles.size(); ++round) {
        const int b = FindFirstBorderTriangle();
        if (b < 0)
            break;
        triangles[Slot(b)].mark = 1;
        if (CVertexArray* loop = TraceBorderLoop(b)) {
            result->Add(std::move(*loop));
            delete loop;
        }
        // Further loops of the same region, such as holes. Marks carry over between the calls, so
        // each search moves on to another loop.
        for (std::size_t more = 0; more <= triangles.size(); ++more) {
            CVertexArray* next = NextBorderLoopInRegion(b);
            if (!next)
                break;
            result->Add(std::move(*next));
            delete next;
        }
    }
    flags &= ~MarksInverted;
    return result->IsEmpty() ? nullptr : result.release();
}

// Follows the border from the triangle's first border edge, turning about each point through its
// fan to the next border edge. Corner orders must agree across shared edges. The caller owns the
// result.
CVertexArray* CTrirep::TraceBorderLoop(int triangle)
{
    const int count = static_cast<int>(triangles.size());
    if (triangle < 0 || triangle >= count)
        return nullptr;
    int p = triangle;
    int a = -1;
    for (int i = 0; i < 3 && a < 0; ++i)
        if (triangles[Slot(p)].edgeFlags[Slot(i)] & EdgeBorder)
            a = i;
    if (a < 0)
        return nullptr;
    const int s = triangles[Slot(p)].uvIndex[Slot((a + 2) % 3)];
    auto loop = std::make_unique<CVertexArray>();
    loop->Reserve(50);
    loop->Add(uvPoints.at(Slot(s)));
    // A manifold border closes after at most three steps per triangle.
    bool closed = false;
    for (int steps = 0; steps <= 3 * count + 3 && !closed; ++steps) {
        CTripel& t = triangles[Slot(p)];
        const int n = t.neighbour[Slot(a)];
        int f = a;
        const int back = (n >= 0 && n < count) ? triangles[Slot(n)].SlotOfNeighbour(p) : -1;
        // An edge whose neighbour is absent or does not link back counts as border, since the walk
        // cannot cross it.
        if (back < 0 || (t.edgeFlags[Slot(a)] & EdgeBorder)) {
            const int point = t.uvIndex[Slot((a + 1) % 3)];
            loop->Add(uvPoints.at(Slot(point)));
            t.mark = 1;
            closed = point == s;
        } else {
            p = n;
            f = back;
        }
        // The next edge is the other one at the turning point: after border edge 0, which adds
        // corner 1, comes edge 2 between corners 0 and 1. The step also holds after a crossing,
        // because n runs the shared edge the other way.
        a = (f + 2) % 3;
    }
    flags &= ~MarksInverted;
    if (!closed)
        return nullptr;
    loop->RemoveClosePoints(1e-6);
    loop->RemoveCollinear(1e-6);
    // A triangle already takes four points, its start being repeated at the end.
    if (loop->GetSize() < 4)
        return nullptr;
    return loop.release();
}

CVertexArray* CTrirep::NextBorderLoopInRegion(int triangle)
{
    const int count = static_cast<int>(triangles.size());
    if (triangle < 0 || triangle >= count)
        return nullptr;
    // Kept apart from mark: triangles marked by earlier calls are not traced again, but the flood
    // must still pass through them to reach loops beyond.
    std::vector<char> visited(triangles.size(), 0);
    std::vector<int> stack{triangle};
    CVertexArray* found = nullptr;
    while (!stack.empty() && !found) {
        const int h = stack.back();
        stack.pop_back();
        visited[Slot(h)] = 1;
        CTripel& t = triangles[Slot(h)];
        if (!t.mark) {
            t.mark = 1;
            if (HasBorderEdge(t)) {
                found = TraceBorderLoop(h);
                if (found)
                    break;
                continue;
            }
        }
        for (int i = 0; i < 3; ++i) {
            const int n = t.neighbour[Slot(i)];
            if (n >= 0 && n < count && !visited[Slot(n)] && !(t.edgeFlags[Slot(i)] & EdgeBorder))
                stack.push_back(n);
        }
    }
    flags &= ~MarksInverted;
    return found;
}
