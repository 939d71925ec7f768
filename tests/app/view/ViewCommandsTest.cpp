/*
 * Drives a headless view through numeric commands and checks both sides of each one: the state
 * OnCommand leaves in the view, and the checked or enabled mark OnUpdateCommand then reports for
 * the same number. The tests run in sequence on one fixture view, so each step starts from the
 * page, display flags and camera the previous step left. The view mode is also written to the
 * global settings, which outlive a view and decide the mode the next one starts in.
 */
#include "support/HeadlessView.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "render/CGLRenderContext.h"

using namespace viewtest;

namespace {

TEST_F(ViewFixture, PageCommandsSwitchModesAndClearTheSelection)
{
    // The selection is the probe here: it survives a command for the page already shown, although
    // OnCommand still returns true, and is lost only on a real switch.
    left->SetSelected(true);
    EXPECT_TRUE(view->OnCommand(20350)) << "the page of the mode shown does nothing";
    EXPECT_TRUE(left->IsSelected());
    EXPECT_FALSE(view->SetViewMode(ViewModeRecordOf(1)));

    EXPECT_TRUE(view->OnCommand(20354));
    EXPECT_EQ(view->GetViewMode(), 3);
    EXPECT_EQ(GetGlobalSettings().viewMode, 3) << "remembered for the next view";
    EXPECT_TRUE(view->OnUpdateCommand(20354).checked);
    EXPECT_FALSE(view->OnUpdateCommand(20350).checked);
    view->OnCommand(20350);
    EXPECT_FALSE(left->IsSelected()) << "switching to the CAD mode deselects its geometry";
    EXPECT_TRUE(view->OnUpdateCommand(20350).checked);
}

TEST_F(ViewFixture, ANewViewStartsInTheRememberedModeWhenTheProductOffersIt)
{
    // Stored modes 8 and 1 are taken as they are, while 4 and 5 both end in 3 and 7 ends in 1.
    const struct {
        int stored;
        int expected;
    } cases[] = {{8, 8}, {4, 3}, {5, 3}, {1, 1}, {7, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        GetGlobalSettings().viewMode = c.stored;
        CKestrovaView fresh(host, doc.get());
        fresh.OnCreate();
        fresh.InitialUpdate();
        EXPECT_EQ(fresh.GetViewMode(), c.expected);
    }
    // The settings are shared by all views, so the last stored value, 7, must not stay behind for
    // later tests.
    GetGlobalSettings().viewMode = 1;
}

TEST_F(ViewFixture, DisplayStylesToggleButTheLastOneStays)
{
    // Shaded and wireframe are both on at the start, so this toggle leaves shaded alone.
    view->OnCommand(20451); // wireframe off
    EXPECT_EQ(view->GetDisplayFlags(), DISPLAY_SHADED);
    view->OnCommand(20452); // the last style
    EXPECT_EQ(view->GetDisplayFlags(), DISPLAY_SHADED);
    view->OnCommand(20454);
    EXPECT_EQ(view->GetDisplayFlags(), DISPLAY_SHADED | DISPLAY_TRIANGLES);
    EXPECT_TRUE(view->OnUpdateCommand(20454).checked);
    EXPECT_FALSE(view->OnUpdateCommand(20451).checked);
    ASSERT_TRUE(Frame());

    view->OnCommand(20453); // isolines on, then a mode without value tips drops them
    ASSERT_TRUE(view->GetDisplayFlags() & DISPLAY_ISOLINES);
    view->OnCommand(20358);
    EXPECT_FALSE(view->GetDisplayFlags() & DISPLAY_ISOLINES);
}

TEST_F(ViewFixture, StandardViewsTurnTheCameraAndFitTheGeometry)
{
    // A zoom far from any fitted value, so that a result below 5 can only come from a new fit.
    Camera().zoom = 50;
    EXPECT_TRUE(view->OnCommand(20710));
    EXPECT_EQ(Camera().axis1, 1);
    EXPECT_EQ(Camera().axis2, 2);
    EXPECT_DOUBLE_EQ(Camera().angle1, 20);
    EXPECT_DOUBLE_EQ(Camera().angle2, 30);
    EXPECT_LT(Camera().zoom, 5) << "fitted again";
    EXPECT_TRUE(view->OnCommand(20704));
    EXPECT_EQ(Camera().axis2, 6);
    view->OnCommand(20358);
    EXPECT_FALSE(view->OnUpdateCommand(20704).enabled) << "no camera on the drawing sheet";
    EXPECT_FALSE(view->OnCommand(20704));
}

TEST_F(ViewFixture, NavigationAndDrawingCommandsSetTheirStateAndMarks)
{
    const struct {
        int command;
        int navState;
    } nav[] = {{20501, 2}, {20506, 4}, {20500, 1}};
    for (const auto& c : nav) {
        view->OnCommand(c.command);
        EXPECT_EQ(view->GetNavState(), c.navState);
        EXPECT_TRUE(view->OnUpdateCommand(c.command).checked);
    }
    // Zoom out shows twice as much about the middle of the page: the 3D
    // camera's scale halves, so does a 2D page's; the information page and
    // a diagram without curves do not zoom.
    ASSERT_TRUE(Frame());
    // Read after a frame, because a frame can itself fit the camera and change the zoom.
    const double zoom = view->RenderContext()->Camera().zoom;
    EXPECT_TRUE(view->OnUpdateCommand(20502).enabled);
    EXPECT_TRUE(view->OnCommand(20502));
    EXPECT_DOUBLE_EQ(view->RenderContext()->Camera().zoom, zoom / 2);
    view->OnCommand(20358);
    const double scale = view->GetScale2D();
    EXPECT_TRUE(view->OnCommand(20502));
    EXPECT_DOUBLE_EQ(view->GetScale2D(), scale / 2);
    for (int page : {20359, 20351}) {
        view->OnCommand(page);
        EXPECT_FALSE(view->OnUpdateCommand(20502).enabled) << page;
        EXPECT_FALSE(view->OnCommand(20502)) << page;
    }
    view->OnCommand(20350);

    view->OnCommand(20354);
    // This command toggles, so the checks below rely on the plan page having been in 3D.
    view->OnCommand(20450); // the plan's 2D drawings
    EXPECT_TRUE(view->GetShow2D());
    EXPECT_FALSE(view->Is3DState());
    view->OnCommand(33181);
    EXPECT_EQ(view->GetToolView2D(), 6);
    EXPECT_TRUE(view->OnUpdateCommand(33181).checked);
    EXPECT_FALSE(view->OnUpdateCommand(33191).enabled) << "only for the tool cross section";
    view->OnCommand(33177);
    EXPECT_EQ(view->GetPlanView2D(), 2);
    view->OnCommand(33194);
    // 0x0D is binary 1101: bits 0, 2 and 3 are set and bit 1 is clear.
    EXPECT_EQ(view->GetDrawing2DFlags(), 0x0Du);

    EXPECT_TRUE(view->OnCommand(20350));
    EXPECT_FALSE(view->GetShow2D()) << "the CAD page leaves the 2D drawings";
    view->OnCommand(32115);
    EXPECT_TRUE(view->GetShowHidden());
    EXPECT_TRUE(view->OnUpdateCommand(32115).checked);
}

} // namespace

namespace {

// Both starting states are needed: the 3D pass would show the sheet's 2D state leaking into the
// plan, the 2D pass would show the return resetting it.
TEST_F(ViewFixture, TheSheetLeavesTheOtherPagesTheirOwn2DPresentation)
{
    // The sheet is drawn in 2D; the plan page shows again as the user left it.
    for (const bool planIn2D : {false, true}) {
        view->OnCommand(20354);
        // The command toggles, so it is sent only when the state differs; the second pass starts
        // in the 3D state the first one left.
        if (view->GetShow2D() != planIn2D)
            view->OnCommand(20450);
        ASSERT_EQ(view->GetShow2D(), planIn2D);
        view->OnCommand(20358);
        EXPECT_TRUE(view->GetShow2D()) << "the sheet";
        view->OnCommand(20354);
        EXPECT_EQ(view->GetShow2D(), planIn2D) << "the plan after the sheet";
        EXPECT_EQ(view->Is3DState(), !planIn2D);
    }
}

} // namespace
