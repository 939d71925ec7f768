// Topology of the mesh: incidence tables, neighbour links, freedom masks,
// local splits and the walk towards a (u,v) point.

#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/MeshIndexMaps.h"

#include "geometry/mesh/CSparseMatrix.h"
#include "geometry/mesh/TrianglesAtPoints.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

double Cross2D(const CVertex& p, const CVertex& q)
{
    return p.x * q.y - p.y * q.x;
}

} // namespace

// ---- incidence tables -----------------------------------------------------------

CSparseMatrix* CTrirep::BuildIncidence(std::array<int, 3> CTripel::*triple) const
{
    const int largest = LargestIndex(triangles, triple);
    auto matrix = std::make_unique<CSparseMatrix>(static_cast<std::uint32_t>(std::max(largest + 1, 1)),
                                                  static_cast<std::uint32_t>(triangles.size()));
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (const int i : triangles[t].*triple)
            if (i >= 0)
                matrix->At(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(t)) = 1;
    matrix->Flush();
    return matrix.release();
}

CSparseMatrix* CTrirep::BuildVertexIncidence() const
{
    return BuildIncidence(&CTripel::vertexIndex);
}

CSparseMatrix* CTrirep::BuildUVIncidence() const
{
    return BuildIncidence(&CTripel::uvIndex);
}

CSparseMatrix* CTrirep::BuildUVEdgeMatrix() const
{
    const int size = std::max(LargestIndex(triangles, &CTripel::uvIndex) + 1, 1);
    auto matrix = std::make_unique<CSparseMatrix>(static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size));
    for (const CTripel& t : triangles) {
        for (int i = 0; i < 3; ++i) {
            int a = t.uvIndex[Slot((i + 2) % 3)];
            int b = t.uvIndex[Slot((i + 1) % 3)];
            // Interior edges come from the triangle that runs them upwards,
            // border edges always.
            if (t.neighbour[Slot(i)] < 0 && b < a)
                std::swap(a, b);
            if (a >= 0 && a < b) {
                matrix->At(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)) = 1;
                matrix->At(static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(a)) = 1;
            }
        }
    }
    matrix->Flush();
    return matrix.release();
}

// ---- neighbour links ----------------------------------------------------------------

void CTrirep::BuildNeighboursBy(std::array<int, 3> CTripel::*triple, bool skipCollapsedEdges)
{
    for (CTripel& t : triangles)
        t.neighbour = {-1, -1, -1};
    if (triangles.empty())
        return;
    // The corners and links in arrays of their own: the search reads the
    // corners of triangles all over the mesh, and whole triangles are
    // fifteen times their size.
    const int count = static_cast<int>(triangles.size());
    std::vector<std::array<int, 3>> corners(Slot(count));
    for (int t = 0; t < count; ++t)
        corners[Slot(t)] = triangles[Slot(t)].*triple;
    std::vector<std::array<int, 3>> links(Slot(count), {-1, -1, -1});
    // An edge's other triangle is sought among those of its end that has
    // fewer: the centre of a fan (the end face of a turned part) lies in
    // every triangle of it, and reading all of them for each of them took
    // time growing with their square. Both lists ascend, and the triangle
    // sought holds both ends, so either list gives the same first one.
    const STrianglesAtPoints around(corners);
    for (int t = 0; t < count; ++t) {
        for (int i = 0; i < 3; ++i) {
            if (links[Slot(t)][Slot(i)] != -1)
                continue;
            const int a = corners[Slot(t)][Slot((i + 2) % 3)];
            const int b = corners[Slot(t)][Slot((i + 1) % 3)];
            if (a < 0 || b < 0 || (skipCollapsedEdges && a == b))
                continue;
            const int fewer = around.Count(b) < around.Count(a) ? b : a;
            // The list ascends: start past the triangles up to t.
            for (const int* k = std::upper_bound(around.Begin(fewer), around.End(fewer), t); k != around.End(fewer); ++k) {
                const int c = *k;
                const std::array<int, 3>& other = corners[Slot(c)];
                const int j = CTripel::CornerOf(other, b);
                if (j < 0)
                    continue;
                // The corner holding a must differ from the one holding b
                // (a collapsed edge may name one point twice).
                int m = -1;
                for (int q = 0; q < 3; ++q)
                    if (q != j && other[Slot(q)] == a)
                        m = q;
                if (m < 0)
                    continue;
                links[Slot(t)][Slot(i)] = c;
                links[Slot(c)][Slot(3 - j - m)] = t;
                break;
            }
        }
    }
    for (int t = 0; t < count; ++t)
        triangles[Slot(t)].neighbour = links[Slot(t)];
}

void CTrirep::BuildNeighbours()
{
    BuildNeighboursBy(&CTripel::vertexIndex, true);
}

void CTrirep::BuildUVNeighbours()
{
    BuildNeighboursBy(&CTripel::uvIndex, false);
}

std::vector<std::pair<int, int>> CTrirep::GetAdjacentPairs() const
{
    std::vector<std::pair<int, int>> pairs;
    if (triangles.empty())
        return pairs;
    pairs.reserve(triangles.size() + uvPoints.size());
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (const int m : triangles[t].neighbour)
            if (m >= static_cast<int>(t))
                pairs.emplace_back(static_cast<int>(t), m);
    return pairs;
}

int CTrirep::ComputeFreedomMasks()
{
    const int largest = LargestIndex(triangles, &CTripel::uvIndex);
    if (largest < 0)
        return 0;
    std::vector<int> mask(static_cast<std::size_t>(largest) + 1, 3);
    for (const CTripel& t : triangles) {
        for (int i = 0; i < 3; ++i) {
            const std::uint16_t f = t.edgeFlags[Slot(i)];
            if (!(f & EdgeFlipConstrained))
                continue;
            int allowed = 0;
            if (f & EdgeBorder)
                allowed = 0;
            else if (f & EdgeIsoV)
                allowed = (f & EdgeIsoU) ? 0 : 1;
            else if (f & EdgeIsoU)
                allowed = 2;
            for (const int corner : {(i + 1) % 3, (i + 2) % 3}) {
                const int p = t.uvIndex[Slot(corner)];
                if (p >= 0)
                    mask[Slot(p)] &= allowed;
            }
        }
    }
    for (CTripel& t : triangles)
        for (int k = 0; k < 3; ++k) {
            const int p = t.uvIndex[Slot(k)];
            t.scratch[Slot(k)] = p >= 0 ? mask[Slot(p)] : 0;
        }
    return static_cast<int>(std::count_if(mask.begin(), mask.end(), [](int m) { return m != 0; }));
}

// ---- local splits ---------------------------------------------------------------------

int CTrirep::AppendCopyOf(int t)
{
    const CTripel copy = triangles.at(Slot(t));
    triangles.push_back(copy);
    CTripel& added = triangles.back();
    added.index = static_cast<int>(triangles.size() - 1);
    added.owner = this;
    return added.index;
}

void CTrirep::SplitTriangleAtUVPoint(int t, int p)
{
    if (p < 0 || Slot(p) >= uvPoints.size())
        throw std::out_of_range("split point is no (u,v) point of the mesh");
    const CTripel old = triangles.at(Slot(t));
    const int n = AppendCopyOf(t);
    const int n1 = AppendCopyOf(t);
    const int m1 = old.neighbour[1];
    const int m2 = old.neighbour[2];

    CTripel& a = triangles[Slot(t)];
    a.uvIndex[0] = p;
    a.neighbour = {old.neighbour[0], n, n1};
    CTripel& b = triangles[Slot(n)];
    b.uvIndex[1] = p;
    b.neighbour = {t, m1, n1};
    CTripel& c = triangles[Slot(n1)];
    c.uvIndex[2] = p;
    c.neighbour = {t, n, m2};
    for (const auto& [tri, s0, s1] : {std::tuple{&a, 1, 2}, std::tuple{&b, 0, 2}, std::tuple{&c, 0, 1}}) {
        tri->edgeFlags[Slot(s0)] = tri->edgeFlags[Slot(s1)] = 0;
        tri->scratch[Slot(s0)] = tri->scratch[Slot(s1)] = 0;
    }
    const auto repoint = [&](int at, int to) {
        if (at < 0 || Slot(at) >= triangles.size())
            return;
        CTripel& m = triangles[Slot(at)];
        const int slot = m.SlotOfNeighbour(t);
        if (slot >= 0)
            m.neighbour[Slot(slot)] = to;
    };
    repoint(m1, n);
    repoint(m2, n1);
}

void CTrirep::SplitEdge(int t, int e, int point, std::array<int, 3> CTripel::*triple)
{
    if (e < 0 || e > 2)
        throw std::out_of_range("edge number out of range");
    const int count = static_cast<int>(triangles.size());
    const int q = triangles.at(Slot(t)).neighbour[Slot(e)];
    int r = -1;
    if (q >= 0) {
        if (q >= count)
            throw std::out_of_range("neighbour index out of range");
        r = triangles[Slot(q)].SlotOfNeighbour(t);
        // A neighbour that does not list t leaves no slot to re-point.
        if (r < 0)
            throw std::runtime_error("broken neighbour link: the neighbour does not list the triangle");
    }
    const auto repoint = [&](int at, int from, int to) {
        if (at < 0 || Slot(at) >= triangles.size())
            return;
        CTripel& m = triangles[Slot(at)];
        const int slot = m.SlotOfNeighbour(from);
        if (slot >= 0)
            m.neighbour[Slot(slot)] = to;
    };

    const int e1 = (e + 1) % 3, e2 = (e + 2) % 3;
    const int n = AppendCopyOf(t);
    {
        CTripel& a = triangles[Slot(t)];
        const int oldAcross = a.neighbour[Slot(e2)];
        (a.*triple)[Slot(e1)] = point;
        a.neighbour[Slot(e2)] = n;
        a.edgeFlags[Slot(e2)] = 0;
        a.scratch[Slot(e2)] = 0;
        CTripel& b = triangles[Slot(n)];
        (b.*triple)[Slot(e2)] = point;
        b.neighbour[Slot(e1)] = t;
        b.edgeFlags[Slot(e1)] = 0;
        b.scratch[Slot(e1)] = 0;
        repoint(oldAcross, t, n);
    }
    if (q < 0)
        return;
    const int r1 = (r + 1) % 3, r2 = (r + 2) % 3;
    const int bq = AppendCopyOf(q);
    triangles[Slot(n)].neighbour[Slot(e)] = bq;
    CTripel& qq = triangles[Slot(q)];
    const int oldAcrossQ = qq.neighbour[Slot(r1)];
    (qq.*triple)[Slot(r2)] = point;
    qq.neighbour[Slot(r1)] = bq;
    qq.edgeFlags[Slot(r1)] = 0;
    qq.scratch[Slot(r1)] = 0;
    CTripel& b = triangles[Slot(bq)];
    (b.*triple)[Slot(r1)] = point;
    b.neighbour[Slot(r2)] = q;
    b.edgeFlags[Slot(r2)] = 0;
    b.scratch[Slot(r2)] = 0;
    b.neighbour[Slot(r)] = n;
    repoint(oldAcrossQ, q, bq);
}

void CTrirep::SplitEdgeAtUVPoint(int t, int e, int p)
{
    if (p < 0 || Slot(p) >= uvPoints.size())
        throw std::out_of_range("split point is no (u,v) point of the mesh");
    SplitEdge(t, e, p, &CTripel::uvIndex);
}

void CTrirep::SplitEdgeAtVertex(int t, int e, int v)
{
    if (v < 0 || Slot(v) >= vertices.size())
        throw std::out_of_range("split point is no vertex of the mesh");
    SplitEdge(t, e, v, &CTripel::vertexIndex);
}

// ---- point location ------------------------------------------------------------------

int CTrirep::WalkToUVPoint(int p, int start) const
{
    const CVertex& P = uvPoints.at(Slot(p));
    const int count = static_cast<int>(triangles.size());
    if (count == 0)
        return -1;
    int current = start < 0 ? 0 : start;
    if (current >= count)
        throw std::out_of_range("walk start outside the triangle list");
    int excluded = current;
    // A walk on a sound triangulation visits each triangle at most once; a
    // longer one runs in a cycle of broken links and stops where it is.
    for (int steps = 0; steps <= count; ++steps) {
        const CTripel& t = triangles[Slot(current)];
        if (CTripel::CornerOf(t.uvIndex, p) >= 0)
            return current;
        int best = -1;
        double bestWeight = -1.0;
        for (int i = 0; i < 3; ++i) {
            const int n = t.neighbour[Slot(i)];
            // A link out of the list is broken: that way is closed.
            if (n < 0 || n >= count)
                continue;
            const CVertex& A = uvPoints.at(Slot(t.uvIndex[Slot((i + 1) % 3)]));
            const CVertex& B = uvPoints.at(Slot(t.uvIndex[Slot((i + 2) % 3)]));
            if (!(Cross2D(B - P, A - P) > 0.0))
                continue;
            if (n == excluded)
                break;
            const double weight = SquaredDistance(A, P) + SquaredDistance(B, P);
            if (weight > bestWeight) {
                bestWeight = weight;
                best = n;
            }
        }
        if (best < 0)
            break;
        excluded = current;
        current = best;
    }
    // The greedy walk gets stuck behind holes and concave borders, and on
    // broken links; callers need a triangle with p as a corner, so look for
    // one before giving up where the walk stopped.
    for (int i = 0; i < count; ++i)
        if (CTripel::CornerOf(triangles[Slot(i)].uvIndex, p) >= 0)
            return i;
    return current;
}
