// Welding, removal of degenerate and duplicate triangles, appending,
// stitching and reversing.

#include "MeshTestUtil.h"

#include "geometry/core/CTransform.h"
#include "geometry/core/ScratchBuffer.h"
#include "geometry/mesh/MeshIndexMaps.h"
#include "geometry/surfaces/CPlaneSurf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using meshtest::AddTriangle;
using meshtest::EdgeUse;
using meshtest::EnclosedVolume;
using meshtest::GridMesh;
using meshtest::Tetrahedron;

// A triangle soup of an n x n grid: every triangle has its own three
// vertices, each moved by `jitter` in a direction that depends on the copy.
std::unique_ptr<CTrirep> GridSoup(int n, double jitter)
{
    auto grid = GridMesh(n, n);
    auto soup = std::make_unique<CTrirep>("soup");
    soup->normals = {kAxisZ};
    int copy = 0;
    for (const CTripel& t : grid->triangles) {
        const int base = static_cast<int>(soup->vertices.size());
        for (const int v : t.vertexIndex) {
            // Golden-angle steps: no two copies of a point coincide.
            const double a = 2.399963229728653 * copy++;
            soup->vertices.push_back(grid->vertices[static_cast<std::size_t>(v)] +
                                     CVektor(jitter * std::cos(a), jitter * std::sin(a), 0.0));
        }
        AddTriangle(*soup, base, base + 1, base + 2);
        soup->triangles.back().normalIndex = {0, 0, 0};
    }
    return soup;
}

TEST(MeshCleanupTest, WeldingJoinsVerticesWithinTheTolerance)
{
    struct Case {
        double jitter, tolerance;
        std::size_t vertices;
    };
    const int n = 6;
    const std::size_t gridPoints = (n + 1) * (n + 1);
    const std::size_t corners = 2 * n * n * 3;
    const Case cases[] = {
        {0.0, 1e-6, gridPoints},
        {2e-7, 1e-6, gridPoints},  // copies at most 4e-7 apart
        {0.02, 1e-6, corners},     // far beyond the fine tolerance
        {0.02, 0.1, gridPoints},
    };
    for (const Case& c : cases) {
        auto soup = GridSoup(n, c.jitter);
        soup->MergeVertices(c.tolerance);
        EXPECT_EQ(soup->vertices.size(), c.vertices) << c.jitter << " at " << c.tolerance;
        EXPECT_TRUE(soup->IsConsistent());
        if (c.vertices == gridPoints) {
            soup->BuildNeighbours();
            EXPECT_EQ(soup->CountOpenEdges(), 4 * n) << "welded grid is one sheet";
        }
    }
    // No pair within the tolerance still drops trailing unused vertices.
    auto tetra = Tetrahedron();
    tetra->vertices.emplace_back(50, 50, 50);
    tetra->MergeVertices(1e-6);
    EXPECT_EQ(tetra->vertices.size(), 4u);
}

TEST(MeshCleanupTest, DegenerateAndDuplicateTrianglesAreRemoved)
{
    auto mesh = std::make_unique<CTrirep>();
    mesh->vertices = {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 0, 0), CVertex(0, 0.002, 0), CVertex(0, 1, 0),
                      CVertex(9, 9, 9)};
    mesh->uvPoints = mesh->vertices;
    AddTriangle(*mesh, 0, 1, 2);  // collinear
    AddTriangle(*mesh, 0, 2, 3);  // area 0.002: stays
    AddTriangle(*mesh, 0, 1, 1);  // repeated vertex
    AddTriangle(*mesh, 0, 1, 4);
    AddTriangle(*mesh, 0, 4, 1);  // the same three vertices reversed
    AddTriangle(*mesh, 4, 0, 1);  // and rotated
    mesh->RemoveDegenerateTriangles();
    ASSERT_EQ(mesh->triangles.size(), 4u);
    EXPECT_DOUBLE_EQ(mesh->triangles[0].GetArea(), 0.002);
    mesh->RemoveDuplicateTriangles();
    ASSERT_EQ(mesh->triangles.size(), 2u);
    EXPECT_EQ(mesh->triangles[1].vertexIndex, (std::array<int, 3>{0, 1, 4})) << "the first of the set stays";
    EXPECT_EQ(mesh->vertices.size(), 5u) << "the unused last vertex is compacted away";
    EXPECT_TRUE(mesh->IsConsistent());
}

TEST(MeshCleanupTest, RemovingACollapsedTriangleJoinsItsNeighbours)
{
    // A strip 0-1-2 where the middle triangle's (u,v) corners 1 and 2 are
    // one point: removing it links the outer two and ORs the flags.
    auto mesh = GridMesh(3, 1);
    CTripel& mid = mesh->triangles[2];  // (1, 2, 6): collapse 2 onto 1
    const int a = mid.neighbour[0], b = mid.neighbour[1];
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    mid.uvIndex[1] = mid.uvIndex[0];
    mid.edgeFlags[0] = EdgeGrid;
    mid.edgeFlags[1] = EdgeKnotLine;
    mid.mark = 1;
    mesh->RemoveMarkedTriangles();
    ASSERT_EQ(mesh->triangles.size(), 5u);
    const int na = a > 2 ? a - 1 : a, nb = b > 2 ? b - 1 : b;
    const CTripel& ta = mesh->triangles[static_cast<std::size_t>(na)];
    const int slot = ta.SlotOfNeighbour(nb);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(ta.edgeFlags[static_cast<std::size_t>(slot)], EdgeGrid | EdgeKnotLine);
    for (std::size_t i = 0; i < mesh->triangles.size(); ++i)
        EXPECT_EQ(mesh->triangles[i].index, static_cast<int>(i));
}

TEST(MeshCleanupTest, NormalsMergeBelowTheirTolerance)
{
    struct Case {
        double gap;
        std::size_t left;
    };
    const Case cases[] = {{0.99e-4, 1}, {1e-4, 2}, {0.0, 1}, {0.5, 2}};
    for (const Case& c : cases) {
        auto mesh = GridMesh(1, 1);
        mesh->normals = {kAxisZ, Normalized(CVektor(c.gap, 0.0, 1.0))};
        // Make the second normal exactly gap away from the first.
        mesh->normals[1] = CVektor(c.gap, 0.0, 1.0);
        mesh->triangles[1].normalIndex = {1, 1, 1};
        mesh->MergeNormals();
        EXPECT_EQ(mesh->normals.size(), c.left) << c.gap;
        EXPECT_TRUE(mesh->IsConsistent());
    }
    // Paired once each: the higher index merges into the lower one.
    std::vector<CVektor> pair = {CVektor(0, 0, 1), CVektor(0.5e-4, 0, 1)};
    std::vector<int> map;
    EXPECT_EQ(ClusterNearPoints(pair, map), 1);
    EXPECT_EQ(map, (std::vector<int>{0, 0}));

    std::vector<CVertex> points = {CVertex(1, 2, 3), CVertex(4, 5, 6)};
    std::vector<int> identity = {0, 1};
    EXPECT_EQ(CompactPointsByMap(points, identity), 0);
    EXPECT_EQ(points.size(), 2u);
}

TEST(MeshCleanupTest, AppendTakesKeptTrianglesWithTheirPointsOnly)
{
    auto source = std::make_unique<CTrirep>();
    for (int i = 0; i < 10; ++i)
        source->vertices.emplace_back(i, i * i, 0);
    source->normals = {kAxisX, kAxisY};
    AddTriangle(*source, 0, 1, 2);
    AddTriangle(*source, 7, 8, 9);
    source->triangles[0].kept = 0;
    source->triangles[1].normalIndex = {1, 1, 1};
    source->triangles[1].neighbour = {0, -1, -1};
    source->triangles[1].layer = 4;

    auto dest = Tetrahedron();
    CPlaneSurf plane;
    dest->surface = &plane;
    dest->AppendMesh(source.get());
    ASSERT_EQ(dest->triangles.size(), 5u);
    EXPECT_EQ(dest->vertices.size(), 7u);
    EXPECT_EQ(dest->normals.size(), 2u);
    const CTripel& added = dest->triangles[4];
    EXPECT_EQ(added.index, 4);
    EXPECT_EQ(added.owner, dest.get());
    EXPECT_EQ(added.vertexIndex, (std::array<int, 3>{4, 5, 6}));
    EXPECT_EQ(added.normalIndex, (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(added.neighbour, (std::array<int, 3>{-1, -1, -1}));
    EXPECT_EQ(added.layer, -1);
    EXPECT_EQ(dest->vertices[4], CVertex(7, 49, 0));
    EXPECT_EQ(dest->flags, 0x2013);
    EXPECT_EQ(dest->surface, nullptr);
    EXPECT_TRUE(dest->uvPoints.empty());

    dest->AppendMesh(nullptr);
    dest->AppendMesh(dest.get());
    EXPECT_EQ(dest->triangles.size(), 10u);
    EXPECT_TRUE(dest->IsConsistent());
}

// Half of a closed cylinder (radius 10, height 20 unless given) between the
// angles a0 and a0 + pi: side, half caps, with `rings` segments along the
// height and `sectors` around. The seam lines and the cap diameters stay open.
void AddHalfCylinder(CTrirep& mesh, double a0, int rings, int sectors, double h = 20.0)
{
    const double r = 10.0;
    const int base = static_cast<int>(mesh.vertices.size());
    const auto id = [&](int s, int k) { return base + k * (sectors + 1) + s; };
    for (int k = 0; k <= rings; ++k)
        for (int s = 0; s <= sectors; ++s) {
            const double a = a0 + std::numbers::pi * s / sectors;
            mesh.vertices.emplace_back(r * std::cos(a), r * std::sin(a), h * k / rings);
        }
    for (int k = 0; k < rings; ++k)
        for (int s = 0; s < sectors; ++s) {
            AddTriangle(mesh, id(s, k), id(s + 1, k), id(s + 1, k + 1));
            AddTriangle(mesh, id(s, k), id(s + 1, k + 1), id(s, k + 1));
        }
    const int bottom = static_cast<int>(mesh.vertices.size());
    mesh.vertices.emplace_back(0.0, 0.0, 0.0);
    const int top = bottom + 1;
    mesh.vertices.emplace_back(0.0, 0.0, h);
    for (int s = 0; s < sectors; ++s) {
        AddTriangle(mesh, bottom, id(s + 1, 0), id(s, 0));
        AddTriangle(mesh, top, id(s, rings), id(s + 1, rings));
    }
}

TEST(MeshCleanupTest, StitchingTwoCylinderHalvesClosesTheMesh)
{
    // The halves meet with different ring counts, so the seams carry
    // T-junctions as well as coincident points.
    CTrirep a, b;
    AddHalfCylinder(a, 0.0, 2, 8);
    AddHalfCylinder(b, std::numbers::pi, 4, 8);
    auto mesh = std::make_unique<CTrirep>("cylinder");
    mesh->AppendMesh(&a);
    mesh->AppendMesh(&b);
    mesh->BuildNeighbours();
    ASSERT_GT(mesh->CountOpenEdges(), 0);
    const double volume = EnclosedVolume(*mesh);

    mesh->StitchBoundaryEdges();
    EXPECT_EQ(mesh->CountOpenEdges(), 0);
    for (const auto& [edge, use] : EdgeUse(*mesh))
        EXPECT_EQ(use, 2) << edge.first << "-" << edge.second;
    EXPECT_NEAR(EnclosedVolume(*mesh), volume, 1e-9) << "stitching moves no surface";
    EXPECT_TRUE(mesh->IsConsistent());

    // Gaps wider than the stitching tolerance stay open.
    CTrirep c, d;
    AddHalfCylinder(c, 0.0, 2, 8);
    AddHalfCylinder(d, std::numbers::pi, 2, 8);
    CTransform lift;
    lift.SetIdentity();
    lift.Translate(CVektor(0.0, -0.5, 0.0));
    d.Transform(lift);
    auto apart = std::make_unique<CTrirep>();
    apart->AppendMesh(&c);
    apart->AppendMesh(&d);
    apart->BuildNeighbours();
    const int open = apart->CountOpenEdges();
    apart->StitchBoundaryEdges();
    EXPECT_EQ(apart->CountOpenEdges(), open);
}

TEST(MeshCleanupTest, StitchingASeamWhosePointsLieCloserThanTheTolerance)
{
    // Seam points 0.1 and 0.067 apart, stitched at 0.2 (as the fine mesh of
    // a fillet meets a plane): a point must find its partner across the
    // seam, not the next point of its own side, which folded triangles away.
    CTrirep a, b;
    AddHalfCylinder(a, 0.0, 20, 8, 2.0);
    AddHalfCylinder(b, std::numbers::pi, 30, 8, 2.0);
    auto mesh = std::make_unique<CTrirep>("cylinder");
    mesh->AppendMesh(&a);
    mesh->AppendMesh(&b);
    mesh->BuildNeighbours();
    const double volume = EnclosedVolume(*mesh);

    mesh->StitchBoundaryEdges();
    EXPECT_EQ(mesh->CountOpenEdges(), 0);
    for (const auto& [edge, use] : EdgeUse(*mesh))
        EXPECT_EQ(use, 2) << edge.first << "-" << edge.second;
    EXPECT_NEAR(EnclosedVolume(*mesh), volume, 1e-9);
    EXPECT_TRUE(mesh->IsConsistent());
}

TEST(MeshCleanupTest, StitchingSplitsAnEdgeAtAPointNearItsMiddle)
{
    // Triangle 0 has an open edge (0,0)-(1,0); vertex 3 of triangle 1 lies
    // 0.1 below its middle, vertex 4 0.15 from its end.
    auto mesh = std::make_unique<CTrirep>();
    mesh->vertices = {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0.5, 1, 0), CVertex(0.5, -0.1, 0),
                      CVertex(0.5, -1, 0), CVertex(1.15, 0, 0), CVertex(1.5, -1, 0)};
    AddTriangle(*mesh, 0, 1, 2);
    AddTriangle(*mesh, 3, 4, 6);
    AddTriangle(*mesh, 5, 6, 4);
    mesh->BuildNeighbours();
    mesh->StitchBoundaryEdges();
    bool split = false, merged = true;
    for (const CTripel& t : mesh->triangles) {
        split = split || (CTripel::CornerOf(t.vertexIndex, 3) >= 0 && CTripel::CornerOf(t.vertexIndex, 2) >= 0);
        merged = merged && CTripel::CornerOf(t.vertexIndex, 5) < 0;
    }
    EXPECT_TRUE(split) << "the top triangle was split at vertex 3";
    EXPECT_TRUE(merged) << "vertex 5 was merged into the edge's end";
}

TEST(MeshCleanupTest, StitchingPassesOverEdgesAtACornerWithoutAVertex)
{
    // Triangle 2, a dropped one, has a corner without a vertex (-1, which
    // the mesh allows there): its two open edges at that corner have no
    // line to stitch along and read no vertex list at -1. They stay open,
    // and the rest of the mesh is still stitched: vertex 3 splits the open
    // edge 0-1 of triangle 0.
    auto mesh = std::make_unique<CTrirep>();
    mesh->vertices = {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0.5, 1, 0), CVertex(0.5, -0.1, 0),
                      CVertex(0.5, -1, 0), CVertex(1.5, -1, 0)};
    AddTriangle(*mesh, 0, 1, 2);
    AddTriangle(*mesh, 3, 4, 5);
    AddTriangle(*mesh, 2, 1, 0);
    mesh->triangles.back().vertexIndex[2] = -1;
    mesh->triangles.back().kept = 0;
    ASSERT_EQ(mesh->CheckConsistency(), "");
    mesh->BuildNeighbours();
    mesh->StitchBoundaryEdges();
    bool split = false, cornerKept = false;
    for (const CTripel& t : mesh->triangles) {
        split = split || (CTripel::CornerOf(t.vertexIndex, 3) >= 0 && CTripel::CornerOf(t.vertexIndex, 2) >= 0);
        cornerKept = cornerKept || CTripel::CornerOf(t.vertexIndex, -1) >= 0;
    }
    EXPECT_TRUE(split) << "the top triangle was split at vertex 3";
    EXPECT_TRUE(cornerKept) << "the triangle with the missing vertex is left as it was";
}

// A long open edge (0,0)-(10,0) above points on its line, the lower row of
// triangles meeting it at every point: stitching splits the long edge
// again and again, a few points a pass. With a fin, a third triangle on an
// edge of the lower row. With a sliver, the upper triangle's apex lies
// 1e-6 off its base, so that a later split near an end leaves a triangle
// too thin to keep.
std::unique_ptr<CTrirep> LongEdgeOverARow(bool fin, bool sliver)
{
    auto mesh = std::make_unique<CTrirep>();
    mesh->vertices = {CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(sliver ? 6.0 : 5.0, sliver ? 1e-6 : 5.0, 0)};
    AddTriangle(*mesh, 0, 1, 2);
    // Points along the base, the near-end point last so that it splits a
    // piece the passes before cut.
    const std::vector<double> xs = sliver ? std::vector<double>{5.0, 2.5, 0.05} : std::vector<double>{3, 7, 1, 9, 5, 2, 8, 4, 6};
    std::vector<std::pair<double, int>> row{{0.0, 0}, {10.0, 1}};
    for (const double x : xs) {
        row.emplace_back(x, static_cast<int>(mesh->vertices.size()));
        mesh->vertices.emplace_back(x, 0.0, 0.0);
    }
    std::sort(row.begin(), row.end());
    const int below = static_cast<int>(mesh->vertices.size());
    mesh->vertices.emplace_back(5.0, -5.0, 0.0);
    for (std::size_t k = 0; k + 1 < row.size(); ++k)
        AddTriangle(*mesh, row[k].second, below, row[k + 1].second);
    if (fin) {
        mesh->vertices.emplace_back(5.0, -2.0, 3.0);
        AddTriangle(*mesh, row[1].second, below, static_cast<int>(mesh->vertices.size()) - 1);
    }
    return mesh;
}

TEST(MeshCleanupTest, StitchingLeavesTheLinksAFreshLinkingGives)
{
    // Stitching links again only what its splits and merges changed: the
    // links it leaves must be those linking the stitched mesh from scratch
    // gives. A mesh handed over as linked afresh skips the first pass's
    // linking, and must come out as one that is not.
    const auto halves = [](int ringsA, int ringsB, double h) {
        CTrirep a, b;
        AddHalfCylinder(a, 0.0, ringsA, 8, h);
        AddHalfCylinder(b, std::numbers::pi, ringsB, 8, h);
        auto mesh = std::make_unique<CTrirep>();
        mesh->AppendMesh(&a);
        mesh->AppendMesh(&b);
        return mesh;
    };
    constexpr double kDefault = CTrirep::kStitchTolerance;
    const struct {
        const char* name;
        std::unique_ptr<CTrirep> mesh;
        double tolerance;
    } cases[] = {
        {"cylinder halves of 2 and 4 rings", halves(2, 4, 20.0), kDefault},
        {"cylinder halves of 20 and 30 rings, short", halves(20, 30, 2.0), kDefault},
        {"long edge over a row", LongEdgeOverARow(false, false), kDefault},
        {"long edge over a row with a fin", LongEdgeOverARow(true, false), kDefault},
        {"long thin edge split near its end", LongEdgeOverARow(false, true), kDefault},
        // Every triangle on vertices of its own: passes that merge them
        // back into the grid's points, over several passes.
        {"grid soup merged back", GridSoup(5, 0.02), kDefault},
        // A stitch wider than the grid's edges: merges fold triangles away.
        {"grid soup folded", GridSoup(5, 0.02), 1.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.mesh->RemoveDegenerateTriangles();
        c.mesh->BuildNeighbours();
        const int open = c.mesh->CountOpenEdges();
        std::vector<CTrirep> stitched;
        stitched.reserve(2);  // the triangles point at their mesh
        for (const bool linkedAfresh : {false, true}) {
            SCOPED_TRACE(linkedAfresh ? "linked afresh" : "not linked afresh");
            CTrirep& mesh = stitched.emplace_back(*c.mesh);
            mesh.StitchBoundaryEdges(c.tolerance, linkedAfresh);
            EXPECT_LT(mesh.CountOpenEdges(), open);
            CTrirep fresh(mesh);
            fresh.BuildNeighbours();
            ASSERT_EQ(fresh.triangles.size(), mesh.triangles.size());
            for (std::size_t t = 0; t < mesh.triangles.size(); ++t)
                EXPECT_EQ(mesh.triangles[t].neighbour, fresh.triangles[t].neighbour) << "triangle " << t;
        }
        ASSERT_EQ(stitched[0].triangles.size(), stitched[1].triangles.size());
        EXPECT_EQ(stitched[0].vertices.size(), stitched[1].vertices.size());
        for (std::size_t t = 0; t < stitched[0].triangles.size(); ++t)
            EXPECT_EQ(stitched[0].triangles[t].vertexIndex, stitched[1].triangles[t].vertexIndex) << "triangle " << t;
    }
}

TEST(MeshCleanupTest, ReverseTwiceRestoresAndClearEmpties)
{
    auto mesh = Tetrahedron();
    mesh->BuildNeighbours();
    mesh->normals = {CVektor(0, 0, 1), CVektor(1, 0, 0)};
    mesh->triangles[0].edgeFlags = {1, 2, 4};
    const auto before = mesh->triangles;
    const double volume = EnclosedVolume(*mesh);
    mesh->Reverse();
    EXPECT_NEAR(EnclosedVolume(*mesh), -volume, 1e-15);
    EXPECT_EQ(mesh->normals[1], CVektor(-1, 0, 0));
    mesh->BuildNeighbours();
    for (std::size_t i = 0; i < before.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            // Edge k of a reversed triangle links where it did before.
            const int n = mesh->triangles[i].neighbour[static_cast<std::size_t>(k)];
            EXPECT_GE(n, 0);
        }
    mesh->Reverse();
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(mesh->triangles[i].vertexIndex, before[i].vertexIndex);
        EXPECT_EQ(mesh->triangles[i].neighbour, before[i].neighbour);
        EXPECT_EQ(mesh->triangles[i].edgeFlags, before[i].edgeFlags);
    }
    EXPECT_EQ(mesh->normals[1], CVektor(1, 0, 0));

    mesh->Clear();
    EXPECT_TRUE(mesh->triangles.empty() && mesh->vertices.empty() && mesh->normals.empty() && mesh->uvPoints.empty());
    EXPECT_EQ(mesh->flags, 0);
}

} // namespace

// A weld reserves its lists with kest::ReserveMapped and fills them on:
// filled up to their room they stay where they are (the stitch's splits
// rely on it), whatever part was mapped ahead, and what they held is kept
// - small lists, lists of several huge pages, lists mapped in part and
// ones asked to map more than their room.
TEST(MeshCleanupTest, ListsReservedForAWeldFillToTheirRoomInPlace)
{
    struct SCase {
        std::size_t held;
        std::size_t room;
        std::size_t mapped;
    };
    const SCase cases[] = {
        {0, 1, 1}, {3, 100, 100}, {0, 30000, 30000}, {5, 60000, 30000}, {0, 60000, 120000}, {1000, 1000, 1000},
    };
    for (const SCase& c : cases) {
        std::vector<CTripel> triangles(c.held);
        std::vector<CVertex> vertices(c.held);
        for (std::size_t k = 0; k < c.held; ++k) {
            triangles[k].index = static_cast<int>(k);
            vertices[k] = CVertex(double(k), 0.0, 0.0);
        }
        kest::ReserveMapped(triangles, c.room, c.mapped);
        kest::ReserveMapped(vertices, c.room);
        ASSERT_GE(triangles.capacity(), c.room) << "room " << c.room;
        ASSERT_GE(vertices.capacity(), c.room) << "room " << c.room;
        ASSERT_EQ(triangles.size(), c.held);
        for (std::size_t k = 0; k < c.held; ++k) {
            EXPECT_EQ(triangles[k].index, static_cast<int>(k)) << "room " << c.room;
            EXPECT_EQ(vertices[k].x, double(k)) << "room " << c.room;
        }
        const CTripel* data = triangles.data();
        for (std::size_t k = triangles.size(); k < c.room; ++k)
            triangles.emplace_back().index = static_cast<int>(k);
        EXPECT_EQ(triangles.data(), data) << "room " << c.room << ", mapped " << c.mapped;
        EXPECT_EQ(triangles.back().index, static_cast<int>(c.room) - 1);
    }
}

TEST(MeshCleanupTest, ListRoomBeyondTheAddressSpaceIsRefused)
{
    std::vector<CTripel> triangles;
    EXPECT_THROW(kest::ReserveMapped(triangles, std::size_t(-1) / sizeof(CTripel)), std::bad_alloc);
    EXPECT_THROW(kest::ReserveMapped(triangles, std::size_t(-1) / 2, 1), std::bad_alloc);
    EXPECT_TRUE(triangles.empty());
}
