// Edge flips of two adjacent triangles and their tests.

#include "geometry/mesh/CTripel.h"

#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/MeshIndexMaps.h"

#include <cmath>

namespace {

// Exchanges the shared edge of two adjacent triangles for the other diagonal of their
// quadrilateral, and decides when that is allowed or useful. FindMate is the common entry: it
// yields the triangle across an edge and the slot there that points back, and the flips and tests
// do nothing without it. CanFlip and the Delaunay and normal tests only read; Flip rewires
// corners, neighbours and flags in place without testing validity itself. The code relies on each
// triangle's index being its position in the owner's list, and on neighbours naming each other.
constexpr double kOneDegree = 0.017453292519943295;

const CVertex& Uv(const CTrirep& mesh, int index)
{
    return mesh.uvPoints.at(static_cast<std::size_t>(index));
}

const CVertex& Xyz(const CTrirep& mesh, int index)
{
    return mesh.vertices.at(static_cast<std::size_t>(index));
}

double Cross2D(const CVertex& p, const CVertex& q)
{
    return p.x * q.y - p.y * q.x;
}

double UvArea(const CVertex& a, const CVertex& b, const CVertex& c)
{
    return Cross2D(b - a, c - a) / 2.0;
}

// Re-points the slot of triangle `at` that names `from` to `to`.
void Repoint(CTrirep& mesh, int at, int from, int to)
{
    if (at < 0)
        return;
    CTripel& t = mesh.triangles.at(Slot(at));
    const int slot = t.SlotOfNeighbour(from);
    if (slot >= 0)
        t.neighbour[Slot(slot)] = to;
}

// A left-only edge becomes right-only and the reverse; an edge with both sides or neither stays as
// it is, and so do the other flags.
std::uint16_t SwapSides(std::uint16_t flags)
{
    const std::uint16_t sides = EdgeLeftSide | EdgeRightSide;
    std::uint16_t swapped = flags & ~sides;
    if (flags & EdgeLeftSide)
        swapped |= EdgeRightSide;
    if (flags & EdgeRightSide)
        swapped |= EdgeLeftSide;
    return swapped;
}

} // namespace

// The returned pointer leads into the owner's triangle list, so it must not be kept across a
// change of the list's size. A neighbour entry that names the triangle itself counts as no mate.
bool CTripel::FindMate(int e, CTripel*& mate, int& slot) const
{
    mate = nullptr;
    slot = -1;
    if (!owner || e < 0 || e > 2)
        return false;
    const int n = neighbour[Slot(e)];
    if (n < 0 || n == index)
        return false;
    CTripel& other = owner->triangles.at(Slot(n));
    const int k = other.SlotOfNeighbour(index);
    if (k < 0)
        return false;
    mate = &other;
    slot = k;
    return true;
}

bool CTripel::CanFlip(int e) const
{
    CTripel* mate;
    int k;
    if (!FindMate(e, mate, k))
        return false;
    if (edgeFlags[Slot(e)] & (EdgeBorder | EdgeKnotLine))
        return false;
    const CVertex& P = Uv(*owner, uvIndex[Slot(e)]);
    const CVertex& Q = Uv(*owner, mate->uvIndex[Slot(k)]);
    const CVertex& c1 = Uv(*owner, uvIndex[Slot((e + 1) % 3)]);
    const CVertex& c2 = Uv(*owner, uvIndex[Slot((e + 2) % 3)]);
    // These are the two triangles the flip would create. Both areas are positive only if the new
    // diagonal runs inside the quadrilateral: P (0,0), Q (1,1), c1 (1,0), c2 (0,1) gives 0.5 and
    // 0.5.
    return UvArea(P, Q, c2) > 1e-12 && UvArea(Q, P, c1) > 1e-12;
}

// Before the flip this triangle has P at e, S at e1 and U at e2, and the mate has Q at k, U at k1
// and S at k2. Replacing S here by Q and U in the mate by P leaves P, Q, U and Q, P, S with their
// winding kept. The new edge P-Q lies opposite e2 and k2.
void CTripel::Flip(int e)
{
    CTripel* mate;
    int k;
    if (!FindMate(e, mate, k))
        return;
    CTrirep& mesh = *owner;
    const int t = index;
    const int n = mate->index;
    const int e1 = (e + 1) % 3, e2 = (e + 2) % 3;
    const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
    // Read before the slots are overwritten: c lies across P-S, which goes to the mate, and d
    // across Q-U, which comes to this triangle.
    const int c = neighbour[Slot(e2)];
    const int d = mate->neighbour[Slot(k2)];

    uvIndex[Slot(e1)] = mate->uvIndex[Slot(k)];
    vertexIndex[Slot(e1)] = mate->vertexIndex[Slot(k)];
    normalIndex[Slot(e1)] = mate->normalIndex[Slot(k)];
    mate->uvIndex[Slot(k1)] = uvIndex[Slot(e)];
    mate->vertexIndex[Slot(k1)] = vertexIndex[Slot(e)];
    mate->normalIndex[Slot(k1)] = normalIndex[Slot(e)];

    neighbour[Slot(e)] = d;
    neighbour[Slot(e2)] = n;
    mate->neighbour[Slot(k)] = c;
    mate->neighbour[Slot(k2)] = t;
    if (c != n)
        Repoint(mesh, c, t, n);
    if (d != t)
        Repoint(mesh, d, n, t);

    const std::uint16_t ownOld = edgeFlags[Slot(e2)];
    edgeFlags[Slot(e)] = mate->edgeFlags[Slot(k2)];
    mate->edgeFlags[Slot(k)] = ownOld;
    // The new diagonal starts without flags, and those of the old shared edge are gone; a caller
    // that needs them must read them before the flip.
    edgeFlags[Slot(e2)] = 0;
    mate->edgeFlags[Slot(k2)] = 0;
}

bool CTripel::FlipIfNotDelaunayUV(int e)
{
    if (e < 0 || e > 2 || neighbour[Slot(e)] < 0)
        return false;
    if (edgeFlags[Slot(e)] & EdgeFlipConstrained)
        return false;
    if ((edgeFlags[0] & edgeFlags[1] & edgeFlags[2] & EdgeGrid) != 0)
        return false;
    if (!CanFlip(e))
        return false;
    CTripel* mate;
    int k;
    // Cannot fail here, because CanFlip has just found the same mate.
    FindMate(e, mate, k);
    const CVertex& c0 = Uv(*owner, uvIndex[0]);
    const CVertex& c1 = Uv(*owner, uvIndex[1]);
    const CVertex& c2 = Uv(*owner, uvIndex[2]);
    const CVertex& Q = Uv(*owner, mate->uvIndex[Slot(k)]);
    const double g = c0.x * c0.x + c0.y * c0.y;
    const double h = c1.x * c1.x + c1.y * c1.y - g;
    const double l = c2.x * c2.x + c2.y * c2.y - g;
    const double det = (h * (c2.y - c0.y) - l * (c1.y - c0.y)) * (Q.x - c0.x) -
                       (h * (c2.x - c0.x) - l * (c1.x - c0.x)) * (Q.y - c0.y) +
                       (Q.x * Q.x + Q.y * Q.y - g) * ((c1.y - c0.y) * (c2.x - c0.x) - (c1.x - c0.x) * (c2.y - c0.y));
    // Positive when Q lies inside the circle through c0, c1, c2. For (0,0), (1,0), (0,1) the
    // determinant is x + y - x*x - y*y: Q = (0.9, 0.9) gives 0.18 and flips, Q = (1, 1) lies on
    // the circle, gives 0 and stays. Without the margin, four points on one circle could flip back
    // and forth.
    if (!(det > 1e-12))
        return false;
    Flip(e);
    return true;
}

// Lays both triangles flat around the shared edge S-U, using just positions along the edge and
// distances from it, so the fold angle between them has no influence. The circle test then runs
// with P as origin: S is (s, E), U is (t, E) and Q is (m, I). Edge flags and the validity of the
// flip are not looked at; that is CanFlip's part.
bool CTripel::IsNotDelaunay3D(int e) const
{
    CTripel* mate;
    int k;
    if (!FindMate(e, mate, k) || owner->vertices.empty())
        return false;
    const int iP = vertexIndex[Slot(e)];
    const int iS = vertexIndex[Slot((e + 1) % 3)];
    const int iU = vertexIndex[Slot((e + 2) % 3)];
    const int iQ = mate->vertexIndex[Slot(k)];
    if (iP == iS || iS == iU || iP == iU || iQ == iP || iQ == iS || iQ == iU)
        return false;
    const CVertex& S = Xyz(*owner, iS);
    const CVertex& U = Xyz(*owner, iU);
    const CVertex& P = Xyz(*owner, iP);
    const CVertex& Q = Xyz(*owner, iQ);
    if (SquaredDistance(U, S) < 1e-12)
        return false;
    const CVektor d = Normalized(U - S);
    const auto along = [&](const CVertex& x) { return Dot(x - S, d); };
    const auto off = [&](const CVertex& x) { return Cross(x - S, d).Length(); };
    const double xP = along(P);
    const double s = -xP;  // S lies at 0 along the edge
    const double t = along(U) - xP;
    const double m = along(Q) - xP;
    const double E = off(P);
    const double I = E + off(Q);
    const double J = s * s + E * E;
    const double K = t * t + E * E;
    return (J * t - K * s) * I - (J * E - K * E) * m + (m * m + I * I) * (s * E - t * E) > 1e-12;
}

bool CTripel::FlipKeepsNormals(int e) const
{
    CTripel* mate;
    int k;
    if (!FindMate(e, mate, k))
        return false;
    const double before = CVertex::AngleTo(GetNormal(), mate->GetNormal());
    const CVertex& P = Xyz(*owner, vertexIndex[Slot(e)]);
    const CVertex& Q = Xyz(*owner, mate->vertexIndex[Slot(k)]);
    const CVertex& x1 = Xyz(*owner, vertexIndex[Slot((e + 1) % 3)]);
    const CVertex& x2 = Xyz(*owner, vertexIndex[Slot((e + 2) % 3)]);
    const CVektor a = Cross(Q - P, x1 - P);
    const CVektor b = Cross(x2 - P, Q - P);
    // Both a and b point opposite to the normals of the flipped triangles, which leaves the angle
    // between them the same. From 10 degrees, a flip to 10.5 passes and one to 11.5 does not; a
    // flatter pair passes too.
    return CVertex::AngleTo(a, b) - before < kOneDegree;
}

void CTripel::FlipOntoPoint(int e, int w, const CVertex& x)
{
    CTripel* mate;
    int k;
    if (!FindMate(e, mate, k))
        return;
    if (CornerOf(uvIndex, w) < 0 && CornerOf(mate->uvIndex, w) < 0)
        return;
    if (w < 0 || static_cast<std::size_t>(w) >= owner->uvPoints.size())
        return;
    // Flags and edge ends are saved first, since Flip clears the flags and replaces corners.
    const std::uint16_t carried = edgeFlags[Slot(e)];
    const int s1 = uvIndex[Slot((e + 1) % 3)];
    const int s2 = uvIndex[Slot((e + 2) % 3)];
    Flip(e);
    owner->uvPoints[static_cast<std::size_t>(w)] = x;

    // The old edge s1-s2 now runs through the moved point w, so its flags go onto w-s2 in this
    // triangle and w-s1 in the mate. The triangle across sees the edge from the other side and
    // gets left and right exchanged.
    const auto carryOver = [&](CTripel& tri, int firstEnd, int secondEnd) {
        const int cw = CornerOf(tri.uvIndex, w);
        if (cw < 0)
            return;
        for (const int end : {firstEnd, secondEnd}) {
            const int ce = CornerOf(tri.uvIndex, end);
            if (ce < 0 || ce == cw)
                continue;
            // Corner numbers add up to 3, so this is the corner left over and with it the edge
            // opposite: corners 0 and 2 give edge 1.
            const int slot = 3 - cw - ce;
            tri.edgeFlags[Slot(slot)] = carried;
            const int across = tri.neighbour[Slot(slot)];
            if (across >= 0) {
                CTripel& other = owner->triangles.at(Slot(across));
                const int back = other.SlotOfNeighbour(tri.index);
                if (back >= 0)
                    other.edgeFlags[Slot(back)] = SwapSides(carried);
            }
            return;
        }
    };
    carryOver(*this, s2, s1);
    carryOver(*mate, s1, s2);
}

// Finds the slot in the neighbour by the (u,v) indices of the shared edge, in either direction,
// and not by its old entry. It therefore works while the neighbour still names another triangle.
void CTripel::LinkNeighbours()
{
    if (!owner)
        return;
    for (int i = 0; i < 3; ++i) {
        const int n = neighbour[Slot(i)];
        if (n < 0 || n == index)
            continue;
        CTripel& other = owner->triangles.at(Slot(n));
        const int a = uvIndex[Slot((i + 1) % 3)];
        const int b = uvIndex[Slot((i + 2) % 3)];
        for (int j = 0; j < 3; ++j) {
            const int oa = other.uvIndex[Slot((j + 1) % 3)];
            const int ob = other.uvIndex[Slot((j + 2) % 3)];
            if ((oa == a && ob == b) || (oa == b && ob == a)) {
                other.neighbour[Slot(j)] = index;
                break;
            }
        }
    }
}
