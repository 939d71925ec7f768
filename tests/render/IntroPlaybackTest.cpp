// The intro's player stepped by a fake clock over a small stand-in scene.

#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoProxy.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTransform.h"
#include "geometry/mesh/CTrirep.h"
#include "render/CAnimation.h"
#include "render/CIntroPlayback.h"
#include "render/CIntroScene.h"
#include "render/CMorphAttachment.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <vector>

namespace {

using EState = CIntroPlayback::EState;

void ExpectNear(const CTransform& a, const CTransform& b, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a(r, c), b(r, c), 1e-9) << what << " at " << r << "," << c;
}

// Takes the point by value because TransformPoint changes it in place, so callers can pass
// temporaries and keep their own points.
CVertex Apply(const CTransform& t, CVertex p)
{
    TransformPoint(p, t);
    return p;
}

// Hands back the same pointer, so an object can be created, given its ident and added to the scene
// in one expression.
CGeo* WithIdent(CGeo* g, GeoIdent id)
{
    g->SetIdent(id);
    return g;
}

// Both keys record the same triangle, so the shape never changes while morphing. The tests need
// only a track that runs from 0 to 1 and can be followed through CurrentValue.
CTrirep* MorphMesh(GeoIdent id)
{
    auto* mesh = new CTrirep;
    mesh->AddFacet(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVektor(0, 0, 1));
    CMorphAttachment* morph = GetOrCreateMorphAttachment(*mesh);
    morph->AddKey(*mesh, 0.0);
    morph->AddKey(*mesh, 1.0);
    mesh->SetIdent(id);
    return mesh;
}

// Members 15 to 21 as the player finds them: depth guide 100 wide (D = 50),
// offset guide at x = 30 (K).
std::unique_ptr<CGroupArray> StandInScene(double offset = 30)
{
    // The letters and the disc are proxies because the player moves them through their transforms.
    // Members are looked up by ident, so their order here matters only to code that removes one by
    // index.
    auto scene = std::make_unique<CGroupArray>("Intro");
    for (GeoIdent id : {INTRO_FIRST_LETTER, INTRO_SECOND_LETTER, INTRO_DISC})
        scene->Add(WithIdent(new CGeoProxy(*new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)), true), id));
    scene->Add(MorphMesh(INTRO_FIRST_MORPH));
    scene->Add(MorphMesh(INTRO_SECOND_MORPH));
    scene->Add(WithIdent(new CEdge(CVertex(-50, 0, 0), CVertex(50, 0, 0)), INTRO_DEPTH_GUIDE));
    scene->Add(WithIdent(new CEdge(CVertex(offset, 10, 0), CVertex(offset, -10, 0)), INTRO_OFFSET_GUIDE));
    return scene;
}

const CTransform& Placement(CGroupArray& scene, GeoIdent id)
{
    // The cast is unchecked: use it only for the two letters and the disc, which are proxies, and
    // only while they are in the scene.
    return static_cast<CGeoProxy*>(scene.FindByIdent(id))->GetTransform();
}

} // namespace

TEST(IntroPlayback, HalfwayThroughTheFlyInThePiecesAreHalfwayIn)
{
    const double d = 50, k = 30;
    // s = 0.45, z = D / 2, r1 = pi / 8, r2 = 2 pi, spin = 30 pi.
    CTransform expected;
    // The steps compose so that the last one written acts on a point first: spin, scale, push out
    // along z, turn, then shift by K.
    expected.Translate(CVektor(k, 0, 0));
    expected.RotateAboutAxis(CVektor(0, 1, 0), kPi / 8);
    expected.RotateAboutAxis(CVektor(0, 0, 1), 2 * kPi);
    expected.Translate(CVektor(0, 0, d / 2));
    expected.Scale(0.45, 0.45, 0.45);
    // The spin of 30 pi less the 2 pi already applied by r2 leaves 28 pi.
    expected.RotateAboutAxis(CVektor(0, 0, 1), 28 * kPi);
    ExpectNear(CIntroPlayback::FlyInTransform(9.0, d, k), expected, "at 9 s");

    // At the start the pieces are small, far back and tilted.
    const CVertex start = Apply(CIntroPlayback::FlyInTransform(0.0, d, k), CVertex(0, 0, 0));
    // The origin is unaffected by spin and scale, so only the push by D, the tilt of pi / 4 and
    // the shift by K remain. With D = 50 and K = 30 that gives x = 30 + 35.36 = 65.36 and z =
    // 35.36.
    EXPECT_NEAR(start.x, k + d * std::sin(kPi / 4), 1e-9);
    EXPECT_NEAR(start.z, d * std::cos(kPi / 4), 1e-9);
}

TEST(IntroPlayback, EachPhaseContinuesExactlyWhereThePreviousOneEnded)
{
    // K = 0 is tried as well, since the pieces then have no sideways offset to part by.
    for (double k : {30.0, 0.0}) {
        CTransform a, b, c;
        CIntroPlayback::PartTransforms(0.0, 50, k, a, b, c);
        const CTransform end = CIntroPlayback::FlyInTransform(18.0, 50, k);
        ExpectNear(a, end, "piece A");
        ExpectNear(b, end, "piece B");
        ExpectNear(c, end, "piece C");
    }
    // At the end of parting: A back at the origin, B turned half about
    // x = 1.5 K, C nearly gone and D behind.
    CTransform a, b, c;
    CIntroPlayback::PartTransforms(4.0, 50, 30, a, b, c);
    const CVertex pa = Apply(a, CVertex(10, 0, 0));
    // The pieces keep the scale of 0.8 from the end of the fly-in, so 10 becomes 8.
    EXPECT_NEAR(pa.x, 8, 1e-9);
    const CVertex pb = Apply(b, CVertex(10, 0, 0));
    // The point stood at 30 + 8 = 38. Half a turn about x = 45 mirrors it to 90 - 38 = 52, back in
    // the plane z = 0.
    EXPECT_NEAR(pb.x, 2 * 45 - (30 + 8), 1e-9);
    EXPECT_NEAR(pb.z, 0, 1e-9);
    const CVertex pc = Apply(c, CVertex(10, 0, 0));
    // C has shrunk to a thousandth, so 10 units leave only 0.01 beside K.
    EXPECT_NEAR(pc.x, 30 + 0.01, 1e-9);
    EXPECT_NEAR(pc.z, -50, 1e-9);
    // With the offset guide at x = 0 piece A stays put and B turns about x = 0.
    CIntroPlayback::PartTransforms(2.0, 50, 0, a, b, c);
    EXPECT_NEAR(Apply(a, CVertex(10, 0, 0)).x, 8, 1e-9);
    const CVertex turned = Apply(b, CVertex(10, 0, 0));
    EXPECT_NEAR(turned.x, 0, 1e-9);
    // Two of the four seconds make a quarter turn, which carries the point from x = 8 to z = 8.
    EXPECT_NEAR(turned.z, 8, 1e-9);
}

TEST(IntroPlayback, PlaysItsPhasesInOrderWithoutEverWaiting)
{
    auto scene = StandInScene();
    CAnimation animation;
    CIntroPlayback player;
    // The clock does not begin at zero, so the player has to count from the time given to Start.
    double now = 100.0;
    ASSERT_TRUE(player.Start(*scene, animation, now));
    // The group is hidden while its members carry their own flags, which are what the player
    // switches.
    EXPECT_FALSE(scene->IsVisible());
    EXPECT_TRUE(scene->FindByIdent(INTRO_DISC)->IsVisible());
    EXPECT_FALSE(scene->FindByIdent(INTRO_FIRST_MORPH)->IsVisible());
    ExpectNear(Placement(*scene, INTRO_FIRST_LETTER), CIntroPlayback::FlyInTransform(0, 50, 30), "first frame");

    std::vector<EState> seen{player.State()};
    std::vector<double> morphValues;
    int repaints = 0;
    // The clock advances by exactly the delay the player asks for, as a timer would. A delay of
    // zero would keep this loop from ending, so it fails the test at once.
    while (player.IsRunning()) {
        const double delay = player.NextDelay();
        ASSERT_GT(delay, 0.0);
        ASSERT_LE(delay, CIntroPlayback::kEndPauseSeconds);
        now += delay;
        repaints += player.Step(now) ? 1 : 0;
        // Only changes are recorded, so a phase appears once however many steps it takes.
        if (player.State() != seen.back())
            seen.push_back(player.State());
        if (player.State() == EState::Morph)
            morphValues.push_back(FindMorphAttachment(*scene->FindByIdent(INTRO_FIRST_MORPH))->CurrentValue());
        if (player.State() == EState::PauseAfterFlyIn && seen.size() == 2)
            ExpectNear(Placement(*scene, INTRO_DISC), CIntroPlayback::FlyInTransform(18, 50, 30), "fly-in end");
    }
    EXPECT_EQ(seen, (std::vector<EState>{EState::FlyIn, EState::PauseAfterFlyIn, EState::Part, EState::PauseAfterPart,
                                         EState::Morph, EState::PauseAtEnd, EState::Finished}));
    // A phase starts at the step that ended the one before, so each moving phase may overrun by
    // part of a frame. The tolerance covers the sum of these.
    EXPECT_NEAR(now - 100.0, 33.0, 0.1) << "18 + 2 + 4 + 2 + 3 + 4 seconds";
    // The moving phases last 18 + 4 + 3 = 25 seconds, which is 1250 frames at 20 ms or 2500 at 10
    // ms, so passing 2000 takes mostly short delays.
    EXPECT_GT(repaints, 2000) << "a frame every 10 or 20 ms while something moves";

    // The letters and the disc gave way to the morphing meshes, whose
    // tracks stay in the document's animation, run to their last key.
    EXPECT_FALSE(scene->FindByIdent(INTRO_FIRST_LETTER)->IsVisible());
    EXPECT_TRUE(scene->FindByIdent(INTRO_SECOND_MORPH)->IsVisible());
    EXPECT_EQ(animation.Tracks().size(), 2u);
    ASSERT_FALSE(morphValues.empty());
    EXPECT_LT(morphValues.front(), 0.05);
    EXPECT_TRUE(std::is_sorted(morphValues.begin(), morphValues.end()));
    EXPECT_DOUBLE_EQ(FindMorphAttachment(*scene->FindByIdent(INTRO_SECOND_MORPH))->CurrentValue(), 1.0);
    // A delay of 0 after the end means that no further step is wanted.
    EXPECT_EQ(player.NextDelay(), 0.0);
    EXPECT_FALSE(player.Step(now + 1));
}

TEST(IntroPlayback, ALateStepAppliesThePhasesLastFrameAndAPauseWaitsItsTime)
{
    auto scene = StandInScene();
    CAnimation animation;
    CIntroPlayback player;
    ASSERT_TRUE(player.Start(*scene, animation, 0.0));
    // The fly-in ended at 18, but the step neither skips the pause nor shortens it: the last frame
    // is shown and the pause counts from 25. Hence 2 seconds remain now, 1 at 26, and parting
    // begins at 27.
    EXPECT_TRUE(player.Step(25.0)); // the timer came 25 s late
    EXPECT_EQ(player.State(), EState::PauseAfterFlyIn);
    ExpectNear(Placement(*scene, INTRO_SECOND_LETTER), CIntroPlayback::FlyInTransform(18, 50, 30), "last frame");
    EXPECT_DOUBLE_EQ(player.NextDelay(), 2.0);
    EXPECT_FALSE(player.Step(26.0)) << "nothing changes in a pause";
    EXPECT_DOUBLE_EQ(player.NextDelay(), 1.0);
    EXPECT_TRUE(player.Step(27.0));
    EXPECT_EQ(player.State(), EState::Part);
}

TEST(IntroPlayback, EndsWhenStoppedOrWhenItsSceneGoesAndRefusesAnIncompleteScene)
{
    // One player and one animation serve all the cases, so a refused or stopped run must leave the
    // player able to start again.
    CAnimation animation;
    CIntroPlayback player;
    {
        auto incomplete = StandInScene();
        // RemoveAt hands the member back to the caller, who has to delete it. Index 0 is the first
        // letter, without which Start must refuse.
        delete incomplete->RemoveAt(0);
        EXPECT_FALSE(player.Start(*incomplete, animation, 0.0));
        EXPECT_FALSE(player.IsRunning());
    }
    auto scene = StandInScene();
    ASSERT_TRUE(player.Start(*scene, animation, 0.0));
    player.Stop(); // the view closes
    EXPECT_FALSE(player.IsRunning());
    EXPECT_FALSE(player.Step(1.0));

    ASSERT_TRUE(player.Start(*scene, animation, 0.0));
    // The player is not told that the scene is gone. Its next step has to notice this by itself,
    // ask for no repaint and finish without touching the destroyed members.
    scene.reset(); // the document went away under the player
    EXPECT_FALSE(player.Step(0.5));
    EXPECT_EQ(player.State(), EState::Finished);
}
