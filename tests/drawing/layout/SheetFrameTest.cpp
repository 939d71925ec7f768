// Frame, page border, staple marker and folding marks, checked against
// positions worked out by hand for the standard paper sizes.

#include "SheetPartTestHelpers.h"

#include <algorithm>
#include <limits>

namespace {

// One row of expected results. The portrait size and the flag go into BareSheet; the remaining
// values are what the layout must produce, with width and height swapped for landscape.
struct SPaperCase {
    const char* name;
    double width, height; // portrait
    bool landscape;
    double W, H;          // paper along x and y
    int columns, rows;    // zone fields
};

// With 5 mm taken off each edge, the zone counts here give fields of about 47.8 to 52 mm: A4
// portrait has (210 - 10) / 4 = 50 across and (297 - 10) / 6 = 47.8 up.
constexpr SPaperCase kPapers[] = {
    {"A4 portrait", 210.0, 297.0, false, 210.0, 297.0, 4, 6},
    {"A4 landscape", 210.0, 297.0, true, 297.0, 210.0, 6, 4},
    {"A3 landscape", 297.0, 420.0, true, 420.0, 297.0, 8, 6},
    {"A1 landscape", 594.0, 841.0, true, 841.0, 594.0, 16, 12},
    {"A0 portrait", 841.0, 1189.0, false, 841.0, 1189.0, 16, 24},
};

// Collects the first string of each sheet text in the order SheetTexts returns them. The tests
// index into this list, so a change in drawing order shows up as a failure. The strings are copies
// and stay valid after the part is gone.
std::vector<std::string> Labels(const CSchablone& part)
{
    std::vector<std::string> out;
    for (const CBemText* t : SheetTexts(part))
        out.push_back(t->texts[0]);
    return out;
}

} // namespace

TEST(SheetFrame, PaperSizeGivesOutlineBorderAndZoneCounts)
{
    for (const SPaperCase& c : kPapers) {
        SCOPED_TRACE(c.name);
        TemplateLayout layout = BareSheet(c.width, c.height, c.landscape);
        // Markers on just two sides make each label appear once, so the label count below is
        // simply columns + rows.
        layout.switches[TLS_GRID_MARKERS_TOP] = true;
        layout.switches[TLS_GRID_MARKERS_LEFT] = true;

        const auto border = layout.BuildPageBorder();
        EXPECT_EQ(border->kind, TEMPLATE_PAGE_BORDER);
        EXPECT_EQ(border->name, "PAGE_BORDER");
        // The origin is the paper's lower left corner, so the maximum corner equals the paper size
        // in its chosen orientation.
        const BoundingBox2D paper = border->GetBoundingBox(false);
        EXPECT_NEAR(paper.xmin, 0.0, 1e-9);
        EXPECT_NEAR(paper.ymin, 0.0, 1e-9);
        EXPECT_NEAR(paper.xmax, c.W, 1e-9);
        EXPECT_NEAR(paper.ymax, c.H, 1e-9);

        const auto frame = layout.BuildFrame();
        EXPECT_EQ(frame->kind, TEMPLATE_FRAME);
        EXPECT_EQ(frame->name, "FRAME");
        const std::vector<SSheetLine> lines = SheetLines(*frame);
        // The border line at 5 mm, thick on every edge.
        for (auto [ax, ay, bx, by] : {std::array{5.0, 5.0, c.W - 5, 5.0}, std::array{c.W - 5, 5.0, c.W - 5, c.H - 5},
                                      std::array{c.W - 5, c.H - 5, 5.0, c.H - 5}, std::array{5.0, c.H - 5, 5.0, 5.0}})
            EXPECT_EQ(CountLines(lines, ax, ay, bx, by), 1);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const SSheetLine& l) { return l.lineType == 2; }), 4);

        // Top numbers 1..columns, left letters A.. for every row.
        const std::vector<std::string> labels = Labels(*frame);
        // This has to be an ASSERT because the lines below index into the list. A failure leaves
        // the whole test, so the remaining paper sizes are not run.
        ASSERT_EQ(labels.size(), static_cast<std::size_t>(c.columns + c.rows));
        EXPECT_EQ(labels[0], "A");
        // The left letters come before the top numbers, so the first number sits at index rows:
        // for A4 portrait labels[6] is "1" and the last, labels[9], is "4".
        EXPECT_EQ(labels[static_cast<std::size_t>(c.rows)], "1");
        EXPECT_EQ(labels.back(), std::to_string(c.columns));
        // With 8 rows or fewer, index 8 would already be a number; on A4 portrait it is "3".
        if (c.rows > 8) {
            EXPECT_EQ(labels[8], "J") << "I is left out";
        }
        if (c.rows == 24) {
            EXPECT_EQ(labels[21], "W");
            EXPECT_EQ(labels[22], "AA");
            EXPECT_EQ(labels[23], "BB");
        }
        for (const SSheetLine& l : lines)
            EXPECT_EQ(l.color, 0x01000018u);
    }
}

TEST(SheetFrame, A3WithAllMarkersKeepsTheZonesOffTheTitleBlock)
{
    TemplateLayout layout = BareSheet(297.0, 420.0, true);
    for (TemplateLayoutSwitch s : {TLS_SHOW_TITLE_BLOCK, TLS_SHOW_FRAME, TLS_GRID_MARKERS_TOP, TLS_GRID_MARKERS_BOT,
                                   TLS_GRID_MARKERS_LEFT, TLS_GRID_MARKERS_RIGHT})
        layout.switches[s] = true;
    const auto frame = layout.BuildFrame();
    const std::vector<SSheetLine> lines = SheetLines(*frame);

    // Title block 129.54 x 38.07 in the corner: its left edge at 285.46, top at 43.07.
    const double xTB = 420.0 - 5.0 - 129.54, yTB = 5.0 + 38.07;
    // Zones divide the area inside the 5 mm border, not the inner frame: 420 - 10 = 410 gives
    // 51.25 mm per column, 297 - 10 = 287 gives 47.83 mm per row.
    const double zw = 410.0 / 8, zh = 287.0 / 6;
    // Inner frame at 10 mm, open around the title block.
    EXPECT_EQ(CountLines(lines, xTB, 10, 10, 10), 1);
    EXPECT_EQ(CountLines(lines, 10, 10, 10, 287), 1);
    EXPECT_EQ(CountLines(lines, 10, 287, 410, 287), 1);
    EXPECT_EQ(CountLines(lines, 410, 287, 410, yTB), 1);
    // Ticks: left 5, right 5 (row A beside the block has none anyway), top 7, bottom 5 (columns 2 to 6).
    int ticks = 0;
    // Ticks are recognised by their length alone, the 5 mm between border and inner frame,
    // together with line type 1. Another 5 mm line of that type would be counted too.
    for (const SSheetLine& l : lines)
        ticks += std::fabs(std::hypot(l.x1 - l.x0, l.y1 - l.y0) - 5.0) < 1e-9 && l.lineType == 1 ? 1 : 0;
    EXPECT_EQ(ticks, 22);
    EXPECT_EQ(CountLines(lines, 5, 5 + zh, 10, 5 + zh), 1);
    // The tick between rows A and B lies at y = 52.83, above the block's top at 43.07, so the
    // right side keeps it.
    EXPECT_EQ(CountLines(lines, 410, 5 + zh, 415, 5 + zh), 1);
    // Column 6 starts at x = 261.25, left of the block's edge at 285.46, while column 7 starts at
    // 312.5. The centre of column 6 is at 286.875, past that edge, so it has a tick but no bottom
    // number.
    EXPECT_EQ(CountLines(lines, 5 + 5 * zw, 10, 5 + 5 * zw, 5), 1);  // column 6 starts left of the block
    EXPECT_EQ(CountLines(lines, 5 + 6 * zw, 10, 5 + 6 * zw, 5), 0);  // column 7 starts over it
    EXPECT_EQ(CountLines(lines, 5 + 7 * zw, 287, 5 + 7 * zw, 292), 1);

    // Labels: 6 left, 5 right (B to F), 8 top, 5 bottom (6's number would run into the block).
    const std::vector<const CBemText*> texts = SheetTexts(*frame);
    // The texts are pointers taken from the frame, so the frame must stay alive while they are
    // read. The count is asserted first because fixed indices follow.
    ASSERT_EQ(texts.size(), 24u);
    const std::vector<std::string> labels = Labels(*frame);
    // Labels go row by row, left then right, and then column by column, top then bottom. A, 6, 7
    // and 8 appear once because their partner on the right or bottom edge is missing.
    const std::vector<std::string> expected = {"A", "B", "B", "C", "C", "D", "D", "E", "E", "F", "F", "1",
                                               "1", "2", "2", "3", "3", "4", "4", "5", "5", "6", "7", "8"};
    EXPECT_EQ(labels, expected);
    // Labels sit midway in the 5 mm strip, here (5 + 10) / 2, and 1.34 below the centre of their
    // field: 5 + 23.92 - 1.34 = 27.58 for the left "A".
    EXPECT_NEAR(texts[0]->position.x, 7.5, 1e-9);
    EXPECT_NEAR(texts[0]->position.y, 5 + zh / 2 - 1.34, 1e-9);
    EXPECT_NEAR(texts[2]->position.x, 412.5, 1e-9);
    EXPECT_NEAR(texts[2]->position.y, 5 + 1.5 * zh - 1.34, 1e-9);
    EXPECT_NEAR(texts[11]->position.x, 5 + zw / 2, 1e-9); // top "1"
    EXPECT_NEAR(texts[11]->position.y, 287 + 2.5 - 1.34, 1e-9);
    EXPECT_NEAR(texts[12]->position.y, 10 - 2.5 - 1.34, 1e-9); // bottom "1"
    for (const CBemText* t : texts) {
        EXPECT_EQ(t->style.textAlign, 30u);
        EXPECT_EQ(t->alignWord, 30);
        EXPECT_DOUBLE_EQ(t->style.textHeight, 4.0);
        EXPECT_EQ(t->style.color, 0x01000017u);
        EXPECT_EQ(t->items.size(), 1u);
    }
}

TEST(SheetFrame, WithoutMarkersOnlyTheBorderOrTheDoubleFrame)
{
    TemplateLayout layout = BareSheet(210.0, 297.0, false);
    auto frame = layout.BuildFrame();
    EXPECT_EQ(SheetLines(*frame).size(), 4u);
    EXPECT_TRUE(frame->annotations.empty());

    // Double frame: paper outline, border and the inner frame (without a title block its ends reach the border).
    layout.switches[TLS_DOUBLE_FRAME] = true;
    // The switches are read at each build, so the same layout gives a new part after a change.
    frame = layout.BuildFrame();
    const std::vector<SSheetLine> lines = SheetLines(*frame);
    EXPECT_EQ(lines.size(), 4u + 4u + 4u);
    EXPECT_TRUE(frame->annotations.empty());
    EXPECT_EQ(CountLines(lines, 0, 0, 210, 0), 1);
    // The open ends use the title block's corner. With no block its size counts as zero, so the
    // bottom line starts at 210 - 5 = 205 and the right line ends at y = 5.
    EXPECT_EQ(CountLines(lines, 205, 10, 10, 10), 1);
    EXPECT_EQ(CountLines(lines, 200, 287, 200, 5), 1);
}

TEST(SheetPageBorder, UsableAreaLeavesOutTheTitleBlock)
{
    TemplateLayout layout = BareSheet(297.0, 420.0, true);
    auto border = layout.BuildPageBorder();
    std::vector<SSheetLine> lines = SheetLines(*border);
    // Four lines outline the paper and four enclose the usable area; line type 6 marks the latter.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(CountLines(lines, 5, 5, 415, 5), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const SSheetLine& l) { return l.lineType == 6; }), 4);

    layout.switches[TLS_SHOW_TITLE_BLOCK] = true;
    // Left markers move only the left edge inwards, from 5 to 10 mm; the right edge stays at 415
    // and the top at 292.
    layout.switches[TLS_GRID_MARKERS_LEFT] = true;
    border = layout.BuildPageBorder();
    lines = SheetLines(*border);
    // Cutting the block out of the corner turns the rectangle into an L shape, which has six edges
    // instead of four.
    ASSERT_EQ(lines.size(), 4u + 6u);
    const double xTB = 415.0 - 129.54, yTB = 43.07;
    EXPECT_EQ(CountLines(lines, 10, 5, xTB, 5), 1);
    EXPECT_EQ(CountLines(lines, xTB, 5, xTB, yTB), 1);
    EXPECT_EQ(CountLines(lines, xTB, yTB, 415, yTB), 1);
    EXPECT_EQ(CountLines(lines, 415, yTB, 415, 292), 1);
    for (const SSheetLine& l : lines) {
        EXPECT_EQ(l.color, 0x01000018u);
        EXPECT_EQ(l.lineType, l.Joins(0, 0, 420, 0) || l.Joins(420, 0, 420, 297) || l.Joins(420, 297, 0, 297) ||
                                      l.Joins(0, 297, 0, 0)
                                  ? 1
                                  : 6);
    }
}

TEST(SheetStapleMarker, FilingLineAndPunchMarksUpToA4Height)
{
    // A4 portrait: line up to the frame's top (292), one mark at 148.5.
    auto marker = BareSheet(210.0, 297.0, false).BuildStapleMarker();
    EXPECT_EQ(marker->kind, TEMPLATE_STAPLE_MARKER);
    EXPECT_EQ(marker->name, "STAPLE_MARKER");
    std::vector<SSheetLine> lines = SheetLines(*marker);
    // The second mark would be at 297, above the line's end at 292, so only the one at 148.5 is
    // expected.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(CountLines(lines, 20, 5, 20, 292), 1);
    EXPECT_EQ(CountLines(lines, 5, 148.5, 20, 148.5), 1);

    // A1 landscape with a double frame: the line stops at 297 and both marks are drawn.
    TemplateLayout layout = BareSheet(594.0, 841.0, true);
    layout.switches[TLS_DOUBLE_FRAME] = true;
    lines = SheetLines(*layout.BuildStapleMarker());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(CountLines(lines, 20, 10, 20, 297), 1);
    EXPECT_EQ(CountLines(lines, 10, 148.5, 20, 148.5), 1);
    EXPECT_EQ(CountLines(lines, 10, 297, 20, 297), 1);
    for (const SSheetLine& l : lines) {
        EXPECT_EQ(l.lineType, 1);
        EXPECT_EQ(l.color, 0x01000018u);
    }
}

TEST(SheetCutAndBend, FoldPositionsPerPaperWidth)
{
    struct SCase {
        double width, height;
        bool landscape;
        // Positions are listed in drawing order, since the vectors are compared element by
        // element. On the two widest sheets they step 190 mm in from the right edge, and the
        // stretch left before 210 is halved: 841 gives 651 and 461, then (461 + 210) / 2 = 335.5.
        std::vector<double> folds;
    };
    const SCase cases[] = {
        {210.0, 297.0, false, {}},
        {297.0, 420.0, true, {125.0, 230.0}},
        {420.0, 594.0, true, {210.0, 402.0}}, // 594 falls below 594.1
        {594.0, 841.0, true, {651.0, 461.0, 335.5, 210.0}},
        {841.0, 1189.0, true, {999.0, 809.0, 619.0, 429.0, 319.5, 210.0}},
    };
    for (const SCase& c : cases) {
        TemplateLayout layout = BareSheet(c.width, c.height, c.landscape);
        const double W = layout.PaperExtentX(), H = layout.PaperExtentY();
        SCOPED_TRACE(testing::Message() << "W " << W);
        const auto part = layout.BuildCutAndBend();
        EXPECT_EQ(part->kind, TEMPLATE_CUT_AND_BEND);
        EXPECT_EQ(part->name, "CUT_AND_BEND");
        const std::vector<SSheetLine> lines = SheetLines(*part);
        std::vector<double> bottom, top;
        for (const SSheetLine& l : lines) {
            // Fold marks run from the paper edge inwards, so the start point tells bottom from
            // top. The mark at x = 20 is left out here and checked separately below; the top has
            // no such exception, so a mark there would fail the comparison.
            if (l.x0 == l.x1 && l.y0 == 0.0 && l.y1 == 4.0 && l.x0 != 20.0)
                bottom.push_back(l.x0);
            if (l.x0 == l.x1 && l.y0 == H && l.y1 == H - 4.0)
                top.push_back(l.x0);
        }
        EXPECT_EQ(bottom, c.folds);
        EXPECT_EQ(top, c.folds);
        EXPECT_EQ(CountLines(lines, 20, 0, 20, 4), c.folds.empty() ? 0 : 1);
        EXPECT_EQ(CountLines(lines, 0, 0, W, 0), 1) << "paper outline";
        for (const SSheetLine& l : lines) {
            EXPECT_EQ(l.lineType, 1);
            EXPECT_EQ(l.color, 0x01000018u);
        }
    }
}

TEST(SheetCutAndBend, HorizontalAndCornerFolds)
{
    // A4 portrait: nothing but the outline.
    EXPECT_EQ(SheetLines(*BareSheet(210.0, 297.0, false).BuildCutAndBend()).size(), 4u);

    // A1 landscape (841 x 594): one horizontal fold at 297 and the corner fold's two ends.
    TemplateLayout layout = BareSheet(594.0, 841.0, true);
    std::vector<SSheetLine> lines = SheetLines(*layout.BuildCutAndBend());
    EXPECT_EQ(CountLines(lines, 0, 297, 4, 297), 1);
    EXPECT_EQ(CountLines(lines, 837, 297, 841, 297), 1);
    // 594 is a multiple of 297 but also the sheet's top edge, so no fold belongs there.
    EXPECT_EQ(CountLines(lines, 0, 594, 4, 594), 0);
    // The corner fold runs from (0, 297) to (105, 594) and only its ends are drawn. The lower end
    // spans 5 mm in x and rises 297 * 5 / 105 = 14.14; the upper end spans the last 5 mm in y,
    // starting at x = 103.23.
    EXPECT_EQ(CountLines(lines, 0, 297, 5, 297 + 297.0 * 5 / 105), 1);
    EXPECT_EQ(CountLines(lines, 105.0 * 292 / 297, 589, 105, 594), 1);
    // Outline, bottom folds, the mark at 20, top folds, horizontal fold ends and corner fold ends,
    // 17 lines in all.
    EXPECT_EQ(lines.size(), 4u + 4u + 1u + 4u + 2u + 2u);

    // A0 portrait (841 x 1189): folds every 297 mm, the last 1 mm below the top edge.
    lines = SheetLines(*BareSheet(841.0, 1189.0, false).BuildCutAndBend());
    for (double y : {297.0, 594.0, 891.0, 1188.0})
        EXPECT_EQ(CountLines(lines, 0, y, 4, y), 1) << y;

    // A shown double frame draws the outline itself.
    layout.switches[TLS_SHOW_FRAME] = true;
    layout.switches[TLS_DOUBLE_FRAME] = true;
    lines = SheetLines(*layout.BuildCutAndBend());
    EXPECT_EQ(CountLines(lines, 0, 0, 841, 0), 0);
    // The double frame switch alone is not enough to drop the outline: with the frame hidden, the
    // folding marks must bring their own.
    layout.switches[TLS_SHOW_FRAME] = false;
    EXPECT_EQ(CountLines(SheetLines(*layout.BuildCutAndBend()), 0, 0, 841, 0), 1);
}

TEST(SheetCutAndBend, HostilePaperSizeStaysBounded)
{
    // The paper size is read from the project file as it stands.
    for (double size : {1e300, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(size);
        const TemplateLayout layout = BareSheet(size, size, true);
        // The limits are ceilings, not exact counts. Stepping 297 mm at a time up to 1e300 or
        // infinity would practically never end, and comparisons with NaN are false, so a simple
        // upper limit check may not catch it.
        EXPECT_LT(SheetLines(*layout.BuildCutAndBend()).size(), 5000u);
        EXPECT_LT(SheetLines(*layout.BuildFrame()).size(), 10u);
    }
}
