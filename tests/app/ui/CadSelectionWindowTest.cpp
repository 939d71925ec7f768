// Selecting the imported part's surfaces in the CAD view of a project
// window, as the user's clicks reach it: the page of the selection in the
// properties pane, Ctrl adding, Shift taking away, the explorer keeping its
// folders, the right click's geometry menu and its commands.

#include "tests/support/ScriptedPrompt.h"
#include "tests/app/ui/WindowTestSupport.h"

#include "app/explorer/CEntryItemCADGeo.h"
#include "app/pages/CSelectedGeos.h"
#include "app/shell/AppCommands.h"
#include "app/ui/CADViewFactory.h"
#include "app/ui/CCADViewWindow.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CDocNotebook.h"
#include "app/view/CCADViewEx.h"
#include "geometry/core/CGroupArray.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "app/view/ViewModes.h"
#include "render/CGLRenderContext.h"

#include <wx/menu.h>

#include <algorithm>
#include <map>
#include <vector>

using namespace wxtest;

namespace {

// Two boxes side by side: a dozen plane faces, several of them in sight.
const std::string kBoxes = std::string(KESTROVA_FIXTURES) + "/step/assembly_box_twice.stp";

// The project windows of the test show the CAD view; the view's menus are
// answered by the test.
class CSelectionViews {
public:
    CSelectionViews() { InstallCADViewFactory(); }
    ~CSelectionViews()
    {
        CChildFrame::SetViewFactory({});
        CCADViewWindow::SetMenuAnswer({});
    }
    CSelectionViews(const CSelectionViews&) = delete;
    CSelectionViews& operator=(const CSelectionViews&) = delete;
};

CCADViewWindow* ViewWindowOf(CKestrovaDoc& doc)
{
    CChildFrame* child = Frame().GetNotebook()->FindChild(&doc);
    return child ? dynamic_cast<CCADViewWindow*>(child->GetViewWindow()) : nullptr;
}

void SendMouse(CCADViewWindow& window, wxEventType type, wxPoint at, bool control = false, bool shift = false)
{
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetControlDown(control);
    event.SetShiftDown(shift);
    event.m_leftDown = type == wxEVT_LEFT_DOWN;
    event.m_rightDown = type == wxEVT_RIGHT_DOWN;
    event.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(event);
    Pump();
}

void LeftClick(CCADViewWindow& window, wxPoint at, bool control = false, bool shift = false)
{
    SendMouse(window, wxEVT_LEFT_DOWN, at, control, shift);
    SendMouse(window, wxEVT_LEFT_UP, at, control, shift);
}

// One point of the window on each of the part's surfaces in sight, by what
// the last frame drew there (a surface whose visible area is large enough
// to be hit by a coarse grid; the axis symbol in the corner is no part).
// The point is the hit nearest the middle of the surface's hits, not one on
// its edge: the panes beside the view may shift it by a few pixels later.
std::map<CGeo*, wxPoint> SurfacesInSight(CCADViewWindow& window, const CGeo& part)
{
    std::map<CGeo*, std::vector<wxPoint>> hits;
    CGLRenderContext* rc = window.View().RenderContext();
    if (!rc)
        return {};
    const auto [w, h] = window.ClientSize();
    for (int y = 4; y < h; y += 6)
        for (int x = 4; x < w; x += 6)
            if (CGeo* e = CGeo::FindByUIDGlobal(rc->ReadPickAt(x, y)); e && e->IsSurface() && part.Contains(e))
                hits[e].push_back(wxPoint(x, y));
    std::map<CGeo*, wxPoint> found;
    for (const auto& [surface, points] : hits) {
        double mx = 0.0, my = 0.0;
        for (const wxPoint& p : points) {
            mx += p.x;
            my += p.y;
        }
        mx /= static_cast<double>(points.size());
        my /= static_cast<double>(points.size());
        const auto distance = [&](const wxPoint& p) { return (p.x - mx) * (p.x - mx) + (p.y - my) * (p.y - my); };
        found[surface] = *std::min_element(points.begin(), points.end(),
                                           [&](const wxPoint& a, const wxPoint& b) { return distance(a) < distance(b); });
    }
    return found;
}

const IPropertyPage* ShownPage()
{
    return Frame().GetPropertiesPane()->GetCore().GetPage();
}

bool RowShown(const CProjectExplorerEntry* entry)
{
    for (const SExplorerRow& row : Frame().GetExplorer()->GetCore().GetVisibleRows())
        if (row.entry == entry)
            return true;
    return false;
}

TEST(CadSelectionWindow, ClicksSelectSurfacesShowTheirPageAndTheRightClickOffersTheGeometryMenu)
{
    // A new view opens in the mode the last one used; an earlier test may
    // have left another.
    GetGlobalSettings().viewMode = VIEWMODE_CAD;
    CScriptedPrompt prompt;
    CSelectionViews views;
    ASSERT_TRUE(Send(ID_FILE_NEW));
    CKestrovaDoc* doc = ActiveProject();
    ASSERT_NE(doc, nullptr);
    prompt.Answer(kBoxes);
    ASSERT_TRUE(Send(CommandId(33414)));
    ASSERT_NE(doc->GetGeometry(), nullptr);
    CCADViewWindow* window = ViewWindowOf(*doc);
    ASSERT_NE(window, nullptr);
    CCADViewEx& view = window->View();
    // A frame of the imported part: its pick target tells what lies where.
    const int frames = view.GetFrameCount();
    window->Refresh();
    ASSERT_TRUE(PumpUntil([&] { return view.GetViewMode() == 1 && view.GetFrameCount() > frames; }));
    const std::map<CGeo*, wxPoint> surfaces = SurfacesInSight(*window, *doc->GetGeometry());
    ASSERT_GE(surfaces.size(), 2u) << "two faces in sight";
    auto it = surfaces.begin();
    CGeo* first = it->first;
    const wxPoint onFirst = it->second;
    ++it;
    CGeo* second = it->first;
    const wxPoint onSecond = it->second;
    ClearPropertiesPane();

    // A click selects the surface and shows its page: the surface's name.
    LeftClick(*window, onFirst);
    EXPECT_TRUE(first->IsSelected());
    const IPropertyPage* page = ShownPage();
    ASSERT_NE(page, nullptr) << "the page of the clicked surface";
    EXPECT_EQ(page->GetIdent().kind, CSelectedGeos::kKind);
    IGridRow* name = Frame().GetPropertiesPane()->GetPropertyGrid()->FindByData(CSelectedGeos::RowName);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->ValueText(), first->GetName());
    // The explorer marks the surface without unfolding the part's faces.
    CExplorerPaneCore& explorer = Frame().GetExplorer()->GetCore();
    const SSelectionIdent faceIdent =
        MakeEntryIdent(ENTRY_GEOMETRY, static_cast<std::uint32_t>(doc->GetDocumentId()),
                       static_cast<std::int32_t>(first->GetUID()));
    CProjectExplorerEntry* face = explorer.FindEntry(faceIdent);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->IsMarked());
    EXPECT_FALSE(RowShown(face)) << "the face's folder stayed closed";
    ASSERT_NE(explorer.GetCaret(), nullptr);
    EXPECT_TRUE(RowShown(explorer.GetCaret())) << "the caret is on a row in sight";

    // Ctrl adds, and the page shows both (no single name then).
    LeftClick(*window, onSecond, true);
    EXPECT_TRUE(first->IsSelected());
    EXPECT_TRUE(second->IsSelected());
    ASSERT_NE(ShownPage(), nullptr);
    EXPECT_EQ(Frame().GetPropertiesPane()->GetPropertyGrid()->FindByData(CSelectedGeos::RowName), nullptr);
    // Shift takes the first away; the page shows the one left.
    LeftClick(*window, onFirst, false, true);
    EXPECT_FALSE(first->IsSelected());
    EXPECT_TRUE(second->IsSelected());
    ASSERT_TRUE(PumpUntil([&] {
        IGridRow* row = Frame().GetPropertiesPane()->GetPropertyGrid()->FindByData(CSelectedGeos::RowName);
        return row && row->ValueText() == second->GetName();
    })) << "the page follows the selection";
    // A plain click replaces the selection.
    LeftClick(*window, onFirst);
    EXPECT_TRUE(first->IsSelected());
    EXPECT_FALSE(second->IsSelected());

    // The right click on the second surface selects it alone and offers the
    // geometry menu; its Visible hides the surface.
    std::vector<wxString> offered;
    CCADViewWindow::SetMenuAnswer([&](const wxMenu& menu) {
        for (const wxMenuItem* item : menu.GetMenuItems())
            offered.push_back(item->GetItemLabelText());
        return CEntryItemCADGeo::kVisible;
    });
    SendMouse(*window, wxEVT_RIGHT_DOWN, onSecond);
    SendMouse(*window, wxEVT_RIGHT_UP, onSecond);
    ASSERT_FALSE(offered.empty()) << "the geometry menu opened";
    EXPECT_EQ(offered.front(), "Visible");
    EXPECT_NE(std::find(offered.begin(), offered.end(), "Select"), offered.end());
    EXPECT_TRUE(second->IsSelected());
    EXPECT_FALSE(first->IsSelected());
    EXPECT_FALSE(second->IsVisible()) << "Visible hid the surface";
    EXPECT_TRUE(first->IsVisible());

    // Its Select > Siblings reaches the explorer's command: every face of
    // the clicked box joins the selection, none of the other box.
    CCADViewWindow::SetMenuAnswer([](const wxMenu&) { return CEntryItemCADGeo::kSiblings; });
    SendMouse(*window, wxEVT_RIGHT_DOWN, onFirst);
    SendMouse(*window, wxEVT_RIGHT_UP, onFirst);
    for (CGeo* box : doc->GetGeometry()->GetMembers()) {
        std::vector<CGeo*> faces;
        box->CollectInto([](const CGeo* e) { return e && e->IsSurface(); }, faces);
        const bool clicked = box->Contains(first);
        for (const CGeo* face : faces)
            EXPECT_EQ(face->IsSelected(), clicked) << face->GetName();
    }

    if (doc->IsModified())
        CModalGuard::Instance().Expect(wxID_NO); // no save
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}

} // namespace
