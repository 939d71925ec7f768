#include "geometry/mesh/MeshOrientation.h"

#include "geometry/core/BoundingBox.h"
#include "geometry/core/ScratchBuffer.h"
#include "geometry/mesh/CTrirep.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

std::size_t At(int i)
{
    return static_cast<std::size_t>(i);
}

// One triangle side, its ends sorted; forward when the triangle runs it from
// the lower to the higher vertex index.
struct SSide {
    int lo;
    int hi;
    int triangle;
    bool forward;
};

// The triangle across a side, and whether the two run it the same way (then
// one of them must be turned).
struct SMate {
    int triangle = -1;
    bool sameWay = false;
};

bool HasThreeCorners(const CTripel& t, std::size_t vertexCount)
{
    const auto& v = t.vertexIndex;
    for (const int i : v)
        if (i < 0 || At(i) >= vertexCount)
            return false;
    return v[0] != v[1] && v[1] != v[2] && v[0] != v[2];
}

// Stable counting sort of the sides by one end (lo or hi), each below count.
void CountingSortSides(std::vector<SSide>& sides, std::vector<SSide>& scratch, std::size_t count, int SSide::*end)
{
    std::vector<std::size_t> first(count + 1, 0);
    for (const SSide& side : sides)
        ++first[At(side.*end) + 1];
    for (std::size_t k = 1; k <= count; ++k)
        first[k] += first[k - 1];
    if (scratch.capacity() < sides.size())
        kest::ReserveMapped(scratch, sides.size());
    scratch.resize(sides.size());
    for (const SSide& side : sides)
        scratch[first[At(side.*end)]++] = side;
    sides.swap(scratch);
}

void SortSidesByEnds(std::vector<SSide>& sides, std::size_t vertexCount)
{
    std::vector<SSide> scratch;
    CountingSortSides(sides, scratch, vertexCount, &SSide::hi);
    CountingSortSides(sides, scratch, vertexCount, &SSide::lo);
}

// Mates of every side (three a triangle), or false when a side is held by
// one triangle or by more than two. Leniently, such a side gets no mate
// (triangle -1) instead.
bool FindMates(const CTrirep& mesh, const std::vector<char>& used, std::vector<SMate>& mates, bool lenient)
{
    // Written fresh, as the sort's scratch and the mates below: mapped ahead.
    std::vector<SSide> sides;
    kest::ReserveMapped(sides, 3 * mesh.triangles.size());
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        if (!used[t])
            continue;
        const auto& v = mesh.triangles[t].vertexIndex;
        for (int i = 0; i < 3; ++i) {
            const int a = v[At((i + 1) % 3)];
            const int b = v[At((i + 2) % 3)];
            sides.push_back({std::min(a, b), std::max(a, b), static_cast<int>(t), a < b});
        }
    }
    // By ends, then triangle: the sides come in triangle order, and two
    // stable counting passes (higher end, then lower) keep it among sides
    // with the same ends. The ends are vertex numbers (the used triangles'
    // corners are), and a comparison sort of a large welded mesh's sides
    // took most of orienting it.
    SortSidesByEnds(sides, mesh.vertices.size());
    kest::ReserveMapped(mates, 3 * mesh.triangles.size());
    mates.assign(3 * mesh.triangles.size(), SMate{});
    std::vector<int> filled(mesh.triangles.size(), 0);
    for (std::size_t k = 0; k < sides.size();) {
        std::size_t end = k + 1;
        while (end < sides.size() && sides[end].lo == sides[k].lo && sides[end].hi == sides[k].hi)
            ++end;
        if (end - k != 2) {
            if (!lenient)
                return false;
            for (std::size_t j = k; j < end; ++j)
                mates[3 * At(sides[j].triangle) + At(filled[At(sides[j].triangle)]++)] = SMate{};
            k = end;
            continue;
        }
        const SSide& p = sides[k];
        const SSide& q = sides[k + 1];
        const bool sameWay = p.forward == q.forward;
        mates[3 * At(p.triangle) + At(filled[At(p.triangle)]++)] = {q.triangle, sameWay};
        mates[3 * At(q.triangle) + At(filled[At(q.triangle)]++)] = {p.triangle, sameWay};
        k = end;
    }
    return true;
}

// Six times the signed volume of the triangle's tetrahedron on the origin.
double SixVolume(const CTrirep& mesh, const CTripel& t, const CVertex& origin)
{
    const CVertex& a = mesh.vertices[At(t.vertexIndex[0])];
    const CVertex& b = mesh.vertices[At(t.vertexIndex[1])];
    const CVertex& c = mesh.vertices[At(t.vertexIndex[2])];
    return Dot(a - origin, Cross(b - origin, c - origin));
}

struct SShell {
    std::vector<int> triangles;
    BoundingBox box;
    std::vector<CVertex> samples;  // points on the shell (triangle centroids)
};

// Whether the ray from P along the direction passes through the triangle
// (Moeller-Trumbore, hits behind P not counted).
bool RayHits(const CVertex& P, const CVektor& d, const CVertex& a, const CVertex& b, const CVertex& c)
{
    const CVektor e1 = b - a;
    const CVektor e2 = c - a;
    const CVektor p = Cross(d, e2);
    const double det = Dot(e1, p);
    if (std::abs(det) < 1e-300)
        return false;
    const CVektor s = P - a;
    const double u = Dot(s, p) / det;
    if (u < 0.0 || u > 1.0)
        return false;
    const CVektor q = Cross(s, e1);
    const double v = Dot(d, q) / det;
    if (v < 0.0 || u + v > 1.0)
        return false;
    return Dot(e2, q) / det > 0.0;
}

// Whether the point lies inside the closed shell: the parity of its
// crossings along a ray in a direction no model is likely to line up with.
bool Encloses(const CTrirep& mesh, const SShell& shell, const CVertex& P)
{
    const CVektor d = Normalized(CVektor(0.5377, 0.4226, 0.7291));
    bool inside = false;
    for (const int t : shell.triangles) {
        const auto& v = mesh.triangles[At(t)].vertexIndex;
        if (RayHits(P, d, mesh.vertices[At(v[0])], mesh.vertices[At(v[1])], mesh.vertices[At(v[2])]))
            inside = !inside;
    }
    return inside;
}

bool BoxContains(const BoundingBox& box, const CVertex& p)
{
    return p.x >= box.xmin && p.x <= box.xmax && p.y >= box.ymin && p.y <= box.ymax && p.z >= box.zmin &&
           p.z <= box.zmax;
}

// Whether the shell lies wholly inside the other: every sample of it is.
// Shells that cross each other (bodies of a face set that overlap) are no
// cavity of one another, and some sample shows it.
bool LiesInside(const CTrirep& mesh, const SShell& shell, const SShell& other)
{
    for (const CVertex& p : shell.samples)
        if (!BoxContains(other.box, p) || !Encloses(mesh, other, p))
            return false;
    return true;
}

CVertex Centroid(const CTrirep& mesh, const CTripel& t)
{
    return (1.0 / 3.0) * (mesh.vertices[At(t.vertexIndex[0])] + mesh.vertices[At(t.vertexIndex[1])] +
                          mesh.vertices[At(t.vertexIndex[2])]);
}

} // namespace

double EnclosedVolume(const CTrirep& mesh)
{
    double six = 0.0;
    for (const CTripel& t : mesh.triangles)
        if (HasThreeCorners(t, mesh.vertices.size()))
            six += SixVolume(mesh, t, CVertex(0, 0, 0));
    return six / 6.0;
}

namespace {

// The turns that orient the mesh outward (1 for a triangle to turn, 0 to
// keep, -1 for one left out); empty when a strict orientation fails.
std::vector<std::int8_t> Turns(const CTrirep& mesh, bool lenient)
{
    const std::size_t count = mesh.triangles.size();
    std::vector<char> used(count);
    for (std::size_t t = 0; t < count; ++t)
        used[t] = HasThreeCorners(mesh.triangles[t], mesh.vertices.size()) ? 1 : 0;
    std::vector<SMate> mates;
    if (!FindMates(mesh, used, mates, lenient))
        return {};

    // Flood each shell from its first triangle: a mate that runs the shared
    // side the same way gets the other turn.
    std::vector<std::int8_t> turn(count, -1);
    std::vector<SShell> shells;
    std::vector<int> front;
    for (std::size_t seed = 0; seed < count; ++seed) {
        if (!used[seed] || turn[seed] >= 0)
            continue;
        SShell shell;
        turn[seed] = 0;
        front.assign(1, static_cast<int>(seed));
        while (!front.empty()) {
            const int t = front.back();
            front.pop_back();
            shell.triangles.push_back(t);
            for (std::size_t k = 0; k < 3; ++k) {
                const SMate& m = mates[3 * At(t) + k];
                if (m.triangle < 0)
                    continue;
                const std::int8_t wanted = static_cast<std::int8_t>(turn[At(t)] ^ (m.sameWay ? 1 : 0));
                if (turn[At(m.triangle)] < 0) {
                    turn[At(m.triangle)] = wanted;
                    front.push_back(m.triangle);
                } else if (turn[At(m.triangle)] != wanted && !lenient) {
                    return {};
                }
            }
        }
        shells.push_back(std::move(shell));
    }

    // Each shell outward on its own; the volume is taken about a point of
    // the shell, which keeps far-off parts from losing digits.
    std::vector<double> volume(shells.size(), 0.0);
    for (std::size_t s = 0; s < shells.size(); ++s) {
        SShell& shell = shells[s];
        const CTripel& first = mesh.triangles[At(shell.triangles.front())];
        const CVertex origin = mesh.vertices[At(first.vertexIndex[0])];
        const std::size_t sampleCount = std::min<std::size_t>(shell.triangles.size(), 7);
        for (std::size_t k = 0; k < sampleCount; ++k)
            shell.samples.push_back(
                Centroid(mesh, mesh.triangles[At(shell.triangles[k * shell.triangles.size() / sampleCount])]));
        for (const int t : shell.triangles) {
            const CTripel& tri = mesh.triangles[At(t)];
            volume[s] += turn[At(t)] ? -SixVolume(mesh, tri, origin) : SixVolume(mesh, tri, origin);
            for (const int v : tri.vertexIndex)
                shell.box.Grow(mesh.vertices[At(v)]);
        }
    }
    // A shell inside an odd number of others bounds a cavity: its normals
    // point into the hollow, out of the material around it.
    for (std::size_t s = 0; s < shells.size(); ++s) {
        int around = 0;
        for (std::size_t o = 0; o < shells.size(); ++o)
            if (o != s && LiesInside(mesh, shells[s], shells[o]))
                ++around;
        const bool cavity = around % 2 == 1;
        if ((volume[s] < 0.0) != cavity && volume[s] != 0.0)
            for (const int t : shells[s].triangles)
                turn[At(t)] = static_cast<std::int8_t>(turn[At(t)] ^ 1);
    }

    return turn;
}

void ApplyTurns(CTrirep& mesh, const std::vector<std::int8_t>& turn)
{
    bool turned = false;
    for (std::size_t t = 0; t < turn.size() && t < mesh.triangles.size(); ++t)
        if (turn[t] == 1) {
            CTripel& tri = mesh.triangles[t];
            tri.TurnOver();
            std::swap(tri.texCoord[0], tri.texCoord[1]);
            turned = true;
        }
    if (turned)
        mesh.flags &= ~(NormalsValid | EdgesClassified | GpuBuffersValid);
}

} // namespace

bool OrientClosedMesh(CTrirep& mesh)
{
    const std::vector<std::int8_t> turn = Turns(mesh, false);
    if (turn.empty())
        return false;
    ApplyTurns(mesh, turn);
    return true;
}

std::vector<std::int8_t> OutwardTurns(const CTrirep& mesh)
{
    return Turns(mesh, true);
}

void OrientMeshOutward(CTrirep& mesh)
{
    ApplyTurns(mesh, Turns(mesh, true));
}
