// The plan's pages in a project window as the user opens them with the page
// buttons: the information page scrolls sideways in a narrow window; the 3D
// tool page says why it is empty while the finished product has too few
// stations for a groove, or the plan has no tool dimensions of its own.

#include "tests/app/ui/WindowTestSupport.h"
#include "tests/support/WxTestApp.h"

#include "app/document/CKestrovaDoc.h"
#include "app/shell/AppCommands.h"
#include "app/ui/CADViewFactory.h"
#include "app/ui/CCADViewWindow.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CExplorerPanel.h"
#include "app/ui/CPropertiesWnd.h"
#include "app/explorer/CExplorerPaneCore.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"
#include "app/view/CCADViewEx.h"
#include "app/view/ViewModes.h"
#include "Lumo_Techno/passdesign/CCPOwner.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzenabmessung.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "render/CGLRenderContext.h"

#include <gtest/gtest.h>

#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

using namespace wxtest;

namespace {

constexpr int kInfoPage = 20359;
constexpr int kPlanPage = 20354;
constexpr int kToolPage = 20356;
constexpr int kShow2D = 20450;
constexpr int kAppendStation = 20050; // on the toolbar of a station's page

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

int FinishedStations(CCADDocEx& doc)
{
    CCPOwnerGuard lock(&doc);
    const CWalzprodukt* finished = doc.GetPlan() ? doc.GetPlan()->GetFinishedProduct() : nullptr;
    return finished ? finished->GetCount() : 0;
}

// Pixels of the window's middle band that stand out from the band's left
// end (the background there): text drawn across the middle.
int MiddleBandMarks(CCADViewEx& view)
{
    CGLRenderContext* rc = view.RenderContext();
    if (!rc || !rc->Binder().MakeCurrent())
        return -1;
    const std::vector<uint8_t> bgra = view.ReadFramePixels();
    const int w = rc->Width();
    const int h = rc->Height();
    int marks = 0;
    for (int y = h / 2 - 12; y < h / 2 + 12; ++y) {
        const uint8_t* left = &bgra[(size_t(y) * w + 2) * 4];
        for (int x = w / 8; x < w - w / 8; ++x) {
            const uint8_t* p = &bgra[(size_t(y) * w + x) * 4];
            marks += std::abs(p[0] - left[0]) + std::abs(p[1] - left[1]) + std::abs(p[2] - left[2]) > 120;
        }
    }
    return marks;
}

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

TEST(PlanPagesWindow, TheToolPageSaysWhyItIsEmptyWhileTheFinishedProductHasTooFewStations)
{
    CProjectWindow project;
    ASSERT_NE(project.window, nullptr);
    CCADViewEx& view = project.window->View();
    auto* doc = dynamic_cast<CCADDocEx*>(Frame().GetSelectedDocument());
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(FinishedStations(*doc), 2) << "a new project's finished product";

    ASSERT_TRUE(project.ShowPage(kToolPage));
    if (view.GetShow2D()) {
        ASSERT_TRUE(project.ShowPage(kShow2D));
    }
    ASSERT_FALSE(view.GetShow2D());
    EXPECT_EQ(view.ToolPageNotice(), "The tool needs at least three stations of the finished product.");
    EXPECT_GT(MiddleBandMarks(view), 100) << "the notice is drawn across the middle of the window";

    // The 2D tool drawing shows without it.
    ASSERT_TRUE(project.ShowPage(kShow2D));
    ASSERT_TRUE(view.GetShow2D());
    EXPECT_EQ(view.ToolPageNotice(), "");
    ASSERT_TRUE(project.ShowPage(kShow2D));

    // A third station, appended with the button of a station's page: the
    // notice goes.
    SSelectionIdent ident = MakeEntryIdent(ENTRY_STATION, static_cast<std::uint32_t>(doc->GetDocumentId()));
    {
        CCPOwnerGuard lock(doc);
        ident.index1 = doc->GetPlan()->lastProduct;
    }
    ident.index2 = 0;
    CExplorerPaneCore& explorer = Frame().GetExplorer()->GetCore();
    explorer.SelectIdent(ident);
    Pump();
    ASSERT_TRUE(explorer.SelectIdent(ident));
    Pump();
    CPropertiesWnd* pane = Frame().GetPropertiesPane();
    ASSERT_NE(pane->GetPageToolBar(), nullptr);
    wxCommandEvent button(wxEVT_TOOL, kAppendStation);
    button.SetEventObject(pane->GetPageToolBar());
    pane->GetPageToolBar()->GetEventHandler()->ProcessEvent(button);
    Pump();
    ASSERT_EQ(FinishedStations(*doc), 3);
    std::unique_ptr<IPropertyPage> none;
    Frame().SetSelectedObject(none);
    // The next wall: the grooves are cut with tool dimensions of the plan's
    // own, which a new project's plan has not; the page says so. A plan
    // that has them (from a project file) shows its tools.
    ASSERT_TRUE(project.ShowPage(kToolPage)) << "the station's page took the window to the plan";
    ASSERT_EQ(view.GetViewMode(), VIEWMODE_TOOLS);
    EXPECT_EQ(view.ToolPageNotice(), "The tool needs tool dimensions of the plan's own; this plan has none.");
    EXPECT_GT(MiddleBandMarks(view), 100) << "that notice is drawn too";
    {
        CCPOwnerGuard lock(doc);
        doc->GetPlan()->toolDimensions = std::make_unique<CWalzenabmessung>();
        doc->GetPlan()->LinkOwners();
    }
    EXPECT_EQ(view.ToolPageNotice(), "");
}

namespace {

constexpr int kProductsPage = 20357;
constexpr int kSheetPage = 20358;
constexpr int kDiagramPage = 20351;

// The view's last frame, BGRA, top row first; empty when it cannot be read.
std::vector<uint8_t> FramePixels(CCADViewEx& view)
{
    CGLRenderContext* rc = view.RenderContext();
    if (!rc || !rc->Binder().MakeCurrent())
        return {};
    return view.ReadFramePixels();
}

// Dark pixels of a page on white: its lines and texts.
int DarkPixels(CCADViewEx& view)
{
    const std::vector<uint8_t> bgra = FramePixels(view);
    int n = 0;
    for (size_t i = 0; i + 3 < bgra.size(); i += 4)
        n += bgra[i] + bgra[i + 1] + bgra[i + 2] < 300;
    return n;
}

// Pixels unlike the background at the left end of their row: what the 3D
// picture shows between the window's edges.
int ShownPixels(CCADViewEx& view)
{
    CGLRenderContext* rc = view.RenderContext();
    const std::vector<uint8_t> bgra = FramePixels(view);
    if (bgra.empty())
        return -1;
    const int w = rc->Width(), h = rc->Height();
    int n = 0;
    for (int y = h / 6; y < h - h / 6; ++y) {
        const uint8_t* left = &bgra[(size_t(y) * w + 2) * 4];
        for (int x = w / 6; x < w - w / 6; ++x) {
            const uint8_t* p = &bgra[(size_t(y) * w + x) * 4];
            n += std::abs(p[0] - left[0]) + std::abs(p[1] - left[1]) + std::abs(p[2] - left[2]) > 60;
        }
    }
    return n;
}

bool WaitForTheWorker(CKestrovaDoc& doc)
{
    return PumpUntil([&] { return WorkerIsDone(doc); }, std::chrono::seconds(60));
}

// A paint of the window as it stands.
bool Repaint(CCADViewWindow& window)
{
    const int frames = window.View().GetFrameCount();
    window.Refresh(false);
    return PumpUntil([&] { return window.View().GetFrameCount() > frames; });
}

} // namespace

TEST(PlanPagesWindow, TheRollerProductsPageShowsEachProductPlaysThemAndFollowsItsSlider)
{
    CProjectWindow project;
    ASSERT_NE(project.window, nullptr);
    CCADViewEx& view = project.window->View();
    CKestrovaDoc* doc = ActiveProject();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(WaitForTheWorker(*doc));
    ASSERT_TRUE(project.ShowPage(kProductsPage));
    if (view.GetShow2D()) {
        ASSERT_TRUE(project.ShowPage(kShow2D));
    }
    ASSERT_TRUE(project.ShowPage(CMD_ZOOM_ALL));
    EXPECT_GT(ShownPixels(view), 1000) << "the billet's body";
    EXPECT_EQ(view.GetShownProduct(), 0);

    // Play, on the page's toolbar: every product in turn, the slider along.
    auto* slider = dynamic_cast<wxSlider*>(project.child->GetPageBar(21029)->FindWindow(3961));
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(Send(CMD_PRODUCT_PLAY));
    EXPECT_TRUE(view.IsPlayingProducts());
    ASSERT_TRUE(PumpUntil([&] { return !view.IsPlayingProducts(); }, std::chrono::seconds(30)));
    int last = 0;
    {
        CCPOwnerGuard lock(doc);
        last = doc->GetPlan()->lastProduct;
    }
    EXPECT_EQ(view.GetShownProduct(), last);
    EXPECT_EQ(slider->GetValue(), CCADViewEx::kProductSliderRange);
    ASSERT_TRUE(Repaint(*project.window));
    EXPECT_GT(ShownPixels(view), 1000) << "the finished product's body";

    // The user drags the slider back to the start: the billet again.
    slider->SetValue(0);
    wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
    moved.SetInt(0);
    moved.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(moved);
    Pump();
    EXPECT_EQ(view.GetShownProduct(), 0);

    // In 2D the product's side view with its dimensions, before and after
    // Zoom All.
    ASSERT_TRUE(project.ShowPage(kShow2D));
    ASSERT_TRUE(view.GetShow2D());
    EXPECT_GT(DarkPixels(view), 500) << "the side view on the white page";
    ASSERT_TRUE(project.ShowPage(CMD_ZOOM_ALL));
    EXPECT_GT(DarkPixels(view), 500);
    ASSERT_TRUE(project.ShowPage(kShow2D));
}

// The 2D presentation of the products page switched on and off, then the
// other 2D pages: their texts and lines are all still there.
TEST(PlanPagesWindow, TheSheetAndTheDiagramStillDrawAfterTheProductsPagesToggle)
{
    CProjectWindow project;
    ASSERT_NE(project.window, nullptr);
    CCADViewEx& view = project.window->View();
    CKestrovaDoc* doc = ActiveProject();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(WaitForTheWorker(*doc));
    ASSERT_TRUE(project.ShowPage(kSheetPage));
    const int sheet = DarkPixels(view);
    ASSERT_GT(sheet, 1000) << "frame, title block and drawings";
    ASSERT_TRUE(project.ShowPage(kDiagramPage));
    ASSERT_TRUE(PumpUntil([&] { return view.GetDiagram() != nullptr; }));
    ASSERT_TRUE(Repaint(*project.window));
    const int diagram = DarkPixels(view);
    ASSERT_GT(diagram, 500) << "axes, labels and curves";

    ASSERT_TRUE(project.ShowPage(kProductsPage));
    if (view.GetShow2D()) {
        ASSERT_TRUE(project.ShowPage(kShow2D));
    }
    ASSERT_TRUE(project.ShowPage(kShow2D));
    ASSERT_TRUE(project.ShowPage(kShow2D));
    ASSERT_FALSE(view.GetShow2D());

    ASSERT_TRUE(project.ShowPage(kSheetPage));
    EXPECT_GT(DarkPixels(view), sheet * 9 / 10) << "the sheet lost its texts";
    ASSERT_TRUE(project.ShowPage(kDiagramPage));
    EXPECT_GT(DarkPixels(view), diagram * 9 / 10) << "the diagram lost its texts";
}
