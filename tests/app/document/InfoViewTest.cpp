// The information view: the report's figures are the plan's, and a printed
// report goes page by page.
#include "DocTestSupport.h"

#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Basic/util/NumberText.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "app/document/InfoReport.h"
#include "app/document/SInfoViewContext.h"
#include "drawing/widgets/C2DContainer.h"
#include "drawing/widgets/C2DTable.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CImage2D.h"

#include <numbers>

#include "app/document/PlanCheckReport.h"

using namespace doctest;

namespace {

using InfoView = ProjectTest;

TEST_F(InfoView, TheReportCarriesThePlansFigures)
{
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    CCPOwnerGuard lock(doc);
    CKaliberplan& plan = *doc->GetPlan();
    BuildPlan(plan, 3);
    const std::vector<SInfoRow> rows = BuildInfoReport(plan, "bar.kpf");
    const CWalzprodukt& finished = *plan.GetFinishedProduct();
    // A plan that cannot be rolled says so ahead of the position tables.
    const size_t faults = plan.CheckRolling().Rollable() ? 0u : 1u;
    ASSERT_EQ(rows.size(), 4u + faults + static_cast<size_t>(finished.GetCount()));
    if (faults) {
        EXPECT_EQ(rows[4].label, kPlanNotRollable);
        EXPECT_FALSE(rows[4].cells.empty());
    }
    EXPECT_EQ(rows[0].cells[0][1], "bar.kpf");
    // Round raw material: its diameter, and the area by pi / 4.
    const CAusgangsmaterial& raw = *plan.rawMaterial;
    ASSERT_EQ(raw.values.type, 1);
    EXPECT_EQ(rows[2].cells[0][0], "Diameter of raw material:");
    const double size = raw.GetSize(CAusgangsmaterial::StageHotAtRoom);
    EXPECT_EQ(rows[2].cells[1][1], DoubleToString(size * size * std::numbers::pi / 4.0, 1));
    EXPECT_EQ(rows[3].cells[0][1], "3");
    EXPECT_EQ(rows[3].cells[1][1], std::to_string(finished.FindSmallestArea().first + 1));
    EXPECT_EQ(rows[3].cells[3][1], DoubleToString(finished.GetTotalLength(), 1));

    // A position table: a header, then one row per product, the raw
    // material's without reduction and radius.
    const SInfoRow& position = rows[4 + faults];
    ASSERT_EQ(position.cells.size(), 1u + 4u);
    EXPECT_EQ(position.cells[1][0], "0");
    EXPECT_TRUE(position.cells[1][6].empty());
    EXPECT_TRUE(position.cells[1][7].empty());
    const CWalzposition* last = plan.GetPosition(3, 0);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(position.cells[4][2], DoubleToString(last->GetSection()->data.productArea, 1));
    // The reduction between the pass's area and the area of the pass before it.
    const CWalzposition* before = plan.GetPosition(2, 0);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(position.cells[4][6],
              DoubleToString((1.0 - last->GetSection()->data.productArea / before->GetSection()->data.productArea) * 100.0, 1));
}

TEST_F(InfoView, APrintedReportStartsEachPageWithTheRowThatDidNotFit)
{
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    {
        CCPOwnerGuard lock(doc);
        BuildPlan(*doc->GetPlan(), 2);
    }
    C2DContainer screen;
    doc->CreateInfoView(screen, SInfoViewContext{});
    const size_t all = screen.Children().size();
    ASSERT_GT(all, 8u); // a label and a table per row

    CImage2D image(16, 16);
    CGraphics2D graphics(image);
    SInfoViewContext print;
    print.printing = true;
    print.pageHeightDevice = 1200.0;
    print.pageHeightMm = 297.0;
    print.graphics = &graphics;
    size_t printed = 0;
    for (print.page = 1; print.page < 50; ++print.page) {
        C2DContainer page;
        doc->CreateInfoView(page, print);
        if (page.Children().empty())
            break;
        EXPECT_EQ(page.Children().size() % 2, 0u) << "rows stay whole";
        printed += page.Children().size();
    }
    EXPECT_GT(print.page, 2) << "the report needs more than one page";
    EXPECT_EQ(printed, all);
}

// A window of a usual width: the position tables' ten headings side by side
// were wider than it, so "Rounding radius" needed the scroll bar. Broken into
// lines they fit, and every heading is still there word for word.
TEST_F(InfoView, PositionTablesFitTheWindowWidth)
{
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    {
        CCPOwnerGuard lock(doc);
        BuildPlan(*doc->GetPlan(), 3);
    }
    CImage2D image(16, 16);
    CGraphics2D graphics(image);
    for (const double width : {1000.0, 760.0}) {
        SCOPED_TRACE(width);
        SInfoViewContext context;
        context.graphics = &graphics;
        context.availableWidthDevice = width;
        C2DContainer page;
        doc->CreateInfoView(page, context);
        page.Measure(graphics, DrawContext2D{});
        page.UpdateLayout(graphics);
        int tables = 0;
        for (const C2DContainer::SChild& child : page.Children()) {
            const C2DWidget& w = *child.widget;
            if (!dynamic_cast<const C2DTable*>(&w))
                continue;
            ++tables;
            EXPECT_LE(page.m_marginLeft + w.m_position.x + w.m_marginLeft + w.GetSize().width + w.m_marginRight,
                      width);
        }
        EXPECT_GT(tables, 3);
    }
}

// The finished product alone is one pass: a billet far too small for it
// read "even the smallest reductions of 1 passes".
TEST_F(InfoView, APlanOfOnePassSaysPass)
{
    CKestrovaDoc* doc = NewProject();
    ASSERT_NE(doc, nullptr);
    CCPOwnerGuard lock(doc);
    CKaliberplan& plan = *doc->GetPlan();
    BuildPlan(plan, 1);
    plan.rawMaterial->values.size = 10.0;
    const SPlanCheck check = plan.CheckRolling();
    ASSERT_EQ(plan.lastProduct, 1);
    ASSERT_FALSE(check.belowAtSmallest.empty());
    const std::vector<std::string> lines = PlanCheckLines(check, plan);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("smallest reductions of 1 pass go below"), std::string::npos) << lines.front();
}

} // namespace
