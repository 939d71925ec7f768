#include "drawing/layout/TemplateLayout.h"
#include "drawing/sheet/SPlanCounts.h"
#include "drawing/sheet/SheetArrangement.h"
#include "drawing/widgets/C2DWidget.h"
#include "tests/drawing/sheet/CountingPlanOwner.h"

#include "Lumo_Techno/passdesign/CCPOwner.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A drawing with fixed bounds (margins included) in its own coordinates, y up.
class Drawing : public C2DWidget {
public:
    explicit Drawing(const BoundingBox2D& bounds) : m_bounds(bounds)
    {
        m_position = CVertex(-1.0, -1.0, 0.0);
        m_laidOut = true;
    }
    SSize2D GetSize() const override { return {m_bounds.xmax - m_bounds.xmin, m_bounds.ymax - m_bounds.ymin}; }
    BoundingBox2D GetBounds() const override { return m_bounds; }
    void Draw(CGraphics2D&, const DrawContext2D&) override {}

private:
    BoundingBox2D m_bounds;
};

BoundingBox2D Box(double xmin, double xmax, double ymin, double ymax) { return {xmin, xmax, ymin, ymax}; }

struct SDrawingSpec {
    int64_t kind;
    BoundingBox2D bounds;
};

struct SPageFixture {
    explicit SPageFixture(const std::vector<SDrawingSpec>& specs)
    {
        for (const SDrawingSpec& s : specs) {
            drawings.push_back(std::make_unique<Drawing>(s.bounds));
            entries.push_back({drawings.back().get(), s.kind});
        }
    }
    const CVertex& At(std::size_t i) const { return drawings[i]->m_position; }
    // The page box of drawing i at its position.
    BoundingBox2D PageBox(std::size_t i) const
    {
        const BoundingBox2D b = drawings[i]->GetBounds();
        const CVertex& p = At(i);
        return Box(p.x, p.x + b.xmax - b.xmin, p.y, p.y + b.ymax - b.ymin);
    }
    bool AllLaidOutCleared() const
    {
        for (const auto& d : drawings)
            if (d->m_laidOut)
                return false;
        return true;
    }
    std::vector<std::unique_ptr<Drawing>> drawings;
    std::vector<TemplatePageEntry> entries;
};

bool BoxesOverlapOpen(const BoundingBox2D& a, const BoundingBox2D& b)
{
    return a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax;
}

// A4 portrait without grid markers: frame [5, 205] x [5, 292]; the title
// block, when shown, [75.46, 205] x [253.93, 292].
TemplateLayout A4Layout(uint32_t arrangement, bool titleBlock)
{
    TemplateLayout layout;
    layout.paper = {0, 210.0, 297.0};
    layout.landscape = false;
    layout.layout = arrangement;
    for (TemplateLayoutSwitch s : {TLS_GRID_MARKERS_TOP, TLS_GRID_MARKERS_BOT, TLS_GRID_MARKERS_LEFT,
                                   TLS_GRID_MARKERS_RIGHT, TLS_DOUBLE_FRAME, TLS_TITLEBLOCK_REVISION,
                                   TLS_TITLEBLOCK_USAGE, TLS_TITLEBLOCK_BIG_GRID})
        layout.switches[s] = false;
    layout.switches[TLS_SHOW_TITLE_BLOCK] = titleBlock;
    return layout;
}

constexpr int64_t kSection = SheetArrangement::KIND_PRODUCT_CROSSSECTION;
constexpr int64_t kSideView = SheetArrangement::KIND_PRODUCT_SIDE_VIEW;
constexpr int64_t kToolSection = SheetArrangement::KIND_TOOL_CROSSSECTION;
constexpr int64_t kCenter = SheetArrangement::KIND_TOOL_CENTER_SECTION;
constexpr int64_t kFront = SheetArrangement::KIND_TOOL_FRONT_VIEW;

struct SArrangementCase {
    std::string name;
    uint32_t arrangement;
    bool titleBlock;
    SPlanCounts counts;
    std::vector<SDrawingSpec> drawings;
    bool fits;
    std::vector<CVertex> positions; // expected for every drawing when it fits
};

void PrintTo(const SArrangementCase& c, std::ostream* os) { *os << c.name; }

class SheetArrangementPages : public testing::TestWithParam<SArrangementCase> {};

const BoundingBox2D kSmallSection = Box(-15, 15, -10, 10); // 30 x 20

std::vector<SArrangementCase> Cases()
{
    return {
        {"EmptyPageFitsInEveryArrangement", LAYOUT_CALIBRATION_PLAN_WARM, true, {3, 2}, {}, true, {}},
        {"ProductRowsSectionsBelowSideView",
         LAYOUT_FINISHED_PART_WARM,
         false,
         {},
         {{kSideView, Box(0, 100, -10, 10)}, {kSection, kSmallSection}, {kSection, kSmallSection}, {kSection, kSmallSection}},
         true,
         {{5, 5, 0}, {5, 25, 0}, {35, 25, 0}, {65, 25, 0}}},
        {"ProductRowsWithoutSideViewStartAtFrameTop",
         LAYOUT_ROLLER_PRODUCTS_COLD,
         false,
         {},
         {{kSection, kSmallSection}, {kSection, kSmallSection}},
         true,
         {{5, 5, 0}, {35, 5, 0}}},
        {"ProductRowsSideViewWiderThanFrameFails",
         LAYOUT_FINISHED_PART_COLD,
         false,
         {},
         {{kSideView, Box(0, 250, -10, 10)}, {kSection, kSmallSection}},
         false,
         {}},
        // Below the side view the row runs into the title block and the
        // pushed drawings leave the frame; in the whole frame they flow
        // beside the side view and one row further down.
        {"ProductRowsRetriedInWholeFrameAroundSideView",
         LAYOUT_ROLLER_PRODUCTS_WARM,
         true,
         {},
         {{kSideView, Box(0, 40, -60, 60)},
          {kSection, Box(-25, 25, -65, 65)},
          {kSection, Box(-25, 25, -65, 65)},
          {kSection, Box(-25, 25, -65, 65)}},
         true,
         {{5, 5, 0}, {55, 5, 0}, {105, 5, 0}, {5, 135, 0}}},
        {"ProductRowsTooTallForFrameFails",
         LAYOUT_FINISHED_PART_WARM,
         true,
         {},
         {{kSideView, Box(0, 40, -60, 60)}, {kSection, Box(-25, 25, -150, 150)}},
         false,
         {}},
        // L = 1, Q = 2: the raw material's band with one cross-section, then
        // the finished product's band with two, each below its side view.
        {"CalibrationPlanBandsBelowSideViews",
         LAYOUT_CALIBRATION_PLAN_WARM,
         false,
         {1, 2},
         {{kSideView, Box(0, 100, -20, 20)},
          {kSideView, Box(0, 100, -20, 20)},
          {kSection, kSmallSection},
          {kSection, kSmallSection},
          {kSection, kSmallSection}},
         true,
         {{5, 5, 0}, {5, 65, 0}, {5, 45, 0}, {5, 105, 0}, {35, 105, 0}}},
        // L = 0: below the side view there is no room, so the page is placed
        // again from the top with the cross-section beside the side view.
        {"CalibrationPlanSingleBandBesideSideView",
         LAYOUT_CALIBRATION_PLAN_COLD,
         false,
         {0, 0},
         {{kSideView, Box(0, 60, -125, 125)}, {kSection, Box(-15, 15, -20, 20)}},
         true,
         {{5, 5, 0}, {65, 5, 0}}},
        // The second band does not fit below its side view; in the second
        // attempt the raw material's cross-section goes beside its side view,
        // the next side view below it and its two cross-sections below that.
        {"CalibrationPlanSecondAttemptKeepsSideViewsApart",
         LAYOUT_CALIBRATION_PLAN_WARM,
         false,
         {1, 2},
         {{kSideView, Box(0, 60, -50, 50)},
          {kSideView, Box(0, 60, -50, 50)},
          {kSection, Box(-15, 15, -25, 25)},
          {kSection, Box(-15, 15, -25, 25)},
          {kSection, Box(-15, 15, -25, 25)}},
         true,
         {{5, 5, 0}, {5, 105, 0}, {65, 5, 0}, {5, 205, 0}, {35, 205, 0}}},
        {"CalibrationPlanSideViewsPastFrameFail",
         LAYOUT_CALIBRATION_PLAN_WARM,
         false,
         {1, 0},
         {{kSideView, Box(0, 60, -80, 80)}, {kSideView, Box(0, 60, -80, 80)}},
         false,
         {}},
        // The plan announces more products and positions than the page
        // holds: the bands take what there is.
        {"CalibrationPlanPageShorterThanPlan",
         LAYOUT_CALIBRATION_PLAN_WARM,
         false,
         {4, 3},
         {{kSideView, Box(0, 100, -20, 20)}, {kSideView, Box(0, 100, -20, 20)}, {kSection, kSmallSection}, {kSection, kSmallSection}},
         true,
         {{5, 5, 0}, {5, 65, 0}, {5, 45, 0}, {5, 105, 0}}},
        {"LayoutAboveEightPlacesNothing",
         9,
         false,
         {},
         {{kSection, kSmallSection}},
         true,
         {{-1, -1, 0}}},
    };
}

INSTANTIATE_TEST_SUITE_P(Pages, SheetArrangementPages, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<SArrangementCase>& info) { return info.param.name; });

TEST_P(SheetArrangementPages, PlacesDrawingsOrFails)
{
    const SArrangementCase& c = GetParam();
    SPageFixture page(c.drawings);
    const TemplateLayout layout = A4Layout(c.arrangement, c.titleBlock);
    ASSERT_EQ(SheetArrangement::ArrangePage(page.entries, layout, c.counts), c.fits);
    if (!c.fits)
        return;
    ASSERT_EQ(c.positions.size(), c.drawings.size());
    for (std::size_t i = 0; i < c.positions.size(); ++i) {
        EXPECT_NEAR(page.At(i).x, c.positions[i].x, 1e-9) << "drawing " << i;
        EXPECT_NEAR(page.At(i).y, c.positions[i].y, 1e-9) << "drawing " << i;
    }
    if (c.arrangement > LAYOUT_CALIBRATION_PLAN_COLD)
        return;
    EXPECT_TRUE(page.AllLaidOutCleared());
    // Placed drawings keep out of each other's and the title block's way.
    const BoundingBox2D titleBlock = layout.GetTitleBlockExtents();
    for (std::size_t i = 0; i < page.drawings.size(); ++i) {
        if (!titleBlock.IsEmpty()) {
            EXPECT_FALSE(BoxesOverlapOpen(page.PageBox(i), titleBlock)) << "drawing " << i;
        }
        for (std::size_t j = i + 1; j < page.drawings.size(); ++j)
            EXPECT_FALSE(BoxesOverlapOpen(page.PageBox(i), page.PageBox(j))) << "drawings " << i << " and " << j;
    }
}

// Tool segment on A4 with grid markers along the top: the frame's box is
// [5, 205] x [5, 287] with y up, so on the page its top lies at 10 and its
// bottom at 292.
TemplateLayout ToolLayout(bool equalScales)
{
    TemplateLayout layout = A4Layout(LAYOUT_TOOLSEGMENT_STANDARD, true);
    layout.switches[TLS_GRID_MARKERS_TOP] = true;
    layout.values[TLV_SCALE_TOOL_CENTER] = 2.0;
    layout.values[TLV_SCALE_TOOL_FRONT] = equalScales ? 2.0 : 5.0;
    return layout;
}

std::vector<SDrawingSpec> ToolPage()
{
    std::vector<SDrawingSpec> page{
        {kCenter, Box(-20, 20, -30, 50)}, // 40 x 80
        {kFront, Box(-10, 30, -50, 10)},  // 40 x 60
        {kSideView, Box(0, 150, -20, 20)},
    };
    for (int i = 0; i < 5; ++i)
        page.push_back({kToolSection, Box(-15, 15, -50, 50)}); // 30 x 100
    return page;
}

// Every drawing of a tool page inside the frame, off the title block and off every other.
void ExpectToolPageApart(const SPageFixture& page, const TemplateLayout& layout)
{
    const double top = layout.PaperExtentY() - layout.GetFrameExtents().ymax;
    const BoundingBox2D frame = Box(layout.GetFrameExtents().xmin, layout.GetFrameExtents().xmax, top,
                                    top + layout.GetFrameExtents().ymax - layout.GetFrameExtents().ymin);
    for (std::size_t i = 0; i < page.drawings.size(); ++i) {
        const BoundingBox2D a = page.PageBox(i);
        EXPECT_TRUE(a.xmin >= frame.xmin && a.xmax <= frame.xmax && a.ymin >= frame.ymin && a.ymax <= frame.ymax)
            << "drawing " << i;
        EXPECT_FALSE(BoxesOverlapOpen(a, layout.GetTitleBlockExtents())) << "drawing " << i;
        for (std::size_t j = i + 1; j < page.drawings.size(); ++j)
            EXPECT_FALSE(BoxesOverlapOpen(a, page.PageBox(j))) << "drawings " << i << " and " << j;
    }
}

TEST(ToolSegmentArrangement, EqualScalesAlignViewsOnTheirOrigins)
{
    SPageFixture page(ToolPage());
    ASSERT_TRUE(SheetArrangement::ArrangePage(page.entries, ToolLayout(true), {}));
    // Both views' origins at page y 60: the centre section's top at 10, the
    // front view's at 50, reaching down to 110.
    EXPECT_DOUBLE_EQ(page.At(0).x, 5);
    EXPECT_DOUBLE_EQ(page.At(0).y, 10);
    EXPECT_DOUBLE_EQ(page.At(1).x, 45);
    EXPECT_DOUBLE_EQ(page.At(1).y, 50);
    // The side view goes below the lower of the aligned views, not just below
    // the taller one (which would put it into the front view).
    EXPECT_DOUBLE_EQ(page.At(2).x, 5);
    EXPECT_DOUBLE_EQ(page.At(2).y, 110);
    // Four cross-sections fit right of the views (x from 85), one row high.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(page.At(3 + i).x, 85 + 30.0 * i);
        EXPECT_DOUBLE_EQ(page.At(3 + i).y, 10);
    }
    // The fifth continues below the side view.
    EXPECT_DOUBLE_EQ(page.At(7).x, 5);
    EXPECT_DOUBLE_EQ(page.At(7).y, 150);
    EXPECT_TRUE(page.AllLaidOutCleared());
    ExpectToolPageApart(page, ToolLayout(true));
}

TEST(ToolSegmentArrangement, DifferentScalesPlaceViewsSideBySideFromTheTop)
{
    SPageFixture page(ToolPage());
    ASSERT_TRUE(SheetArrangement::ArrangePage(page.entries, ToolLayout(false), {}));
    EXPECT_DOUBLE_EQ(page.At(0).y, 10);
    EXPECT_DOUBLE_EQ(page.At(1).x, 45);
    EXPECT_DOUBLE_EQ(page.At(1).y, 10);
    EXPECT_DOUBLE_EQ(page.At(2).y, 90); // below the taller view
    // The cross-sections are taller than the band of the views: all five go
    // below the side view, in their order.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(page.At(3 + i).x, 5 + 30.0 * i);
        EXPECT_DOUBLE_EQ(page.At(3 + i).y, 130);
    }
    ExpectToolPageApart(page, ToolLayout(false));
}

TEST(ToolSegmentArrangement, ViewsOrSideViewLeavingTheFrameFail)
{
    struct {
        const char* what;
        std::vector<SDrawingSpec> page;
    } cases[] = {
        {"centre section too wide", {{kCenter, Box(-20, 230, -30, 50)}}},
        {"front view past the right edge", {{kCenter, Box(-20, 20, -30, 50)}, {kFront, Box(0, 170, -10, 10)}}},
        {"front view past the bottom", {{kFront, Box(0, 10, -150, 150)}}},
        {"side view too wide", {{kSideView, Box(0, 201, -10, 10)}}},
        {"side view below the frame", {{kCenter, Box(-20, 20, -30, 50)}, {kSideView, Box(0, 100, -102, 102)}}},
    };
    for (const auto& c : cases) {
        SPageFixture page(c.page);
        EXPECT_FALSE(SheetArrangement::ArrangePage(page.entries, ToolLayout(true), {})) << c.what;
    }
    // Tool cross-sections that do not all fit fail the page too (the sheet
    // continues it on a further page): one taller than the frame, or the
    // twelve of them where ten fit.
    SPageFixture tall({{kToolSection, Box(0, 10, -200, 200)}});
    EXPECT_FALSE(SheetArrangement::ArrangePage(tall.entries, ToolLayout(true), {}));
    std::vector<SDrawingSpec> crowded = ToolPage();
    for (int i = 0; i < 7; ++i)
        crowded.push_back({kToolSection, Box(-15, 15, -50, 50)});
    SPageFixture full(crowded);
    EXPECT_FALSE(SheetArrangement::ArrangePage(full.entries, ToolLayout(true), {}));
}

TEST(SPlanCounts, ReadsPassCountAndFinishedPositionsUnderTheLock)
{
    EXPECT_EQ(SPlanCounts::Read(nullptr).passCount, 0u);

    CountingPlanOwner owner;
    const SPlanCounts none = SPlanCounts::Read(&owner);
    EXPECT_EQ(none.passCount, 0u);
    EXPECT_EQ(none.lastProductPositions, 0u);

    owner.plan = std::make_unique<CKaliberplan>();
    owner.plan->SetProduct(0, new CWalzprodukt);
    auto* finished = new CWalzprodukt;
    for (int i = 0; i < 3; ++i)
        finished->AddPosition(new CWalzposition);
    owner.plan->SetProduct(2, finished);
    const SPlanCounts counts = SPlanCounts::Read(&owner);
    EXPECT_EQ(counts.passCount, 2u);
    EXPECT_EQ(counts.lastProductPositions, 3u);
    EXPECT_EQ(owner.depth, 0) << "released before placing";
    EXPECT_EQ(owner.locks, 2);
}

} // namespace
