// Corner normals, edge classes, facets, coplanar regions and border loops.

#include "MeshTestUtil.h"

#include "geometry/core/CKnots.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/FaceLoops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

namespace {

using meshtest::AddTriangle;
using meshtest::GridMesh;

TEST(MeshNormalsTest, FlatMeshSharesOneNormal)
{
    auto mesh = GridMesh(3, 3);
    // Cleared first, so the flag found at the end must have been set by ComputeNormals.
    mesh->flags &= ~NormalsValid;
    mesh->ComputeNormals();
    // The 18 triangles have 54 corners, and all of them must refer to a single stored normal.
    EXPECT_EQ(mesh->normals.size(), 1u);
    EXPECT_EQ(mesh->normals[0], kAxisZ);
    for (const CTripel& t : mesh->triangles)
        EXPECT_EQ(t.normalIndex, (std::array<int, 3>{0, 0, 0}));
    EXPECT_TRUE(mesh->flags & NormalsValid);
}

TEST(MeshNormalsTest, CornersOnAKinkTakeTheSideOfTheirTriangle)
{
    // A roof over u in [0, 2]: z = u up to the ridge at the knot u = 1, then
    // z = 2 - u. The ridge points are corners of triangles on both slopes;
    // each corner has the normal of its own triangle's slope, whichever
    // triangle asked for the point first.
    const CKnots ku({0.0, 1.0, 2.0}, {2, 1, 2}, 2);
    const CKnots kv({0.0, 1.0}, {2, 2}, 2);
    CMatrix2D<CVertex> net(3, 2);
    // The net is stored row by row in u: element j * 3 + i is control point i of row j. The middle
    // point of each row, at height 1, forms the ridge.
    for (std::uint32_t j = 0; j < 2; ++j) {
        net.elements[j * 3 + 0] = CVertex(0, j, 0);
        net.elements[j * 3 + 1] = CVertex(1, j, 1);
        net.elements[j * 3 + 2] = CVertex(2, j, 0);
    }
    CNurbsSurf roof(2, 2, ku, kv, net, FaceLoops{}, "roof");
    // Along u the left slope rises as (1, 0, 1) and the right one falls as (1, 0, -1); these are
    // the upward normals at right angles to them.
    const CVektor left = Normalized(CVektor(-1, 0, 1)), right = Normalized(CVektor(1, 0, 1));
    for (const bool rightFirst : {false, true}) {
        auto mesh = GridMesh(2, 1);
        // Cell 0 gave triangles 0 and 1, cell 1 gave 2 and 3. Swapping the pairs puts the right
        // slope first; index must match the new position again, and the neighbour links, which
        // name triangles by position, have to be rebuilt.
        if (rightFirst) {
            std::swap(mesh->triangles[0], mesh->triangles[2]);
            std::swap(mesh->triangles[1], mesh->triangles[3]);
            for (std::size_t k = 0; k < mesh->triangles.size(); ++k)
                mesh->triangles[k].index = static_cast<int>(k);
            mesh->BuildUVNeighbours();
        }
        // The mesh refers to the roof by address, so the roof is declared outside the loop and
        // outlives each mesh.
        mesh->surface = &roof;
        mesh->flags &= ~NormalsValid;
        mesh->ComputeNormals();
        int ridgeCorners = 0;
        for (const CTripel& t : mesh->triangles) {
            // Centroids lie at u = 1/3 and 2/3 in the left cell and at 4/3 and 5/3 in the right
            // one, so this comparison never meets the ridge itself.
            const CVektor& expected = t.GetUVCentroid().x < 1.0 ? left : right;
            for (std::size_t k = 0; k < 3; ++k) {
                const CVektor& n = mesh->normals.at(static_cast<std::size_t>(t.normalIndex[k]));
                EXPECT_NEAR(Distance(n, expected), 0.0, 1e-12) << "right slope first: " << rightFirst;
                ridgeCorners += mesh->uvPoints[static_cast<std::size_t>(t.uvIndex[k])].x == 1.0 ? 1 : 0;
            }
        }
        // Proves that the ridge was really tested: its two points are used by 2 + 1 corners on the
        // left slope and 1 + 2 on the right.
        EXPECT_EQ(ridgeCorners, 6);
    }
}

TEST(MeshNormalsTest, FeatureEdgesStartAboveFifteenDegrees)
{
    struct Case {
        double degrees;
        bool feature;
    };
    for (const Case& c : {Case{14.0, false}, Case{16.0, true}}) {
        // Two triangles hinged on the x axis, the second turned by the angle.
        auto mesh = std::make_unique<CTrirep>();
        const double a = c.degrees * std::acos(-1.0) / 180.0;
        // The first triangle lies flat with normal +z; the second has normal (0, -sin a, cos a),
        // so the angle between the two normals is exactly a.
        mesh->vertices = {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0.5, -1, 0),
                          CVertex(0.5, std::cos(a), std::sin(a))};
        AddTriangle(*mesh, 0, 2, 1);
        AddTriangle(*mesh, 0, 1, 3);
        // Links the two triangles over edge 0-1; the slot lookups below need that link.
        mesh->BuildNeighbours();
        mesh->flags &= ~NormalsValid;
        mesh->ClassifyEdges();
        // A slot lies opposite the corner of the same number, so the hinge is slot 1 in triangle
        // (0, 2, 1) but slot 2 in (0, 1, 3). Both sides must carry the same verdict.
        const int e0 = mesh->triangles[0].SlotOfNeighbour(1);
        const int e1 = mesh->triangles[1].SlotOfNeighbour(0);
        EXPECT_EQ((mesh->triangles[0].edgeFlags[static_cast<std::size_t>(e0)] & EdgeFeature) != 0, c.feature);
        EXPECT_EQ((mesh->triangles[1].edgeFlags[static_cast<std::size_t>(e1)] & EdgeFeature) != 0, c.feature);
        EXPECT_TRUE(mesh->triangles[0].edgeFlags[0] & EdgeBorder) << "open edges are borders";
    }
}

TEST(MeshNormalsTest, FacetsAndInversion)
{
    CTrirep mesh;
    // The three corners are collinear and the given normal is zero, so neither yields a direction
    // and the z axis is stored.
    mesh.AddFacet(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 0, 0), kZeroVector);
    // Length 0.01 lies above the limit of 1e-3, so the given y direction wins although the corners
    // themselves face +z.
    mesh.AddFacet(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVektor(0.0, 0.01, 0.0));
    mesh.AddFacet(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVektor(0.0, 0.0, 1e-4));
    ASSERT_EQ(mesh.normals.size(), 3u);
    EXPECT_EQ(mesh.normals[0], kAxisZ) << "degenerate facet";
    EXPECT_EQ(mesh.normals[1], kAxisY) << "a short normal is kept and normalised";
    EXPECT_EQ(mesh.normals[2], kAxisZ) << "a normal below 1e-3 is recomputed";
    // Facets share no vertices: each appends three of its own, so the third one starts at 6.
    EXPECT_EQ(mesh.triangles[2].vertexIndex, (std::array<int, 3>{6, 7, 8}));
    EXPECT_EQ(mesh.triangles[2].index, 2);

    auto grid = GridMesh(2, 1);
    grid->triangles[1].edgeFlags[0] = EdgeBorder | EdgeLeftSide;
    grid->triangles[2].kept = 0;
    // A copy taken before the first inversion, against which the state after the second is
    // compared.
    const auto before = grid->triangles;
    grid->InvertActiveTriangles();
    EXPECT_EQ(grid->triangles[1].kept, 0);
    EXPECT_FALSE(grid->triangles[1].edgeFlags[0] & EdgeLeftSide);
    // Inverting twice must give back the kept marks and the edge flags, including the side bit
    // that the first pass took off.
    grid->InvertActiveTriangles();
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(grid->triangles[i].kept, before[i].kept);
        EXPECT_EQ(grid->triangles[i].edgeFlags, before[i].edgeFlags);
    }
    // A mesh without triangles has to answer with the origin.
    EXPECT_EQ(CTrirep().GetCentroid(), kOrigin);
}

// Unit cube with eight shared vertices, numbered by bits as x + 2y + 4z, and two outward triangles
// per face. No (u,v) points are filled in, so it suits only work on vertex indices.
std::unique_ptr<CTrirep> Cube()
{
    auto mesh = std::make_unique<CTrirep>();
    for (int i = 0; i < 8; ++i)
        mesh->vertices.emplace_back(i & 1, (i >> 1) & 1, (i >> 2) & 1);
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        AddTriangle(*mesh, q[0], q[1], q[2]);
        AddTriangle(*mesh, q[0], q[2], q[3]);
    }
    mesh->BuildNeighbours();
    return mesh;
}

TEST(MeshBordersTest, CoplanarRegionsAndTheirOutlines)
{
    auto cube = Cube();
    // Twelve triangles fall into six regions, numbered from 1, as the loop below relies on.
    EXPECT_EQ(cube->GroupCoplanarTriangles(0.01), 6);
    for (int region = 1; region <= 6; ++region) {
        // The caller owns the returned outline, hence the unique_ptr.
        std::unique_ptr<CVertexArray> outline(cube->RegionOutline(region));
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(outline->GetSize(), 5) << "four corners and the first again";
    }
    EXPECT_EQ(cube->RegionOutline(7), nullptr);

    // An annulus of a 4 x 4 grid without its middle 2 x 2: one region whose
    // outline runs around both borders.
    auto ring = GridMesh(4, 4, {{1, 1}, {2, 1}, {1, 2}, {2, 2}});
    // GridMesh linked the triangles over their (u,v) indices; this links them over the vertex
    // indices.
    ring->BuildNeighbours();
    EXPECT_EQ(ring->GroupCoplanarTriangles(1e-6), 1);
    std::unique_ptr<CVertexArray> outline(ring->RegionOutline(1));
    ASSERT_NE(outline, nullptr);
    double length = 0.0;
    for (int i = 0; i + 1 < outline->GetSize(); ++i)
        length += Distance((*outline)[i], (*outline)[i + 1]);
    // The outer border is 4 * 4 = 16 long and the inner one 4 * 2 = 8. The way between them adds
    // to the length, so the sum is only a lower bound.
    EXPECT_GE(length, 16.0 + 8.0) << "both borders, joined through the inside";
    EXPECT_EQ((*outline)[0], (*outline)[outline->GetSize() - 1]);
}

TEST(MeshBordersTest, BorderLoopsOfTheKeptRegion)
{
    auto single = std::make_unique<CTrirep>();
    // Only (u,v) points are set, no vertices: the border loop is traced in the parameter plane.
    single->uvPoints = {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0)};
    AddTriangle(*single, 0, 1, 2);
    single->triangles[0].edgeFlags = {EdgeBorder, EdgeBorder, EdgeBorder};
    std::unique_ptr<CVertexArray> loop(single->TraceBorderLoop(0));
    ASSERT_NE(loop, nullptr);
    // Three corners and the first one repeated to close the loop.
    EXPECT_EQ(loop->GetSize(), 4);
    EXPECT_EQ((*loop)[0], (*loop)[3]);

    auto closed = GridMesh(2, 2);
    for (CTripel& t : closed->triangles)
        t.edgeFlags = {0, 0, 0};
    closed->flags |= RegionsClassified;
    EXPECT_EQ(closed->ExtractBorderPolylines(), nullptr) << "no border edge, no loop";
}

} // namespace

namespace {

TEST(MeshBendTest, VerticesWrapAndNormalsTurnWithTheCylinder)
{
    // A 4 x 4 sheet at z = 50 with upward normals, rolled about the x axis
    // (arc length along y, radius along z) onto the cylinder of radius 50.
    auto mesh = meshtest::GridMesh(4, 4);
    // The five rows lie at y = 0, 10, 20, 30 and 40, so on radius 50 neighbouring rows end up 10 /
    // 50 = 0.2 radians apart.
    for (CVertex& v : mesh->vertices)
        v = CVertex(v.x, 10.0 * v.y, 50.0);
    mesh->normals = {kAxisZ};
    mesh->Bend(50.0, 1, 2);
    for (const CVertex& v : mesh->vertices)
        EXPECT_NEAR(std::hypot(v.y, v.z), 50.0, 1e-9);
    for (const CTripel& t : mesh->triangles)
        for (int k = 0; k < 3; ++k) {
            const CVertex& v = mesh->vertices[static_cast<std::size_t>(t.vertexIndex[static_cast<std::size_t>(k)])];
            const CVektor& n = mesh->normals.at(static_cast<std::size_t>(t.normalIndex[static_cast<std::size_t>(k)]));
            // With the cylinder's axis along x, the outward direction at a vertex is its own
            // position without the x part.
            EXPECT_NEAR(CVertex::AngleTo(n, CVektor(0.0, v.y, v.z)), 0.0, 1e-9) << "normals point away from the axis";
        }
    // The 25 points lie in five rows of equal y, and the points of a row share one normal.
    EXPECT_EQ(mesh->normals.size(), 5u) << "one normal per distinct arc position";
    const auto before = mesh->vertices;
    // A zero radius, or the same axis given for arc and radius, must leave the mesh untouched.
    mesh->Bend(0.0, 1, 2);
    mesh->Bend(50.0, 2, 2);
    EXPECT_EQ(mesh->vertices, before);
}

} // namespace
