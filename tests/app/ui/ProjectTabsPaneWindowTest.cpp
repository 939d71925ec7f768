// Two projects open in two tabs and the one properties pane: the pane shows
// and edits only objects of the project whose tab is in front.

#include "tests/app/ui/WindowTestSupport.h"
#include "tests/support/WxTestApp.h"

#include "app/document/CKestrovaDoc.h"
#include "app/explorer/CExplorerPaneCore.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/pages/CSelectedMassDisCurve.h"
#include "app/shell/AppCommands.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CDocNotebook.h"
#include "app/ui/CExplorerPanel.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CPropertiesWnd.h"

#include "Lumo_Dialog/grid/CWxGridAdapter.h"
#include "Lumo_Techno/massdis/CMasListItem.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/passdesign/CCPOwner.h"

#include <gtest/gtest.h>

#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace wxtest;

// The helpers are named apart: the window tests are compiled several files to a unit.
namespace projecttabs_window {

CKestrovaDoc* OpenProjectInNewTab()
{
    if (!Send(ID_FILE_NEW))
        return nullptr;
    CKestrovaDoc* doc = ActiveProject();
    return doc && PumpUntil([&] { return WorkerIsDone(*doc); }, std::chrono::seconds(60)) ? doc : nullptr;
}

// "New empty curve" from the menu; the new curve's id (0 when none came).
int AddEmptyCurve(CKestrovaDoc& doc)
{
    const auto ids = [&] {
        CCPOwnerGuard lock(&doc);
        std::vector<int> all;
        for (const CMasListItem& curve : doc.GetMassDistribution()->GetCurves())
            all.push_back(curve.GetId());
        return all;
    };
    const std::vector<int> before = ids();
    if (!Send(20624))
        return 0;
    for (int id : ids())
        if (std::find(before.begin(), before.end(), id) == before.end())
            return id;
    return 0;
}

std::vector<double> CurveAreas(CKestrovaDoc& doc, int curveId)
{
    CCPOwnerGuard lock(&doc);
    CMassenverteilung& md = *doc.GetMassDistribution();
    std::vector<double> areas;
    for (const auto& point : md.GetCurve(md.GetCurves().IndexOfId(curveId)).GetRawPoints())
        areas.push_back(point.y);
    return areas;
}

SSelectionIdent CurveEntryIdent(CKestrovaDoc& doc, int curveId)
{
    return MakeEntryIdent(ENTRY_CURVE, static_cast<std::uint32_t>(doc.GetDocumentId()), curveId);
}

// A click on the curve's entry in the explorer.
void ClickCurveEntry(CKestrovaDoc& doc, int curveId)
{
    CExplorerPaneCore& explorer = Frame().GetExplorer()->GetCore();
    CProjectExplorerEntry* entry = explorer.FindEntry(CurveEntryIdent(doc, curveId));
    ASSERT_NE(entry, nullptr);
    explorer.Click(entry, false);
    Pump();
}

// The tab of the project clicked.
void ClickTabOf(CKestrovaDoc& doc)
{
    CDocNotebook& notebook = *Frame().GetNotebook();
    CChildFrame* child = notebook.FindChild(&doc);
    ASSERT_NE(child, nullptr);
    notebook.SetSelection(static_cast<size_t>(notebook.GetPageIndex(child)));
    Pump();
}

const IPropertyPage* PageInPane()
{
    return Frame().GetPropertiesPane()->GetCore().GetPage();
}

// Types a value into the shown page's row of that id, as the user would;
// nothing when the pane has no such row.
void TypeIntoShownRow(std::uint64_t rowId, const std::string& text)
{
    auto* adapter = dynamic_cast<CWxGridAdapter*>(Frame().GetPropertiesPane()->GetPropertyGrid());
    if (adapter && adapter->FindByData(rowId))
        TypeIntoPaneRow(rowId, text.c_str());
}

} // namespace projecttabs_window

using namespace projecttabs_window;

// The curve page of one project stays behind when another project's tab
// comes to the front (by opening it or by a click on its tab): nothing the
// user types into the pane reaches the project no longer shown. A click on
// an object of the project behind brings that project's tab forward with
// its page.
TEST(ProjectTabsPane, ThePaneShowsAndEditsOnlyTheProjectInFront)
{
    CKestrovaDoc* first = OpenProjectInNewTab();
    ASSERT_NE(first, nullptr);
    const int curve = AddEmptyCurve(*first);
    ASSERT_NE(curve, 0);
    ClickCurveEntry(*first, curve);
    ASSERT_NE(PageInPane(), nullptr);
    ASSERT_EQ(PageInPane()->GetIdent().objectId, curve);
    const std::vector<double> areas = CurveAreas(*first, curve);
    ASSERT_FALSE(areas.empty());
    const std::string typed = std::to_string(3.0 * areas.front());

    const auto showsNothingOf = [](CKestrovaDoc& hidden) {
        const IPropertyPage* page = PageInPane();
        return !page || page->GetIdent().documentId != static_cast<std::uint32_t>(hidden.GetDocumentId());
    };

    CKestrovaDoc* second = OpenProjectInNewTab();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(ActiveProject(), second);
    EXPECT_TRUE(showsNothingOf(*first)) << "a new project's tab came forward";
    ASSERT_NO_FATAL_FAILURE(TypeIntoShownRow(CSelectedMassDisCurve::RowPointArea, typed));
    EXPECT_EQ(CurveAreas(*first, curve), areas) << "typed into the project behind";

    ClickTabOf(*first);
    ASSERT_EQ(ActiveProject(), first);
    ClickCurveEntry(*first, curve);
    ASSERT_NE(PageInPane(), nullptr);
    ClickTabOf(*second);
    ASSERT_EQ(ActiveProject(), second);
    EXPECT_TRUE(showsNothingOf(*first)) << "a click on the other tab";
    ASSERT_NO_FATAL_FAILURE(TypeIntoShownRow(CSelectedMassDisCurve::RowPointArea, typed));
    EXPECT_EQ(CurveAreas(*first, curve), areas) << "typed into the project behind";

    // The curve picked in the explorer while the other project is in front.
    ClickCurveEntry(*first, curve);
    EXPECT_EQ(ActiveProject(), first) << "the picked object's project comes forward";
    ASSERT_NE(PageInPane(), nullptr);
    EXPECT_EQ(PageInPane()->GetIdent().objectId, curve);
    EXPECT_TRUE(showsNothingOf(*second));

    ClearPropertiesPane();
    for (CKestrovaDoc* doc : {first, second}) {
        ClickTabOf(*doc);
        ASSERT_EQ(ActiveProject(), doc);
        if (doc->IsModified())
            CModalGuard::Instance().Expect(wxID_NO);
        ASSERT_TRUE(Send(ID_FILE_CLOSE));
        Pump();
    }
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}
