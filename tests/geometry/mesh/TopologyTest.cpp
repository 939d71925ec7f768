// Neighbour links, incidence tables, splits and point location by walking.

#include "MeshTestUtil.h"

#include "geometry/mesh/CSparseMatrix.h"
#include "geometry/mesh/MeshIndexMaps.h"
#include "geometry/mesh/TrianglesAtPoints.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <set>

namespace {

using meshtest::AddTriangle;
using meshtest::GridMesh;
using meshtest::Tetrahedron;

// Every link is mutual and the two triangles share the linked edge.
void ExpectMutualLinks(const CTrirep& mesh)
{
    for (const CTripel& t : mesh.triangles)
        for (int i = 0; i < 3; ++i) {
            const int n = t.neighbour[static_cast<std::size_t>(i)];
            if (n < 0)
                continue;
            const CTripel& o = mesh.triangles.at(static_cast<std::size_t>(n));
            EXPECT_GE(o.SlotOfNeighbour(t.index), 0) << t.index << " -> " << n;
            const int a = t.vertexIndex[static_cast<std::size_t>((i + 1) % 3)];
            const int b = t.vertexIndex[static_cast<std::size_t>((i + 2) % 3)];
            EXPECT_GE(CTripel::CornerOf(o.vertexIndex, a), 0);
            EXPECT_GE(CTripel::CornerOf(o.vertexIndex, b), 0);
        }
}

TEST(MeshTopologyTest, ClosedTetrahedronHasEveryEdgeLinkedOnce)
{
    auto mesh = Tetrahedron();
    mesh->BuildNeighbours();
    EXPECT_EQ(mesh->CountOpenEdges(), 0);
    ExpectMutualLinks(*mesh);
    const auto pairs = mesh->GetAdjacentPairs();
    EXPECT_EQ(pairs.size(), 6u);
    for (const auto& [a, b] : pairs)
        EXPECT_LT(a, b);
    EXPECT_EQ(CountReferencedVertices(mesh->triangles), 4);

    // (u,v) links agree when (u,v) indices equal vertex indices.
    auto uv = Tetrahedron();
    uv->BuildUVNeighbours();
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(uv->triangles[i].neighbour, mesh->triangles[i].neighbour);
}

TEST(MeshTopologyTest, StripHasItsBordersOpen)
{
    // Four quads in a row: 8 triangles, 2 * 4 + 2 border edges.
    auto mesh = GridMesh(4, 1);
    mesh->BuildNeighbours();
    EXPECT_EQ(mesh->CountOpenEdges(), 10);
    EXPECT_EQ(mesh->GetAdjacentPairs().size(), 7u);
    ExpectMutualLinks(*mesh);

    auto empty = std::make_unique<CTrirep>();
    empty->BuildNeighbours();
    EXPECT_TRUE(empty->GetAdjacentPairs().empty());
    EXPECT_EQ(CountReferencedVertices(empty->triangles), 0);
}

TEST(MeshTopologyTest, CollapsedAndNonManifoldEdges)
{
    auto mesh = std::make_unique<CTrirep>();
    mesh->vertices = {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(0, -1, 0), CVertex(1, 1, 1)};
    mesh->uvPoints = mesh->vertices;
    // Three triangles on edge 0-1; the lowest is linked to the next one.
    AddTriangle(*mesh, 0, 1, 2);
    AddTriangle(*mesh, 1, 0, 3);
    AddTriangle(*mesh, 1, 0, 4);
    // A triangle naming vertex 2 twice: its collapsed edge stays open.
    AddTriangle(*mesh, 2, 2, 4);
    mesh->BuildNeighbours();
    EXPECT_EQ(mesh->triangles[0].neighbour[2], 1);
    EXPECT_EQ(mesh->triangles[1].neighbour[2], 0);
    EXPECT_EQ(mesh->triangles[2].neighbour[2], -1);
    EXPECT_EQ(mesh->triangles[3].neighbour[2], -1);
    mesh->BuildUVNeighbours();  // must not write outside a slot
    EXPECT_TRUE(mesh->IsConsistent());
}

// The centre of a fan lies in every triangle of it, its rim points in two
// or three: each edge finds its neighbour all the same, and an edge of
// three triangles links the lowest to the next one in order, as it does
// where its ends lie in equally few.
TEST(MeshTopologyTest, FanCentreAndAnEdgeOfThreeTriangles)
{
    auto mesh = std::make_unique<CTrirep>();
    mesh->vertices.push_back(CVertex(0, 0, 0));
    for (int k = 0; k < 8; ++k)
        mesh->vertices.push_back(CVertex(std::cos(k * M_PI / 4), std::sin(k * M_PI / 4), 0));
    mesh->vertices.push_back(CVertex(0.5, 0, 1));
    for (int k = 0; k < 8; ++k)
        AddTriangle(*mesh, 0, 1 + k, 1 + (k + 1) % 8);
    AddTriangle(*mesh, 1, 0, 9); // a third triangle on the edge 0-1
    mesh->BuildNeighbours();
    ExpectMutualLinks(*mesh);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(mesh->triangles[Slot(k)].neighbour[1], k == 7 ? 0 : k + 1) << k;
        EXPECT_EQ(mesh->triangles[Slot(k)].neighbour[2], k == 0 ? 7 : k - 1) << k;
    }
    EXPECT_EQ(mesh->triangles[8].neighbour, (std::array<int, 3>{-1, -1, -1}));
    EXPECT_EQ(mesh->CountOpenEdges(), 11);
}

TEST(MeshTopologyTest, SparseMatrixStoresOnlyWrittenEntriesInOrder)
{
    CSparseMatrix m(3, 10);
    (void)m.At(1, 5);
    (void)m.At(1, 5);
    (void)m.At(2, 2);
    m.Flush();
    EXPECT_EQ(m.CountStored(), 0u) << "reads alone store nothing";

    m.At(1, 7) = 1;
    m.At(1, 3) = 1;
    m.At(1, 9) = 1;
    m.At(1, 0) = 1;  // smaller than every column already stored
    EXPECT_EQ(m.At(1, 3), 1);
    EXPECT_EQ(m.RowEntries(1), (std::vector<std::uint32_t>{0, 3, 7, 9}));
    EXPECT_THROW(m.At(3, 0), std::out_of_range);

    // Column lists are ascending in rows.
    m.At(2, 3) = 1;
    m.At(0, 3) = 1;
    m.Flush();
    std::vector<std::uint32_t> rows;
    for (std::int32_t k = m.ColumnHead(3); k != CSparseMatrix::kNone; k = m.NodeAt(k).nextInColumn)
        rows.push_back(m.NodeAt(k).row);
    EXPECT_EQ(rows, (std::vector<std::uint32_t>{0, 1, 2}));
    m.Clear();
    EXPECT_EQ(m.RowEntries(1), std::vector<std::uint32_t>{});

    auto grid = GridMesh(2, 2);
    std::unique_ptr<CSparseMatrix> incidence(grid->BuildVertexIncidence());
    EXPECT_EQ(incidence->RowEntries(4), (std::vector<std::uint32_t>{0, 1, 3, 4, 6, 7}));
    std::unique_ptr<CSparseMatrix> edges(grid->BuildUVEdgeMatrix());
    EXPECT_EQ(edges->RowEntries(4), (std::vector<std::uint32_t>{0, 1, 3, 5, 7, 8}));
}

// The flat table of triangles at each point holds the incidence matrix's
// rows, in the same ascending order, on a mesh with a point named twice by
// one triangle, a corner without a point and an edge of three triangles:
// the neighbour links and the duplicate search read the lists in order.
TEST(MeshTopologyTest, TrianglesAtPointsHoldTheIncidenceRows)
{
    auto mesh = std::make_unique<CTrirep>();
    mesh->vertices = {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(0, -1, 0), CVertex(1, 1, 1),
                      CVertex(2, 2, 2)};
    AddTriangle(*mesh, 0, 1, 2);
    AddTriangle(*mesh, 1, 0, 3);
    AddTriangle(*mesh, 2, 4, 2);
    AddTriangle(*mesh, 1, 0, 4);
    mesh->triangles[3].vertexIndex[2] = -1;
    AddTriangle(*mesh, 4, 1, 2);
    const STrianglesAtPoints table(mesh->triangles, &CTripel::vertexIndex);
    std::unique_ptr<CSparseMatrix> incidence(mesh->BuildVertexIncidence());
    ASSERT_EQ(table.first.size(), incidence->RowCount() + 1u);
    for (std::uint32_t p = 0; p < incidence->RowCount(); ++p) {
        const std::vector<std::uint32_t> row = incidence->RowEntries(p);
        EXPECT_EQ(std::vector<std::uint32_t>(table.Begin(static_cast<int>(p)), table.End(static_cast<int>(p))), row)
            << "point " << p;
        EXPECT_EQ(table.Count(static_cast<int>(p)), static_cast<int>(row.size()));
    }
}

TEST(MeshTopologyTest, SplitsKeepNeighboursMutualAndAreaUnchanged)
{
    const auto totalArea = [](const CTrirep& m) {
        double a = 0.0;
        for (const CTripel& t : m.triangles)
            a += t.GetUVArea();
        return a;
    };
    {
        auto mesh = GridMesh(2, 2);
        mesh->uvPoints.emplace_back(0.7, 0.3, 0.0);
        const int p = static_cast<int>(mesh->uvPoints.size() - 1);
        mesh->SplitTriangleAtUVPoint(0, p);
        EXPECT_EQ(mesh->triangles.size(), 10u);
        EXPECT_NEAR(totalArea(*mesh), 4.0, 1e-12);
        for (const CTripel& t : mesh->triangles)
            EXPECT_GT(t.GetUVArea(), 0.0);
        mesh->vertices = mesh->uvPoints;
        for (CTripel& t : mesh->triangles)
            t.vertexIndex = t.uvIndex;
        ExpectMutualLinks(*mesh);
    }
    {
        // Interior edge: both triangles split; border edge: one new triangle.
        auto mesh = GridMesh(2, 2);
        mesh->uvPoints.emplace_back(0.5, 0.5, 0.0);  // on the diagonal of cell 0
        mesh->SplitEdgeAtUVPoint(0, 1, static_cast<int>(mesh->uvPoints.size() - 1));
        EXPECT_EQ(mesh->triangles.size(), 10u);
        mesh->uvPoints.emplace_back(0.5, 0.0, 0.0);  // on the bottom border
        mesh->SplitEdgeAtUVPoint(0, 2, static_cast<int>(mesh->uvPoints.size() - 1));
        EXPECT_EQ(mesh->triangles.size(), 11u);
        EXPECT_NEAR(totalArea(*mesh), 4.0, 1e-12);
        for (const CTripel& t : mesh->triangles)
            EXPECT_GT(t.GetUVArea(), 0.0);
        mesh->vertices = mesh->uvPoints;
        for (CTripel& t : mesh->triangles)
            t.vertexIndex = t.uvIndex;
        ExpectMutualLinks(*mesh);
        EXPECT_TRUE(mesh->IsConsistent());
    }
    auto mesh = GridMesh(1, 1);
    EXPECT_THROW(mesh->SplitEdgeAtUVPoint(5, 0, 0), std::out_of_range);
    EXPECT_THROW(mesh->SplitTriangleAtUVPoint(0, 99), std::out_of_range);
    // A neighbour that does not list the triangle is a broken mesh.
    mesh->uvPoints.emplace_back(0.5, 0.5, 0.0);
    mesh->triangles[1].neighbour = {-1, -1, -1};
    EXPECT_THROW(mesh->SplitEdgeAtUVPoint(0, 1, 4), std::runtime_error);
    EXPECT_EQ(mesh->triangles.size(), 2u) << "nothing changes before the fault is found";
}

TEST(MeshTopologyTest, FreedomMasksFollowTheConstrainedEdges)
{
    auto mesh = GridMesh(2, 1);
    // Bottom border along u (iso v): its points may move in u only.
    mesh->triangles[0].edgeFlags[2] = EdgeDomainBorder | EdgeIsoV;
    // One trim edge fixes its ends.
    mesh->triangles[3].edgeFlags[0] = EdgeBorder;
    const int movable = mesh->ComputeFreedomMasks();
    // Points 0 and 1 keep bit 1; 4 and 5 (ends of the trim edge in cell 1's
    // second triangle: corners 1 and 2 = (2,1), (1,1)) are fixed.
    const auto maskOf = [&](int p) {
        for (const CTripel& t : mesh->triangles)
            for (int k = 0; k < 3; ++k)
                if (t.uvIndex[static_cast<std::size_t>(k)] == p)
                    return t.scratch[static_cast<std::size_t>(k)];
        return -1;
    };
    EXPECT_EQ(maskOf(0), 1);
    EXPECT_EQ(maskOf(1), 1);
    EXPECT_EQ(maskOf(2), 3);
    EXPECT_EQ(maskOf(4), 0);
    EXPECT_EQ(maskOf(5), 0);
    EXPECT_EQ(movable, 4);
}

// Walking on a 12 x 12 grid: from every start the walk ends in a triangle
// that has the target as a corner.
TEST(MeshTopologyTest, WalkFindsPointsFromAnyStart)
{
    const int n = 12;
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> holes;
    };
    const Case cases[] = {
        {"full grid", {}},
        {"grid with a hole", {{5, 5}, {6, 5}, {5, 6}, {6, 6}}},
    };
    for (const Case& c : cases) {
        auto mesh = GridMesh(n, n, c.holes);
        const int count = static_cast<int>(mesh->triangles.size());
        for (const int target : {0, 13 * 13 - 1, 6 * 13 + 2, 3 * 13 + 9, 9 * 13 + 4}) {
            for (const int start : {-1, 0, count / 2, count - 1}) {
                const int found = mesh->WalkToUVPoint(target, start);
                ASSERT_GE(found, 0) << c.what;
                EXPECT_GE(CTripel::CornerOf(mesh->triangles[static_cast<std::size_t>(found)].uvIndex, target), 0)
                    << c.what << ": target " << target << " from " << start;
            }
        }
    }
}

TEST(MeshTopologyTest, WalkStopsBehindAHoleAndOnBrokenLinks)
{
    // Point 84 = (6, 6) is the centre of the hole: no triangle has it, so
    // the walk must end somewhere without looping.
    auto holed = GridMesh(12, 12, {{5, 5}, {6, 5}, {5, 6}, {6, 6}});
    const int stop = holed->WalkToUVPoint(6 * 13 + 6, 0);
    EXPECT_GE(stop, 0);

    // Neighbours that run in a cycle (each pointing on, never back) and out
    // of the list: the walk ends instead of looping or reading past the end.
    auto mesh = GridMesh(3, 1);
    const int count = static_cast<int>(mesh->triangles.size());
    for (int i = 0; i < count; ++i)
        mesh->triangles[static_cast<std::size_t>(i)].neighbour = {(i + 1) % count, (i + 1) % count, (i + 1) % count};
    mesh->uvPoints.emplace_back(50.0, 50.0, 0.0);
    const int far = static_cast<int>(mesh->uvPoints.size() - 1);
    const int cycled = mesh->WalkToUVPoint(far, 0);
    EXPECT_GE(cycled, 0);
    EXPECT_LT(cycled, count);

    mesh->triangles[0].neighbour = {1000, -7, 1};
    EXPECT_NO_THROW(mesh->WalkToUVPoint(far, 0));
    EXPECT_THROW(mesh->WalkToUVPoint(far, count), std::out_of_range);
    EXPECT_FALSE(mesh->IsConsistent());
}

} // namespace
