// The sketch page's scale and dimension dialogs: what they show, the steps
// of their up-down buttons, and the messages they post to the main frame;
// the page as a user meets it: the sketch button's commands, a contour
// drawn, edited and kept with the project, and the page's grid, zoom and
// wheel.
#include "tests/app/ui/WindowTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/WxTestApp.h"

#include "app/document/CCADDocEx.h"
#include "app/document/SRoundedProfile.h"
#include "app/shell/AppCommands.h"
#include "app/ui/CADViewFactory.h"
#include "app/ui/CAppMessageEvent.h"
#include "app/ui/CCADViewWindow.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CDlgDimension.h"
#include "app/ui/CDlgSketcherScale.h"
#include "app/ui/CSketchDialogs.h"
#include "app/ui/WxToolbars.h"
#include "app/view/CCADViewEx.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CMouseAttachment.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Dialog/controls/CFloatEdit.h"
#include "render/CGLRenderContext.h"

#include <gtest/gtest.h>

#include <wx/aui/auibar.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

using namespace wxtest;

namespace {

struct SPosted {
    unsigned message;
    int64_t w;
    double value;
    bool operator==(const SPosted&) const = default;
};

// A frame standing in for the main frame: it keeps the program messages
// that reach it.
class SketchDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "sketch");
        frame->Bind(EVT_APP_MESSAGE, [this](CAppMessageEvent& e) {
            const SAppMessage& m = e.GetMessage();
            posted.push_back({static_cast<unsigned>(m.msg), m.w, m.l});
        });
        frame->Show();
        Pump();
    }
    void TearDown() override
    {
        frame->Close(true);
        Pump();
    }
    void Click(wxWindow& dialog, int id)
    {
        wxWindow* button = dialog.FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    template <class Dialog>
    Dialog* Open()
    {
        Pump();
        for (wxWindow* child : frame->GetChildren())
            if (auto* d = dynamic_cast<Dialog*>(child))
                return d;
        return nullptr;
    }

    wxFrame* frame = nullptr;
    std::vector<SPosted> posted;
};

TEST_F(SketchDialogs, ScaleDialogStepsOnItsGridAndPostsApplyResetCancel)
{
    CSketchDialogs dialogs(*frame);
    ASSERT_TRUE(dialogs.ShowScaleDialog(2, 30, 40));
    auto* dialog = Open<CDlgSketcherScale>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->DirectionText().GetLabel(), "Direction Y");

    struct {
        double from;
        int delta;
        bool accepted;
        double to;
    } steps[] = {{0.14, +1, true, 0.2}, {0.0, -1, true, -0.1}, {10000.0, +1, false, 10000.0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.from);
        dialog->Edit().SetValue(s.from);
        EXPECT_EQ(dialog->SpinBy(s.delta), s.accepted);
        EXPECT_NEAR(dialog->Edit().Value(), s.to, 1e-12);
    }

    dialog->Edit().SetValue(12.5);
    Click(*dialog, CDlgSketcherScale::kApplyButton);
    Click(*dialog, CDlgSketcherScale::kResetButton);
    Click(*dialog, CDlgSketcherScale::kResetButton); // nothing stored: still posted
    EXPECT_EQ(dialog->Edit().Value(), 0.0);
    Click(*dialog, wxID_CANCEL);
    EXPECT_TRUE(PumpUntil([&] { return posted.size() == 4; }));
    EXPECT_EQ(posted, (std::vector<SPosted>{{0x8006, 2, 12.5}, {0x8007, 0, 0}, {0x8007, 0, 0}, {0x8008, 0, 0}}));
    EXPECT_EQ(Open<CDlgSketcherScale>(), nullptr) << "Cancel ends the dialog";
}


TEST_F(SketchDialogs, DimensionDialogKeepsItsLimitsAndSendsEveryStep)
{
    CSketchDialogs dialogs(*frame);
    SDimensionDialogRequest request;
    request.dimensionId = 77;
    request.value = 1.1;
    request.lower = 1.0; // a height
    request.upper = 1000.0;
    request.oldValueSuffix = " 1.1";
    ASSERT_TRUE(dialogs.ShowDimensionDialog(request));
    auto* dialog = Open<CDlgDimension>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->OldValueText().GetLabel(), "Old value 1.1");
    EXPECT_EQ(dialog->Edit().Value(), 1.1);

    EXPECT_TRUE(dialog->SpinBy(-1));  // 1.1 -> 1.0
    EXPECT_FALSE(dialog->SpinBy(-1)); // not below the height's 1
    dialog->Edit().SetValue(1000.0);
    EXPECT_FALSE(dialog->SpinBy(+1)); // not above 1000
    dialog->Edit().SetValue(42.0);
    EXPECT_TRUE(dialog->ApplyEdit());
    EXPECT_TRUE(PumpUntil([&] { return posted.size() == 2; }));
    EXPECT_EQ(posted, (std::vector<SPosted>{{0x8009, 77, 1.0}, {0x8009, 77, 42.0}}));

    // Closing (another window activated, or Cancel) sends nothing more.
    dialog->Edit().SetValue(50.0);
    dialog->ClosePopup();
    Pump();
    EXPECT_EQ(posted.size(), 2u);
    EXPECT_EQ(Open<CDlgDimension>(), nullptr);
}

TEST(SketchPage, ARightPressOfTheMeasuringToolOpensTheScaleDialogWhoseCancelEndsTheTool)
{
    InstallCADViewFactory();
    CCADDocEx doc;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "project window");
    auto* page = new CChildFrame(frame, doc);
    frame->SetClientSize(frame->FromDIP(wxSize(400, 300)));
    frame->Show();
    CChildFrame::SetViewFactory({});
    // The frame stands in for the main frame: it hands the messages to the page.
    frame->Bind(EVT_APP_MESSAGE, [page](CAppMessageEvent& e) { page->DeliverMessage(ECommandTarget::View, e.GetMessage()); });
    auto* window = dynamic_cast<CCADViewWindow*>(page->GetViewWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return window->View().GetFrameCount() > 0; }));

    const CCommandTable::Handler* sketchPage = page->GetViewCommands().Find(20353);
    const CCommandTable::Handler* measure = page->GetViewCommands().Find(2456);
    ASSERT_NE(sketchPage, nullptr);
    ASSERT_NE(measure, nullptr) << "the sketch commands are the view's";
    (*sketchPage)(20353);
    (*measure)(2456);
    ASSERT_EQ(window->View().GetActiveTool(), 21);

    wxMouseEvent press(wxEVT_RIGHT_DOWN);
    press.SetPosition(wxPoint(20, 30));
    press.m_rightDown = true;
    press.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(press);
    CDlgSketcherScale* dialog = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        for (wxWindow* child : window->GetChildren())
            if (auto* d = dynamic_cast<CDlgSketcherScale*>(child))
                dialog = d;
        return dialog != nullptr;
    }));
    EXPECT_EQ(dialog->DirectionText().GetLabel(), "Direction X");
    EXPECT_EQ(window->View().GetActiveTool(), 21) << "the tool stays while the dialog is open";
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    cancel.SetEventObject(dialog->FindWindow(wxID_CANCEL));
    dialog->FindWindow(wxID_CANCEL)->GetEventHandler()->ProcessEvent(cancel);
    EXPECT_TRUE(PumpUntil([&] { return window->View().GetActiveTool() == 0; }));

    doc.OnCloseDocument();
    frame->Close(true);
    Pump();
}

} // namespace

namespace sketch_page_test {

struct SCorner {
    double x, y, radius;
};

std::vector<SCorner> CornersOf(const SRoundedProfile& sketch)
{
    std::vector<SCorner> corners;
    for (const QPoint& q : sketch.outline.GetCorners())
        corners.push_back({q.x, q.y, q.radius});
    return corners;
}

// A new project showing the CAD view on its digitising page.
class SketchPageWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The draft options as a new start has them (other tests switch the grid).
        GetSketcherSettings() = SketcherSettings{};
        m_settingsBefore = GetGlobalSettings();
        InstallCADViewFactory();
        ASSERT_TRUE(Send(ID_FILE_NEW));
        CChildFrame::SetViewFactory({});
        project = ActiveProject();
        ASSERT_NE(project, nullptr);
        child = Frame().GetActiveChild();
        window = dynamic_cast<CCADViewWindow*>(child->GetViewWindow());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Send(CommandId(20353)));
        Pump();
        ASSERT_EQ(View().GetViewMode(), 9);
        ASSERT_TRUE(Painted());
    }
    void TearDown() override
    {
        SetToolMenuChooser({});
        GetSketcherSettings() = SketcherSettings{};
        if (ActiveProject()) {
            if (ActiveProject()->IsModified())
                CModalGuard::Instance().Expect(wxID_NO);
            Send(ID_FILE_CLOSE);
        }
        CModalGuard::Instance().ForgetAnswers();
        CModalGuard::Instance().TakeCount(); // the close prompt was this test's
        Pump();
        // New views of later tests open on the page they expect, not on the sketch page.
        GetGlobalSettings() = m_settingsBefore;
    }

    CCADViewEx& View() { return window->View(); }
    SRoundedProfile& Sketch() { return *project->GetSketcher(); }

    // A fresh frame of the page (the markers and the pick target with it).
    bool Painted()
    {
        const auto before = View().GetFrameCount();
        window->Refresh(false);
        return PumpUntil([&] { return View().GetFrameCount() > before; });
    }

    // The client pixel of a sketch point (x right, y up, mm).
    wxPoint PixelOf(double x, double y)
    {
        const CVertex o = View().GetOffset2D();
        const double s = View().GetScale2D();
        return {int(std::lround(o.x + s * x)), int(std::lround(o.y - s * y))};
    }

    wxRealPoint SketchPointAt(wxPoint p)
    {
        const CVertex o = View().GetOffset2D();
        const double s = View().GetScale2D();
        return {(p.x - o.x) / s, (o.y - p.y) / s};
    }

    // The pixel nearest to p (within 3) where the last frame has a marker,
    // as the user aims at it; p itself when there is none.
    wxPoint MarkerNear(wxPoint p)
    {
        CGLRenderContext* rc = View().RenderContext();
        if (!rc || !rc->Binder().MakeCurrent())
            return p;
        wxPoint best = p;
        int bestDistance = INT_MAX;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const uint64_t uid = rc->ReadPickAt(p.x + dx, p.y + dy);
                CGeo* entity = uid ? CGeo::FindByUIDGlobal(uid) : nullptr;
                if (entity && entity->FindMouseAttachment() && dx * dx + dy * dy < bestDistance) {
                    bestDistance = dx * dx + dy * dy;
                    best = p + wxPoint(dx, dy);
                }
            }
        return best;
    }

    void Mouse(wxEventType type, wxPoint at, bool leftDown = false, bool rightDown = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.m_leftDown = leftDown;
        event.m_rightDown = rightDown;
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }
    void LeftClick(wxPoint at)
    {
        Mouse(wxEVT_MOTION, at);
        Mouse(wxEVT_LEFT_DOWN, at, true);
        Mouse(wxEVT_LEFT_UP, at);
        Pump();
    }

    // A choice from the sketch button's menu, opened as a click on its face
    // opens it; the items it offered, ticked ones negated.
    std::vector<int> ChooseFromSketchButton(int command)
    {
        std::vector<int> offered;
        SetToolMenuChooser([&](wxAuiToolBar&, int, wxMenu& menu) {
            for (const wxMenuItem* item : menu.GetMenuItems())
                offered.push_back(item->IsCheckable() && item->IsChecked() ? -item->GetId() : item->GetId());
            return menu.FindItem(CommandId(command)) ? CommandId(command) : int(wxID_NONE);
        });
        wxAuiToolBar* bar = child->GetPageBar(483);
        EXPECT_TRUE(bar && bar->IsShown()) << "the sketcher toolbar shows on the page";
        if (!bar)
            return offered;
        wxCommandEvent click(wxEVT_TOOL, CommandId(2454));
        click.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(click);
        Pump();
        SetToolMenuChooser({});
        EXPECT_TRUE(std::find(offered.begin(), offered.end(), CommandId(command)) != offered.end() ||
                    std::find(offered.begin(), offered.end(), -CommandId(command)) != offered.end())
            << "the sketch button offers command " << command;
        return offered;
    }

    // The last frame's pixel (red, green, blue).
    std::array<int, 3> PixelAt(const std::vector<uint8_t>& bgra, int x, int y)
    {
        const int w = View().RenderContext()->Width();
        const uint8_t* p = &bgra[(size_t(y) * w + x) * 4];
        return {p[2], p[1], p[0]};
    }

    CKestrovaDoc* project = nullptr;
    CChildFrame* child = nullptr;
    CCADViewWindow* window = nullptr;
    GlobalSettings m_settingsBefore;
};

TEST_F(SketchPageWindow, AContourDrawnFromTheSketchButtonAndEditedSurvivesSaveAndReopen)
{
    EXPECT_TRUE(View().GetShow2D()) << "the sketch page is flat";
    const std::vector<int> offered = ChooseFromSketchButton(2437);
    ASSERT_EQ(View().GetActiveTool(), 8) << "Draw new contour";
    // The grid shown and no tool in use are ticked; draw is not.
    for (int ticked : {2442, 2438})
        EXPECT_NE(std::find(offered.begin(), offered.end(), -CommandId(ticked)), offered.end()) << ticked;
    EXPECT_NE(std::find(offered.begin(), offered.end(), CommandId(2437)), offered.end());

    // Four clicks left to right above the axis, a right click ends the contour.
    for (const auto& [x, y] : {std::pair{-60.0, 20.0}, {-20.0, 20.0}, {20.0, 32.0}, {60.0, 32.0}})
        LeftClick(PixelOf(x, y));
    Mouse(wxEVT_RIGHT_DOWN, PixelOf(60, 32), false, true);
    Mouse(wxEVT_RIGHT_UP, PixelOf(60, 32));
    Pump();
    ASSERT_EQ(Sketch().outline.GetCornerCount(), 4);
    EXPECT_EQ(View().GetActiveTool(), 0);
    EXPECT_TRUE(project->IsModified()) << "a drawn contour is a change to save";
    ASSERT_TRUE(Painted());
    ASSERT_NE(Sketch().markers, nullptr) << "the paint hung the markers on the contour";

    // The last edge grabbed by its marker in the middle and dragged 10
    // pixels up: both of its corners follow.
    const std::vector<QPoint> before = Sketch().outline.GetCorners();
    const wxPoint grab = MarkerNear(PixelOf((before[2].x + before[3].x) / 2, before[2].y));
    Mouse(wxEVT_MOTION, grab);
    Mouse(wxEVT_LEFT_DOWN, grab, true);
    EXPECT_EQ(View().GetActiveTool(), 12) << "the press found the edge's marker";
    Mouse(wxEVT_MOTION, grab + wxPoint(0, -10), true);
    Mouse(wxEVT_LEFT_UP, grab + wxPoint(0, -10));
    Pump();
    for (int i : {2, 3})
        EXPECT_NEAR(Sketch().outline.GetCorners()[size_t(i)].y, before[size_t(i)].y + 10 / View().GetScale2D(), 1e-6)
            << "corner " << i;
    EXPECT_EQ(Sketch().outline.GetCorners()[1].y, before[1].y);

    // The length of the second edge set to 50 as the dimension dialog sends it.
    ASSERT_TRUE(Painted());
    const int32_t lengthId = Sketch().outline.GetCorners()[1].attachIds[1];
    PostAppMessage(*Frame().GetEventHandler(), {static_cast<AppMsg>(0x8009), lengthId, 50.0});
    Pump();
    const auto& edited = Sketch().outline.GetCorners();
    EXPECT_NEAR(edited[1].x - edited[0].x, 50.0, 1e-9);
    const std::vector<SCorner> drawn = CornersOf(Sketch());

    CScriptedPrompt prompt;
    const std::string path = RunFolder() + "/sketched.kpf";
    prompt.Answer(path);
    ASSERT_TRUE(Send(ID_FILE_SAVE));
    ASSERT_FALSE(project->IsModified());
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    Pump();
    project = dynamic_cast<CKestrovaDoc*>(App().OpenFile(path));
    ASSERT_NE(project, nullptr);
    const std::vector<SCorner> reopened = CornersOf(Sketch());
    ASSERT_EQ(reopened.size(), drawn.size()) << "the reopened project has the contour as drawn";
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_NEAR(reopened[i].x, drawn[i].x, 1e-6) << i;
        EXPECT_NEAR(reopened[i].y, drawn[i].y, 1e-6) << i;
        EXPECT_EQ(reopened[i].radius, drawn[i].radius) << i;
    }
    EXPECT_FALSE(project->IsModified());
}

TEST_F(SketchPageWindow, TheGridComesBackTheWheelAndZoomsActAndTheGridHasTheStoredSize)
{
    wxAuiToolBar* bar = child->GetPageBar(483);
    ASSERT_NE(bar, nullptr);
    // Moving the origin hides the grid; the page's grid button shows it again.
    ASSERT_TRUE(Send(CommandId(2455)));
    EXPECT_FALSE(GetSketcherSettings().showGrid);
    ASSERT_TRUE(bar->FindTool(CommandId(2442))) << "a grid button on the sketch page";
    ASSERT_TRUE(Send(CommandId(2442)));
    EXPECT_TRUE(GetSketcherSettings().showGrid);
    ASSERT_TRUE(Send(CommandId(2438)));

    // The wheel zooms about the pointer, Zoom All fits the sketch again, and
    // a zoom box enlarges.
    const double fitted = View().GetScale2D();
    const wxPoint at = PixelOf(10, 10);
    const wxRealPoint under = SketchPointAt(at);
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetPosition(at);
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    wheel.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_NEAR(View().GetScale2D(), fitted * 1.1, fitted * 1e-6);
    EXPECT_NEAR(SketchPointAt(at).x, under.x, 1e-9) << "the point under the pointer stays";
    EXPECT_NEAR(SketchPointAt(at).y, under.y, 1e-9);
    ASSERT_TRUE(Send(CommandId(20503)));
    EXPECT_NEAR(View().GetScale2D(), fitted, fitted * 1e-6) << "Zoom All";
    ASSERT_TRUE(Send(CommandId(20501)));
    LeftClick(PixelOf(-20, 10));
    LeftClick(PixelOf(20, -10));
    EXPECT_GT(View().GetScale2D(), 2 * fitted) << "Zoom in by a box";

    // An empty page with a 7 mm grid: lines every 7 mm from the origin,
    // none between.
    ASSERT_TRUE(Send(CommandId(2434)));
    ASSERT_TRUE(Send(CommandId(20503)));
    GetSketcherSettings().gridSize = 7.0;
    ASSERT_TRUE(Painted());
    ASSERT_TRUE(View().RenderContext()->Binder().MakeCurrent());
    const std::vector<uint8_t> bgra = View().ReadFramePixels();
    const double s = View().GetScale2D();
    ASSERT_GT(7.0 * s, 8.0) << "lines far enough apart to look between them";
    const int row = PixelOf(0, -3.5 - 7.0).y; // between two horizontal lines
    // The grid's grey shows in the green channel (the page's is full).
    const auto darkestGreen = [&](double x) {
        const int c = PixelOf(x, 0).x;
        int green = 255;
        for (int dx = -1; dx <= 1; ++dx)
            green = std::min(green, PixelAt(bgra, c + dx, row)[1]);
        return green;
    };
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(darkestGreen(7.0 * i), 245) << "a grid line at " << 7 * i << " mm";
        EXPECT_GT(darkestGreen(7.0 * i - 3.5), 250) << "nothing between the lines";
    }
}

} // namespace sketch_page_test
