// Construction, copies and the geometry of one triangle on its owner's
// point lists.

#include "geometry/mesh/CTripel.h"

#include "geometry/core/Line3D.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/SectionParams.h"

#include <cmath>
#include <utility>

// Copies, turns and measures one triangle of a mesh. The triangle stores indices, not points, so
// the measuring code goes through owner to the mesh's lists at the time of the call. Areas,
// centroid and normal fall back to a fixed value when the owner or the needed list is missing; the
// plane and segment routines read the corners directly and need them present. For a series of
// planes, PlaneIndexRange narrows the candidates by index, and IntersectPlane finds the crossing
// with a single plane.
KS_IMPLEMENT_DYNCREATE(CTripel, CObject)

namespace {

// Dereferences owner unchecked, so callers test HasUvPoints first or guarantee an owner. An index
// of -1 turns into a huge size_t, and at() throws instead of reading outside the list.
const CVertex& UvCorner(const CTripel& t, int corner)
{
    return t.owner->uvPoints.at(static_cast<std::size_t>(t.uvIndex[static_cast<std::size_t>(corner)]));
}

const CVertex& Corner3D(const CTripel& t, int corner)
{
    return t.owner->vertices.at(static_cast<std::size_t>(t.vertexIndex[static_cast<std::size_t>(corner)]));
}

bool HasUvPoints(const CTripel& t)
{
    return t.owner && !t.owner->uvPoints.empty();
}

bool HasVertices(const CTripel& t)
{
    return t.owner && !t.owner->vertices.empty();
}

// Plane index from a position ratio, clamped to [0, n]; NaN (empty range)
// counts as 0.
int ClampedPlaneIndex(double ratio, int n)
{
    const double f = std::floor(ratio);
    if (!(f > 0.0))
        return 0;
    // Tested before the cast: a range of zero length can give an infinite ratio, which no int can
    // hold. With n = 5, a ratio of 1.5 gives 1 and 7.2 gives 5.
    if (f >= n)
        return n;
    return static_cast<int>(f);
}

} // namespace

// Members are listed by hand here and in operator=; a new member has to be added to both or copies
// lose it.
CTripel::CTripel(const CTripel& other)
    : CObject(other),
      owner(other.owner),
      index(other.index),
      cell(other.cell),
      layer(-1),
      mark(other.mark),
      kept(other.kept),
      uvIndex(other.uvIndex),
      vertexIndex(other.vertexIndex),
      normalIndex(other.normalIndex),
      neighbour(other.neighbour),
      edgeFlags(other.edgeFlags),
      scratch(other.scratch),
      texCoord(other.texCoord)
{
}

CTripel& CTripel::operator=(const CTripel& other)
{
    if (this == &other)
        return *this;
    const int ownLayer = layer;
    owner = other.owner;
    index = other.index;
    cell = other.cell;
    mark = other.mark;
    kept = other.kept;
    uvIndex = other.uvIndex;
    vertexIndex = other.vertexIndex;
    normalIndex = other.normalIndex;
    neighbour = other.neighbour;
    edgeFlags = other.edgeFlags;
    scratch = other.scratch;
    texCoord = other.texCoord;
    layer = ownLayer;
    return *this;
}

int CTripel::SlotOfNeighbour(int triangle) const
{
    for (int i = 0; i < 3; ++i)
        if (neighbour[static_cast<std::size_t>(i)] == triangle)
            return i;
    return -1;
}

// Edge i lies opposite corner i, so exchanging corners 0 and 1 exchanges edges 0 and 1 too, while
// edge 2 keeps its ends. With uvIndex {4, 7, 9}, edge 7-9 moves from slot 0 to slot 1 and takes
// its neighbour and flags along.
void CTripel::TurnOver()
{
    std::swap(uvIndex[0], uvIndex[1]);
    std::swap(vertexIndex[0], vertexIndex[1]);
    std::swap(normalIndex[0], normalIndex[1]);
    std::swap(neighbour[0], neighbour[1]);
    std::swap(scratch[0], scratch[1]);
    std::swap(edgeFlags[0], edgeFlags[1]);
}

int CTripel::CornerOf(const std::array<int, 3>& triple, int value)
{
    for (int i = 0; i < 3; ++i)
        if (triple[static_cast<std::size_t>(i)] == value)
            return i;
    return -1;
}

double CTripel::GetUVArea() const
{
    if (!HasUvPoints(*this))
        return 0.0;
    const CVertex& c0 = UvCorner(*this, 0);
    const CVertex& c1 = UvCorner(*this, 1);
    const CVertex& c2 = UvCorner(*this, 2);
    // Corners (0,0), (1,0), (0,1) give 0.5; the same triangle turned over gives -0.5.
    return ((c1.x - c0.x) * (c2.y - c0.y) - (c1.y - c0.y) * (c2.x - c0.x)) / 2.0;
}

double CTripel::GetArea() const
{
    if (!HasVertices(*this))
        return 0.0;
    const CVertex& x0 = Corner3D(*this, 0);
    return Cross(Corner3D(*this, 1) - x0, Corner3D(*this, 2) - x0).Length() / 2.0;
}

CVertex CTripel::GetUVCentroid() const
{
    if (!HasUvPoints(*this))
        return kOrigin;
    return (1.0 / 3.0) * (UvCorner(*this, 0) + UvCorner(*this, 1) + UvCorner(*this, 2));
}

CVektor CTripel::GetNormal() const
{
    if (!HasVertices(*this))
        return kAxisZ;
    const CVertex& x1 = Corner3D(*this, 1);
    CVektor n = Cross(x1 - Corner3D(*this, 0), Corner3D(*this, 2) - x1);
    // The length of n is twice the area, so this catches areas below 5e-11 before Normalize
    // divides by almost nothing.
    if (n.SquaredLength() < 1e-20)
        return kAxisZ;
    n.Normalize();
    return n;
}

std::array<int, 2> PlaneIndexRange(const CVertex& x0, const CVertex& x1, const CVertex& x2,
                                   const SectionParams& series)
{
    const CVektor d = Normalized(series.cutDirection);
    double lo = Dot(x0, d);
    double hi = lo;
    for (const CVertex* x : {&x1, &x2}) {
        const double s = Dot(*x, d);
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    const int n = series.planeCount;
    const double s0 = series.rangeStart;
    const double s1 = series.rangeEnd;
    // With rangeStart 0, rangeEnd 10 and 5 planes, a value of 3 gives 3 * 5 / 10 = 1.5, so index
    // 1. The plane with that index may lie on either side of the value, so the steps below compare
    // real positions and shift the index by one where needed.
    int first = ClampedPlaneIndex((lo - s0) * n / (s1 - s0), n);
    int last = ClampedPlaneIndex((hi - s0) * n / (s1 - s0), n);

    const double q = series.PlanePosition(last);
    const double p = series.PlanePosition(first);
    bool none = false;
    if (p > hi)
        none = true;
    else if (lo > p)
        ++first;
    else if (first == 1 && series.PlanePosition(0) > lo)
        first = 0;

    if (none || lo > q) {
        last = -1;
    } else if (q > hi) {
        // Stepping back from 0 gives -1, which reads as an empty range like the case above.
        --last;
    } else if (last == n - 1) {
        const double beyond = n == 1 ? series.firstPlane : s0 + ((n + 0.5) / n) * (s1 - s0);
        if (hi > beyond)
            last = n;
    }
    return {first, last};
}

void CTripel::SetPlaneIndexRange(const SectionParams& series)
{
    // Needs an owner with vertices. Earlier contents of scratch entries 0 and 1 are lost; entry 2
    // stays.
    const std::array<int, 2> range = PlaneIndexRange(Corner3D(*this, 0), Corner3D(*this, 1), Corner3D(*this, 2), series);
    scratch[0] = range[0];
    scratch[1] = range[1];
}

int CTripel::IntersectPlane(const CPlane& plane, STripelPlaneCrossing& crossing) const
{
    const CVertex& p = plane.point;
    const CVektor& m = plane.normal;
    std::array<double, 3> s{};
    for (int j = 0; j < 3; ++j)
        s[static_cast<std::size_t>(j)] = Dot(Corner3D(*this, j) - p, m);

    int found = 0;
    for (int i = 0; i < 3 && found < 2; ++i) {
        const int ia = (i + 2) % 3;
        const int ib = (i + 1) % 3;
        const double sa = s[static_cast<std::size_t>(ia)];
        const double sb = s[static_cast<std::size_t>(ib)];
        // Both ends on the same side: no crossing. With s = {1, -1, -1}, edge 0 is skipped and
        // edges 1 and 2 are crossed.
        if (sa * sb > 0.0)
            continue;
        const CVertex& a = Corner3D(*this, ia);
        CVertex point = a;
        // Stays -1 when corner a lies exactly on the plane. A triangle lying in the plane yields
        // corners 2 and 0 this way and still returns 0.
        int across = -1;
        if (sa != 0.0) {
            const CVektor dir = Normalized(Corner3D(*this, ib) - a);
            const double dm = Dot(dir, m);
            point = std::fabs(dm) > 1e-10 ? a + (Dot(p - a, m) / dm) * dir : kOrigin;
            across = neighbour[static_cast<std::size_t>(i)];
        }
        crossing.points[static_cast<std::size_t>(found)] = point;
        crossing.neighbours[static_cast<std::size_t>(found)] = across;
        ++found;
    }
    return found == 2 ? 0 : 5;
}

CVertex CTripel::IntersectSegmentWithEdge(int e, const CVertex& a, const CVertex& b) const
{
    const auto slot = static_cast<std::size_t>(e);
    const CVertex& E = UvCorner(*this, (e + 2) % 3);
    const CVertex& F = UvCorner(*this, (e + 1) % 3);
    if (edgeFlags.at(slot) & EdgeIsoV) {
        // Taken from the edge's end, not computed, so rounding cannot move the point off the iso
        // line. For v = 2, A = (0,1) and B = (4,5) give u = 0 + (1 / 4) * 4 = 1.
        const double v = E.y;
        // A segment parallel to the iso line has no single crossing: its
        // start is the best answer on the line.
        const double u = (a.x == b.x || a.y == b.y) ? a.x : a.x + ((v - a.y) / (b.y - a.y)) * (b.x - a.x);
        return CVertex(u, v, a.z);
    }
    if (edgeFlags[slot] & EdgeIsoU) {
        const double u = E.x;
        const double v = (a.y == b.y || a.x == b.x) ? a.y : a.y + ((u - a.x) / (b.x - a.x)) * (b.y - a.y);
        return CVertex(u, v, a.z);
    }
    return IntersectLines2D(E, F, a, b);
}

CPlane PlaneOfTriangle(const CTripel& triangle)
{
    const CVertex corner = triangle.owner && !triangle.owner->vertices.empty()
                               ? triangle.owner->vertices.at(static_cast<std::size_t>(triangle.vertexIndex[0]))
                               : kOrigin;
    return PlaneOfTriangle(corner, triangle.GetNormal());
}
