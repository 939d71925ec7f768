// The information page's "Reduction [%]" column as the user reads it after
// changing the plan in the window: an area typed into a pass's station, a
// pass added in front of the finished part. Every pass shows the reduction
// its area makes against the pass before at that station.

#include "tests/app/ui/WindowTestSupport.h"
#include "tests/support/WxTestApp.h"

#include "app/document/CKestrovaDoc.h"
#include "app/document/SInfoViewContext.h"
#include "app/explorer/CExplorerPaneCore.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/pages/CSelectedFinishedPartItem.h"
#include "app/shell/AppCommands.h"
#include "app/ui/CExplorerPanel.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CPropertiesWnd.h"

#include "Lumo_Basic/util/NumberText.h"
#include "Lumo_Dialog/grid/CWxGridAdapter.h"
#include "Lumo_Techno/passdesign/CCPOwner.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "drawing/widgets/C2DContainer.h"
#include "drawing/widgets/C2DLabel.h"
#include "drawing/widgets/C2DTable.h"

#include <gtest/gtest.h>

#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <chrono>
#include <string>
#include <vector>

using namespace wxtest;

// The helpers are named apart: the window tests are compiled several files to a unit.
namespace inforeduction_window {

constexpr int kPassFromFinishedPart = 2462;
constexpr std::uint32_t kPositionTableColumns = 10;
constexpr std::uint32_t kReductionColumn = 6;

double SectionArea(const CKaliberplan& plan, int product, int station)
{
    const CWalzposition* position = plan.GetPosition(product, station);
    return position && position->GetSection() ? position->GetSection()->data.productArea : 0.0;
}

// Every pass's reduction cell of the information page that differs from the
// reduction its area makes against the pass before, as "pass i, station j:
// shown x, areas give y".
std::vector<std::string> ReductionsOffTheAreas(CKestrovaDoc& doc)
{
    C2DContainer page;
    SInfoViewContext context;
    doc.CreateInfoView(page, context);
    CCPOwnerGuard lock(&doc);
    const CKaliberplan& plan = *doc.GetPlan();
    std::vector<std::string> wrong;
    int station = 0;
    for (const C2DContainer::SChild& child : page.Children()) {
        auto* table = dynamic_cast<C2DTable*>(child.widget.get());
        if (!table || table->m_columns != kPositionTableColumns)
            continue;
        for (std::uint32_t row = 2; row < table->RowCount(); ++row) {
            const int pass = static_cast<int>(row) - 1;
            const C2DTableCell* cell = table->Cell(kReductionColumn, row);
            const auto* label = cell ? dynamic_cast<const C2DLabel*>(cell->widget.get()) : nullptr;
            const std::string shown = label ? label->m_text : "(none)";
            const double before = SectionArea(plan, pass - 1, station);
            const std::string fromAreas =
                DoubleToString((1.0 - SectionArea(plan, pass, station) / before) * 100.0, 1);
            if (shown != fromAreas)
                wrong.push_back("pass " + std::to_string(pass) + ", station " + std::to_string(station) + ": shown " +
                                shown + ", areas give " + fromAreas);
        }
        ++station;
    }
    if (station == 0)
        wrong.push_back("no station tables");
    return wrong;
}

// The station's page of that product, as a click on its explorer entry shows it.
bool ShowStationPage(CKestrovaDoc& doc, int product, int station)
{
    SSelectionIdent ident = MakeEntryIdent(ENTRY_STATION, static_cast<std::uint32_t>(doc.GetDocumentId()));
    ident.index1 = product;
    ident.index2 = station;
    CExplorerPaneCore& explorer = Frame().GetExplorer()->GetCore();
    explorer.SelectIdent(ident); // opens the folders above the entry
    Pump();
    const bool found = explorer.SelectIdent(ident);
    Pump();
    return found && Frame().GetPropertiesPane()->GetCore().GetPage();
}

} // namespace inforeduction_window

using namespace inforeduction_window;

TEST(InfoPageReduction, EveryPassShowsTheReductionOfItsAreaAfterEditsInTheWindow)
{
    ASSERT_TRUE(Send(ID_FILE_NEW));
    CKestrovaDoc* doc = ActiveProject();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return WorkerIsDone(*doc); }, std::chrono::seconds(60)));
    EXPECT_EQ(ReductionsOffTheAreas(*doc), std::vector<std::string>{}) << "the new project's plan";

    // Two passes made from the finished part, each by its station page's
    // button (the copy goes in front of the finished part).
    const auto productCount = [&] {
        CCPOwnerGuard lock(doc);
        return doc->GetPlan()->GetProductCount();
    };
    for (int added = 0; added < 2; ++added) {
        const int products = productCount();
        ASSERT_TRUE(ShowStationPage(*doc, products - 1, 0));
        ASSERT_TRUE(Send(kPassFromFinishedPart));
        ClearPropertiesPane();
        ASSERT_EQ(productCount(), products + 1);
        ASSERT_TRUE(PumpUntil([&] { return WorkerIsDone(*doc); }, std::chrono::seconds(60)));
        EXPECT_EQ(ReductionsOffTheAreas(*doc), std::vector<std::string>{}) << "after added pass " << added + 1;
    }

    // An area typed into the first pass at the last station: that pass and
    // the one after it reduce differently now.
    int lastStation = 0;
    double area = 0.0;
    {
        CCPOwnerGuard lock(doc);
        lastStation = doc->GetPlan()->GetFinishedProduct()->GetCount() - 1;
        area = SectionArea(*doc->GetPlan(), 1, lastStation);
    }
    ASSERT_TRUE(ShowStationPage(*doc, 1, lastStation));
    const std::string typed = std::to_string(static_cast<int>(area * 0.9));
    ASSERT_NO_FATAL_FAILURE(TypeIntoPaneRow(CSelectedFinishedPartItem::RowArea, typed.c_str()));
    ASSERT_TRUE(PumpUntil([&] {
        CCPOwnerGuard lock(doc);
        return SectionArea(*doc->GetPlan(), 1, lastStation) != area;
    })) << "the plan took the typed area";
    ClearPropertiesPane();
    ASSERT_TRUE(PumpUntil([&] { return WorkerIsDone(*doc); }, std::chrono::seconds(60)));
    EXPECT_EQ(ReductionsOffTheAreas(*doc), std::vector<std::string>{}) << "after the typed area";

    CModalGuard::Instance().Expect(wxID_NO);
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}
