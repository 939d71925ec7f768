#include "drawing/sheet/C2DTemplateContainer.h"
#include "drawing/sheet/C2DTemplate.h"
#include "drawing/sheet/ITemplateRenderer2D.h"
#include "drawing/sheet/SheetParts.h"

#include "Lumo_Basic/log/Output.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "drawing/dimension/CBemGde.h"
#include "drawing/dimension/CBemHorz.h"
#include "drawing/templates/CSchablone.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CImage2D.h"
#include "tests/drawing/sheet/CountingPlanOwner.h"

#include <gtest/gtest.h>

#include <fmt/printf.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// ---- fixtures ----------------------------------------------------------------

// A template drawing of the kind: the outline of the box, y up.
std::unique_ptr<CSchablone> BoxTemplate(TemplateKind kind, double x0, double x1, double y0, double y1)
{
    auto t = std::make_unique<CSchablone>();
    t->kind = kind;
    t->AddGeometry(new CEdge(CVertex(x0, y0, 0), CVertex(x1, y0, 0)));
    t->AddGeometry(new CEdge(CVertex(x1, y0, 0), CVertex(x1, y1, 0)));
    t->AddGeometry(new CEdge(CVertex(x1, y1, 0), CVertex(x0, y1, 0)));
    t->AddGeometry(new CEdge(CVertex(x0, y1, 0), CVertex(x0, y0, 0)));
    return t;
}

// Plain paper without grid markers or double frame.
TemplateLayout Paper(double width, double height, bool landscape, uint32_t arrangement)
{
    TemplateLayout layout;
    layout.paper = {0, width, height};
    layout.landscape = landscape;
    layout.layout = arrangement;
    for (TemplateLayoutSwitch s : {TLS_GRID_MARKERS_TOP, TLS_GRID_MARKERS_BOT, TLS_GRID_MARKERS_LEFT,
                                   TLS_GRID_MARKERS_RIGHT, TLS_DOUBLE_FRAME})
        layout.switches[s] = false;
    for (TemplateLayoutSwitch s : {TLS_SHOW_TITLE_BLOCK, TLS_SHOW_FRAME, TLS_SHOW_PAGE_BORDER,
                                   TLS_SHOW_CUT_AND_BEND_MARKS, TLS_STAPLE_MARKER})
        layout.switches[s] = true;
    return layout;
}

struct SDrawing {
    TemplateKind kind;
    double x0, x1, y0, y1;
};

// The page box the drawing itself (margins left out) takes at its position.
BoundingBox2D ContentBox(const C2DWidget& w)
{
    const SSize2D s = w.GetSize();
    const double x = w.m_position.x + w.m_marginLeft;
    const double y = w.m_position.y + w.m_marginTop;
    return {x, x + s.width, y, y + s.height};
}

bool OverlapsOpen(const BoundingBox2D& a, const BoundingBox2D& b)
{
    return a.xmin < b.xmax - 1e-9 && b.xmin < a.xmax - 1e-9 && a.ymin < b.ymax - 1e-9 &&
           b.ymin < a.ymax - 1e-9;
}

std::vector<std::string> g_projectLines;
void CaptureOutput(OutputChannel channel, const std::string& text)
{
    if (channel == OUTPUT_PROJECT)
        g_projectLines.push_back(text);
}

// Remembers what was drawn and the world transform each geometry group was drawn under.
class RecordingRenderer : public ITemplateRenderer2D {
  public:
    void Draw(CGeo& entity, CGraphics2D& graphics) override
    {
        drawn.push_back(&entity);
        transforms.push_back(graphics.GetWorldTransform());
    }
    void DrawBem(CBemGde& item, CGraphics2D&) override { items.push_back(&item); }

    std::vector<const CGeo*> drawn;
    std::vector<SMatrix2D> transforms;
    std::vector<const CBemGde*> items;
};

class TemplateSheet : public testing::Test {
  protected:
    void SetUp() override
    {
        g_projectLines.clear();
        SetOutputCallback(&CaptureOutput);
    }
    void TearDown() override
    {
        SetOutputCallback(nullptr);
        SetTemplateRenderer2D(nullptr);
    }

    // A new page with the layout's sheet parts and the drawings at scale 1.
    std::vector<C2DTemplate*> AddPage(int pageIndex, const std::vector<SDrawing>& drawings)
    {
        sheet.BeginPage();
        for (auto& part : SheetParts(sheet.GetLayout()).ForPage(pageIndex))
            sheet.AddChild(std::make_unique<C2DTemplate>(*part, 1.0), part->kind);
        std::vector<C2DTemplate*> added;
        for (const SDrawing& d : drawings) {
            auto t = BoxTemplate(d.kind, d.x0, d.x1, d.y0, d.y1);
            added.push_back(
                static_cast<C2DTemplate*>(sheet.AddChild(std::make_unique<C2DTemplate>(*t, 1.0), d.kind)));
        }
        return added;
    }

    // The first paint: measures, lays out and draws the current page.
    void Paint()
    {
        CImage2D image(16, 16);
        CGraphics2D graphics(image);
        ::Paint(sheet, graphics, DrawContext2D{});
    }

    C2DTemplate* WidgetOfKind(uint32_t page, TemplateKind kind) const
    {
        for (const TemplatePageEntry& e : sheet.GetPage(page))
            if (e.kind == kind)
                return static_cast<C2DTemplate*>(e.widget);
        return nullptr;
    }

    bool Reported(const std::string& line) const
    {
        for (const std::string& l : g_projectLines)
            if (l == line)
                return true;
        return false;
    }

    C2DTemplateContainer sheet;
};

const std::string kScaledDown = "The templates were automatically scaled down to fit into the frame.";

void ExpectPagesHoldEveryDrawingApart(const C2DTemplateContainer& sheet, const std::vector<C2DTemplate*>& drawings);
std::vector<std::string> TextsOf(const CSchablone& t);

// ---- layout ------------------------------------------------------------------

TEST_F(TemplateSheet, DrawingsFitTheFrameBesideEachOtherAndTheTitleBlockAtTheLargestStepThatFits)
{
    sheet.GetLayout() = Paper(297.0, 420.0, true, LAYOUT_FINISHED_PART_WARM); // A3 landscape
    const auto drawings = AddPage(0, {{TEMPLATE_PRODUCT_SIDE_VIEW, 0, 300, -20, 20},
                                      {TEMPLATE_PRODUCT_CROSSSECTION, -30, 30, -30, 30},
                                      {TEMPLATE_PRODUCT_CROSSSECTION, -30, 30, -25, 35},
                                      {TEMPLATE_PRODUCT_CROSSSECTION, -40, 40, -30, 30},
                                      {TEMPLATE_PRODUCT_CROSSSECTION, -30, 30, -30, 30},
                                      {TEMPLATE_PRODUCT_CROSSSECTION, -50, 50, -50, 50},
                                      {TEMPLATE_PRODUCT_CROSSSECTION, -30, 30, -30, 30}});
    Paint();

    ASSERT_EQ(sheet.GetPageCount(), 1u);
    // They fit at their own size, so they are drawn larger, the page's scale
    // the one reported.
    const double scale = sheet.GetPageScale(0);
    EXPECT_GT(scale, 1.0);
    EXPECT_TRUE(Reported(fmt::sprintf("Current scale factor is: %f", scale)));
    EXPECT_FALSE(Reported(kScaledDown));
    EXPECT_NEAR(drawings[0]->GetSize().width, 300.0 * scale, 1e-9);

    // The title block sits 5 mm in from the paper's bottom-right corner.
    const C2DTemplate* titleBlock = WidgetOfKind(0, TEMPLATE_TITLEBLOCK);
    ASSERT_NE(titleBlock, nullptr);
    const BoundingBox2D T = ContentBox(*titleBlock);
    EXPECT_NEAR(T.xmax, 420.0 - 5.0, 1e-9);
    EXPECT_NEAR(T.ymax, 297.0 - 5.0, 1e-9);

    const BoundingBox2D F = sheet.GetLayout().GetFrameExtents();
    for (std::size_t i = 0; i < drawings.size(); ++i) {
        const BoundingBox2D a = ContentBox(*drawings[i]);
        EXPECT_EQ(drawings[i]->m_marginLeft, 3.0) << "A3's gap around every drawing";
        EXPECT_TRUE(a.xmin >= F.xmin && a.xmax <= F.xmax && a.ymin >= F.ymin && a.ymax <= F.ymax) << i;
        EXPECT_FALSE(OverlapsOpen(a, T)) << i;
        for (std::size_t j = i + 1; j < drawings.size(); ++j)
            EXPECT_FALSE(OverlapsOpen(a, ContentBox(*drawings[j]))) << i << " and " << j;
    }
    EXPECT_EQ(titleBlock->m_marginLeft, 0.0) << "sheet parts get no gap";
}

TEST_F(TemplateSheet, EveryTemplateOriginPutsItsDrawingWhereTheWidgetStands)
{
    sheet.GetLayout() = Paper(297.0, 420.0, true, LAYOUT_FINISHED_PART_WARM);
    AddPage(0, {{TEMPLATE_PRODUCT_SIDE_VIEW, 10, 200, -20, 25},
                {TEMPLATE_PRODUCT_CROSSSECTION, -30, 20, -10, 40}});
    Paint();

    // Sheet y is up, page y down: the drawing's own point (x, y) lies at
    // page (origin.x + x, -(origin.y + y)).
    for (const TemplatePageEntry& e : sheet.GetPage(0)) {
        const auto& w = static_cast<const C2DTemplate&>(*e.widget);
        const BoundingBox2D own = w.GetTemplateBounds();
        const CVertex& origin = w.GetTemplate().origin;
        const BoundingBox2D page = ContentBox(w);
        EXPECT_NEAR(origin.x + own.xmin, page.xmin, 1e-9) << "kind " << e.kind;
        EXPECT_NEAR(-(origin.y + own.ymax), page.ymin, 1e-9) << "kind " << e.kind;
    }
    // Parts built on the paper stay where they were built.
    const CVertex& border = WidgetOfKind(0, TEMPLATE_PAGE_BORDER)->GetTemplate().origin;
    EXPECT_NEAR(border.x, 0.0, 1e-9);
    EXPECT_NEAR(border.y, -297.0, 1e-9);
}

TEST_F(TemplateSheet, StapleMarkerStaysWhereItWasBuiltWithUnequalInsets)
{
    // A frame marked at the top only sits 10 mm below the top edge but 5 mm
    // above the bottom: the filing line must still start at the frame's
    // bottom edge, and the drawing export must find it where the frame is.
    TemplateLayout layout = Paper(210.0, 297.0, false, LAYOUT_FINISHED_PART_WARM);
    layout.switches[TLS_GRID_MARKERS_TOP] = true;
    sheet.GetLayout() = layout;
    AddPage(0, {});
    Paint();

    const C2DTemplate* marker = WidgetOfKind(0, TEMPLATE_STAPLE_MARKER);
    const C2DTemplate* frame = WidgetOfKind(0, TEMPLATE_FRAME);
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(frame, nullptr);
    const BoundingBox2D built = marker->GetTemplateBounds();
    const BoundingBox2D page = ContentBox(*marker);
    EXPECT_NEAR(page.xmin, built.xmin, 1e-9);
    EXPECT_NEAR(page.ymin, 297.0 - built.ymax, 1e-9);
    EXPECT_NEAR(page.ymax, 297.0 - built.ymin, 1e-9);
    EXPECT_NEAR(marker->GetTemplate().origin.x, frame->GetTemplate().origin.x, 1e-9);
    EXPECT_NEAR(marker->GetTemplate().origin.y, frame->GetTemplate().origin.y, 1e-9);
}

TEST_F(TemplateSheet, FrameOnlyMarkedAtTheTopStaysWhereItWasBuilt)
{
    // Unequal insets above and below: the frame must not move to the other side.
    TemplateLayout layout = Paper(210.0, 297.0, false, LAYOUT_FINISHED_PART_WARM);
    layout.switches[TLS_GRID_MARKERS_TOP] = true;
    sheet.GetLayout() = layout;
    AddPage(0, {});
    Paint();

    const C2DTemplate* frame = WidgetOfKind(0, TEMPLATE_FRAME);
    ASSERT_NE(frame, nullptr);
    const BoundingBox2D built = frame->GetTemplateBounds();
    const BoundingBox2D page = ContentBox(*frame);
    EXPECT_NEAR(page.xmin, built.xmin, 1e-9);
    EXPECT_NEAR(page.ymin, 297.0 - built.ymax, 1e-9);
    EXPECT_NEAR(page.ymax, 297.0 - built.ymin, 1e-9);
}

// A layout tries a size and goes back to the one before; the drawing it
// goes back to is the one a fresh scaling gives.
TEST(TemplateDrawingScale, GoingBackToTheSizeBeforeGivesTheDrawingOfAFreshScaling)
{
    auto box = BoxTemplate(TEMPLATE_PRODUCT_CROSSSECTION, -5, 15, -3, 7);
    C2DTemplate fresh(*box, 1.0);
    fresh.SetDrawingScale(0.5, nullptr);
    C2DTemplate tried(*box, 1.0);
    for (double factor : {0.5, 0.7, 0.5, 0.7, 0.5}) {
        tried.SetDrawingScale(factor, nullptr);
        EXPECT_EQ(tried.GetDrawingScale(), factor);
    }
    const BoundingBox2D a = fresh.GetTemplateBounds();
    const BoundingBox2D b = tried.GetTemplateBounds();
    EXPECT_EQ(a.xmin, b.xmin);
    EXPECT_EQ(a.xmax, b.xmax);
    EXPECT_EQ(a.ymin, b.ymin);
    EXPECT_EQ(a.ymax, b.ymax);
    EXPECT_DOUBLE_EQ(b.Width(), 10.0);
    EXPECT_EQ(fresh.GetAnchor(), tried.GetAnchor());
    // Forgetting the size before changes nothing drawn.
    tried.ForgetPreviousScale();
    tried.SetDrawingScale(0.7, nullptr);
    EXPECT_DOUBLE_EQ(tried.GetTemplateBounds().Width(), 14.0);
}

TEST_F(TemplateSheet, DrawingsShrinkByTenthsUntilThePageFits)
{
    sheet.GetLayout() =
        Paper(210.0, 297.0, false, LAYOUT_FINISHED_PART_WARM); // A4: frame 200 wide, 1 mm gaps
    // 240 wide: 216 + 2 at 90 % is too wide, 192 + 2 at 80 % fits.
    const auto drawings = AddPage(0, {{TEMPLATE_PRODUCT_CROSSSECTION, -120, 120, -5, 5}});
    Paint();
    const C2DTemplate* titleBlock = WidgetOfKind(0, TEMPLATE_TITLEBLOCK);
    ASSERT_NE(titleBlock, nullptr);

    EXPECT_TRUE(Reported(kScaledDown));
    EXPECT_TRUE(Reported("Current scale factor is: 0.800000"));
    EXPECT_NEAR(drawings[0]->GetSize().width, 192.0, 1e-9);
    EXPECT_NEAR(drawings[0]->GetSize().height, 8.0, 1e-9);
    EXPECT_NEAR(titleBlock->GetSize().width, titleBlock->GetTemplate().GetBoundingBox(true).Width(), 1e-9);
    EXPECT_NEAR(titleBlock->GetSize().width,
                sheet.GetLayout().BuildTitleBlock(0)->GetBoundingBox(true).Width(), 1e-9)
        << "sheet parts are never scaled";
    EXPECT_EQ(drawings[0]->m_marginTop, 1.0);
}

TEST_F(TemplateSheet, SmallDrawingsAreEnlargedByTheLargestStepThatFits)
{
    sheet.GetLayout() = Paper(210.0, 297.0, false, LAYOUT_FINISHED_PART_WARM); // A4: frame 200 wide
    // 30 wide with a 1 mm gap each side: 180 at 6:1 fits, 240 at 8:1 does not.
    const auto drawings = AddPage(0, {{TEMPLATE_PRODUCT_CROSSSECTION, -15, 15, -10, 10}});
    Paint();
    EXPECT_TRUE(Reported("Current scale factor is: 6.000000"));
    EXPECT_FALSE(Reported(kScaledDown));
    EXPECT_NEAR(drawings[0]->GetSize().width, 180.0, 1e-9);
    ExpectPagesHoldEveryDrawingApart(sheet, drawings);

    // Laid out again, the sheet starts from the drawings' own size and ends where it was.
    g_projectLines.clear();
    sheet.m_laidOut = false;
    Paint();
    EXPECT_TRUE(Reported("Current scale factor is: 6.000000"));
    EXPECT_NEAR(drawings[0]->GetSize().width, 180.0, 1e-9);

    // From 1.1 to 2 by tenths: 120 wide fits 1.6 times (192 and the gaps), not 1.7 (204).
    sheet.RemoveAllChildren();
    const auto wide = AddPage(0, {{TEMPLATE_PRODUCT_CROSSSECTION, -60, 60, -10, 10}});
    g_projectLines.clear();
    Paint();
    EXPECT_TRUE(Reported("Current scale factor is: 1.600000"));
    EXPECT_NEAR(wide[0]->GetSize().width, 192.0, 1e-9);
}

TEST_F(TemplateSheet, DrawingTooLongEvenAtATenthGoesOnInPiecesInsideTheFrame)
{
    sheet.GetLayout() = Paper(210.0, 297.0, false, LAYOUT_FINISHED_PART_WARM); // A4: frame 200 wide
    // 5 m long and 80 mm thick: 500 mm even at a tenth. At half size it goes
    // on in pieces no wider than the frame, one below the other, over as many
    // pages as they need, each page with its title block.
    auto t = BoxTemplate(TEMPLATE_PRODUCT_SIDE_VIEW, 0, 5000, -40, 40);
    t->name = "Shaft";
    sheet.BeginPage();
    for (auto& part : SheetParts(sheet.GetLayout()).ForPage(0))
        sheet.AddChild(std::make_unique<C2DTemplate>(*part, 1.0), part->kind);
    const C2DWidget* whole = sheet.AddChild(std::make_unique<C2DTemplate>(*t, 1.0), TEMPLATE_PRODUCT_SIDE_VIEW);
    Paint();

    EXPECT_TRUE(Reported(kScaledDown));
    EXPECT_TRUE(Reported("Current scale factor is: 0.500000"));
    EXPECT_TRUE(Reported("Shaft does not fit into the frame even at a scale of 0.1: it is drawn at 0.5 in 13 pieces, "
                         "one below the other, on as many pages as they need."));
    ASSERT_GT(sheet.GetPageCount(), 1u);
    const BoundingBox2D F = sheet.GetLayout().GetFrameExtents();
    double width = 0.0;
    std::size_t pieces = 0;
    for (uint32_t p = 0; p < sheet.GetPageCount(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p));
        std::vector<BoundingBox2D> boxes;
        const C2DTemplate* titleBlock = WidgetOfKind(p, TEMPLATE_TITLEBLOCK);
        ASSERT_NE(titleBlock, nullptr);
        for (const TemplatePageEntry& e : sheet.GetPage(p)) {
            if (C2DTemplateContainer::IsSheetPart(e.kind))
                continue;
            EXPECT_NE(e.widget, whole) << "the whole drawing is on no page";
            const BoundingBox2D a = ContentBox(*e.widget);
            EXPECT_TRUE(a.xmin >= F.xmin && a.xmax <= F.xmax && a.ymin >= F.ymin && a.ymax <= F.ymax);
            EXPECT_FALSE(OverlapsOpen(a, ContentBox(*titleBlock)));
            for (const BoundingBox2D& b : boxes)
                EXPECT_FALSE(OverlapsOpen(a, b));
            boxes.push_back(a);
            width += e.widget->GetSize().width;
            // The bar's 40 mm and the label above it that says which piece it is.
            EXPECT_GT(e.widget->GetSize().height, 40.0);
            EXPECT_LT(e.widget->GetSize().height, 46.0);
            const auto* piece = dynamic_cast<const C2DTemplate*>(e.widget);
            ASSERT_NE(piece, nullptr);
            EXPECT_EQ(TextsOf(piece->GetTemplate()),
                      std::vector<std::string>{"Shaft " + std::to_string(pieces + 1) + "/13"});
            ++pieces;
        }
    }
    EXPECT_EQ(pieces, 13u);
    EXPECT_NEAR(width, 2500.0, 1e-6) << "the pieces make up the whole drawing";
}

TEST_F(TemplateSheet, ArrangementBeyondTheKnownOnesPlacesTheSheetPartsOnly)
{
    sheet.GetLayout() = Paper(210.0, 297.0, false, 9);
    const auto drawings = AddPage(0, {{TEMPLATE_PRODUCT_CROSSSECTION, 0, 5000, 0, 10}});
    drawings[0]->m_position = CVertex(7.0, 8.0, 0.0);
    Paint();

    EXPECT_TRUE(Reported("Current scale factor is: 1.000000"));
    EXPECT_EQ(drawings[0]->m_position.x, 7.0);
    EXPECT_EQ(drawings[0]->m_position.y, 8.0);
    const BoundingBox2D T = ContentBox(*WidgetOfKind(0, TEMPLATE_TITLEBLOCK));
    EXPECT_NEAR(T.xmax, 205.0, 1e-9);
    EXPECT_NEAR(T.ymax, 292.0, 1e-9);
}

// ---- pages -------------------------------------------------------------------

TEST_F(TemplateSheet, EveryNonEmptyPageIsLaidOutWithItsOwnTitleBlockAndDrawnAlone)
{
    RecordingRenderer renderer;
    SetTemplateRenderer2D(&renderer);
    sheet.GetLayout() = Paper(297.0, 420.0, true, LAYOUT_ROLLER_PRODUCTS_WARM);
    AddPage(0, {{TEMPLATE_PRODUCT_SIDE_VIEW, 0, 200, -10, 10},
                {TEMPLATE_PRODUCT_CROSSSECTION, -20, 20, -20, 20}});
    sheet.BeginPage(); // left empty: no page
    AddPage(1, {{TEMPLATE_PRODUCT_SIDE_VIEW, 0, 250, -15, 15},
                {TEMPLATE_PRODUCT_CROSSSECTION, -25, 25, -25, 25}});
    Paint();

    ASSERT_EQ(sheet.GetPageCount(), 2u);
    EXPECT_EQ(sheet.GetCurrentPage(), 0u);
    EXPECT_TRUE(sheet.GetPage(2).empty());
    for (uint32_t p = 0; p < 2; ++p) {
        const C2DTemplate* titleBlock = WidgetOfKind(p, TEMPLATE_TITLEBLOCK);
        ASSERT_NE(titleBlock, nullptr);
        EXPECT_NEAR(ContentBox(*titleBlock).xmax, 415.0, 1e-9) << p;
        EXPECT_NEAR(ContentBox(*titleBlock).ymax, 292.0, 1e-9) << p;
        EXPECT_NE(WidgetOfKind(p, TEMPLATE_PRODUCT_SIDE_VIEW)->GetSize().width, 0.0) << p;
    }
    EXPECT_NE(WidgetOfKind(0, TEMPLATE_TITLEBLOCK), WidgetOfKind(1, TEMPLATE_TITLEBLOCK));

    // Only the current page is drawn.
    auto geometryOfPage = [&](uint32_t p) {
        std::set<const CGeo*> groups;
        for (const TemplatePageEntry& e : sheet.GetPage(p))
            groups.insert(static_cast<const C2DTemplate*>(e.widget)->GetTemplate().geometry.get());
        return groups;
    };
    EXPECT_EQ(std::set<const CGeo*>(renderer.drawn.begin(), renderer.drawn.end()), geometryOfPage(0));
    renderer.drawn.clear();
    sheet.SetCurrentPage(1);
    Paint();
    EXPECT_EQ(std::set<const CGeo*>(renderer.drawn.begin(), renderer.drawn.end()), geometryOfPage(1));
}

TEST_F(TemplateSheet, EmptiedSheetStartsAfreshAndAWidgetWithoutAPageBeginsOne)
{
    sheet.GetLayout() = Paper(210.0, 297.0, false, LAYOUT_FINISHED_PART_WARM);
    AddPage(0, {{TEMPLATE_PRODUCT_CROSSSECTION, 0, 10, 0, 10}});
    AddPage(1, {});
    Paint();
    ASSERT_EQ(sheet.GetPageCount(), 2u);

    sheet.RemoveAllChildren();
    EXPECT_EQ(sheet.GetPageCount(), 0u);
    EXPECT_TRUE(sheet.Children().empty());
    EXPECT_TRUE(sheet.GetPage(0).empty());
    Paint(); // nothing to lay out
    EXPECT_EQ(sheet.GetPageCount(), 0u);

    auto t = BoxTemplate(TEMPLATE_PRODUCT_CROSSSECTION, 0, 10, 0, 10);
    C2DWidget* w = sheet.AddChild(std::make_unique<C2DTemplate>(*t, 1.0), TEMPLATE_PRODUCT_CROSSSECTION);
    EXPECT_EQ(sheet.AddChild(nullptr, TEMPLATE_PRODUCT_CROSSSECTION), nullptr);
    Paint();
    ASSERT_EQ(sheet.GetPageCount(), 1u);
    ASSERT_EQ(sheet.GetPage(0).size(), 1u);
    EXPECT_EQ(sheet.GetPage(0)[0].widget, w);
}

// A plan of two passes whose finished product has two roll positions.
std::unique_ptr<CKaliberplan> PlanOfTwoPasses()
{
    auto plan = std::make_unique<CKaliberplan>();
    plan->SetProduct(0, new CWalzprodukt);
    plan->SetProduct(1, new CWalzprodukt);
    auto* finished = new CWalzprodukt;
    finished->AddPosition(new CWalzposition);
    finished->AddPosition(new CWalzposition);
    plan->SetProduct(2, finished);
    return plan;
}

TEST_F(TemplateSheet, CalibrationPlanPageHasOneBandPerProductCountedFromThePlan)
{
    CountingPlanOwner owner;
    owner.plan = PlanOfTwoPasses();
    sheet.SetPlanOwner(&owner);
    sheet.GetLayout() = Paper(297.0, 420.0, true, LAYOUT_CALIBRATION_PLAN_COLD);
    // Bands: the billet with one cross-section, then two passes with two each.
    const auto d = AddPage(0, {{TEMPLATE_PRODUCT_SIDE_VIEW, 0, 200, -10, 10},
                               {TEMPLATE_PRODUCT_SIDE_VIEW, 0, 220, -9, 9},
                               {TEMPLATE_PRODUCT_SIDE_VIEW, 0, 240, -8, 8},
                               {TEMPLATE_PRODUCT_CROSSSECTION, -10, 10, -10, 10},
                               {TEMPLATE_PRODUCT_CROSSSECTION, -9, 9, -9, 9},
                               {TEMPLATE_PRODUCT_CROSSSECTION, -9, 9, -9, 9},
                               {TEMPLATE_PRODUCT_CROSSSECTION, -8, 8, -8, 8},
                               {TEMPLATE_PRODUCT_CROSSSECTION, -8, 8, -8, 8}});
    Paint();

    EXPECT_FALSE(Reported(kScaledDown));
    EXPECT_GT(owner.locks, 0);
    EXPECT_EQ(owner.depth, 0) << "released before placing";
    // Each band's cross-sections lie below its side view and above the next band.
    const std::vector<std::vector<std::size_t>> bands = {{3}, {4, 5}, {6, 7}};
    for (std::size_t m = 0; m < bands.size(); ++m) {
        const BoundingBox2D side = ContentBox(*d[m]);
        for (std::size_t k : bands[m]) {
            const BoundingBox2D section = ContentBox(*d[k]);
            EXPECT_GE(section.ymin, side.ymax) << k;
            if (m + 1 < bands.size()) {
                EXPECT_LE(section.ymax, ContentBox(*d[m + 1]).ymin) << k;
            }
        }
    }

    // The other arrangements leave the plan alone.
    owner.locks = 0;
    sheet.GetLayout().layout = LAYOUT_FINISHED_PART_COLD;
    sheet.m_laidOut = false;
    Paint();
    EXPECT_EQ(owner.locks, 0);
}

// A plan of the passes whose every product after the billet has the positions.
std::unique_ptr<CKaliberplan> PlanOf(int passes, int positions)
{
    auto plan = std::make_unique<CKaliberplan>();
    for (int d = 0; d <= passes; ++d) {
        auto* product = new CWalzprodukt;
        if (d == passes)
            for (int j = 0; j < positions; ++j)
                product->AddPosition(new CWalzposition);
        plan->SetProduct(d, product);
    }
    return plan;
}

// The texts of a title block, to tell which page it was built for.
std::vector<std::string> TextsOf(const CSchablone& t)
{
    std::vector<std::string> texts;
    for (const auto& a : t.annotations)
        texts.push_back(a ? a->GetDisplayText() : std::string());
    return texts;
}

// What a roll-pass designer needs of every page: each drawing on exactly one
// page, inside the frame, off the title block and off every other drawing,
// and a title block of the page's own number.
void ExpectPagesHoldEveryDrawingApart(const C2DTemplateContainer& sheet, const std::vector<C2DTemplate*>& drawings)
{
    const BoundingBox2D F = sheet.GetLayout().GetFrameExtents();
    std::multiset<const C2DWidget*> placed;
    for (uint32_t p = 0; p < sheet.GetPageCount(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p));
        const TemplatePage page = sheet.GetPage(p);
        const C2DTemplate* titleBlock = nullptr;
        std::vector<BoundingBox2D> boxes;
        for (const TemplatePageEntry& e : page) {
            if (e.kind == TEMPLATE_TITLEBLOCK)
                titleBlock = static_cast<const C2DTemplate*>(e.widget);
            if (C2DTemplateContainer::IsSheetPart(e.kind))
                continue;
            placed.insert(e.widget);
            boxes.push_back(ContentBox(*e.widget));
        }
        ASSERT_NE(titleBlock, nullptr);
        STitleBlockContext numbered;
        numbered.pageCount = static_cast<int>(sheet.GetPageCount());
        EXPECT_EQ(TextsOf(titleBlock->GetTemplate()),
                  TextsOf(*sheet.GetLayout().BuildTitleBlock(static_cast<int>(p), numbered)));
        const BoundingBox2D T = ContentBox(*titleBlock);
        EXPECT_FALSE(boxes.empty());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const BoundingBox2D& a = boxes[i];
            EXPECT_TRUE(a.xmin >= F.xmin - 1e-9 && a.xmax <= F.xmax + 1e-9 && a.ymin >= F.ymin - 1e-9 &&
                        a.ymax <= F.ymax + 1e-9)
                << i;
            EXPECT_FALSE(OverlapsOpen(a, T)) << i;
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(OverlapsOpen(a, boxes[j])) << i << " and " << j;
        }
    }
    for (const C2DTemplate* d : drawings)
        EXPECT_EQ(placed.count(d), 1u);
}

TEST_F(TemplateSheet, APlanTooLargeForOnePageContinuesOnFurtherPagesAtHalfSize)
{
    CountingPlanOwner owner;
    owner.plan = PlanOf(2, 12);
    sheet.SetPlanOwner(&owner);
    sheet.GetLayout() = Paper(210.0, 297.0, false, LAYOUT_CALIBRATION_PLAN_COLD); // A4
    // Three bands (billet, two passes of twelve positions) of 80 mm sections:
    // at half size four stand beside one another and the bands need two pages.
    std::vector<SDrawing> plan;
    for (int m = 0; m < 3; ++m)
        plan.push_back({TEMPLATE_PRODUCT_SIDE_VIEW, 0, 180, -15, 15});
    for (int k = 0; k < 25; ++k)
        plan.push_back({TEMPLATE_PRODUCT_CROSSSECTION, -40, 40, -40, 40});
    const auto drawings = AddPage(0, plan);
    Paint();

    EXPECT_TRUE(Reported(kScaledDown));
    EXPECT_TRUE(Reported("Current scale factor is: 0.500000"));
    EXPECT_GT(sheet.GetPageCount(), 1u);
    ExpectPagesHoldEveryDrawingApart(sheet, drawings);
    for (const C2DTemplate* d : drawings)
        EXPECT_NEAR(d->GetSize().width, d->GetTemplate().GetBoundingBox(true).Width(), 1e-9);
    // Every page draws at its own step: the first ones at half size, the
    // last, holding what is left, as large as it then fits.
    EXPECT_DOUBLE_EQ(sheet.GetPageScale(0), 0.5);
    for (uint32_t p = 0; p < sheet.GetPageCount(); ++p)
        for (const TemplatePageEntry& e : sheet.GetPage(p)) {
            if (e.kind == TEMPLATE_PRODUCT_CROSSSECTION) {
                EXPECT_NEAR(e.widget->GetSize().width, 80.0 * sheet.GetPageScale(p), 1e-9) << "page " << p;
            }
        }

    // Page after page the bands follow the plan: the side views in their
    // order, each above the cross-sections of its band on its page.
    double lastTop = -1.0;
    uint32_t lastPage = 0;
    for (std::size_t m = 0; m < 3; ++m) {
        uint32_t onPage = sheet.GetPageCount();
        for (uint32_t p = 0; p < sheet.GetPageCount(); ++p)
            for (const TemplatePageEntry& e : sheet.GetPage(p))
                if (e.widget == drawings[m])
                    onPage = p;
        ASSERT_LT(onPage, sheet.GetPageCount());
        EXPECT_TRUE(onPage > lastPage || (onPage == lastPage && ContentBox(*drawings[m]).ymin > lastTop)) << m;
        lastPage = onPage;
        lastTop = ContentBox(*drawings[m]).ymin;
    }

    // The same sheet laid out again gives the same pages.
    const uint32_t pages = sheet.GetPageCount();
    sheet.m_laidOut = false;
    Paint();
    EXPECT_EQ(sheet.GetPageCount(), pages);
}

TEST_F(TemplateSheet, APageOfProductRowsTooLargeContinuesAndTheNextPagesAreNumberedOn)
{
    sheet.GetLayout() = Paper(210.0, 297.0, false, LAYOUT_ROLLER_PRODUCTS_WARM); // A4, a page per product
    std::vector<SDrawing> first{{TEMPLATE_PRODUCT_SIDE_VIEW, 0, 180, -15, 15}};
    for (int k = 0; k < 60; ++k)
        first.push_back({TEMPLATE_PRODUCT_CROSSSECTION, -30, 30, -45, 45});
    auto drawings = AddPage(0, first);
    const auto second = AddPage(1, {{TEMPLATE_PRODUCT_SIDE_VIEW, 0, 150, -15, 15},
                                    {TEMPLATE_PRODUCT_CROSSSECTION, -30, 30, -30, 30}});
    drawings.insert(drawings.end(), second.begin(), second.end());
    Paint();

    ASSERT_GT(sheet.GetPageCount(), 2u);
    ExpectPagesHoldEveryDrawingApart(sheet, drawings);
    // The second product's page comes after the continued first one.
    const TemplatePage last = sheet.GetPage(sheet.GetPageCount() - 1);
    EXPECT_TRUE(std::any_of(last.begin(), last.end(),
                            [&](const TemplatePageEntry& e) { return e.widget == second.front(); }));

    // Emptied, the sheet forgets its continued pages with their sheet parts.
    sheet.RemoveAllChildren();
    EXPECT_EQ(sheet.GetPageCount(), 0u);
    EXPECT_TRUE(sheet.GetPage(1).empty());
}

TEST_F(TemplateSheet, EachToolSegmentLayoutContinuesAPageOfManyToolCrossSections)
{
    // A pass of many positions: its tool views, its side view and sixty
    // grooves, then a short pass, on A4 with the title block.
    for (uint32_t arrangement : {LAYOUT_TOOLSEGMENT_STANDARD, LAYOUT_TOOLSEGMENT_FRONTVIEW, LAYOUT_TOOLSEGMENT_PRODUCT}) {
        SCOPED_TRACE(arrangement);
        sheet.RemoveAllChildren();
        sheet.GetLayout() = Paper(210.0, 297.0, false, arrangement);
        std::vector<SDrawing> first{{TEMPLATE_TOOL_CIRCULAR_LOWER, -30, 30, -40, 40},
                                    {TEMPLATE_FRONTVIEW_LOWER, -20, 20, -40, 40},
                                    {TEMPLATE_PRODUCT_SIDE_VIEW, 0, 180, -15, 15}};
        for (int k = 0; k < 60; ++k)
            first.push_back({TEMPLATE_GROOVE, -30, 30, -40, 40});
        auto drawings = AddPage(0, first);
        const auto second = AddPage(1, {{TEMPLATE_TOOL_CIRCULAR_LOWER, -30, 30, -40, 40},
                                        {TEMPLATE_GROOVE, -20, 20, -25, 25}});
        drawings.insert(drawings.end(), second.begin(), second.end());
        Paint();

        ASSERT_GT(sheet.GetPageCount(), 2u);
        EXPECT_TRUE(Reported("Current scale factor is: 0.500000"));
        ExpectPagesHoldEveryDrawingApart(sheet, drawings);
        for (uint32_t p = 0; p < sheet.GetPageCount(); ++p)
            EXPECT_NE(WidgetOfKind(p, TEMPLATE_FRAME), nullptr) << "page " << p;
        // The tool views start the pass's first page; its last page is the second pass's.
        EXPECT_EQ(WidgetOfKind(0, TEMPLATE_TOOL_CIRCULAR_LOWER), drawings[0]);
        EXPECT_EQ(WidgetOfKind(sheet.GetPageCount() - 1, TEMPLATE_TOOL_CIRCULAR_LOWER), second.front());
    }
}

TEST(TemplateSheetSpacing, GapGrowsWithThePapersLongestSide)
{
    const struct {
        double x, y, gap;
    } cases[] = {{210, 297, 1}, {297, 301, 2},  {297, 420, 3},  {420, 501, 4}, {420, 594, 4},
                 {594, 841, 6}, {841, 1189, 6}, {-700, 100, 5}, {0, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(C2DTemplateContainer::SpacingFor(c.x, c.y), c.gap) << c.x << " x " << c.y;
}

// ---- the template widget -----------------------------------------------------

TEST_F(TemplateSheet, TemplateWidgetDrawsItsScaledCopyMirroredAtItsPosition)
{
    auto source = BoxTemplate(TEMPLATE_PRODUCT_CROSSSECTION, -20, 40, -10, 30);
    SBemStyle style;
    source->AddDimension(new CBemHorz(style, CVertex(-20, 30, 0), CVertex(40, 30, 0), CVertex(0, 50, 0)));
    source->AddDimension(new CBemHorz(style, CVertex(-20, -10, 0), CVertex(40, -10, 0), CVertex(0, -30, 0)));
    source->annotations[1]->visible = false;
    const BoundingBox2D sourceBox = source->GetBoundingBox(false);

    C2DTemplate widget(*source, 0.5);
    EXPECT_EQ(source->GetBoundingBox(false), sourceBox) << "the source stays as it was";
    EXPECT_EQ(widget.GetSize().width, 0.0) << "nothing measured yet";

    widget.Update();
    const BoundingBox2D b = widget.GetTemplateBounds();
    EXPECT_NEAR(b.xmin, -10.0, 1e-9);
    EXPECT_NEAR(widget.GetTemplate().GetBoundingBox(false).xmax, 20.0, 1e-9);
    EXPECT_EQ(widget.GetAnchor(), CVertex(-b.xmin, -b.ymin, 0.0));
    widget.m_marginLeft = 2.0;
    widget.m_marginTop = 3.0;
    EXPECT_EQ(widget.GetBounds().xmin, b.xmin - 2.0);
    EXPECT_EQ(widget.GetBounds().ymax, b.ymax + 3.0);

    RecordingRenderer renderer;
    SetTemplateRenderer2D(&renderer);
    widget.m_position = CVertex(100.0, 50.0, 0.0);
    CImage2D image(16, 16);
    CGraphics2D graphics(image);
    widget.Draw(graphics, DrawContext2D{});

    ASSERT_EQ(renderer.transforms.size(), 1u);
    EXPECT_NEAR(renderer.transforms[0].x0, 2.0 + 100.0 - b.xmin, 1e-9);
    EXPECT_NEAR(renderer.transforms[0].y0, 3.0 + 50.0 + b.ymax, 1e-9);
    EXPECT_EQ(graphics.GetWorldTransform(), SMatrix2D{}) << "the transform is restored";
    const auto& shown = widget.GetTemplate().annotations[0]->items;
    ASSERT_FALSE(shown.empty());
    ASSERT_EQ(renderer.items.size(), shown.size()) << "hidden annotations are not drawn";
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(renderer.items[i], shown[i].get());
}

TEST_F(TemplateSheet, WireframesOfEveryTemplateAndDimensionItemAreBuilt)
{
    sheet.BeginPage();
    for (int i = 0; i < 6; ++i) {
        auto t = BoxTemplate(TEMPLATE_PRODUCT_CROSSSECTION, 0, 10 + i, 0, 10);
        t->AddDimension(new CBemHorz(SBemStyle{}, CVertex(0, 10, 0), CVertex(10, 10, 0), CVertex(0, 20, 0)));
        sheet.AddChild(std::make_unique<C2DTemplate>(*t, 1.0), TEMPLATE_PRODUCT_CROSSSECTION);
    }
    sheet.GenerateWireframes();

    int items = 0;
    for (const auto& child : sheet.Children()) {
        const CSchablone& t = static_cast<const C2DTemplate&>(*child.widget).GetTemplate();
        for (const CGeo* g : t.geometry->GetMembers())
            EXPECT_NE(g->GetWireframe(), nullptr);
        for (const auto& item : t.annotations[0]->items) {
            if (!item->geometry)
                continue;
            for (const CGeo* g : item->geometry->GetMembers()) {
                ++items;
                EXPECT_NE(g->GetWireframe(), nullptr);
            }
        }
    }
    EXPECT_GT(items, 0);
}

} // namespace
