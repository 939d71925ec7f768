// The intro played in a view: stepped by the host's timer on a clock the
// test sets, shown in place of the project's geometry without touching the
// project, and ended by its own end, a page change or the project closing.

#include "support/HeadlessView.h"

#include "render/CIntroPlayback.h"
#include "render/CIntroScene.h"

using namespace viewtest;

namespace {

using EState = CIntroPlayback::EState;

class ViewIntro : public ViewFixture {
protected:
    // The scene is built once: it is the costly part.
    static std::unique_ptr<CGroupArray> Scene()
    {
        static std::unique_ptr<CGroupArray> prototype;
        if (!prototype) {
            SharedBinder().MakeCurrent();
            prototype.reset(CIntroScene::BuildIntroAnimation());
        }
        return prototype ? std::make_unique<CGroupArray>(*prototype) : nullptr;
    }
    void Start(double now)
    {
        auto scene = Scene();
        ASSERT_TRUE(scene);
        ASSERT_TRUE(view->PlayIntro(std::move(scene), now));
    }
    EState State() const { return view->GetIntroPlayback()->State(); }
};

TEST_F(ViewIntro, PlaysItsPhasesOnTheTimerInPlaceOfTheProjectsGeometryAndGivesItBack)
{
    CGroupArray* own = doc->GetGeometry();
    view->OnCommand(20354); // another page: the intro switches to the CAD page
    const double t0 = 1000.0;
    Start(t0);
    EXPECT_EQ(view->GetViewMode(), VIEWMODE_CAD);
    EXPECT_TRUE(view->IsIntroPlaying());
    EXPECT_NE(view->GetDisplayedGeometry(), own);
    EXPECT_EQ(doc->GetGeometry(), own) << "the project keeps its geometry while the intro plays";
    ASSERT_FALSE(host.ticks.empty());
    EXPECT_GT(host.ticks.back(), 0.0) << "the first tick is asked for";
    EXPECT_TRUE(Frame()) << "the scene draws";

    // Ticks in each phase (fly-in 18 s, pause 2, parting 4, pause 2, morph
    // 3, pause 4); each phase starts at the tick that ended the one before.
    const struct {
        double at;
        EState state;
    } steps[] = {{9.0, EState::FlyIn},          {18.5, EState::PauseAfterFlyIn}, {20.6, EState::Part},
                 {24.7, EState::PauseAfterPart}, {26.8, EState::Morph},          {29.9, EState::PauseAtEnd}};
    for (const auto& step : steps) {
        const int invalidations = host.invalidations;
        const std::size_t asked = host.ticks.size();
        view->OnTimerTick(t0 + step.at);
        EXPECT_EQ(State(), step.state) << "at " << step.at << " s";
        ASSERT_EQ(host.ticks.size(), asked + 1) << "the next tick is asked for at " << step.at << " s";
        EXPECT_GT(host.ticks.back(), 0.0);
        if (step.state == EState::FlyIn || step.state == EState::Part || step.state == EState::Morph) {
            EXPECT_GT(host.invalidations, invalidations) << "a moving phase repaints, at " << step.at << " s";
        }
    }
    EXPECT_TRUE(Frame());

    view->OnTimerTick(t0 + 35.0);
    EXPECT_FALSE(view->IsIntroPlaying());
    EXPECT_EQ(view->GetDisplayedGeometry(), own) << "the project's geometry shows again";
    EXPECT_EQ(view->GetViewMode(), VIEWMODE_CAD) << "the view stays on the CAD page";
    view->OnTimerTick(t0 + 36.0); // a late tick of the host's timer does nothing
    EXPECT_EQ(view->GetDisplayedGeometry(), own);
    EXPECT_TRUE(Frame());
}

TEST_F(ViewIntro, APageChangeOrTheProjectClosingEndsIt)
{
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing" : "page change");
        Start(0.0);
        view->OnTimerTick(1.0);
        if (closing)
            view->OnDocumentClosing();
        else
            view->OnCommand(20354);
        EXPECT_FALSE(view->IsIntroPlaying());
        EXPECT_EQ(host.ticks.back(), 0.0) << "the pending tick is cancelled";
        view->OnTimerTick(2.0); // one already on its way
        EXPECT_EQ(view->GetIntroPlayback(), nullptr);
        EXPECT_TRUE(Frame());
    }
}

TEST_F(ViewIntro, WhatIsNoIntroSceneDoesNotPlayAndLeavesTheViewAsItWas)
{
    view->OnCommand(20354);
    const std::size_t asked = host.ticks.size();
    EXPECT_FALSE(view->PlayIntro(std::make_unique<CGroupArray>(), 0.0));
    EXPECT_FALSE(view->PlayIntro(nullptr, 0.0));
    EXPECT_EQ(view->GetViewMode(), VIEWMODE_PLAN);
    EXPECT_EQ(host.ticks.size(), asked);
}

} // namespace
