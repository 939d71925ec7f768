// The intro scene: its members, the disc's colour cycle, and frames of the
// scene played by a fake clock, rendered off-screen.

#include "support/GLTestScene.h"

#include "geometry/core/CGeoProxy.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CBezSurf.h"
#include "render/CAnimation.h"
#include "render/CGLAttachment.h"
#include "render/CIntroPlayback.h"
#include "render/CIntroScene.h"
#include "render/CMorphAttachment.h"
#include "render/DRAW_DESC.h"
#include "render/Draw.h"

#include <gtest/gtest.h>

#include <memory>

using namespace gltest;

TEST(IntroScene, TheColourCycleRunsThroughItsSixPiecesInEveryRow)
{
    const int width = 921, height = 3;
    const std::vector<float> texels = CIntroScene::CreateColorCycleTexture(width, height);
    ASSERT_EQ(texels.size(), size_t(width) * height * 4);
    const struct {
        int column;
        float r, g, b; // 0..255
    } cases[] = {
        {0, 105, 45, 145},
        {170, 105 + 115 * 170 / 171.f, 45 - 40 * 170 / 171.f, 145 - 3 * 170 / 171.f},
        {171, 220, 5, 142},
        {341, 242, 110, 35},
        {512, 255, 200, 0},
        {682, 242, 110, 35},
        {853, 220, 5, 142},
        {920, 220 - 115 * 67 / 171.f, 5 + 40 * 67 / 171.f, 142 + 3 * 67 / 171.f},
    };
    for (const auto& c : cases)
        for (int row = 0; row < height; ++row) {
            const float* t = &texels[(size_t(c.column) + size_t(width) * row) * 4];
            EXPECT_NEAR(t[0] * 255, c.r, 1e-3) << c.column;
            EXPECT_NEAR(t[1] * 255, c.g, 1e-3) << c.column;
            EXPECT_NEAR(t[2] * 255, c.b, 1e-3) << c.column;
            EXPECT_EQ(t[3], 1.f);
        }
    EXPECT_TRUE(CIntroScene::CreateColorCycleTexture(0, 5).empty());
}

TEST(IntroScene, SweepAlongPlacesTheProfileAtEveryPointOfThePath)
{
    CVertexArray square;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 50.0}, {0.0, 50.0}, {0.0, 0.0}})
        square.Add(CVertex(x, y, 0));
    std::unique_ptr<CCseg> path(CCseg::FromPolyline(square));
    std::unique_ptr<CCseg> profile(CCseg::FromLine(CVertex(0, 0, 0), CVertex(0, -20, 0)));
    ASSERT_NE(path, nullptr);
    ASSERT_NE(profile, nullptr);
    std::unique_ptr<CBezSurf> wall(SweepAlong(*profile, *path, "wall"));
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->GetName(), "wall");
    // A wall 20 deep along the normal of the path's plane, as wide as the path.
    const BoundingBox b = wall->GetBoundingBox();
    EXPECT_NEAR(b.xmin, 0, 1e-9);
    EXPECT_NEAR(b.xmax, 100, 1e-9);
    EXPECT_NEAR(b.ymax - b.ymin, 50, 1e-9);
    EXPECT_NEAR(b.zmax - b.zmin, 20, 1e-9);

    CGeo notACurve;
    EXPECT_EQ(SweepAlong(*profile, notACurve, "none"), nullptr);
}

class IntroFrames : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!SharedBinder().IsOK() || !SharedBinder().MakeCurrent())
            return;
        scene.reset(CIntroScene::BuildIntroAnimation());
    }
    static void TearDownTestSuite() { scene.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(SharedBinder().IsOK()) << SharedBinder().Error();
        ASSERT_NE(scene, nullptr);
        rc = SharedRenderContext();
        ASSERT_NE(rc, nullptr);
        ASSERT_TRUE(rc->BeginFrame());
        rc->SetRotation(1, 2, 0, 0);
        // 640 x 480 world units around (110, 0), the middle of the logo.
        rc->Camera().zoom = 0.5;
        rc->Camera().pan = CVertex(-110, 0, 0);
        rc->SetViewport(320, 240);
        desc.renderContext = rc;
    }

    // Renders the scene and returns how many pixels it covers.
    int Frame()
    {
        rc->BeginFrame();
        rc->DrawBackground(0, 0);
        rc->SetDrawBuffers(GLDrawBuffers::All);
        rc->ClearDataTargets();
        desc.pass = 1;
        desc.BindPassProgram();
        Draw(scene.get(), &desc);
        rc->PresentFrame(false);
        pixels = rc->ReadColorPixels();
        int covered = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            covered += pixels[i] + pixels[i + 1] + pixels[i + 2] > 30 ? 1 : 0;
        return covered;
    }
    bool LitAt(double x, double y) const
    {
        int px, py;
        ProjectToPixel(*rc, CVertex(x, y, 0), px, py);
        const size_t i = (size_t(py) * 320 + size_t(px)) * 4;
        return pixels[i] + pixels[i + 1] + pixels[i + 2] > 30;
    }

    static std::unique_ptr<CGroupArray> scene;
    CGLRenderContext* rc = nullptr;
    DRAW_DESC desc;
    std::vector<uint8_t> pixels;
};

std::unique_ptr<CGroupArray> IntroFrames::scene;

TEST_F(IntroFrames, TheSceneHoldsItsMembersInOrderWithTheirIdentsAndVisibility)
{
    EXPECT_FALSE(scene->IsVisible());
    const struct {
        GeoIdent ident;
        bool visible;
    } members[] = {{16, true}, {17, true}, {15, true}, {20, true}, {21, false}, {18, false}, {19, false}};
    ASSERT_EQ(scene->GetSize(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(scene->GetAt(i)->GetIdent(), members[i].ident) << i;
        EXPECT_EQ(scene->GetAt(i)->IsVisible(), members[i].visible) << i;
    }
    EXPECT_EQ(scene->FindByIdent(INTRO_OFFSET_GUIDE)->GetBoundingBox().xmin, 110);

    // The morph meshes lie flat at height R and carry two keys of their corners.
    for (GeoIdent id : {INTRO_FIRST_MORPH, INTRO_SECOND_MORPH}) {
        auto* mesh = dynamic_cast<CTrirep*>(scene->FindByIdent(id));
        ASSERT_NE(mesh, nullptr);
        const BoundingBox box = mesh->GetBoundingBox();
        EXPECT_NEAR(box.zmax, kIntroRadius, 1e-6);
        EXPECT_NEAR(box.ymax - box.ymin, 240, 1e-6);
        const CMorphAttachment* morph = FindMorphAttachment(*mesh);
        ASSERT_NE(morph, nullptr);
        ASSERT_EQ(morph->Keys().size(), 2u);
        EXPECT_EQ(morph->Keys()[0].value, 0.0);
        EXPECT_EQ(morph->Keys()[1].value, 1.0);
        EXPECT_EQ(morph->Keys()[0].records.size(), morph->Keys()[1].records.size());
        EXPECT_GT(morph->Keys()[0].records.size(), 0u);
        // Key 0 is the bent shape scaled by 0.8 where the player leaves the
        // letter (about x = 0 and x = 220): every corner within 0.8 R of
        // that centre, the rim reaching 0.8 times its depth inside.
        const double centre = id == INTRO_FIRST_MORPH ? 0.0 : 220.0;
        for (const SMorphVertex& v : morph->Keys()[0].records) {
            const double dx = v.position[0] - centre;
            const double r = std::sqrt(dx * dx + v.position[1] * v.position[1] + v.position[2] * v.position[2]);
            ASSERT_LT(r, 0.8 * kIntroRadius + 0.01);
            ASSERT_GT(r, 0.8 * (kIntroRadius - 20) - 0.01);
        }
    }
    EXPECT_NEAR(scene->FindByIdent(INTRO_FIRST_MORPH)->GetBoundingBox().xmin, -100, 1e-6);
    EXPECT_NEAR(scene->FindByIdent(INTRO_SECOND_MORPH)->GetBoundingBox().xmin, 120, 1e-6);

    // The disc stands upright (in the x-z plane) with its colour texture.
    CGeo* disc = scene->FindByIdent(INTRO_DISC);
    const BoundingBox d = disc->GetBoundingBox();
    EXPECT_NEAR(d.ymax - d.ymin, 0, 1e-6);
    EXPECT_NEAR(d.xmax - d.xmin, 2 * kIntroRadius, 1.0);
    CGeo* discSurface = static_cast<CGeoProxy*>(disc)->GetTarget();
    const CGLAttachment* gl = discSurface->GetAttachment<CGLAttachment>();
    ASSERT_NE(gl, nullptr);
    ASSERT_NE(gl->texture, nullptr);
    EXPECT_NE(gl->texture->Name(), 0u);
}

TEST_F(IntroFrames, FramesAlongThePlaybackShowThePiecesComingInPartingAndMorphing)
{
    CAnimation animation;
    CIntroPlayback player;
    ASSERT_TRUE(player.Start(*scene, animation, 0.0));
    const int start = Frame();
    EXPECT_GT(start, 0) << "the small pieces far back";

    player.Step(9.0);
    const int halfway = Frame();

    EXPECT_GT(halfway, start) << "nearer and larger";

    player.Step(18.5); // the fly-in's last frame
    const int assembled = Frame();
    EXPECT_GT(assembled, halfway);
    // The first letter, bent and scaled by 0.8, stands in front about the
    // offset guide (x = 110): its upright stroke left of the guide.
    EXPECT_TRUE(LitAt(52, 16));
    EXPECT_FALSE(LitAt(300, 16));

    player.Step(21.0); // after the pause the letters part
    player.Step(25.5); // and end apart: the first about x = 0, the second turned round about x = 220
    EXPECT_EQ(player.State(), CIntroPlayback::EState::PauseAfterPart);
    Frame();
    EXPECT_TRUE(LitAt(-58, 16)) << "the first letter's upright stroke";
    EXPECT_TRUE(LitAt(189, 16)) << "the second letter's left stroke";
    EXPECT_FALSE(LitAt(110, 16)) << "nothing between them";

    player.Step(28.0); // the morph starts with the bent letters
    const std::vector<uint8_t> bent = (Frame(), pixels);
    player.Step(28.0 + 1.5);
    Frame();
    EXPECT_NE(pixels, bent) << "halfway through the morph";
    player.Step(31.5);
    Frame();
    EXPECT_TRUE(LitAt(-80, 16)) << "the first letter flat in its place";
    EXPECT_TRUE(LitAt(178, 16)) << "the second one beside it";
    EXPECT_FALSE(LitAt(220, 16)) << "between the second letter's strokes";
    EXPECT_FALSE(LitAt(-58, 150));
}
