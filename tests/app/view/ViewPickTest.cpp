/*
 * Checks which surface the view selects, highlights or offers a menu for when the mouse is over
 * one of two planes. Mouse input goes in through the view's handlers, and the outcome is read from
 * the planes' own flags, from the selection events recorded by the fixture, and from the menus the
 * host was asked to show. Picks rely on the frame last drawn, while the selection is kept in the
 * geometry, so the two can disagree once the geometry is gone. A recording pane hook stands in for
 * the panes where a menu command is passed on.
 */
#include "support/HeadlessView.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "app/view/IViewPaneHook.h"

using namespace viewtest;

namespace {

// The panes as the view's geometry menu reaches them.
class CGeometryMenuHook : public IViewPaneHook {
public:
    // Registers itself for as long as it lives. The destructor sets the hook to null whatever was
    // there before, so two of these must not overlap.
    CGeometryMenuHook() { SetViewPaneHook(this); }
    ~CGeometryMenuHook() override { SetViewPaneHook(nullptr); }
    bool HasPropertiesPage() const override { return false; }
    void ClearPropertiesPage() override {}
    bool ShowPropertiesPage(const SSelectionIdent&) override { return false; }
    void RefreshToolbarDropDowns(int) override {}
    void GeometryCommand(int documentId, std::uint64_t uid, int command) override
    {
        commands.push_back({documentId, uid, command});
    }
    struct SCommand {
        int documentId;
        std::uint64_t uid;
        int command;
    };
    // The calls in the order they came, so a test can check that exactly one was made and for
    // which geometry.
    std::vector<SCommand> commands;
};

// Adds a record of the announced selections to the plain view fixture.
class ViewPick : public ViewFixture {
protected:
    void SetUp() override
    {
        // The base comes first, so nothing sent while the view is being built lands in the record.
        ViewFixture::SetUp();
        selections = CEventManager::GetInstance().AddScopedHandler<CSelectionEvent>(
            [this](CSelectionEvent* e) { sent.push_back(e->m_ident); });
    }
    // Keeps the handler registered. The handler writes into this fixture and so must not outlive
    // it.
    SEventRegistration selections;
    std::vector<SSelectionIdent> sent;
};

// A plain click replaces the selection, Ctrl adds to it and Shift takes away from it. Only
// surfaces that become selected are announced.
TEST_F(ViewPick, AClickSelectsTheSurfaceUnderItAndAnnouncesIt)
{
    Click(kLeftX, kMidY);
    EXPECT_TRUE(left->IsSelected());
    EXPECT_FALSE(right->IsSelected());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, uint32_t(SELKIND_GEOMETRY));
    EXPECT_EQ(sent[0].objectId, int32_t(left->GetUID()));
    EXPECT_EQ(sent[0].documentId, uint32_t(doc->GetDocumentId()));
    EXPECT_EQ(sent[0].index1, -1);

    Click(kRightX, kMidY);
    EXPECT_FALSE(left->IsSelected()) << "a plain click replaces the selection";
    EXPECT_TRUE(right->IsSelected());
    Click(kLeftX, kMidY, MK_CONTROL_KEY);
    EXPECT_TRUE(left->IsSelected() && right->IsSelected()) << "Ctrl adds";
    sent.clear();
    Click(kRightX, kMidY, MK_SHIFT_KEY);
    EXPECT_TRUE(left->IsSelected());
    EXPECT_FALSE(right->IsSelected()) << "Shift removes";
    EXPECT_TRUE(sent.empty()) << "what Shift took away is not announced for selection";
}

// The left plane is selected beforehand to show that a miss neither selects anything new nor
// clears what was selected.
TEST_F(ViewPick, ClicksOnNothingOutsideOrMovedByAPixelSelectNothing)
{
    Click(kLeftX, kMidY);
    ASSERT_TRUE(left->IsSelected());
    sent.clear();
    const struct {
        SViewPoint press, release;
    } cases[] = {
        {{160, kMidY}, {160, kMidY}},             // the gap between the planes
        {{-5, kMidY}, {-5, kMidY}},               // left of the window
        {{kRightX, 400}, {kRightX, 400}},         // below it
        {{kRightX, kMidY}, {kRightX + 1, kMidY}}, // released a pixel away
    };
    // The last case presses on the right plane and releases one pixel further on, still over it.
    // That alone turns the click into a drag, so the right plane stays unselected.
    for (const auto& c : cases) {
        view->OnLButtonDown(MK_LEFT, c.press);
        view->OnLButtonUp(0, c.release);
        EXPECT_TRUE(left->IsSelected());
        EXPECT_FALSE(right->IsSelected());
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(view->PickAt(0, {kWidth + 3, kMidY}));
}

// The frame still names a surface at this pixel, but the document no longer holds it, so the pick
// must come to nothing. The fixture's plane pointers must not be used after the deletion, which is
// why only the events are checked.
TEST_F(ViewPick, AnEntityGoneSinceTheFrameIsNotPicked)
{
    doc->SetGeometry(nullptr); // both planes deleted, the frame still shows them
    Click(kLeftX, kMidY);
    EXPECT_TRUE(sent.empty());
}

// A surface counts as inside when at least one of its vertices is, and the selection follows the
// box on every move, before the button is released.
TEST_F(ViewPick, BoxSelectionReplacesTheSelectionWithTheSurfacesInsideTheBox)
{
    Click(kRightX, kMidY);
    view->OnCommand(20506);
    ASSERT_EQ(view->GetNavState(), 4);
    // The left plane's corners lie at pixels x 3 and 129, y 57 and 183.
    view->OnMouseMove(0, {0, 50});
    // The box from 0, 50 to 20, 70 holds the left plane's corner at 3, 57, which is enough to
    // select it and to drop the right plane clicked earlier.
    view->OnLButtonDown(MK_LEFT, {0, 50});
    view->OnMouseMove(MK_LEFT, {20, 70});
    EXPECT_TRUE(left->IsSelected()) << "a corner vertex lies inside";
    EXPECT_FALSE(right->IsSelected());
    view->OnMouseMove(MK_LEFT, {kRightX + 80, 200});
    EXPECT_TRUE(left->IsSelected() && right->IsSelected()) << "grown over both";
    view->OnLButtonUp(0, {kRightX + 80, 200});
    EXPECT_EQ(view->GetNavState(), 1) << "the earlier click's pick ends the box selection";

    // A box inside the left plane overlaps it but holds none of its vertices.
    view->OnCommand(20506);
    // From 20, 80 to 100, 160 the box lies wholly within the plane's 3 to 129 and 57 to 183, so no
    // corner is caught and the selection of both planes is emptied.
    view->OnLButtonDown(MK_LEFT, {20, 80});
    view->OnMouseMove(MK_LEFT, {100, 160});
    EXPECT_FALSE(left->IsSelected() || right->IsSelected());
}

TEST_F(ViewPick, HoverHighlightsTheSurfaceUnderTheCursorUntilItLeaves)
{
    // The first move only sets the last position, so it takes a second one, a pixel on, to
    // highlight the plane.
    view->OnMouseMove(0, {kLeftX, kMidY - 1});
    view->OnMouseMove(0, {kLeftX, kMidY});
    EXPECT_TRUE(left->IsHighlighted());
    EXPECT_EQ(view->GetHoverUid(), left->GetUID());
    view->OnMouseMove(0, {kRightX, kMidY});
    EXPECT_FALSE(left->IsHighlighted());
    EXPECT_TRUE(right->IsHighlighted());
    view->OnMouseLeave();
    EXPECT_FALSE(right->IsHighlighted());
    // A uid of 0 means that nothing is under the cursor.
    EXPECT_EQ(view->GetHoverUid(), 0u);
}

// The menu works on the selection. A right click on the background keeps it, and one on a surface
// outside it selects that surface first.
TEST_F(ViewPick, ARightClickOffersTheGeometryMenuForSelectedSurfaces)
{
    view->OnRButtonDown(MK_RIGHT, {160, kMidY});
    view->OnRButtonUp(0, {160, kMidY});
    EXPECT_TRUE(host.menus.empty()) << "nothing selected, no menu";

    Click(kLeftX, kMidY);
    // The host answers the menu with this command, as if the user had chosen it. The entry was
    // checked, so choosing it hides the surface.
    host.menuAnswer = CMD_GEO_VISIBLE;
    view->OnRButtonDown(MK_RIGHT, {160, kMidY});
    view->OnRButtonUp(0, {160, kMidY}); // on the background: the selection stays
    ASSERT_EQ(host.menus.size(), 1u);
    EXPECT_EQ(host.menus[0][0].id, 19011);
    EXPECT_TRUE(host.menus[0][0].checked) << "the surface is visible";
    EXPECT_TRUE(left->IsSelected());
    EXPECT_FALSE(left->IsVisible()) << "Visible was chosen";

    // The menu's other commands go to the panes' geometry rows, with the
    // geometry clicked.
    CGeometryMenuHook hook;
    host.menuAnswer = 19018;
    view->OnRButtonDown(MK_RIGHT, {kRightX, kMidY});
    view->OnRButtonUp(0, {kRightX, kMidY});
    EXPECT_TRUE(right->IsSelected());
    EXPECT_FALSE(left->IsSelected()) << "the entity under the cursor becomes the selection";
    ASSERT_EQ(hook.commands.size(), 1u);
    EXPECT_EQ(hook.commands[0].documentId, doc->GetDocumentId());
    EXPECT_EQ(hook.commands[0].uid, right->GetUID());
    EXPECT_EQ(hook.commands[0].command, 19018);
}

// Command 20504 selects both planes, 32114 clears the selection and 20505 inverts it. Selecting
// only the left plane beforehand makes the inversion visible as a swap.
TEST_F(ViewPick, SelectionCommandsWorkOnTheDisplayedGeometry)
{
    EXPECT_TRUE(view->OnUpdateCommand(20504).enabled);
    view->OnCommand(20504);
    EXPECT_TRUE(left->IsSelected() && right->IsSelected());
    view->OnCommand(32114);
    EXPECT_FALSE(left->IsSelected() || right->IsSelected());
    left->SetSelected(true);
    view->OnCommand(20505);
    EXPECT_FALSE(left->IsSelected());
    EXPECT_TRUE(right->IsSelected());
    // On the drawing sheet the command is shown as disabled and is also refused when sent
    // directly.
    view->OnCommand(20358);
    EXPECT_FALSE(view->OnUpdateCommand(20504).enabled) << "only in the CAD mode";
    EXPECT_FALSE(view->OnCommand(20504));
}

} // namespace
