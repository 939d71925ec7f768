// Morph keys blended on the GPU, read back from rendered frames.

#include "support/GLTestScene.h"

#include "geometry/mesh/CTrirep.h"
#include "render/CMorphAttachment.h"
#include "render/DRAW_DESC.h"
#include "render/Draw.h"

#include <gtest/gtest.h>

using namespace gltest;

namespace {

// A 40 x 40 square of two triangles centred at (x, y).
void AddSquare(CTrirep& mesh, double x, double y)
{
    // Both triangles share the diagonal a-c and run counter-clockwise seen from +z, matching the
    // normal passed with them.
    const CVertex a(x - 20, y - 20, 0), b(x + 20, y - 20, 0), c(x + 20, y + 20, 0), d(x - 20, y + 20, 0);
    mesh.AddFacet(a, b, c, CVektor(0, 0, 1));
    mesh.AddFacet(a, c, d, CVektor(0, 0, 1));
}

// Sets up a view in which one world unit covers one pixel with the origin at the middle of the 320
// x 240 frame. A test calls Frame to draw a geometry through the normal draw path and keep the
// pixels, then probes single places with Red.
class MorphDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SharedBinder().IsOK()) << SharedBinder().Error();
        rc = SharedRenderContext();
        ASSERT_NE(rc, nullptr);
        ASSERT_TRUE(rc->BeginFrame());
        rc->SetRotation(1, 2, 0, 0);
        rc->Camera().zoom = 1.0;
        rc->Camera().pan = CVertex(0.5, 0.5, 0);
        rc->SetViewport(320, 240);
        desc.renderContext = rc;
    }
    // Runs a whole frame, since targets must be cleared and the pass program bound before Draw.
    // The pixels are copied out at the end, so Red reads the latest Frame and needs one to have
    // run.
    void Frame(CGeo& geo)
    {
        rc->BeginFrame();
        rc->DrawBackground(0, 0);
        rc->SetDrawBuffers(GLDrawBuffers::All);
        rc->ClearDataTargets();
        desc.pass = 1;
        desc.BindPassProgram();
        Draw(&geo, &desc);
        rc->PresentFrame(false);
        pixels = rc->ReadColorPixels();
    }
    // Red channel at world (x, y).
    int Red(int x, int y) const
    {
        // World y points up while the rows are counted from the top, hence 119 - y. For (100, 0)
        // that is row 119, column 260, and byte 2 of the pixel is red.
        const size_t i = (size_t(119 - y) * 320 + size_t(160 + x)) * 4;
        return pixels[i + 2];
    }

    CGLRenderContext* rc = nullptr;
    DRAW_DESC desc;
    std::vector<uint8_t> pixels;
};

} // namespace

TEST_F(MorphDraw, TheMeshShowsItsKeysBlendedAtTheCurrentValue)
{
    // The mesh's own square is up at y = 80; its keys move a square from
    // x = -100 to x = 100 along y = 0.
    CTrirep mesh;
    AddSquare(mesh, 0, 80);
    mesh.SetColor(0x0000FF);
    CTrirep from, to;
    AddSquare(from, -100, 0);
    AddSquare(to, 100, 0);
    CMorphAttachment* morph = GetOrCreateMorphAttachment(mesh);
    // The keys sit at 0 and 2, so the value 1 weighs both by half and the square's centre lands at
    // (-100 + 100) / 2 = 0.
    morph->AddKey(from, 0.0);
    morph->AddKey(to, 2.0);

    const struct {
        double value;
        int x; // centre of the square drawn
    } cases[] = {{0.0, -100}, {1.0, 0}, {2.0, 100}};
    for (const auto& c : cases) {
        morph->SetCurrentValue(c.value);
        Frame(mesh);
        // Probing all three places shows that the square is at the expected one and missing from
        // the other two.
        for (int x : {-100, 0, 100})
            EXPECT_EQ(Red(x, 0) > 100, x == c.x) << "value " << c.value << ", square at " << x;
        // The square reaches 20 units from its centre, so a point 25 away must stay dark. Wrong
        // blend weights would stretch or shift it.
        EXPECT_LT(Red(c.x + 25, 0), 50) << "the square keeps its size";
        EXPECT_LT(Red(0, 80), 50) << "the mesh's own vertices do not show";
    }
    EXPECT_NE(morph->Keys()[0].buffer, nullptr) << "drawing made the keys' buffers";

    // Keys of another triangulation would be read past their end: the mesh
    // then shows its own vertices.
    CTrirep larger;
    AddSquare(larger, 0, 0);
    AddSquare(larger, 50, 0);
    CTrirep odd;
    AddSquare(odd, 0, 80);
    odd.SetColor(0x0000FF);
    // The key has four triangles and the mesh only two, so their vertices cannot be paired.
    GetOrCreateMorphAttachment(odd)->AddKey(larger, 0.0);
    GetOrCreateMorphAttachment(odd)->AddKey(larger, 1.0);
    Frame(odd);
    EXPECT_GT(Red(0, 80), 100);
    EXPECT_LT(Red(50, 0), 50);
}

TEST_F(MorphDraw, ACloneMakesItsOwnBuffersAtItsFirstDraw)
{
    CTrirep mesh;
    AddSquare(mesh, 0, 80);
    mesh.SetColor(0x0000FF);
    CTrirep from, to;
    AddSquare(from, -100, 0);
    AddSquare(to, 100, 0);
    CMorphAttachment* morph = GetOrCreateMorphAttachment(mesh);
    morph->AddKey(from, 0.0);
    morph->AddKey(to, 1.0);
    morph->SetCurrentValue(1.0);
    Frame(mesh);

    std::unique_ptr<CGeo> clone(mesh.Clone());
    CMorphAttachment* copy = FindMorphAttachment(*clone);
    ASSERT_NE(copy, nullptr);
    // Cloning copies the keys but not their GPU buffers; the first draw of the clone creates them.
    EXPECT_EQ(copy->Keys()[1].buffer, nullptr);
    // The original was left at 1.0. A square at x = -100 in the next frame proves that the clone
    // blends with its own value.
    copy->SetCurrentValue(0.0);
    Frame(*clone);
    EXPECT_GT(Red(-100, 0), 100);
    EXPECT_LT(Red(100, 0), 50);
    ASSERT_NE(copy->Keys()[1].buffer, nullptr);
    // Different buffer names show that the clone and the original do not draw from one GL object.
    EXPECT_NE(copy->Keys()[1].buffer->Name(), morph->Keys()[1].buffer->Name());
}
