// The toolbars of a project window as the user meets them: every tool, in
// every view mode, sent through the frame as a click sends it, and real
// mouse clicks (the toolkit's input simulator) on a tool of each toolbar.

#include "tests/app/ui/WindowTestSupport.h"
#include "tests/support/WxTestApp.h"

#include "app/ui/CADViewFactory.h"
#include "app/ui/CCADViewWindow.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CDocNotebook.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/WxToolbars.h"

#include "app/document/CCADDocEx.h"
#include "app/shell/AppCommands.h"
#include "app/shell/ToolbarResources.h"
#include "app/view/CCADViewEx.h"

#include "Lumo_Dialog/controls/CDlgMassShift.h"
#include "Lumo_Dialog/controls/CFloatEdit.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "render/CGLRenderContext.h"

#include <gtest/gtest.h>

#include <wx/aui/auibar.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

using namespace wxtest;

namespace {

// The pages of a project window and the view mode each shows.
constexpr std::pair<int, int> kPages[] = {{20350, 1}, {20359, 2}, {20354, 3}, {20356, 4},
                                          {20357, 5}, {20351, 6}, {20358, 8}, {20353, 9}};

// Clicks that reach no handler on purpose: the face of the shift button
// (its command does nothing; its arrow opens the shift popup).
struct SQuietClick {
    int command;
    bool arrow;
    const char* why;
};
constexpr SQuietClick kQuietClicks[] = {
    {20650, false, "the shift button's face; its arrow opens the popup"},
};

// The profile lists: a choice makes a profile current, no command.
bool IsProfileList(int id)
{
    for (int command : {20669, 2495, 33184, 33185, 33186})
        if (CommandId(command) == id)
            return true;
    return false;
}

bool IsQuiet(int command, bool arrow)
{
    for (const SQuietClick& quiet : kQuietClicks)
        if (CommandId(quiet.command) == command && quiet.arrow == arrow)
            return true;
    return false;
}

// A project window with the CAD view, as the program shows it.
class ProjectWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallCADViewFactory();
        App().OnFileNew();
        CChildFrame::SetViewFactory({}); // later projects of other tests keep the placeholder
        child = Frame().GetActiveChild();
        ASSERT_NE(child, nullptr);
        window = dynamic_cast<CCADViewWindow*>(child->GetViewWindow());
        ASSERT_NE(window, nullptr);
        project = dynamic_cast<CCADDocEx*>(child->GetDocument());
        ASSERT_NE(project, nullptr);
        Frame().Raise();
        Pump(); // the view's first mode
    }

    void TearDown() override
    {
        SetToolMenuChooser({});
        CModalGuard::Instance().ForgetAnswers();
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* popup = dynamic_cast<CPopupDialog*>(top))
                popup->ClosePopup();
        Pump();
        if (child && child->GetDocument()) {
            if (child->GetDocument()->IsModified())
                CModalGuard::Instance().Expect(wxID_NO);
            Frame().RequestClose(*child);
            EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
        }
        Pump();
    }

    CCADViewEx& View() { return window->View(); }

    // A click on a page's button, sent through the frame.
    void ShowPage(int page, bool pump = true)
    {
        wxCommandEvent click(wxEVT_MENU, page);
        Frame().GetEventHandler()->ProcessEvent(click);
        if (pump)
            Pump();
    }

    CChildFrame* child = nullptr;
    CCADViewWindow* window = nullptr;
    CCADDocEx* project = nullptr;
};

// ---- clicks as the toolbar sends them --------------------------------------

// The state the bar's idle update gives the tool: false when it shows disabled.
bool ShownEnabled(wxAuiToolBar& bar, int id)
{
    wxUpdateUIEvent update(id);
    update.SetEventObject(&bar);
    bar.GetEventHandler()->ProcessEvent(update);
    return !update.GetSetEnabled() || update.GetEnabled();
}

// The face of a tool: the bar first asks with a drop-down event (no arrow);
// only when nobody takes that does the click become the tool's command.
bool ClickFace(wxAuiToolBar& bar, int id)
{
    wxAuiToolBarEvent ask(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, id);
    ask.SetEventObject(&bar);
    ask.SetToolId(id);
    ask.SetDropDownClicked(false);
    if (bar.GetEventHandler()->ProcessEvent(ask))
        return true;
    wxCommandEvent click(wxEVT_MENU, id);
    click.SetEventObject(&bar);
    return bar.GetEventHandler()->ProcessEvent(click);
}

bool ClickArrow(wxAuiToolBar& bar, int id)
{
    wxAuiToolBarEvent arrow(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, id);
    arrow.SetEventObject(&bar);
    arrow.SetToolId(id);
    arrow.SetDropDownClicked(true);
    return bar.GetEventHandler()->ProcessEvent(arrow);
}

// The items a drop-down menu offered, with the states its update gave them.
struct SOfferedItem {
    int id;
    bool enabled;
};

// Answers every drop-down menu with no choice, keeping what it offered.
std::vector<SOfferedItem>& RecordMenus()
{
    static std::vector<SOfferedItem> offered;
    SetToolMenuChooser([](wxAuiToolBar& bar, int, wxMenu& menu) {
        menu.UpdateUI(bar.GetEventHandler()); // as the popup asks before it shows
        for (const wxMenuItem* item : menu.GetMenuItems())
            if (!item->IsSeparator())
                offered.push_back({item->GetId(), item->IsEnabled()});
        return static_cast<int>(wxID_NONE);
    });
    offered.clear();
    return offered;
}

void ClosePopups()
{
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* popup = dynamic_cast<CPopupDialog*>(top))
            popup->ClosePopup();
    Pump();
}

TEST_F(ProjectWindow, NoToolOfItsToolbarsIsDeadInAnyViewMode)
{
    std::vector<SOfferedItem>& offered = RecordMenus();
    std::vector<std::string> dead;
    std::set<std::string> disabled;
    std::set<int> barsSeen;
    std::set<int> itemsReached;
    int clicks = 0;
    // A click may ask (a file to import, a dialog): answered with Cancel.
    auto sent = [&](int mode, int bar, int id, const char* what, auto click) {
        CModalGuard::Instance().Expect(wxID_CANCEL);
        CModalGuard::Instance().Expect(wxID_CANCEL);
        const bool reached = click();
        wxTheApp->ProcessPendingEvents(); // what the click posted; idle work waits for the mode's end
        CModalGuard::Instance().ForgetAnswers();
        ++clicks;
        if (!reached)
            dead.push_back(fmt::format("mode {} bar {} {} {}", mode, bar, what, id));
        return reached;
    };

    // Where the clicks land matters here, not the pictures: the view is
    // spared its hundreds of repaints.
    window->Hide();
    for (const auto& [page, mode] : kPages) {
        ShowPage(page);
        ASSERT_EQ(View().GetViewMode(), mode) << page;
        std::vector<wxAuiToolBar*> bars;
        for (int id : {460, 463, 464})
            bars.push_back(Frame().GetFrameToolBar(id));
        // The page's own bar; on the CAD page all of them, shown or not.
        for (const SToolbarResource& resource : GetPageToolbars())
            if (mode == 1 || resource.id == child->GetShownPageBar())
                bars.push_back(child->GetPageBar(resource.id));
        for (wxAuiToolBar* bar : bars) {
            ASSERT_NE(bar, nullptr);
            barsSeen.insert(bar->GetId());
            for (int i = 0; i < static_cast<int>(bar->GetToolCount()); ++i) {
                wxAuiToolBarItem* tool = bar->FindToolByIndex(i);
                const int id = tool->GetId();
                if (tool->GetKind() == wxITEM_SEPARATOR || tool->GetWindow())
                    continue; // the slider speaks for itself
                if (!ShownEnabled(*bar, id)) {
                    disabled.insert(fmt::format("mode {} bar {} tool {}", mode, bar->GetId(), id));
                    continue;
                }
                if (!IsQuiet(id, false))
                    sent(mode, bar->GetId(), id, "tool", [&] { return ClickFace(*bar, id); });
                if (bar->GetToolDropDown(id) && !IsQuiet(id, true)) {
                    offered.clear();
                    sent(mode, bar->GetId(), id, "arrow", [&] { return ClickArrow(*bar, id); });
                    ClosePopups();
                    const std::vector<SOfferedItem> items = offered;
                    // Every item the menu offered, chosen as a menu
                    // command (once it reached its handler in one mode,
                    // the others are spared).
                    for (const SOfferedItem& item : items)
                        if (item.enabled && !IsProfileList(id) && !itemsReached.count(item.id) &&
                            sent(mode, bar->GetId(), item.id, "menu item", [&] {
                                wxCommandEvent choice(wxEVT_MENU, item.id);
                                return Frame().GetEventHandler()->ProcessEvent(choice);
                            }))
                            itemsReached.insert(item.id);
                }
                // A page button or the like took the window elsewhere: back.
                if (Frame().GetActiveChild() != child) {
                    Frame().GetNotebook()->SetSelection(
                        static_cast<size_t>(Frame().GetNotebook()->GetPageIndex(child)));
                    Pump();
                }
                if (View().GetViewMode() != mode)
                    ShowPage(page, false);
            }
        }
        Pump();
    }
    window->Show();
    // The standard toolbar's commands are the application's and the
    // document's (new, open, save, print, about): their routes only.
    wxAuiToolBar* standard = Frame().GetFrameToolBar(140);
    ASSERT_NE(standard, nullptr);
    for (int i = 0; i < static_cast<int>(standard->GetToolCount()); ++i) {
        const int id = standard->FindToolByIndex(i)->GetId();
        if (standard->FindToolByIndex(i)->GetKind() != wxITEM_SEPARATOR && ShownEnabled(*standard, id) &&
            !Frame().GetRouter().FindTarget(id))
            dead.push_back(fmt::format("bar 140 tool {}", id));
    }

    for (const SToolbarResource& resource : GetPageToolbars())
        EXPECT_TRUE(barsSeen.count(resource.id)) << resource.id;
    EXPECT_GT(clicks, 100);
    for (const std::string& line : disabled)
        std::printf("shown disabled: %s\n", line.c_str());
    for (const std::string& line : dead)
        std::printf("DEAD: %s\n", line.c_str());
    EXPECT_TRUE(dead.empty()) << dead.size() << " clicks reached no handler (listed above)";
}

// ---- real clicks -------------------------------------------------------------

// Moves the pointer onto the tool (its face, or the arrow of a drop-down)
// and clicks the left button, as a user does.
void RealClick(wxAuiToolBar& bar, int id, bool arrow = false)
{
    ASSERT_TRUE(bar.IsShownOnScreen()) << bar.GetId();
    const wxRect rect = bar.GetToolRect(id);
    ASSERT_FALSE(rect.IsEmpty()) << "tool " << id << " of bar " << bar.GetId() << " is not laid out";
    const wxPoint point = arrow ? wxPoint(rect.GetRight() - 3, rect.y + rect.height / 2)
                                : wxPoint(rect.x + 5, rect.y + rect.height / 2);
    wxUIActionSimulator input;
    input.MouseMove(bar.ClientToScreen(point));
    Pump();
    input.MouseClick();
    Pump();
}

wxAuiToolBar& PageBar(CChildFrame& child, int id)
{
    wxAuiToolBar* bar = child.GetPageBar(id);
    EXPECT_TRUE(bar && bar->IsShown()) << id;
    return *bar;
}

TEST_F(ProjectWindow, ARealClickOnEachToolbarChangesWhatTheViewShows)
{
    CMainFrame& frame = Frame();
    ShowPage(20350);
    // Drop-down menus are answered by the test; the choice goes on as a
    // user's would.
    int answer = wxID_NONE;
    std::vector<int> menusOf;
    SetToolMenuChooser([&](wxAuiToolBar&, int tool, wxMenu& menu) {
        menusOf.push_back(tool);
        return menu.FindItem(answer) ? answer : static_cast<int>(wxID_NONE);
    });

    // View toolbar: a page button.
    RealClick(*frame.GetFrameToolBar(460), 20351);
    EXPECT_TRUE(PumpUntil([&] { return View().GetViewMode() == 6; })) << "the mass distribution page";
    RealClick(*frame.GetFrameToolBar(460), 20350);
    ASSERT_TRUE(PumpUntil([&] { return View().GetViewMode() == 1; })) << "the CAD page";

    // Draw-mode toolbar: a style, then a choice from the isolines arrow.
    const uint32_t styles = View().GetDisplayFlags();
    RealClick(*frame.GetFrameToolBar(464), 20451);
    EXPECT_TRUE(PumpUntil([&] { return View().GetDisplayFlags() == (styles ^ 0x02u); })) << "wireframe";
    answer = 20751;
    RealClick(*frame.GetFrameToolBar(464), 20453, true);
    EXPECT_TRUE(PumpUntil([&] { return (View().GetDisplayFlags() & 0x08u) != 0; })) << "an iso mode";
    EXPECT_EQ(menusOf, std::vector<int>{20453});

    // Zoom toolbar: a navigation state, then a viewpoint from its arrow.
    View().OnCommand(20501);
    RealClick(*frame.GetFrameToolBar(463), 20500);
    EXPECT_TRUE(PumpUntil([&] { return View().GetNavState() == 1; })) << "dynamic view";
    ASSERT_TRUE(PumpUntil([&] { return View().RenderContext() != nullptr; })) << "the view has painted";
    answer = 20703;
    RealClick(*frame.GetFrameToolBar(463), 20700, true);
    EXPECT_TRUE(PumpUntil([&] { return View().RenderContext()->Camera().axis2 == 3; })) << "View 3: +X, +Z";

    // The 2D-drawing toolbar of the sheet: the side view.
    ShowPage(20358);
    RealClick(PageBar(*child, 494), CommandId(33177));
    EXPECT_TRUE(PumpUntil([&] { return View().GetPlanView2D() == 2; }));

    // The plan: the 2D button of the draw-mode toolbar, and the plan comes
    // back as the user left it after the sheet.
    ShowPage(20354);
    EXPECT_FALSE(View().GetShow2D()) << "the sheet's 2D stays with the sheet";
    RealClick(*frame.GetFrameToolBar(464), 20450);
    EXPECT_TRUE(PumpUntil([&] { return View().GetShow2D(); })) << "the plan's 2D drawings";

    // The mass distribution: a label tool from the label arrow, and the
    // face of the label button.
    ShowPage(20351);
    answer = 20656;
    RealClick(PageBar(*child, 465), 20661, true);
    EXPECT_TRUE(PumpUntil([&] { return View().GetActiveTool() == 2; })) << "point label - circle";
    EXPECT_EQ(menusOf.back(), 20661);
}

// The colour a toolbar shows a little inside a tool's corner: the fill of a
// pressed tool, else the bar's own background.
uint32_t FillOfTool(wxAuiToolBar& bar, int id)
{
    bar.Refresh(false);
    bar.Update();
    Pump();
    const wxSize size = bar.GetClientSize();
    wxBitmap shot(size);
    {
        wxClientDC screen(&bar);
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    const wxImage image = shot.ConvertToImage();
    const wxRect rect = bar.GetToolRect(id);
    return wxColour(image.GetRed(rect.x + 3, rect.y + 3), image.GetGreen(rect.x + 3, rect.y + 3),
                    image.GetBlue(rect.x + 3, rect.y + 3))
        .GetRGB();
}

// A style switched off with a click looks off while the pointer still
// rests on its button, and on again after the next click: the pressed look
// is that of the style in force, not of the pointer.
TEST_F(ProjectWindow, AStyleButtonLooksAsItsStyleIsWhileThePointerRestsOnIt)
{
    ShowPage(20350);
    wxAuiToolBar& bar = *Frame().GetFrameToolBar(464);
    ASSERT_TRUE(View().GetDisplayFlags() & DISPLAY_SHADED);
    ASSERT_TRUE(View().GetDisplayFlags() & DISPLAY_WIREFRAME);
    ASSERT_FALSE(View().GetDisplayFlags() & DISPLAY_TRIANGLES);
    const uint32_t pressed = FillOfTool(bar, 20452);
    const uint32_t released = FillOfTool(bar, 20454);
    ASSERT_NE(pressed, released) << "a pressed tool is filled";

    RealClick(bar, 20451);
    ASSERT_FALSE(View().GetDisplayFlags() & DISPLAY_WIREFRAME);
    EXPECT_EQ(FillOfTool(bar, 20451), released) << "off, with the pointer on it";
    RealClick(bar, 20451);
    ASSERT_TRUE(View().GetDisplayFlags() & DISPLAY_WIREFRAME);
    EXPECT_EQ(FillOfTool(bar, 20451), pressed) << "on again";
}

// The isolines button shows whether the iso colours are on, and its menu
// ticks the iso mode in use, as the other style buttons show theirs.
TEST_F(ProjectWindow, TheIsolinesButtonAndItsMenuShowTheIsoColoursInUse)
{
    ShowPage(20350);
    wxAuiToolBar& bar = *Frame().GetFrameToolBar(464);
    const int isolines = CommandId(20453);
    const int radiusCross = CommandId(20753);
    int answer = wxID_NONE;
    std::map<int, bool> ticked;
    SetToolMenuChooser([&](wxAuiToolBar&, int, wxMenu& menu) {
        ticked.clear();
        for (const wxMenuItem* item : menu.GetMenuItems())
            if (!item->IsSeparator())
                ticked[item->GetId()] = item->IsChecked();
        return answer;
    });
    // The bar asks for its tools' states when idle.
    auto shownPressed = [&] { return (bar.FindTool(isolines)->GetState() & wxAUI_BUTTON_STATE_CHECKED) != 0; };
    ASSERT_EQ(View().GetDisplayFlags() & 0x08u, 0u);
    Pump();
    EXPECT_FALSE(shownPressed());

    answer = radiusCross;
    ASSERT_TRUE(ClickArrow(bar, isolines));
    ASSERT_TRUE(PumpUntil([&] { return (View().GetDisplayFlags() & 0x08u) != 0; })) << "a radius mode";
    EXPECT_TRUE(PumpUntil(shownPressed)) << "the button of a style that is on";

    answer = wxID_NONE;
    ASSERT_TRUE(ClickArrow(bar, isolines));
    ASSERT_TRUE(ticked.count(radiusCross));
    EXPECT_TRUE(ticked[radiusCross]) << "the mode in use";
    EXPECT_EQ(std::count_if(ticked.begin(), ticked.end(), [](const auto& item) { return item.second; }), 1);

    // The face switches the colours off again, and the button follows.
    ASSERT_TRUE(ClickFace(bar, isolines));
    ASSERT_TRUE(PumpUntil([&] { return (View().GetDisplayFlags() & 0x08u) == 0; }));
    EXPECT_TRUE(PumpUntil([&] { return !shownPressed(); }));
}

TEST_F(ProjectWindow, TheShiftPopupOfARealClickShiftsTheSelectedCurve)
{
    const int curve = project->NewEmptyCurve();
    ASSERT_GT(curve, 0);
    auto header = [&] {
        CCPOwnerGuard lock(project);
        CMasListArray& curves = project->GetMassDistribution()->GetCurves();
        return curves[curves.IndexOfId(curve)].GetHeader();
    };
    {
        CCPOwnerGuard lock(project);
        CMasListArray& curves = project->GetMassDistribution()->GetCurves();
        curves.SelectCurve(curves.IndexOfId(curve));
    }
    const double start = header().initialX;
    ShowPage(20351);
    Pump();

    RealClick(PageBar(*child, 465), 20650, true);
    CDlgMassShift* popup = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        for (wxWindow* top : wxTopLevelWindows)
            if ((popup = dynamic_cast<CDlgMassShift*>(top)))
                return true;
        return false;
    })) << "the arrow opens the shift popup";

    // Typed and entered: a preview; Apply: the curve moves for good.
    popup->Edit().SetValue(2.5);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, CDlgMassShift::kEdit);
    enter.SetEventObject(&popup->Edit());
    popup->Edit().GetEventHandler()->ProcessEvent(enter);
    EXPECT_TRUE(PumpUntil([&] { return header().pendingShift == 2.5; })) << "the preview reached the document";
    wxWindow* apply = popup->FindWindow(CDlgMassShift::kApplyButton);
    ASSERT_NE(apply, nullptr);
    wxUIActionSimulator input;
    input.MouseMove(apply->ClientToScreen(wxPoint(apply->GetSize().x / 2, apply->GetSize().y / 2)));
    Pump();
    input.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return header().initialX == start + 2.5; })) << "the curve is shifted";
    EXPECT_EQ(header().pendingShift, 0.0);
    popup->ClosePopup();
    Pump();
}

} // namespace
