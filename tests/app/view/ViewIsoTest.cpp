// Iso colours: the ramp built from the settings, and the values computed
// by idle work one surface at a time, never inside a frame.

#include "support/HeadlessView.h"

#include "app/view/IsoRamp.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "geometry/surfaces/CSurface.h"
#include "render/CIsoTextureMap.h"
#include "render/IsoColors.h"

using namespace viewtest;

namespace {

void ExpectColor(const RgbaColor& c, float r, float g, float b, float a)
{
    EXPECT_NEAR(c[0], r, 1e-5);
    EXPECT_NEAR(c[1], g, 1e-5);
    EXPECT_NEAR(c[2], b, 1e-5);
    EXPECT_NEAR(c[3], a, 1e-5);
}

TEST(IsoRamp, HsvSectorsAndOutOfRangeHues)
{
    const struct {
        float hue;
        RgbaColor rgb;
    } cases[] = {{0, {1, 0, 0, 1}},   {60, {1, 1, 0, 1}},  {120, {0, 1, 0, 1}}, {180, {0, 1, 1, 1}},
                 {240, {0, 0, 1, 1}}, {300, {1, 0, 1, 1}}, {360, {1, 0, 0, 1}}, {30, {1, 0.5f, 0, 1}},
                 {420, {0, 0, 0, 1}}, {-61, {0, 0, 0, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hue);
        ExpectColor(HsvToRgb({c.hue, 1, 1, 1}), c.rgb[0], c.rgb[1], c.rgb[2], c.rgb[3]);
    }
}

TEST(IsoRamp, GraduationMapAndLimitColourShapeTheTable)
{
    IsoColorSettings settings;
    settings.isoMode = 1;
    settings.colorMap = 1; // green to red
    settings.colorLimit = 2;
    SIsoRamp ramp = BuildIsoColorTable(settings);
    ASSERT_EQ(ramp.colors.size(), 129u) << "continuous: 128 steps";
    EXPECT_TRUE(ramp.linear);
    ExpectColor(ramp.colors[1], 0, 1, 0, 1);
    ExpectColor(ramp.colors[127], 1, 0, 0, 1);
    ExpectColor(ramp.colors[0], 0, 1, 0, 0);   // below the limit: the geometry's own colour
    ExpectColor(ramp.colors[128], 0, 0, 0, 1); // above: black

    settings.gradient = 1; // discrete
    settings.colorLevels = 4;
    settings.colorLimit = 1;
    settings.GetEntry(1).topDown = true;
    ramp = BuildIsoColorTable(settings);
    ASSERT_EQ(ramp.colors.size(), 6u);
    EXPECT_FALSE(ramp.linear);
    ExpectColor(ramp.colors[1], 1, 0, 0, 1); // reversed
    ExpectColor(ramp.colors[4], 0, 1, 0, 1);
    ExpectColor(ramp.colors[5], 0, 1, 0, 1); // above: the last colour

    settings.colorLimit = 0;
    settings.colorLevels = 0; // at least two steps
    EXPECT_EQ(BuildIsoColorTable(settings).colors.size(), 3u);
    EXPECT_EQ(BuildIsoColorTable(settings).colors.back()[3], 0.0f) << "above: the geometry's own colour";
}

class ViewIso : public ViewFixture {
protected:
    void TearDown() override
    {
        GetIsoColorSettings() = saved;
        GetIsoColorSettings().isoMode = 0;
        ViewFixture::TearDown();
        DrainUIThreadTasks();
    }
    // An ident the iso display accepts (an outer face of a body).
    int ShowableMode()
    {
        DrainUIThreadTasks();
        left->SetIdent(0b010101);
        right->SetIdent(0b010101);
        for (int m = 1; m <= 13; ++m)
            if (left->CanShowIsoValues(m))
                return m;
        return 0;
    }
    // Computes the values of the mode on both planes and shows them.
    void ShowValuesOf(int mode)
    {
        GetIsoColorSettings().isoMode = mode;
        if (!(view->GetDisplayFlags() & DISPLAY_ISOLINES))
            view->OnCommand(CMD_STYLE_ISOLINES);
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(Frame());
            DrainUIThreadTasks();
        }
    }
    IsoColorSettings saved = GetIsoColorSettings();
    int Missing(int mode) const { return int(left->CanShowIsoValues(mode)) + int(right->CanShowIsoValues(mode)); }
};

TEST_F(ViewIso, ValuesAreComputedByIdleWorkOneSurfaceAtATimeAndTheLegendShows)
{
    const int mode = ShowableMode();
    ASSERT_NE(mode, 0) << "a plane shows some surface quantity";
    GetIsoColorSettings().isoMode = mode;
    view->OnCommand(CMD_STYLE_ISOLINES);
    ASSERT_TRUE(view->GetDisplayFlags() & DISPLAY_ISOLINES);

    ASSERT_TRUE(Frame());
    EXPECT_EQ(Missing(mode), 2) << "the frame computes nothing";
    ASSERT_TRUE(Frame());
    const int before = host.invalidations;
    DrainUIThreadTasks();
    EXPECT_EQ(Missing(mode), 1) << "one surface per task, however many frames asked";
    EXPECT_GT(host.invalidations, before) << "and a repaint to show it";
    ASSERT_TRUE(Frame());
    DrainUIThreadTasks();
    EXPECT_EQ(Missing(mode), 0);
    const auto map = GetIsoTextureMapInstance();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->Ramp().size(), BuildIsoColorTable(GetIsoColorSettings()).colors.size())
        << "the ramp follows once all values are there";
    ASSERT_TRUE(Frame());
    DrainUIThreadTasks(); // nothing more queued
    EXPECT_EQ(Missing(mode), 0);

    // The legend along the top (its default edge): the bar from a quarter
    // to three quarters of the width, 13 pixels down; green towards its
    // lower end with the default hues. A flat face's radius is coloured.
    RegisterIsoModes();
    ResetIsoColorSettings(GetIsoColorSettings());
    GetIsoColorSettings().placement = 3;
    GetIsoColorSettings().colorMap = 0;
    GetIsoColorSettings().gradient = 0;
    GetIsoColorSettings().colorLimit = 2;
    ShowValuesOf(4);
    ASSERT_TRUE(Frame());
    const auto cell = At(100, 16);
    EXPECT_LT(cell[0], 60);
    EXPECT_GT(cell[1], 200);
    view->OnCommand(CMD_STYLE_ISOLINES); // off: no legend
    ASSERT_FALSE(view->GetDisplayFlags() & DISPLAY_ISOLINES);
    ASSERT_TRUE(Frame());
    EXPECT_GT(At(100, 16)[0], 100);
}

// A legend with a bar and values says that the picture shows colours: a
// mode that gives the surfaces no value in the colour range (a plane has
// no kinks) shows its name without them.
TEST_F(ViewIso, TheLegendShowsValuesOnlyWhileSomethingTakesAColour)
{
    ShowableMode();
    ASSERT_TRUE(left->CanShowIsoValues(4) && left->CanShowIsoValues(1));
    // The modes with their limits, as the program starts.
    RegisterIsoModes();
    ResetIsoColorSettings(GetIsoColorSettings());
    GetIsoColorSettings().placement = 3;
    GetIsoColorSettings().colorMap = 0;
    GetIsoColorSettings().gradient = 0;
    GetIsoColorSettings().colorLimit = 2;
    // A flat face's radius lies above any limit: black, and the legend's bar.
    ShowValuesOf(4);
    ASSERT_TRUE(Frame());
    ShowValuesOf(4);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(view->IsoValuesInRange());
    EXPECT_GT(At(100, 16)[1], 200) << "the bar's green end";
    // No kink on a plane: below the lower limit, the planes keep their colour.
    ShowValuesOf(1);
    EXPECT_FALSE(view->IsoValuesInRange());
    const int before = host.invalidations;
    ASSERT_TRUE(Frame());
    EXPECT_EQ(host.invalidations, before) << "at rest once the legend caught up";
    EXPECT_GT(At(100, 16)[0], 100) << "no bar";
    EXPECT_GT(At(100, 16)[2], 100);
}

// The legend follows a new look of the iso colours at once, on the CAD page
// too.
TEST_F(ViewIso, AChangedColourMapRepaintsTheCadPage)
{
    ShowValuesOf(ShowableMode());
    ASSERT_EQ(view->GetViewMode(), VIEWMODE_CAD);
    CEventManager::GetInstance().DispatchPendingEvents();
    const int before = host.invalidations;
    GetIsoColorSettings().colorMap = 1 - GetIsoColorSettings().colorMap;
    CEventManager::GetInstance().PostEvent(new CGlobalSettingChangedEvent(2));
    CEventManager::GetInstance().DispatchPendingEvents();
    EXPECT_GT(host.invalidations, before);
}

TEST_F(ViewIso, WorkQueuedForAViewThatWentDoesNothing)
{
    const int mode = ShowableMode();
    ASSERT_NE(mode, 0);
    GetIsoColorSettings().isoMode = mode;
    view->OnCommand(CMD_STYLE_ISOLINES);
    ASSERT_TRUE(Frame());
    ReusedRenderContext() = view->TakeRenderContext();
    view.reset();
    DrainUIThreadTasks();
    EXPECT_EQ(Missing(mode), 2);
    view = std::make_unique<CKestrovaView>(host, doc.get()); // for the fixture's tear-down
    view->AdoptRenderContext(std::move(ReusedRenderContext()));
}

TEST(IsoValueTip, TheValueWithOneDecimalAndTheUnitOfTheMode)
{
    IsoColorSettings settings;
    ResetIsoColorSettings(settings); // registers the mode table
    const struct {
        double value;
        int mode;
        const char* text;
    } cases[] = {
        {12.345, 4, "12.3 mm"}, // a radius
        {3.04, 13, "3.0\xC2\xB0"}, // an angle: the degree sign right after the number
        {-0.05, 4, "-0.1 mm"},
        {7.0, 99, "7.0 NN"}, // a mode outside the table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(CCADViewEx::IsoValueTipText(c.value, c.mode), c.text);
    }
}

TEST_F(ViewIso, TheTooltipShowsTheValueUnderTheCursorWhileNoKeyIsHeld)
{
    const int mode = ShowableMode();
    ASSERT_NE(mode, 0);
    ResetIsoColorSettings(GetIsoColorSettings()); // the modes' limits, as the program starts
    GetIsoColorSettings().isoMode = mode;
    view->OnCommand(CMD_STYLE_ISOLINES);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Frame());
        DrainUIThreadTasks();
    }
    ASSERT_EQ(Missing(mode), 0);
    ASSERT_TRUE(Frame());
    const SIsoRecord under = view->RenderContext()->ReadIsoValueAt(kLeftX, kMidY);
    ASSERT_GT(under.flag, 0.0f) << "the plane's values in the value target";

    view->OnMouseMove(0, {kLeftX - 1, kMidY}); // the first move only notes the cursor
    view->OnMouseMove(0, {kLeftX, kMidY});
    EXPECT_EQ(host.tip, CCADViewEx::IsoValueTipText(under.value, mode));
    EXPECT_TRUE(view->UpdateIsoValueTip(0, {kLeftX, kMidY}));
    // The colours under the cursor are what the tip reads: no hover
    // highlight covers them while the isolines show.
    EXPECT_FALSE(left->IsHighlighted());
    EXPECT_EQ(view->GetHoverUid(), 0u);
    view->OnMouseMove(0, {160, kMidY}); // between the planes
    EXPECT_EQ(host.tip, "");
    view->OnMouseMove(0, {kRightX, kMidY});
    EXPECT_NE(host.tip, "");
    EXPECT_FALSE(view->UpdateIsoValueTip(MK_SHIFT_KEY, {kRightX, kMidY})) << "a key held hides it";
    EXPECT_EQ(host.tip, "");
    view->OnCommand(CMD_STYLE_ISOLINES); // isolines off: no value tip
    EXPECT_FALSE(view->UpdateIsoValueTip(0, {kLeftX, kMidY}));
}

TEST_F(ViewIso, TheProductViewGivesImportedSurfacesNoRollingValuesAndDoesNotRetryThem)
{
    ShowableMode(); // planes the iso display accepts
    GetIsoColorSettings().isoMode = 28; // a quantity along the passes
    view->OnCommand(CMD_STYLE_ISOLINES);
    ASSERT_TRUE(Frame());
    DrainUIThreadTasks();
    ASSERT_TRUE(Frame());
    DrainUIThreadTasks();
    EXPECT_EQ(Missing(28), 2) << "no plan product behind them";
    // Nothing is queued again: the idle work and the repaints come to rest.
    ASSERT_TRUE(Frame());
    const int before = host.invalidations;
    DrainUIThreadTasks();
    EXPECT_EQ(host.invalidations, before);

    // Their own quantities they still get.
    const int mode = ShowableMode();
    GetIsoColorSettings().isoMode = mode;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Frame());
        DrainUIThreadTasks();
    }
    EXPECT_EQ(Missing(mode), 0);
}

} // namespace
