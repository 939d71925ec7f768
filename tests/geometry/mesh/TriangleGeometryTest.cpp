// Areas, normals, plane crossings, plane index ranges and flips of single
// triangles.

#include "MeshTestUtil.h"

#include "geometry/core/Line3D.h"
#include "geometry/surfaces/SectionParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

using meshtest::AddTriangle;
using meshtest::GridMesh;

// Checks the geometry of single triangles and of adjacent pairs: signed area and normals, plane
// and segment crossings, plane index ranges, flips and back links. Cases that need one triangle
// put the same three corners in as vertices and as (u,v) points, so results in space and in the
// plane can be compared. Cases that need a pair take a small grid or build a quadrilateral by
// hand, where neighbour links must stand before a flip can look across an edge. Edge i lies
// opposite corner i, joining corners (i+1) mod 3 and (i+2) mod 3.
std::unique_ptr<CTrirep> OneTriangle(const CVertex& a, const CVertex& b, const CVertex& c)
{
    auto mesh = std::make_unique<CTrirep>();
    mesh->vertices = {a, b, c};
    mesh->uvPoints = {a, b, c};
    AddTriangle(*mesh, 0, 1, 2);
    return mesh;
}

TEST(TriangleGeometryTest, AreasCentroidAndNormal)
{
    auto mesh = OneTriangle(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0));
    const CTripel& t = mesh->triangles[0];
    EXPECT_DOUBLE_EQ(t.GetUVArea(), 0.5);
    EXPECT_DOUBLE_EQ(t.GetArea(), 0.5);
    EXPECT_EQ(t.GetNormal(), kAxisZ);
    EXPECT_NEAR(t.GetUVCentroid().x, 1.0 / 3.0, 1e-15);
    EXPECT_EQ(PlaneOfTriangle(t).normal, kAxisZ);
    // The (u,v) area is signed: swapping two corners reverses the turning sense, so the same
    // triangle gives -0.5 instead of 0.5.
    mesh->triangles[0].uvIndex = {0, 2, 1};
    EXPECT_DOUBLE_EQ(mesh->triangles[0].GetUVArea(), -0.5);

    auto flat = OneTriangle(CVertex(0, 0, 0), CVertex(1, 1, 1), CVertex(2, 2, 2));
    EXPECT_EQ(flat->triangles[0].GetNormal(), kAxisZ) << "collinear corners";
    // The triangle keeps its indices 0, 1, 2 while both point lists become empty. The normal must
    // then fall back to the z axis and the area to 0, as no corner can be looked up.
    flat->vertices.clear();
    flat->uvPoints.clear();
    EXPECT_EQ(flat->triangles[0].GetNormal(), kAxisZ);
    EXPECT_EQ(flat->triangles[0].GetUVArea(), 0.0);

    // The edge vectors (0,2,0) and (0,0,3) have the cross product (6,0,0): half its length is the
    // area 3, its direction the x axis.
    auto slanted = OneTriangle(CVertex(0, 0, 0), CVertex(0, 2, 0), CVertex(0, 0, 3));
    EXPECT_EQ(slanted->triangles[0].GetNormal(), kAxisX);
    EXPECT_DOUBLE_EQ(slanted->triangles[0].GetArea(), 3.0);
}

TEST(TriangleGeometryTest, PlaneCrossings)
{
    auto mesh = OneTriangle(CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(0, 2, 0));
    // The mesh has only one triangle, so 7, 8 and 9 are mere labels for edges 0, 1 and 2. A
    // crossing that reports 7 has therefore left through edge 0.
    mesh->triangles[0].neighbour = {7, 8, 9};
    STripelPlaneCrossing c;

    // Through corner 0 and across edge 0 (corners 1-2).
    ASSERT_EQ(mesh->triangles[0].IntersectPlane(CPlane(CVertex(0, 0, 0), Normalized(CVektor(1, -1, 0))), c), 0);
    bool sawCorner = false, sawEdge = false;
    // The two crossing points may come in either order, so each is recognised by its neighbour
    // entry: -1 marks a point at a corner, which leads across no single edge.
    for (int k = 0; k < 2; ++k) {
        if (c.neighbours[static_cast<std::size_t>(k)] == -1) {
            sawCorner = true;
            EXPECT_EQ(c.points[static_cast<std::size_t>(k)], CVertex(0, 0, 0));
        } else {
            sawEdge = true;
            EXPECT_EQ(c.neighbours[static_cast<std::size_t>(k)], 7);
            EXPECT_NEAR(c.points[static_cast<std::size_t>(k)].x, 1.0, 1e-12);
            EXPECT_NEAR(c.points[static_cast<std::size_t>(k)].y, 1.0, 1e-12);
        }
    }
    EXPECT_TRUE(sawCorner && sawEdge);

    // x = 1 crosses edges 0 and 2.
    ASSERT_EQ(mesh->triangles[0].IntersectPlane(CPlane(CVertex(1, 0, 0), kAxisX), c), 0);
    // Edge 0 runs from (2,0) to (0,2) and is met at (1,1), edge 2 runs from (0,0) to (2,0) and is
    // met at (1,0). Here the order is checked too: the lower edge comes first.
    EXPECT_EQ(c.neighbours[0], 7);
    EXPECT_EQ(c.neighbours[1], 9);
    EXPECT_NEAR(c.points[1].x, 1.0, 1e-12);
    EXPECT_NEAR(c.points[1].y, 0.0, 1e-12);

    // All corners lie on one side of x = 5, so the result is not 0, the value that goes with two
    // crossing points.
    EXPECT_EQ(mesh->triangles[0].IntersectPlane(CPlane(CVertex(5, 0, 0), kAxisX), c), 5);
}

TEST(TriangleGeometryTest, PlaneIndexRangeCoversOnlyPlanesThatMeetTheTriangle)
{
    SectionParams series;
    // Ten planes from 0.5 to 9.5 lie 1 apart, so plane i is at i + 0.5.
    series.rangeStart = 0.0;
    series.rangeEnd = 10.0;
    series.planeCount = 10;
    series.firstPlane = 0.5;
    series.lastPlane = 9.5;
    series.cutDirection = kAxisX;
    struct Case {
        // A negative expected index is not compared. Where no plane is met, first comes out
        // greater than last: between 2.6 and 3.1 the next plane above is 3 (at 3.5) and the next
        // below is 2 (at 2.5).
        double lo, hi;
        int first, last;
    };
    const Case cases[] = {
        {2.6, 3.1, 3, 2},    // between two planes: none
        {2.2, 3.6, 2, 3},
        {3.5, 3.5, 3, 3},    // exactly on plane 3
        {-5.0, 0.4, 0, -1},  // below plane 0
        {9.6, 20.0, 10, -1}, // above the last plane
        {0.0, 10.0, 0, 9},
    };
    for (const Case& c : cases) {
        // Only x counts along the cut direction, so the triangle projects onto exactly [lo, hi]; y
        // and z merely keep it from collapsing.
        auto mesh = OneTriangle(CVertex(c.lo, 0, 0), CVertex(c.hi, 1, 0), CVertex(c.lo, 0, 1));
        CTripel& t = mesh->triangles[0];
        t.SetPlaneIndexRange(series);
        const int first = t.scratch[0], last = t.scratch[1];
        // Every plane inside [first, last] meets the projection, every other
        // one misses it.
        for (int i = 0; i < series.planeCount; ++i) {
            // The expected answer comes from the plane positions themselves, with both ends
            // included. This checks the index range independently of the table, also where the
            // table leaves one end open.
            const double w = series.PlanePosition(i);
            const bool meets = w >= c.lo && w <= c.hi;
            EXPECT_EQ(meets, i >= first && i <= last) << c.lo << ".." << c.hi << " plane " << i;
        }
        if (c.first >= 0) {
            EXPECT_EQ(first, c.first) << c.lo << ".." << c.hi;
        }
        if (c.last >= 0) {
            EXPECT_EQ(last, c.last) << c.lo << ".." << c.hi;
        }
    }
    // A single plane lies at the first position wherever that is, also
    // beside the range the triangles are sorted into.
    for (const double at : {5.0, 0.0, 12.0, -3.0}) {
        SectionParams one = series;
        one.planeCount = 1;
        one.firstPlane = one.lastPlane = at;
        for (const auto& [lo, hi] : {std::pair{4.0, 6.0}, std::pair{9.0, 13.0}, std::pair{11.0, 13.0},
                                     std::pair{-4.0, -1.0}, std::pair{10.0, 10.5}, std::pair{6.0, 8.0}}) {
            auto mesh = OneTriangle(CVertex(lo, 0, 0), CVertex(hi, 1, 0), CVertex(lo, 0, 1));
            CTripel& t = mesh->triangles[0];
            t.SetPlaneIndexRange(one);
            // With one plane the only question is whether index 0 lies in the stored range. For a
            // plane at 12 the triangle 9..13 must include it although the sorting range ends at
            // 10, while 4..6 must not.
            EXPECT_EQ(at >= lo && at <= hi, t.scratch[0] <= 0 && t.scratch[1] >= 0)
                << "plane at " << at << ", triangle " << lo << ".." << hi;
        }
    }
    // An empty range never divides by zero into an undefined index: the
    // planes that lie at 0 (all but the first and last) miss [1, 2].
    series.rangeEnd = series.rangeStart;
    auto mesh = OneTriangle(CVertex(1, 0, 0), CVertex(2, 1, 0), CVertex(1, 0, 1));
    mesh->triangles[0].SetPlaneIndexRange(series);
    EXPECT_GT(mesh->triangles[0].scratch[0], mesh->triangles[0].scratch[1]);
}

TEST(TriangleGeometryTest, SegmentCrossingSnapsToIsoEdges)
{
    auto mesh = GridMesh(1, 1);
    CTripel& t = mesh->triangles[0];  // (0,0) (1,0) (1,1); edge 2 runs along v = 0
    t.edgeFlags[2] = EdgeIsoV;
    // The segment reaches v = 0 halfway, at u = 0.4. The v value is compared exactly because a
    // point on an iso edge has to take the edge's own coordinate without rounding error. The z
    // value 7 is that of the segment's first point; interpolation would give 3.5.
    const CVertex p = t.IntersectSegmentWithEdge(2, CVertex(0.3, -1.0, 7.0), CVertex(0.5, 1.0, 0.0));
    EXPECT_EQ(p.y, 0.0);
    EXPECT_NEAR(p.x, 0.4, 1e-15);
    EXPECT_EQ(p.z, 7.0);
    t.edgeFlags[0] = EdgeIsoU;  // edge 0 runs along u = 1
    const CVertex q = t.IntersectSegmentWithEdge(0, CVertex(0.0, 0.2, 0.0), CVertex(2.0, 0.6, 0.0));
    EXPECT_EQ(q.x, 1.0);
    EXPECT_NEAR(q.y, 0.4, 1e-15);
    // A general edge: the diagonal, by line crossing.
    const CVertex r = t.IntersectSegmentWithEdge(1, CVertex(0.0, 1.0, 0.0), CVertex(1.0, 0.0, 0.0));
    EXPECT_NEAR(r.x, 0.5, 1e-12);
    EXPECT_NEAR(r.y, 0.5, 1e-12);
}

TEST(TriangleGeometryTest, FlipTestsAndFlipRoundTrip)
{
    auto mesh = GridMesh(1, 1);  // t0 (0,1,3), t1 (0,3,2): diagonal 0-3
    EXPECT_TRUE(mesh->triangles[0].CanFlip(1));
    EXPECT_FALSE(mesh->triangles[0].CanFlip(0)) << "border edge";
    mesh->triangles[0].edgeFlags[1] = EdgeKnotLine;
    EXPECT_FALSE(mesh->triangles[0].CanFlip(1)) << "knot line";
    mesh->triangles[0].edgeFlags[1] = 0;

    // A non-convex quadrilateral keeps its diagonal.
    auto dart = GridMesh(1, 1);
    // The other diagonal 1-2 is the line u + v = 1, and the moved corner has u + v = 1.6, on the
    // same side as corner 3. Flipping would turn one triangle over, although both areas are
    // positive beforehand.
    dart->uvPoints[0] = CVertex(0.8, 0.8, 0.0);  // reflex corner on the diagonal
    ASSERT_GT(dart->triangles[0].GetUVArea(), 0.0);
    ASSERT_GT(dart->triangles[1].GetUVArea(), 0.0);
    EXPECT_FALSE(dart->triangles[0].CanFlip(1));

    // Sorting the corners, and then the two triangles, makes the comparison independent of which
    // corner a triangle starts with and which of the two holds which half.
    const auto corners = [](const CTripel& t) {
        std::vector<int> c(t.uvIndex.begin(), t.uvIndex.end());
        std::sort(c.begin(), c.end());
        return c;
    };
    const auto pair = [&] {
        std::vector<std::vector<int>> p{corners(mesh->triangles[0]), corners(mesh->triangles[1])};
        std::sort(p.begin(), p.end());
        return p;
    };
    const auto before = pair();
    // The diagonal 0-3 gives way to 1-2, so the corner sets {0,1,3} and {0,2,3} become {0,1,2} and
    // {1,2,3}.
    mesh->triangles[0].Flip(1);
    EXPECT_NE(pair(), before);
    for (const CTripel& t : mesh->triangles)
        EXPECT_GT(t.GetUVArea(), 0.0);
    EXPECT_EQ(mesh->triangles[0].SlotOfNeighbour(1), 0) << "the new diagonal is edge (e+2) mod 3";
    EXPECT_GE(mesh->triangles[1].SlotOfNeighbour(0), 0);
    // The diagonal now sits in slot (1 + 2) mod 3 = 0, so undoing the flip has to name edge 0, not
    // edge 1 again.
    mesh->triangles[0].Flip(0);
    EXPECT_EQ(pair(), before) << "a second flip restores the pair";
}

TEST(TriangleGeometryTest, DelaunayTestsFlipOnlyWhereTheCircleIsViolated)
{
    // A thin quadrilateral whose diagonal is the long one.
    const auto kite = [] {
        auto mesh = std::make_unique<CTrirep>();
        // The diagonal 0-2 is 8 long, 1-3 only 1. The circle through points 0, 1 and 2 has its
        // centre at (4, 15.75) and radius 16.25; point 3 is 15.25 away from it, hence inside, and
        // the long diagonal violates the test.
        mesh->uvPoints = {CVertex(0, 0, 0), CVertex(4, -0.5, 0), CVertex(8, 0, 0), CVertex(4, 0.5, 0)};
        mesh->vertices = mesh->uvPoints;
        AddTriangle(*mesh, 0, 1, 2);
        AddTriangle(*mesh, 0, 2, 3);
        mesh->BuildUVNeighbours();
        return mesh;
    };
    auto uv = kite();
    EXPECT_TRUE(uv->triangles[0].IsNotDelaunay3D(1));
    EXPECT_TRUE(uv->triangles[0].FlipKeepsNormals(1));
    // This call changes the pair, so the two pure queries on edge 1 must come before it.
    // Afterwards the diagonal has to be looked up again through the neighbour's slot.
    EXPECT_TRUE(uv->triangles[0].FlipIfNotDelaunayUV(1));
    // Now the short diagonal 1-3 stands: no further flip.
    const int e = uv->triangles[0].SlotOfNeighbour(1);
    EXPECT_FALSE(uv->triangles[0].IsNotDelaunay3D(e));
    EXPECT_FALSE(uv->triangles[0].FlipIfNotDelaunayUV(e));

    auto grid = kite();
    for (auto& f : grid->triangles[0].edgeFlags)
        f = EdgeGrid;
    EXPECT_FALSE(grid->triangles[0].FlipIfNotDelaunayUV(1)) << "pure grid triangles are never flipped";

    // Over the short diagonal the pair is nearly flat; the long one would
    // fold it sharply.
    auto folded = std::make_unique<CTrirep>();
    folded->uvPoints = {CVertex(0, 0, 0), CVertex(4, -0.5, 0), CVertex(8, 0, 0), CVertex(4, 0.5, 0)};
    folded->vertices = folded->uvPoints;
    // Only the vertex is raised; the (u,v) quadrilateral stays flat and convex. Across 1-3 the
    // triangles meet at about 7 degrees. The diagonal 0-2 would pass 0.25 above the middle, with
    // points 1 and 3 half a unit to each side, tilting each triangle by about 27 degrees in
    // opposite directions.
    folded->vertices[0].z = 0.5;
    AddTriangle(*folded, 1, 3, 0);
    AddTriangle(*folded, 3, 1, 2);
    folded->BuildUVNeighbours();
    EXPECT_FALSE(folded->triangles[0].FlipKeepsNormals(2));
}

TEST(TriangleGeometryTest, FlipOntoPointCarriesTheTrimFlags)
{
    auto mesh = GridMesh(1, 1);  // t0 (0,1,3), t1 (0,3,2)
    // Edge 1 of t0 and edge 2 of t1 are the same diagonal 0-3 seen from its two sides, so both
    // triangles carry the border flag, each with its own side flag.
    mesh->triangles[0].edgeFlags[1] = EdgeBorder | EdgeLeftSide;
    mesh->triangles[1].edgeFlags[2] = EdgeBorder | EdgeRightSide;
    // Move corner 1 of t0 onto the diagonal's far side and flip: the edge
    // from the moved point to the old diagonal's end takes the flags.
    mesh->triangles[0].FlipOntoPoint(1, 1, CVertex(0.5, 0.5, 0.0));
    EXPECT_EQ(mesh->uvPoints[1], CVertex(0.5, 0.5, 0.0));
    bool carried = false;
    for (const CTripel& t : mesh->triangles)
        for (int i = 0; i < 3; ++i)
            if (t.edgeFlags[static_cast<std::size_t>(i)] & EdgeBorder)
                carried = true;
    EXPECT_TRUE(carried);

    // w not in either triangle: nothing happens.
    auto other = GridMesh(2, 1);
    const auto before = other->triangles;
    other->triangles[0].FlipOntoPoint(1, 5, CVertex(9, 9, 0));
    // Point 5 is in neither triangle of the pair, so its old position must survive as well as the
    // corners: the refusal has to come before the new position is written.
    EXPECT_EQ(other->uvPoints[5], CVertex(2, 1, 0));
    EXPECT_EQ(other->triangles[0].uvIndex, before[0].uvIndex);
}

TEST(TriangleGeometryTest, LinkNeighboursSetsTheBackReferences)
{
    auto mesh = GridMesh(2, 1);
    // The links are saved before the others are wiped. Triangle 1 keeps its own, so a back
    // reference found later can only have been set by its LinkNeighbours call.
    const auto links = mesh->triangles;
    for (CTripel& t : mesh->triangles)
        if (t.index != 1)
            t.neighbour = {-1, -1, -1};
    mesh->triangles[1].LinkNeighbours();
    for (int n : links[1].neighbour) {
        if (n >= 0) {
            EXPECT_GE(mesh->triangles[static_cast<std::size_t>(n)].SlotOfNeighbour(1), 0);
        }
    }
}

} // namespace
