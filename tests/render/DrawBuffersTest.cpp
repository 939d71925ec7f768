/*
 * Draws small wireframes and flat meshes through the pass programs and reads the colour, pick and
 * iso targets back to check the GPU buffers behind them. Each draw attaches its buffers to the
 * geometry object, and a flag on that object decides whether the next draw reuses or rebuilds
 * them. A frame has to be started, its targets cleared and its pass program bound before anything
 * is drawn. The iso settings are shared state, so tests that change the mode set it back to 0. Two
 * plain tests at the end cover the iso limits and the mapping from pass bits to pass numbers
 * without drawing.
 */
#include "support/GLTestScene.h"

#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/CWireframe.h"
#include "render/CIsoTextureLayer.h"
#include "render/CTriDrawBufferAttachment.h"
#include "render/CWireDrawBufferAttachment.h"
#include "render/DRAW_DESC.h"

#include <gtest/gtest.h>

using namespace gltest;

namespace {

// A flat square of n x n cells (two triangles each) in the z = 0 plane,
// facing the viewer; `dropped` triangles at the start are not kept.
std::unique_ptr<CTrirep> Square(double half, int n, int dropped = 0)
{
    // Vertices are stored row by row, n + 1 to a row. With n = 2 there are 9 of them, and index(1,
    // 2) is 2 * 3 + 1 = 7.
    auto mesh = std::make_unique<CTrirep>();
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            mesh->vertices.emplace_back(-half + 2 * half * i / n, -half + 2 * half * j / n, 0.0);
    mesh->normals.emplace_back(0, 0, 1);
    auto index = [n](int i, int j) { return j * (n + 1) + i; };
    // Both triangles of a cell run counterclockwise seen from +z, which agrees with the single
    // shared normal (0, 0, 1).
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            for (auto corners : {std::array<int, 3>{index(i, j), index(i + 1, j), index(i + 1, j + 1)},
                                 std::array<int, 3>{index(i, j), index(i + 1, j + 1), index(i, j + 1)}}) {
                CTripel t;
                // A raw pointer back to the mesh. It stays valid after the return because only the
                // unique_ptr moves, not the mesh it points to.
                t.owner = mesh.get();
                t.index = static_cast<int>(mesh->triangles.size());
                t.vertexIndex = corners;
                t.normalIndex = {0, 0, 0};
                // Triangles count from 0, so dropped = 2 clears the flag on triangles 0 and 1;
                // they stay in the list.
                t.kept = t.index >= dropped ? 1 : 0;
                mesh->triangles.push_back(t);
            }
    return mesh;
}

class DrawBuffers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SharedBinder().IsOK()) << SharedBinder().Error();
        rc = SharedRenderContext();
        ASSERT_NE(rc, nullptr);
        ASSERT_TRUE(rc->BeginFrame());
        rc->SetRotation(1, 2, 0, 0);
        // At zoom 1 without pan one unit covers one pixel and the origin is in the middle of the
        // 320 x 240 view: x = 50 falls on column 160 + 50 = 210.
        rc->Camera().zoom = 1.0;
        rc->Camera().pan = CVertex();
        rc->SetViewport(320, 240);
        desc.renderContext = rc;
    }
    // Runs after a failed assertion too, so an iso mode set by one test cannot leak into the next.
    void TearDown() override { GetIsoColorSettings().isoMode = 0; }

    void StartFrame(int pass)
    {
        rc->BeginFrame();
        rc->DrawBackground(0, 0);
        // GL clears reach only enabled draw buffers, so all of them are enabled before the data
        // targets are cleared.
        rc->SetDrawBuffers(GLDrawBuffers::All);
        rc->ClearDataTargets();
        // The pass must be set first, because the program to bind is chosen from it.
        desc.pass = pass;
        desc.BindPassProgram();
    }

    CGLRenderContext* rc = nullptr;
    DRAW_DESC desc;
};

TEST_F(DrawBuffers, WireframesBecomeLinePairsDrawnInTheMaterialColour)
{
    CWireframe wire;
    const std::vector<CVertex> across = {{-100, 0, 0}, {0, 0, 0}, {100, 0, 0}};
    const std::vector<CVertex> down = {{50, -100, 0}, {50, 100, 0}};
    wire.points.clear();
    wire.stripCounts.clear();
    for (const auto* line : {&across, &down}) {
        for (const CVertex& p : *line)
            wire.points.push_back({float(p.x), float(p.y), float(p.z)});
        // One count per strip: 3 and 2 points give 2 + 1 segments, which become 6 line vertices
        // since neighbouring segments do not share a vertex.
        wire.stripCounts.push_back(static_cast<int>(line->size()));
    }
    StartFrame(2);
    rc->SetMaterialFromColor(0x0000FF00);
    DrawWireBuffer(wire, desc);
    rc->PresentFrame(false);
    auto* buffer = wire.GetAttachment<CWireDrawBufferAttachment>();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->VertexCount(), 6);
    EXPECT_TRUE(wire.flags & CWireframe::BufferUploaded);
    const std::vector<uint8_t> pixels = rc->ReadColorPixels();
    // The vertical line at x = 50 crosses row 60 at column 210.
    const size_t at = (size_t{60} * 320 + 210) * 4;
    // Four bytes per pixel in the order blue, green, red, alpha, so offset 1 is green.
    EXPECT_GT(pixels[at + 1], 100) << "green line";
    EXPECT_EQ(rc->ReadPickAt(210, 60), 0u) << "wires are not pickable";

    // Unchanged wireframes are not uploaded again; changed ones are.
    wire.points.push_back({0, 0, 0});
    // The second strip now has 3 points, so the wireframe has 2 + 2 segments. The buffer stays at
    // 6 vertices until the uploaded flag is cleared, and then holds 8. Whoever edits a wireframe
    // has to clear that flag.
    wire.stripCounts.back() += 1;
    DrawWireBuffer(wire, desc);
    EXPECT_EQ(buffer->VertexCount(), 6);
    wire.flags &= ~CWireframe::BufferUploaded;
    DrawWireBuffer(wire, desc);
    EXPECT_EQ(buffer->VertexCount(), 8);
}

TEST_F(DrawBuffers, MeshBuffersHoldKeptTrianglesAndFollowTheMesh)
{
    auto mesh = Square(60, 2, 0);
    // Square(60, 2) makes 8 triangles; the last one is repeated twice to reach 10. With two of
    // them not kept, 8 * 3 = 24 vertices remain.
    mesh->triangles.resize(10, mesh->triangles.back()); // 10 triangles
    mesh->triangles[0].kept = 0;
    mesh->triangles[9].kept = 0;
    StartFrame(1);
    const CGLProgram& p = rc->Program(PROGRAM_STANDARD);
    // glUniform writes to the bound program, so this has to follow StartFrame. The value 77 is
    // what the pick target must return.
    glUniform4ui(p.FindUniform("u_surfIdx").location, 77, 0, 0, 0);
    DrawMesh(*mesh, desc, true);
    rc->PresentFrame(true);
    auto* buffers = mesh->GetAttachment<CTriDrawBufferAttachment>();
    ASSERT_NE(buffers, nullptr);
    EXPECT_EQ(buffers->VertexCount(), 24);
    EXPECT_FALSE(buffers->HasIsoCoordinates()); // iso mode 0
    // Pixel (190, 110) is near world (30, 10), inside triangle 6, so neither of the triangles
    // taken out leaves a hole there.
    EXPECT_EQ(rc->ReadPickAt(160 + 30, 120 - 10), 77u);
    // Without a parameter list every corner has uv (0, 0).
    const SIsoRecord uv = rc->ReadIsoValueAt(160 + 30, 120 - 10);
    EXPECT_EQ(uv.flag, 1.f);
    EXPECT_EQ(uv.u, 0.f);
    EXPECT_EQ(uv.v, 0.f);

    // The colour subroutine chosen by the pass survives the draw's uniform
    // writes (GL forgets it at every program switch).
    desc.flags = DRAW_PATCH_COLORS;
    StartFrame(1);
    DrawMesh(*mesh, desc);
    // A start value that is no expected index, so a query that wrote nothing would show.
    GLuint chosen = 99;
    glGetUniformSubroutineuiv(GL_FRAGMENT_SHADER, 0, &chosen);
    EXPECT_EQ(int(chosen), rc->FindFragmentSubroutine("s_getPatchColor")->index);
    desc.flags = 0;

    // Drawn again unchanged: the same vertex array; after a change: new ones,
    // and the old names are released by the next frame.
    const unsigned array = buffers->VertexArrayName();
    DrawMesh(*mesh, desc);
    EXPECT_EQ(buffers->VertexArrayName(), array);
    mesh->flags &= ~GpuBuffersValid;
    DrawMesh(*mesh, desc);
    EXPECT_NE(buffers->VertexArrayName(), array);
    // Both names are read before the mesh goes, because buffers belongs to the mesh and dangles
    // after the reset.
    const unsigned position = buffers->BufferName(CTriDrawBufferAttachment::POSITION);
    const unsigned newArray = buffers->VertexArrayName();
    mesh.reset(); // a re-import drops the mesh with its buffers
    EXPECT_TRUE(glIsVertexArray(newArray));
    rc->BeginFrame();
    EXPECT_FALSE(glIsVertexArray(array));
    EXPECT_FALSE(glIsVertexArray(newArray));
    EXPECT_FALSE(glIsBuffer(position));
}

TEST_F(DrawBuffers, IsoCoordinatesOfAMeshReachTheIsoTargetInTheIsoPass)
{
    std::shared_ptr<CIsoTextureMap> map = GetIsoTextureMapInstance();
    ASSERT_NE(map, nullptr);
    const int slot = map->AllocateLayer();
    int layer = 0, x = 0, y = 0;
    // Yields the texture layer and the texel corner at which the slot's patch starts.
    map->SlotPlace(slot, layer, x, y);
    CIsoTextureLayer patch(32, 32);
    for (int row = 0; row < 32; ++row)
        for (int column = 0; column < 32; ++column)
            patch.At(column, row) = float(column); // value = texel column in the patch
    map->StorePatch(slot, patch);

    RegisterIsoModes();
    IsoColorSettings& iso = GetIsoColorSettings();
    iso.isoMode = 1;
    iso.GetEntry(1).minValue = 0.0;
    iso.GetEntry(1).maxValue = 31.0;
    auto mesh = Square(60, 1);
    mesh->flags |= TilesAssigned;
    // Every corner points at texel column 9 of the patch.
    const double size = map->LayerSize();
    for (CTripel& t : mesh->triangles) {
        t.layer = slot;
        // The + 0.5 aims at the texel centre, so the lookup gives exactly 9 and not a blend of
        // neighbours. All three corners agree, which keeps the value constant over the triangle;
        // row 3 is arbitrary because values vary by column only.
        for (auto& c : t.texCoord)
            c = {(x + 9 + 0.5) / size, (y + 3 + 0.5) / size, double(layer)};
    }
    for (int pass : {1, 4}) {
        StartFrame(pass);
        DrawMesh(*mesh, desc);
        rc->PresentFrame(true);
        const SIsoRecord r = rc->ReadIsoValueAt(160, 120);
        if (pass == 4) {
            EXPECT_EQ(r.flag, 1.f);
            EXPECT_EQ(r.value, 9.f);
        } else {
            EXPECT_EQ(r.flag, 0.f) << "only the iso pass writes values";
        }
    }
    EXPECT_TRUE(mesh->GetAttachment<CTriDrawBufferAttachment>()->HasIsoCoordinates());
    // A mode the table does not know draws no iso colours (and says so once).
    iso.isoMode = 999;
    StartFrame(4);
    DrawMesh(*mesh, desc);
    rc->PresentFrame(true);
    EXPECT_EQ(rc->ReadIsoValueAt(160, 120).flag, 0.f);
    // Iso colours switched off: rebuilt without the coordinates.
    iso.isoMode = 0;
    mesh->flags &= ~GpuBuffersValid;
    StartFrame(4);
    DrawMesh(*mesh, desc);
    EXPECT_FALSE(mesh->GetAttachment<CTriDrawBufferAttachment>()->HasIsoCoordinates());
}

TEST(IsoLimits, TheUpperLimitStaysAboveTheLower)
{
    RegisterIsoModes();
    IsoColorSettings& iso = GetIsoColorSettings();
    iso.isoMode = 1;
    const struct {
        double lo, hi;
        // The upper limit is raised to at least the lower one plus 1e-6. For 5 and 5 that gives
        // 5.000001; a gap of 1e-7 above -2 is widened to 1e-6; 0 and 10 are far enough apart and
        // pass unchanged.
        float expectedLo, expectedHi;
    } cases[] = {{5, 5, 5.f, 5.000001f}, {0, 10, 0.f, 10.f}, {-2, -2 + 1e-7, -2.f, float(-2 + 1e-6)}};
    for (const auto& c : cases) {
        iso.GetEntry(1).minValue = c.lo;
        iso.GetEntry(1).maxValue = c.hi;
        const auto limits = IsoColorLimits();
        EXPECT_EQ(limits[0], c.expectedLo) << c.lo;
        EXPECT_EQ(limits[1], c.expectedHi) << c.hi;
    }
    // This test has no fixture to reset the mode, so it does it itself.
    iso.isoMode = 0;
}

TEST(DrawPasses, BitFlagsNameThePasses)
{
    // A single bit 1 << k gives pass k + 1, so 8 = 1 << 3 is pass 4. No bit, several bits such as
    // 3, and bits above 128 all give 0.
    const std::pair<unsigned, int> cases[] = {{1, 1}, {2, 2}, {4, 3}, {8, 4}, {16, 5}, {32, 6},
                                              {64, 7}, {128, 8}, {0, 0}, {3, 0}, {256, 0}};
    for (auto [bit, pass] : cases)
        EXPECT_EQ(BitFlagToIndex(bit), pass) << bit;
}

} // namespace
