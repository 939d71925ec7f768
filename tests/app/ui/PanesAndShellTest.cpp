// The panes and the shell commands as the user meets them in the main frame:
// explorer clicks and the properties pane, the View menu's Status Bar, File >
// Print Setup, Help > Play Intro and the about box.

#include "tests/app/ui/WindowTestSupport.h"
#include "tests/support/WxTestApp.h"

#include "app/document/CCADDocEx.h"
#include "app/explorer/CExplorerPaneCore.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/shell/AppCommands.h"
#include "app/ui/CADViewFactory.h"
#include "app/ui/CCADViewWindow.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CDlgAbout.h"
#include "app/ui/CExplorerPanel.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CPrintSetup.h"
#include "app/ui/CPropertiesWnd.h"
#include "app/ui/Clipboard.h"
#include "app/view/CCADViewEx.h"
#include "app/view/ViewModes.h"
#include "drawing/templates/CSchablone.h"

#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "geometry/core/CGeo.h"
#include "render/CGLRenderContext.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Dialog/api/IPropertyGrid.h"
#include "Lumo_Basic/settings/SettingsSections.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>

#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/propgrid/propgrid.h>
#include <wx/statusbr.h>

using namespace wxtest;

namespace {

// The event is handled synchronously by the frame's own handler chain, and the pump afterwards
// lets whatever the command queued run before the caller's next check. ProcessEvent's result is
// dropped, so an id that nobody handles passes silently here; callers have to check the command's
// effect.
void SendCommand(int id)
{
    wxCommandEvent command(wxEVT_MENU, id);
    Frame().GetEventHandler()->ProcessEvent(command);
    Pump();
}

// A new project whose window shows the CAD view (the other window tests
// keep the placeholder).
CChildFrame* NewProjectWithView()
{
    // The view factory is static state of CChildFrame, so it has to be in place before OnFileNew
    // creates the window and is cleared right after. If it stayed installed, windows opened by
    // later tests would get the CAD view as well.
    InstallCADViewFactory();
    App().OnFileNew();
    CChildFrame::SetViewFactory({});
    CChildFrame* child = Frame().GetActiveChild();
    if (child)
        Pump(); // the view's first mode
    // May be null when no project window became active; callers catch that through ViewOf.
    return child;
}

// Gives null both for a null child and for a child whose window is not a CAD view, such as the
// placeholder. One ASSERT_NE on the result therefore also covers the child pointer, and belongs
// before the first use of either.
CCADViewWindow* ViewOf(CChildFrame* child)
{
    return child ? dynamic_cast<CCADViewWindow*>(child->GetViewWindow()) : nullptr;
}

void CloseProject(CChildFrame& child)
{
    // An answer is queued only when the document has changes to ask about. Queued for an
    // unmodified project, it would meet no question here and be left for a later dialog.
    if (child.GetDocument()->IsModified())
        CModalGuard::Instance().Expect(wxID_NO);
    // Treat the child, and the document and view pointers taken from it, as gone once this has
    // run.
    Frame().RequestClose(child);
    Pump();
}

// The project's entry of that kind.
CProjectExplorerEntry* EntryOf(std::uint32_t kind, std::uint32_t documentId)
{
    // The first match wins. Entries that belong to no project are looked up with document id 0, as
    // the draft options and the isolines are. Null means the entry is not listed at the moment,
    // which is why callers poll this under PumpUntil when the explorer may still be filling.
    for (CProjectExplorerEntry* e : Frame().GetExplorer()->GetCore().ListEntries())
        if (e->GetIdent().kind == kind && e->GetIdent().documentId == documentId)
            return e;
    return nullptr;
}

// A borrowed pointer, null while the pane shows no page. Ask again after each click or close
// instead of keeping it, since the page may have been replaced.
const IPropertyPage* ShownPage()
{
    return Frame().GetPropertiesPane()->GetCore().GetPage();
}

TEST(Panes, AClickThatSwitchesTheViewPageShowsTheEntrysPageAndAClosedProjectTakesItAway)
{
    CChildFrame* child = NewProjectWithView();
    CCADViewWindow* window = ViewOf(child);
    ASSERT_NE(window, nullptr);
    auto* doc = dynamic_cast<CCADDocEx*>(child->GetDocument());
    ASSERT_NE(doc, nullptr);
    const auto documentId = static_cast<std::uint32_t>(doc->GetDocumentId());
    ASSERT_TRUE(PumpUntil([&] { return EntryOf(ENTRY_RAW_MATERIAL, documentId) != nullptr; }));
    // Leaving the plan page first forces the click below to switch the view's page, which is the
    // case under test.
    window->View().OnCommand(20350); // the CAD page: the raw material shows on the plan's page
    ASSERT_EQ(window->View().GetViewMode(), VIEWMODE_CAD);

    CExplorerPaneCore& explorer = Frame().GetExplorer()->GetCore();
    // There is no pump between this click and the checks, so both the page switch and the new
    // properties page must be complete when Click returns.
    explorer.Click(EntryOf(ENTRY_RAW_MATERIAL, documentId), false);
    EXPECT_EQ(window->View().GetViewMode(), VIEWMODE_PLAN) << "the click brings the plan's page";
    ASSERT_NE(ShownPage(), nullptr) << "one click shows the page, also when the view changed its page";
    EXPECT_EQ(ShownPage()->GetIdent().kind, static_cast<std::uint32_t>(ENTRY_RAW_MATERIAL));
    EXPECT_EQ(ShownPage()->GetIdent().documentId, documentId);

    // The project closes: its page goes with it; a settings page would stay.
    CloseProject(*child);
    EXPECT_EQ(ShownPage(), nullptr);
    EXPECT_EQ(Frame().GetPropertiesPane()->GetPropertyGrid()->TopCount(), 0u) << "no rows left to edit";
}

// Where the corners of the shown bodies' box land in the window, as the
// view's camera projects them: {left, top, right, bottom} in pixels.
std::array<double, 4> ProjectedBodies(CCADViewEx& view)
{
    // The box starts inside out, so the first projected corner replaces all four values. It is
    // returned like this when there are no bodies or no render context. It then passes plain
    // bounds checks (1e300 >= 0, -1e300 <= width), but its extent is negative, so the callers'
    // "fitted, not shrunk" check fails.
    std::array<double, 4> r{1e300, 1e300, -1e300, -1e300};
    // Held until the function returns, because the worker that builds the plan's bodies must not
    // change them while their box is read.
    CPlanLockGuard lock(*view.GetDocument());
    const CGeo* bodies = view.GetDisplayedGeometry();
    const CGLRenderContext* rc = view.RenderContext();
    if (!bodies || !rc)
        return r;
    const BoundingBox box = bodies->GetBoundingBox();
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the minimum or maximum on each axis, so 0 to 7 visits each
        // corner once. For example i = 5 (binary 101) gives xmax, ymin, zmax.
        CVertex p((i & 1) ? box.xmax : box.xmin, (i & 2) ? box.ymax : box.ymin, (i & 4) ? box.zmax : box.zmin);
        // The order matters: rotation, then view, then projection, each applied in place to the
        // result of the one before.
        TransformPoint(p, rc->Camera().rotation);
        TransformPoint(p, rc->Camera().view);
        TransformPoint(p, rc->Camera().projection);
        // Maps the range -1 to 1 onto pixels. In a window 800 wide, x = -1 lands at 0, x = 0.5 at
        // 600 and x = 1 at 800. The y axis is flipped because window rows count downwards, so y =
        // 1 is the top row.
        const double x = (p.x + 1.0) * 0.5 * rc->Width();
        const double y = (1.0 - p.y) * 0.5 * rc->Height();
        r = {std::min(r[0], x), std::min(r[1], y), std::max(r[2], x), std::max(r[3], y)};
    }
    return r;
}

// Whether the worker built the plan's bodies (in time), with what it
// handed on to the window done.
bool PlanBodiesBuilt(CCADDocEx& doc)
{
    // The lock is taken afresh for each poll and released between polls, so the worker can get at
    // the plan. Holding it around the whole wait could keep the bodies from ever being finished.
    // Bodies count as built only when no change bits are pending, so those of an outdated plan are
    // not accepted.
    const bool built = PumpUntil([&] {
        CPlanLockGuard lock(doc);
        return doc.GetPlan() && doc.GetPlan()->changeBits == 0 && doc.GetPlan()->productBodies;
    }, std::chrono::seconds(60));
    // Runs after the lock is released, and on a timeout too.
    Pump();
    return built;
}

// Zooms the plan page far in, leaves it, and returns by an explorer click. If the old zoom
// survived the switch, the bodies would still run out of the window and the bounds checks would
// fail.
TEST(Panes, APlanPageShownFromTheExplorerShowsTheWholeBodies)
{
    CChildFrame* child = NewProjectWithView();
    CCADViewWindow* window = ViewOf(child);
    ASSERT_NE(window, nullptr);
    auto* doc = dynamic_cast<CCADDocEx*>(child->GetDocument());
    ASSERT_NE(doc, nullptr);
    const auto documentId = static_cast<std::uint32_t>(doc->GetDocumentId());
    CCADViewEx& view = window->View();
    // The plan page with its bodies built, zoomed in far, so that the bodies
    // run out of the window; then the CAD page.
    view.OnCommand(20354);
    ASSERT_TRUE(PlanBodiesBuilt(*doc));
    ASSERT_NE(view.RenderContext(), nullptr) << "the page was painted";
    const auto [w, h] = window->View().Host().ClientSize();
    for (int i = 0; i < 20; ++i)
        view.OnMouseWheel(0, 240, {w / 3, h / 3});
    const std::array<double, 4> zoomed = ProjectedBodies(view);
    // A precondition: at least one edge must lie outside the window, otherwise the later checks
    // would hold without any refitting. A view with no bodies fails here too.
    ASSERT_TRUE(zoomed[0] < 0 || zoomed[2] > w || zoomed[1] < 0 || zoomed[3] > h) << "zoomed in past the bodies";
    view.OnCommand(20350);
    ASSERT_EQ(view.GetViewMode(), VIEWMODE_CAD);

    struct SClick {
        std::uint32_t entry;
        const char* what;
    };
    for (const SClick& click : {SClick{ENTRY_FINISHED_PRODUCT, "finished product"}, SClick{ENTRY_RAW_MATERIAL, "raw material"}}) {
        SCOPED_TRACE(click.what);
        // Back to the CAD page in each round; otherwise the second click would find the plan page
        // already showing and would not test the switch.
        view.OnCommand(20350);
        CProjectExplorerEntry* entry = EntryOf(click.entry, documentId);
        ASSERT_NE(entry, nullptr);
        Frame().GetExplorer()->GetCore().Click(entry, false);
        Pump();
        ASSERT_EQ(view.GetViewMode(), VIEWMODE_PLAN);
        // Read again after the click, so that the bodies are compared with the window's present
        // size and not the one from before the zooming.
        const auto [cw, ch] = window->View().Host().ClientSize();
        const std::array<double, 4> shown = ProjectedBodies(view);
        EXPECT_GE(shown[0], 0.0);
        EXPECT_GE(shown[1], 0.0);
        EXPECT_LE(shown[2], cw);
        EXPECT_LE(shown[3], ch);
        // Bodies shrunk to a dot would pass the four bounds checks. Filling half the window in one
        // direction is enough, because a fit that keeps proportions is limited by the tighter side
        // only.
        EXPECT_TRUE(shown[2] - shown[0] > cw / 2 || shown[3] - shown[1] > ch / 2) << "fitted, not shrunk";
    }
    CloseProject(*child);
}

TEST(Panes, ZoomAllOnThePlanPageLeavesAMarginRoundTheBodies)
{
    CChildFrame* child = NewProjectWithView();
    CCADViewWindow* window = ViewOf(child);
    ASSERT_NE(window, nullptr);
    auto* doc = dynamic_cast<CCADDocEx*>(child->GetDocument());
    ASSERT_NE(doc, nullptr);
    CCADViewEx& view = window->View();
    // Sent through the frame and not straight to the view, so the routing from frame to active
    // view is tested along with the command.
    SendCommand(20354); // the plan page's button
    ASSERT_EQ(view.GetViewMode(), VIEWMODE_PLAN);
    ASSERT_TRUE(PlanBodiesBuilt(*doc));
    ASSERT_NE(view.RenderContext(), nullptr) << "the page was painted";
    const auto [w, h] = view.Host().ClientSize();
    for (int i = 0; i < 10; ++i)
        view.OnMouseWheel(0, 240, {w / 3, h / 3});

    SendCommand(20503); // Zoom All
    const std::array<double, 4> shown = ProjectedBodies(view);
    // Four percent of the shorter side, applied to all four edges: a window of 1000 by 600 gives
    // 24 pixels.
    const double margin = 0.04 * std::min(w, h);
    EXPECT_GE(shown[0], margin);
    EXPECT_GE(shown[1], margin);
    EXPECT_LE(shown[2], w - margin);
    EXPECT_LE(shown[3], h - margin);
    // With the same 1000 by 600 window, the bodies must be more than 800 wide or more than 480
    // high.
    EXPECT_TRUE(shown[2] - shown[0] > 0.8 * w || shown[3] - shown[1] > 0.8 * h) << "fitted, not shrunk";

    // The page's 2D drawing, with its dimension texts, the same.
    SendCommand(20450);
    ASSERT_TRUE(view.GetShow2D());
    SendCommand(20503);
    BoundingBox2D box;
    {
        // The box is copied out within this scope, so the drawing pointer is not used once the
        // lock is gone.
        CPlanLockGuard lock(*doc);
        // The template kind is derived from the view's current mode and flags, so the drawing
        // measured is the one on show.
        const CSchablone* drawing = doc->GetCurrentProductTemplate(CCADViewEx::TemplateKindForView(
            view.GetViewMode(), view.GetDrawing2DFlags(), view.GetPlanView2D(), view.GetToolView2D()));
        ASSERT_NE(drawing, nullptr);
        box = drawing->GetBoundingBox(true);
    }
    const double s = view.GetScale2D();
    const CVertex o = view.GetOffset2D();
    // Drawing to window: x is offset plus x times scale, y is offset minus y times scale. The top
    // edge therefore comes from ymax and the bottom from ymin: with scale 2 and offset 500, ymax =
    // 200 lands at 100 and ymin = -50 at 600.
    EXPECT_GE(o.x + box.xmin * s, margin);
    EXPECT_LE(o.x + box.xmax * s, w - margin);
    EXPECT_GE(o.y - box.ymax * s, margin); // the drawing's y runs upwards
    EXPECT_LE(o.y - box.ymin * s, h - margin);
    SendCommand(20450);
    CloseProject(*child);
}

// The label column of the shown page: where its splitter stands, where the
// widest label needs it, and the grid's width, in pixels.
struct SLabelColumn {
    int splitter;
    int needed;
    int width;
};

// Measures by moving the real splitter, so the order is fixed: read the current position, let the
// grid move it as far left as whole labels allow, read that, then put it back. Without the last
// step the measuring would change the layout that the tests judge. Passing true makes the labels
// of private child properties count as well.
SLabelColumn LabelColumn()
{
    wxPropertyGrid* grid = Frame().GetPropertiesPane()->GetGrid();
    const int splitter = grid->GetSplitterPosition();
    grid->SetSplitterLeft(true); // the toolkit's own measure of the labels
    const SLabelColumn column{splitter, grid->GetSplitterPosition(), grid->GetClientSize().x};
    grid->SetSplitterPosition(splitter);
    return column;
}

TEST(Panes, ThePropertiesPaneShowsEachPagesLabelsWholeAndLeavesTheValuesRoom)
{
    // Works on the project that is already selected and opens none of its own, so one has to be
    // open when this test starts.
    auto* doc = dynamic_cast<CCADDocEx*>(Frame().GetSelectedDocument());
    ASSERT_NE(doc, nullptr);
    const auto documentId = static_cast<std::uint32_t>(doc->GetDocumentId());
    for (const std::uint32_t kind : {ENTRY_RAW_MATERIAL, ENTRY_FINISHED_PRODUCT, ENTRY_ISOLINES, ENTRY_LAYOUT}) {
        SCOPED_TRACE(kind);
        CProjectExplorerEntry* entry = nullptr;
        // The predicate assigns the entry as it polls, so the pointer is set when the wait
        // succeeds. Isolines are listed under document id 0, the other three kinds under the
        // project's id.
        ASSERT_TRUE(PumpUntil([&] { return (entry = EntryOf(kind, kind == ENTRY_ISOLINES ? 0 : documentId)) != nullptr; }));
        Frame().GetExplorer()->GetCore().Click(entry, false);
        Pump();
        ASSERT_NE(ShownPage(), nullptr);
        const SLabelColumn column = LabelColumn();
        EXPECT_GE(column.splitter, column.needed) << "a label is cut";
        // The values get at least two fifths of the width: in a grid 500 wide the splitter may
        // stand at 300 at most.
        EXPECT_GE(column.width - column.splitter, column.width * 2 / 5) << "the values are squeezed";
    }

    // A pane too narrow for the labels keeps the values' room; the labels
    // take the rest.
    CPropertiesWnd* pane = Frame().GetPropertiesPane();
    pane->SetSize(pane->FromDIP(wxSize(220, pane->GetSize().y)));
    Pump();
    const SLabelColumn narrow = LabelColumn();
    // A precondition: the labels need more than three fifths of the width. For example, at width
    // 200 with 150 needed, 200 < 250 holds, so labels and values cannot both have their share.
    ASSERT_LT(narrow.width, narrow.needed * 5 / 3) << "the labels do not fit";
    EXPECT_GE(narrow.width - narrow.splitter, narrow.width * 2 / 5);
    // Together with the check above, this keeps the splitter between half and three fifths of the
    // width: 100 to 120 in a grid 200 wide.
    EXPECT_GE(narrow.splitter, narrow.width / 2);
    // The manager lays the panes out again, which replaces the size forced on the pane above.
    Frame().GetAuiManager().Update();
    Pump();

    // An empty page clears the pane for the next test. It is a named variable because
    // SetSelectedObject takes the pointer by reference.
    std::unique_ptr<IPropertyPage> none;
    Frame().SetSelectedObject(none);
}

TEST(Panes, DraftOptionsAreListedUnderGlobalSettingsAndShowTheSketcherPage)
{
    CExplorerPaneCore& explorer = Frame().GetExplorer()->GetCore();
    CProjectExplorerEntry* draft = EntryOf(ENTRY_DRAFT_OPTIONS, 0);
    ASSERT_NE(draft, nullptr) << "start-up switches the sketcher settings on";
    EXPECT_EQ(draft->GetText(), "Draft options");
    ASSERT_NE(draft->GetParent(), nullptr);
    EXPECT_EQ(draft->GetParent()->GetIdent().kind, static_cast<std::uint32_t>(ENTRY_GLOBAL_SETTINGS));
    explorer.Click(draft, false);
    ASSERT_NE(ShownPage(), nullptr);
    EXPECT_EQ(ShownPage()->GetIdent().kind, static_cast<std::uint32_t>(ENTRY_DRAFT_OPTIONS));
    EXPECT_GT(Frame().GetPropertiesPane()->GetPropertyGrid()->TopCount(), 0u);
    std::unique_ptr<IPropertyPage> none;
    Frame().SetSelectedObject(none);
}

// The mouse over a cell of the properties pane, as the toolkit reports it.
void HoverPropertyCell(wxPropertyGrid& grid, const wxString& label, int x)
{
    wxPGProperty* row = grid.GetPropertyByLabel(label);
    // A failed ASSERT leaves only this helper, not the test that called it; the caller then goes
    // on and checks a tooltip that no hover has updated.
    ASSERT_NE(row, nullptr) << label;
    // Must come before the position is worked out, because scrolling changes it. The row's
    // rectangle is in unscrolled coordinates: a row at 400, 20 high, in a grid scrolled by 300 is
    // hovered at 410 - 300 = 110.
    grid.EnsureVisible(row);
    const wxRect r = grid.GetPropertyRect(row, row);
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetEventObject(&grid);
    motion.SetPosition(grid.CalcScrolledPosition(wxPoint(x, r.y + r.height / 2)));
    grid.GetEventHandler()->ProcessEvent(motion);
}

TEST(Panes, APropertysTooltipShowsOnlyOverTheCellWhoseTextIsCut)
{
    Frame().GetExplorer()->GetCore().Click(EntryOf(ENTRY_DRAFT_OPTIONS, 0), false);
    Pump();
    ASSERT_NE(ShownPage(), nullptr);
    wxPropertyGrid& grid = *Frame().GetPropertiesPane()->GetGrid();
    // A label column too narrow for the long labels, wide enough for the short.
    grid.SetSplitterPosition(grid.FromDIP(110));
    // Left of the splitter at 110, so the hover falls on the label cell and not on the value.
    const int inLabel = grid.FromDIP(60);
    HoverPropertyCell(grid, "Show diameter dimensions", inLabel);
    ASSERT_EQ(grid.GetToolTipText().utf8_string(), "Show diameter dimensions") << "a cut label shows whole in its tip";
    // The order of the three hovers matters: this one follows a cut label, so an empty tip proves
    // that the earlier text was taken away and not merely never set.
    HoverPropertyCell(grid, "Radius", inLabel);
    EXPECT_EQ(grid.GetToolTipText().utf8_string(), "") << "a label read whole has no tip, least of all another row's";
    HoverPropertyCell(grid, "Show finished part contour", inLabel);
    EXPECT_EQ(grid.GetToolTipText().utf8_string(), "Show finished part contour") << "the next cut cell shows its own";

    std::unique_ptr<IPropertyPage> none;
    Frame().SetSelectedObject(none);
}

TEST(Panes, TheExplorersGeometryIdsTravelThroughTheDesktopsClipboard)
{
    IGeoClipboard& clipboard = Frame().GetExplorer()->GetCore().GetClipboard();
    // Copied in the explorer: another program (or this one) reads the block.
    clipboard.PutGeoIds({false, {11, 12}});
    // Starts at a value that is neither 0 nor 1, so the check for 0 shows that the paste really
    // wrote the flag.
    std::uint8_t flag = 7;
    EXPECT_EQ(PasteGeoIdsFromClipboard(&flag), (std::vector<std::uint64_t>{11, 12}));
    EXPECT_EQ(flag, 0) << "copied, not cut";
    // Put there by another copy: the explorer pastes it.
    ASSERT_TRUE(CopyGeoIdsToClipboard({21}, 1));
    // The block just copied must have replaced the ids 11 and 12, and its flag of 1 must come back
    // as cut.
    const std::optional<SGeoClipboardContent> pasted = clipboard.GetGeoIds();
    ASSERT_TRUE(pasted.has_value());
    EXPECT_TRUE(pasted->cut);
    EXPECT_EQ(pasted->uids, std::vector<std::uint64_t>{21});
}

// What the frame's menus show for a command.
wxUpdateUIEvent AskMenu(int id)
{
    // Null if no menu holds the command; the event then goes out without an event object.
    wxMenuItem* item = Frame().GetMenuBar()->FindItem(id);
    wxUpdateUIEvent e(id);
    e.SetEventObject(item ? item->GetMenu() : nullptr);
    Frame().GetEventHandler()->ProcessEvent(e);
    // The event is returned by value with the handler's answers in it. GetSetChecked tells whether
    // a handler set the tick at all, GetChecked what it set.
    return e;
}

TEST(Shell, TheStatusBarTickSaysWhetherTheBarIsShown)
{
    const int statusBar = CommandId(59393);
    wxStatusBar* bar = Frame().GetStatusBar();
    ASSERT_NE(bar, nullptr);
    std::vector<bool> toolbars;
    for (wxAuiToolBar* toolbar : {Frame().GetFrameToolBar(140), Frame().GetFrameToolBar(460)})
        toolbars.push_back(Frame().GetAuiManager().GetPane(toolbar).IsShown());
    // Two rounds cover both directions, hiding and showing, and leave the bar as it was found. The
    // check after the loop therefore also requires that it was visible at the start.
    for (int round = 0; round < 2; ++round) {
        const bool shown = bar->IsShown();
        SendCommand(statusBar);
        EXPECT_NE(bar->IsShown(), shown) << "the command shows or hides the status bar";
        const wxUpdateUIEvent tick = AskMenu(statusBar);
        // Needed before GetChecked: with no handler the tick reads as false, which would match a
        // hidden bar by chance.
        ASSERT_TRUE(tick.GetSetChecked());
        EXPECT_EQ(tick.GetChecked(), bar->IsShown()) << "round " << round;
    }
    EXPECT_TRUE(bar->IsShown());
    std::vector<bool> after;
    for (wxAuiToolBar* toolbar : {Frame().GetFrameToolBar(140), Frame().GetFrameToolBar(460)})
        after.push_back(Frame().GetAuiManager().GetPane(toolbar).IsShown());
    EXPECT_EQ(after, toolbars) << "no toolbar came or went with the status bar";
}

TEST(Shell, PrintSetupAsksForThePageAndKeepsTheMarginsInThePrintSettings)
{
    // The result is dropped on purpose. The call clears dialogs counted earlier, so the count
    // below is that of this command alone.
    CModalGuard::Instance().TakeCount();
    CModalGuard::Instance().Expect(wxID_CANCEL);
    SendCommand(CommandId(57606));
    EXPECT_EQ(CModalGuard::Instance().TakeCount(), 1) << "a page set-up dialog";
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());

    // What the confirmed dialog hands back becomes the print settings.
    const PrintMargins saved = GetPrintMargins();
    wxPageSetupDialogData data = CPrintSetup::Instance().MakeDialogData();
    EXPECT_EQ(data.GetMarginTopLeft(), wxPoint(saved.left, saved.top));
    data.SetMarginTopLeft(wxPoint(12, 7));
    data.SetMarginBottomRight(wxPoint(9, 15));
    data.GetPrintData().SetOrientation(wxLANDSCAPE);
    CPrintSetup::Instance().Apply(data);
    // A reference to the live settings, unlike the copy in saved, so it has to be compared before
    // they are cleared below. The points translate as x to left or right and y to top or bottom:
    // (12, 7) is left 12, top 7, and (9, 15) is right 9, bottom 15.
    const PrintMargins& m = GetPrintMargins();
    EXPECT_EQ((std::vector<int>{m.left, m.top, m.right, m.bottom}), (std::vector<int>{12, 7, 9, 15}));
    EXPECT_EQ(CPrintSetup::Instance().GetPrintData().GetOrientation(), wxLANDSCAPE);
    // Cleared in memory first, so that the 12 and 15 found afterwards can only have been read back
    // from the file.
    GetPrintMargins() = {};
    ASSERT_TRUE(ReadPrintSettings()) << "written to the settings file";
    EXPECT_EQ(GetPrintMargins().left, 12);
    EXPECT_EQ(GetPrintMargins().bottom, 15);
    // Puts the margins back both in memory and in the file, since the test has written its own to
    // each.
    GetPrintMargins() = saved;
    SavePrintSettings();
}

TEST(Shell, PlayIntroPlaysInTheActiveProjectsView)
{
    CChildFrame* child = NewProjectWithView();
    CCADViewWindow* window = ViewOf(child);
    ASSERT_NE(window, nullptr);
    GlobalSettings& settings = GetGlobalSettings();
    const bool before = settings.playIntro;
    // The count is cleared here and read only near the end, so it spans the command and both calls
    // at start-up. The single dialog expected is the command's question.
    CModalGuard::Instance().TakeCount();
    CModalGuard::Instance().Expect(wxID_CANCEL); // "Play Intro on next Program Startup": keep it
    SendCommand(ID_PLAY_INTRO);
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
    EXPECT_TRUE(window->View().IsIntroPlaying());
    // Cancelling the question must leave the stored choice alone, although the intro itself still
    // plays.
    EXPECT_EQ(settings.playIntro, before);

    // At start the setting decides, with nobody asked.
    window->View().StopIntro();
    settings.playIntro = false;
    EXPECT_FALSE(App().PlayIntroAtStart());
    EXPECT_FALSE(window->View().IsIntroPlaying());
    settings.playIntro = true;
    EXPECT_TRUE(App().PlayIntroAtStart());
    EXPECT_TRUE(window->View().IsIntroPlaying());
    EXPECT_EQ(CModalGuard::Instance().TakeCount(), 1) << "only the command asked";
    settings.playIntro = before;
    CloseProject(*child);
}

TEST(Shell, ReturnClosesTheAboutBox)
{
    CModalGuard::Instance().TakeCount();
    // Shown modeless, so the test keeps control while the box is up. It lives on the heap because
    // wxWidgets deletes windows itself, through Destroy.
    auto* about = new CDlgAbout(&Frame());
    about->Show();
    ASSERT_TRUE(PumpUntil([&] { return about->IsShown(); }));
    auto* ok = dynamic_cast<wxButton*>(about->FindWindow(wxID_OK));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(about->GetDefaultItem(), ok);
    // Return presses the focused button (the virtual display has no window
    // manager to give the box the keyboard, so the press is sent to it).
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() != nullptr; }));
    wxWindow* focused = wxWindow::FindFocus();
    EXPECT_EQ(focused, ok) << "OK holds the focus";
    wxCommandEvent press(wxEVT_BUTTON, focused->GetId());
    press.SetEventObject(focused);
    focused->GetEventHandler()->ProcessEvent(press);
    // The box is expected to be hidden and not destroyed, so polling it through the pointer stays
    // valid until Destroy below.
    EXPECT_TRUE(PumpUntil([&] { return !about->IsShown(); })) << "Return closed the box";
    EXPECT_EQ(CModalGuard::Instance().TakeCount(), 0) << "no address box";
    // Destroy on a top-level window is deferred until events are processed, so the pump that
    // follows lets the deletion happen within this test.
    about->Destroy();
    Pump();
}

} // namespace
