// From a selection in the explorer to the redrawn views: a station of the
// finished part is selected, a new length is typed into its row, the plan
// takes it and the recompute worker, a quiet second later, rebuilds the
// mass distribution and redraws the project's views.

#include "tests/support/WxTestApp.h"

#include "app/document/CCADDocEx.h"
#include "app/explorer/CExplorerPaneCore.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/pages/CSelectedFinishedPartItem.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CExplorerPanel.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CPropertiesWnd.h"

#include "Lumo_Dialog/grid/CWxGridAdapter.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/passdesign/CCPOwner.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"

#include <gtest/gtest.h>

#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <chrono>
#include <optional>

using namespace wxtest;

namespace {

// The plan's finished product, read under the plan lock.
template <class T, class F> std::optional<T> ReadFinished(CCADDocEx& doc, F read)
{
    CCPOwnerGuard lock(&doc);
    CKaliberplan* plan = doc.GetPlan();
    CWalzprodukt* finished = plan ? plan->GetFinishedProduct() : nullptr;
    if (!finished)
        return std::nullopt;
    return read(*plan, *finished);
}

// The finished product's curve of the diagram: its raw points as text.
std::string FinishedCurvePoints(CCADDocEx& doc)
{
    CCPOwnerGuard lock(&doc);
    CMassenverteilung* md = doc.GetMassDistribution();
    if (!md)
        return {};
    for (int i = 0; i < md->GetCurves().GetSize(); ++i) {
        const CMasListItem& curve = md->GetCurve(i);
        if (curve.GetType() != MCT_FINISHED)
            continue;
        std::string text;
        for (int p = 0; p < curve.GetRawPoints().GetSize(); ++p)
            text += std::to_string(curve.GetRawPoints()[p].x) + "," + std::to_string(curve.GetRawPoints()[p].y) + ";";
        return text;
    }
    return {};
}

} // namespace

TEST(PropertyEdit, ATypedStationLengthChangesThePlanAndTheWorkerRedrawsTheDiagram)
{
    CMainFrame& frame = *App().GetFrame();
    auto* doc = dynamic_cast<CCADDocEx*>(frame.GetSelectedDocument());
    ASSERT_NE(doc, nullptr);
    CChildFrame* child = frame.GetActiveChild();
    ASSERT_NE(child, nullptr);
    const std::optional<int> last =
        ReadFinished<int>(*doc, [](CKaliberplan& plan, CWalzprodukt& p) { return p.GetCount() > 1 ? plan.lastProduct : -1; });
    ASSERT_TRUE(last && *last >= 0) << "the project's finished part has two stations";
    // Whatever the start-up left for the worker is done before the edit.
    ASSERT_TRUE(PumpUntil([&] { return ReadFinished<bool>(*doc, [](CKaliberplan& plan, CWalzprodukt&) {
                                          return plan.changeBits == 0;
                                      }).value_or(false); },
                          std::chrono::seconds(20)));
    const std::string curveBefore = FinishedCurvePoints(*doc);
    ASSERT_FALSE(curveBefore.empty()) << "the diagram shows the finished part";

    // The second station, as a click on its explorer entry selects it.
    SSelectionIdent ident = MakeEntryIdent(ENTRY_STATION, static_cast<std::uint32_t>(doc->GetDocumentId()));
    ident.index1 = *last;
    ident.index2 = 1;
    ASSERT_TRUE(frame.GetExplorer()->GetCore().SelectIdent(ident));
    CPropertiesWnd* pane = frame.GetPropertiesPane();
    ASSERT_NE(pane->GetCore().GetPage(), nullptr);
    ASSERT_EQ(pane->GetCore().GetPage()->GetIdent().kind, static_cast<std::uint32_t>(SELKIND_PASS_ITEM));

    // The length row: typed keys and Enter, as the user does.
    auto* adapter = dynamic_cast<CWxGridAdapter*>(pane->GetPropertyGrid());
    ASSERT_NE(adapter, nullptr);
    IGridRow* lengthRow = adapter->FindByData(CSelectedFinishedPartItem::RowLength);
    ASSERT_NE(lengthRow, nullptr);
    ASSERT_TRUE(lengthRow->IsEnabled());
    wxPropertyGrid* grid = pane->GetGrid();
    grid->SelectProperty(adapter->PropertyOf(*lengthRow), true);
    Pump();
    auto* edit = wxDynamicCast(grid->GetEditorControl(), wxTextCtrl);
    ASSERT_NE(edit, nullptr);
    edit->SetFocus();
    edit->SelectAll();
    Pump();
    ASSERT_TRUE(edit->HasFocus()) << "the virtual display gave the editor no focus";
    const auto stationLength = [&] {
        return ReadFinished<double>(*doc, [](CKaliberplan&, CWalzprodukt& p) {
                   return p.GetAt(1)->GetParameters().positionLength;
               }).value_or(0.0);
    };
    const double lengthBefore = stationLength();
    const int updatesBefore = child->GetUpdateCount();
    wxUIActionSimulator keys;
    keys.Text("250");
    keys.Char(WXK_RETURN);
    // The row shows the length in the displayed (cold or warm) state; the plan
    // keeps it in its own.
    ASSERT_TRUE(PumpUntil([&] { return stationLength() != lengthBefore; })) << "the plan took the typed length";
    EXPECT_EQ(lengthRow->ValueText(), "250 mm");
    EXPECT_NEAR(stationLength(), 250.0, 250.0 * 0.05);
    EXPECT_NE(doc->GetLastChangeStamp(), 0) << "stamped: the worker waits its quiet second from here";
    EXPECT_TRUE(doc->IsModified()) << "the edit marks the project: closing it asks to save";

    // The worker's recompute ends in a redraw of the project's views (hint 4).
    ASSERT_TRUE(PumpUntil([&] { return child->GetUpdateCount() > updatesBefore && (child->GetLastHint() & 4) != 0; },
                          std::chrono::seconds(15)))
        << "the views were redrawn after the recompute";
    EXPECT_TRUE(ReadFinished<bool>(*doc, [](CKaliberplan& plan, CWalzprodukt&) { return plan.changeBits == 0; })
                    .value_or(false));
    EXPECT_NE(FinishedCurvePoints(*doc), curveBefore) << "the diagram's finished-part curve follows the plan";

    std::unique_ptr<IPropertyPage> none;
    frame.SetSelectedObject(none);
}

namespace {

} // namespace

// The plan's pages know their product by its place in the list: a pass put in
// front of the finished part, or deleted, must not leave the properties pane
// naming and editing the product that now holds that place.
TEST(PropertyEdit, APassAddedOrDeletedLeavesNoPageOfAnotherProduct)
{
    CMainFrame& frame = *App().GetFrame();
    auto* doc = dynamic_cast<CCADDocEx*>(frame.GetSelectedDocument());
    ASSERT_NE(doc, nullptr);
    const auto productCount = [&] {
        CCPOwnerGuard lock(doc);
        return doc->GetPlan() ? doc->GetPlan()->GetProductCount() : 0;
    };
    const int products = productCount();
    const int finished = products - 1;
    ASSERT_GE(finished, 1);
    SSelectionIdent ident = MakeEntryIdent(ENTRY_STATION, static_cast<std::uint32_t>(doc->GetDocumentId()));
    ident.index1 = finished;
    ident.index2 = 0;
    CExplorerPaneCore& explorer = frame.GetExplorer()->GetCore();
    explorer.SelectIdent(ident);
    Pump();
    ASSERT_TRUE(explorer.SelectIdent(ident));
    Pump();
    CPropertiesWnd* pane = frame.GetPropertiesPane();
    ASSERT_NE(pane->GetCore().GetPage(), nullptr);
    const std::string finishedCaption = pane->GetCaption().utf8_string();

    // "New pass": the copy goes in front of the finished part and is selected.
    ASSERT_TRUE(SendToMainFrame(2462));
    ASSERT_EQ(productCount(), products + 1);
    ASSERT_TRUE(PumpUntil([&] { return pane->GetCore().GetPage() != nullptr; }));
    EXPECT_EQ(pane->GetCaption().utf8_string(), "Pass " + std::to_string(finished)) << "the page of the new pass";
    EXPECT_NE(pane->GetCaption().utf8_string(), finishedCaption);

    // "Delete pass", confirmed: the page of the deleted pass goes with it.
    CModalGuard::Instance().TakeCount();
    CModalGuard::Instance().Expect(wxID_OK);
    ASSERT_TRUE(SendToMainFrame(2463));
    EXPECT_EQ(CModalGuard::Instance().TakeCount(), 1) << "the delete asked";
    ASSERT_EQ(productCount(), products);
    Pump();
    const IPropertyPage* page = pane->GetCore().GetPage();
    if (page) {
        EXPECT_EQ(page->GetIdent().index1, finished - 1) << "the product selected after the delete";
        EXPECT_NE(pane->GetCaption().utf8_string(), "Pass " + std::to_string(finished)) << "no page of the deleted pass";
    }

    std::unique_ptr<IPropertyPage> none;
    frame.SetSelectedObject(none);
    ASSERT_TRUE(PumpUntil([&] {
        CCPOwnerGuard lock(doc);
        return doc->GetPlan()->changeBits == 0;
    }, std::chrono::seconds(20)));
}
