// Closed meshes turned consistently outward before their volume is taken,
// and meshes that are not closed left alone.
#include "geometry/mesh/MeshOrientation.h"

#include "MeshTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

using meshtest::AddTriangle;

namespace {

// Appends an axis-aligned box of 12 outward triangles; returns the index of
// its first triangle.
int AddBox(CTrirep& mesh, const CVertex& lo, const CVertex& hi)
{
    // Taken before anything is added, so the box's triangles are first to first + 11.
    const int first = static_cast<int>(mesh.triangles.size());
    const int v = static_cast<int>(mesh.vertices.size());
    // Bit 0 of k picks hi.x, bit 1 hi.y and bit 2 hi.z, so corner 5 is (hi.x, lo.y, hi.z). The
    // quads below rely on this numbering.
    for (int k = 0; k < 8; ++k)
        mesh.vertices.emplace_back(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z);
    // AddTriangle uses the same indices for (u,v) points and vertices, so the two arrays must stay
    // equally long, also after a second box.
    mesh.uvPoints = mesh.vertices;
    // Each row runs counterclockwise seen from outside: 0, 2, 3 on the face z = lo.z has its
    // normal along -z. Row r becomes triangles 2r and 2r + 1 of the box, which the lists of turned
    // triangles count on.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        AddTriangle(mesh, v + q[0], v + q[1], v + q[2]);
        AddTriangle(mesh, v + q[0], v + q[2], v + q[3]);
    }
    return first;
}

// Reverses the listed triangles by swapping their first two corners. Neighbours and (u,v) indices
// stay as they are, so call it before BuildNeighbours; an index listed twice would be turned back.
void Turn(CTrirep& mesh, const std::vector<int>& triangles)
{
    for (const int t : triangles)
        std::swap(mesh.triangles[static_cast<std::size_t>(t)].vertexIndex[0],
                  mesh.triangles[static_cast<std::size_t>(t)].vertexIndex[1]);
}

// Consistent when no two triangles run a shared edge the same way.
bool RunsEveryEdgeOnce(const CTrirep& mesh)
{
    // Holds edges with their direction: a shared edge run as 0-3 by one triangle and 3-0 by the
    // other gives two entries, while two runs the same way collide. A box wholly inside out passes
    // too, hence the separate volume check.
    std::set<std::pair<int, int>> directed;
    for (const CTripel& t : mesh.triangles)
        for (int i = 0; i < 3; ++i)
            if (!directed.insert({t.vertexIndex[static_cast<std::size_t>((i + 1) % 3)],
                                  t.vertexIndex[static_cast<std::size_t>((i + 2) % 3)]})
                     .second)
                return false;
    return true;
}

// The starting corner is kept, so comparing two snapshots also notices a triangle whose corners
// were merely rotated.
std::vector<std::array<int, 3>> Corners(const CTrirep& mesh)
{
    std::vector<std::array<int, 3>> corners;
    for (const CTripel& t : mesh.triangles)
        corners.push_back(t.vertexIndex);
    return corners;
}

struct SOrientCase {
    std::string name;
    std::vector<std::pair<CVertex, CVertex>> boxes;
    std::vector<int> turned;  // triangles turned before orienting
    // Signed sum over the shells: outer ones add, cavities subtract.
    double volume;
};

} // namespace

TEST(MeshOrientation, TurnsClosedShellsOutwardAndCavitiesInward)
{
    // AddBox writes its boxes outward, so a cavity has to be turned by the call: 64 - 1 = 63.
    // Crossing boxes count their overlap twice, 8 + 8 = 16. Turned indices run over the whole
    // mesh, 12 per box, so 30 is triangle 6 of the third box.
    const std::vector<SOrientCase> cases = {
        {"some triangles turned", {{{0, 0, 0}, {1, 2, 3}}}, {0, 3, 4, 9}, 6.0},
        {"the whole box inside out", {{{0, 0, 0}, {1, 2, 3}}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 6.0},
        {"all but one triangle turned", {{{-5, -5, -5}, {-3, -4, -2}}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 6.0},
        {"two apart, the second inside out",
         {{{0, 0, 0}, {1, 1, 1}}, {{10, 0, 0}, {12, 2, 2}}},
         {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 2},
         9.0},
        {"a box with a cavity", {{{0, 0, 0}, {4, 4, 4}}, {{1, 1, 1}, {2, 2, 2}}}, {5}, 63.0},
        {"a box in the cavity of another", {{{0, 0, 0}, {4, 4, 4}}, {{1, 1, 1}, {3, 3, 3}}, {{1.5, 1.5, 1.5}, {2, 2, 2}}},
         {30},
         64.0 - 8.0 + 0.125},
        {"two boxes crossing each other (no cavity)", {{{0, 0, 0}, {2, 2, 2}}, {{1, 1, 1}, {3, 3, 3}}}, {13}, 16.0},
    };
    for (const SOrientCase& c : cases) {
        CTrirep mesh("boxes");
        for (const auto& [lo, hi] : c.boxes)
            AddBox(mesh, lo, hi);
        Turn(mesh, c.turned);
        ASSERT_TRUE(OrientClosedMesh(mesh)) << c.name;
        EXPECT_TRUE(RunsEveryEdgeOnce(mesh)) << c.name;
        EXPECT_NEAR(EnclosedVolume(mesh), c.volume, 1e-12) << c.name;
        EXPECT_TRUE(mesh.IsConsistent()) << c.name;
    }
}

TEST(MeshOrientation, LeavesAnOutwardSolidAsItIs)
{
    CTrirep mesh("box");
    AddBox(mesh, {0, 0, 0}, {1, 2, 3});
    AddBox(mesh, {5, 0, 0}, {6, 1, 1});
    mesh.BuildNeighbours();
    // Set by hand, since nothing here computes normals; it must survive a call that finds no
    // triangle to turn.
    mesh.flags |= NormalsValid;
    const auto before = Corners(mesh);
    ASSERT_TRUE(OrientClosedMesh(mesh));
    EXPECT_EQ(Corners(mesh), before);
    EXPECT_TRUE(mesh.flags & NormalsValid);
}

// A turned triangle keeps its neighbour across each edge.
TEST(MeshOrientation, TurnedTrianglesKeepTheirNeighbours)
{
    CTrirep mesh("box");
    AddBox(mesh, {0, 0, 0}, {1, 1, 1});
    Turn(mesh, {4, 7});
    // Linked after turning, so the neighbour slots fit the turned corners, and orienting has to
    // move them along with the corners it swaps.
    mesh.BuildNeighbours();
    ASSERT_TRUE(OrientClosedMesh(mesh));
    // A copy linked from scratch is the reference, compared slot by slot.
    CTrirep fresh(mesh);
    fresh.BuildNeighbours();
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t)
        EXPECT_EQ(mesh.triangles[t].neighbour, fresh.triangles[t].neighbour) << t;
    EXPECT_FALSE(mesh.flags & NormalsValid) << "turned triangles need their normals again";
}

TEST(MeshOrientation, RefusesMeshesThatAreNotClosed)
{
    struct SRefusal {
        std::string name;
        void (*build)(CTrirep&);
    };
    const SRefusal cases[] = {
        {"an open box", [](CTrirep& m) {
             AddBox(m, {0, 0, 0}, {1, 1, 1});
             // Dropping triangle 11 leaves three edges with a single triangle each.
             m.triangles.pop_back();
         }},
        {"two boxes sharing an edge (four triangles on it)", [](CTrirep& m) {
             AddBox(m, {0, 0, 0}, {1, 1, 1});
             AddBox(m, {1, 1, 0}, {2, 2, 1});
             // Welding gives both boxes the same indices along the edge x = 1, y = 1; unwelded
             // they would be two separate closed shells.
             m.MergeVertices(1e-9);
         }},
        {"a fin on a box (three triangles on an edge)", [](CTrirep& m) {
             AddBox(m, {0, 0, 0}, {1, 1, 1});
             m.vertices.emplace_back(0.5, -1, 0);
             m.uvPoints = m.vertices;
             // The box uses vertices 0 to 7, so 8 is the point just added, and edge 0-1 gets its
             // third triangle.
             AddTriangle(m, 0, 1, 8);
         }},
    };
    for (const SRefusal& c : cases) {
        CTrirep mesh("refused");
        c.build(mesh);
        // Turn a triangle so that a refusal that still oriented would show.
        Turn(mesh, {2});
        const auto before = Corners(mesh);
        EXPECT_FALSE(OrientClosedMesh(mesh)) << c.name;
        EXPECT_EQ(Corners(mesh), before) << c.name;
    }
}

// A welded solid with a crack the stitching missed still has its faces
// turned outward: each piece joined across shared sides is made consistent
// and encloses a positive volume, so a face written the wrong way round
// no longer takes its share off the volume.
TEST(MeshOrientation, OrientsMeshesThatAreNotClosedPieceByPiece)
{
    struct SOpenCase {
        std::string name;
        void (*build)(CTrirep&);
        std::vector<int> turned;
    };
    const SOpenCase cases[] = {
        {"an open box, four triangles turned",
         [](CTrirep& m) {
             AddBox(m, {0, 0, 0}, {1, 2, 3});
             m.triangles.pop_back();
         },
         {0, 3, 4, 9}},
        {"an open box inside out",
         [](CTrirep& m) {
             AddBox(m, {0, 0, 0}, {1, 2, 3});
             // Triangle 11 is gone, so the list of turned triangles ends at 10.
             m.triangles.pop_back();
         },
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"a fin on a turned box (three triangles on an edge)",
         [](CTrirep& m) {
             AddBox(m, {0, 0, 0}, {1, 2, 3});
             m.vertices.emplace_back(0.5, -1, 0);
             m.uvPoints = m.vertices;
             AddTriangle(m, 0, 1, 8);
         },
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const SOpenCase& c : cases) {
        CTrirep mesh("open");
        c.build(mesh);
        Turn(mesh, c.turned);
        OrientMeshOutward(mesh);
        // Reference with no triangle turned. Triangles 0 to 10 are compared, as the open boxes
        // lack number 11.
        CTrirep box("box");
        AddBox(box, {0, 0, 0}, {1, 2, 3});
        // The box's own triangles as they stand in an outward box.
        for (std::size_t t = 0; t < 11; ++t) {
            std::array<int, 3> got = mesh.triangles[t].vertexIndex;
            std::array<int, 3> want = box.triangles[t].vertexIndex;
            // Brings the smallest index to the front, so that the sense of rotation alone counts:
            // 3, 0, 2 becomes 0, 2, 3, whereas the reversed 2, 0, 3 becomes 0, 3, 2 and still
            // differs.
            std::rotate(got.begin(), std::min_element(got.begin(), got.end()), got.end());
            std::rotate(want.begin(), std::min_element(want.begin(), want.end()), want.end());
            EXPECT_EQ(got, want) << c.name << ", triangle " << t;
        }
    }
}
