// The plan's pages in a project window as the user opens them with the page
// buttons: the information page scrolls sideways in a narrow window.

#include "tests/support/WxTestApp.h"

#include "app/document/CKestrovaDoc.h"
#include "app/shell/AppCommands.h"
#include "app/ui/CADViewFactory.h"
#include "app/ui/CCADViewWindow.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"
#include "app/view/CCADViewEx.h"
#include "app/view/ViewModes.h"

#include <gtest/gtest.h>

#include <wx/scrolbar.h>

#include <algorithm>
#include <chrono>

using namespace wxtest;

namespace {

constexpr int kInfoPage = 20359;
constexpr int kPlanPage = 20354;

CMainFrame& Frame()
{
    return *App().GetFrame();
}

bool Send(int toolkitId)
{
    wxCommandEvent event(wxEVT_MENU, toolkitId);
    event.SetEventObject(&Frame());
    const bool handled = Frame().GetEventHandler()->ProcessEvent(event);
    Pump();
    return handled;
}

// A new project in a window with the CAD view (the other tests keep the
// placeholder); closed, unsaved, at the end.
class CProjectWindow {
public:
    CProjectWindow()
    {
        InstallCADViewFactory();
        if (!Send(ID_FILE_NEW))
            return;
        child = Frame().GetActiveChild();
        window = child ? dynamic_cast<CCADViewWindow*>(child->GetViewWindow()) : nullptr;
    }
    ~CProjectWindow()
    {
        CModalGuard::Instance().Expect(wxID_NO); // "Save changes?" when the project was changed
        Send(ID_FILE_CLOSE);
        CModalGuard::Instance().ForgetAnswers();
        CChildFrame::SetViewFactory({});
    }
    CProjectWindow(const CProjectWindow&) = delete;
    CProjectWindow& operator=(const CProjectWindow&) = delete;

    // Shows the page and waits for a paint of it.
    bool ShowPage(int command)
    {
        const int frames = window->View().GetFrameCount();
        return Send(command) && PumpUntil([&] { return window->View().GetFrameCount() > frames; });
    }

    CChildFrame* child = nullptr;
    CCADViewWindow* window = nullptr;
};

} // namespace

TEST(PlanPagesWindow, TheInformationPageScrollsSidewaysWhenItsTablesAreWiderThanTheWindow)
{
    const wxSize frameSize = Frame().GetSize();
    CProjectWindow project;
    ASSERT_NE(project.window, nullptr);
    CCADViewEx& view = project.window->View();
    wxScrollBar* across = project.child->GetViewHScrollBar();
    wxScrollBar* down = project.child->GetViewScrollBar();
    ASSERT_NE(across, nullptr);

    // Narrow: the position tables run past the right edge, the bar comes.
    Frame().SetSize(Frame().FromDIP(wxSize(560, 700)));
    ASSERT_TRUE(project.ShowPage(kInfoPage));
    EXPECT_EQ(view.GetViewMode(), VIEWMODE_INFO);
    ASSERT_TRUE(PumpUntil([&] { return across->IsShown(); })) << "page " << view.GetInfoWidth() << " px, window "
                                                               << project.window->GetClientSize().x << " px";
    EXPECT_TRUE(down->IsShown()) << "the vertical bar stays";
    EXPECT_GT(view.GetInfoWidth(), across->GetThumbSize());
    EXPECT_EQ(across->GetRange(), view.GetInfoWidth());

    // The user drags the thumb: the page follows, kept within its width.
    for (const int wanted : {40, 100000}) {
        SCOPED_TRACE(wanted);
        const int frames = view.GetFrameCount();
        wxScrollEvent drag(wxEVT_SCROLL_THUMBTRACK, across->GetId(), wanted, wxHORIZONTAL);
        drag.SetEventObject(across);
        across->GetEventHandler()->ProcessEvent(drag);
        ASSERT_TRUE(PumpUntil([&] { return view.GetFrameCount() > frames; })) << "repainted";
        const int right = view.GetInfoWidth() - across->GetThumbSize();
        EXPECT_EQ(view.GetInfoScrollX(), std::min(wanted, right));
        EXPECT_EQ(across->GetThumbPosition(), view.GetInfoScrollX());
    }
    const int vertical = view.GetInfoScroll();

    // Another page takes the bar away; the wide window shows the whole page.
    ASSERT_TRUE(project.ShowPage(kPlanPage));
    EXPECT_TRUE(PumpUntil([&] { return !across->IsShown(); }));
    Frame().SetSize(Frame().FromDIP(wxSize(1800, 900)));
    ASSERT_TRUE(project.ShowPage(kInfoPage));
    Pump();
    if (view.GetInfoWidth() <= project.window->GetClientSize().x) {
        EXPECT_TRUE(PumpUntil([&] { return !across->IsShown(); })) << "the page fits";
    }
    EXPECT_EQ(view.GetInfoScroll(), vertical) << "sideways scrolling leaves the vertical position";
    Frame().SetSize(frameSize);
}
