#include "drawing/widgets/C2DContainer.h"
#include "drawing/widgets/C2DFlowLayout.h"
#include "drawing/widgets/C2DLabel.h"
#include "drawing/widgets/C2DTable.h"

#include "platform/gfx2d/CFont2D.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CImage2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

// Labels are given the address of this font, so it has to outlive every widget built in the tests.
const CFont2D kFont{"Arial", 20.0f, 0};
constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kBlack = 0xFF000000;

// A widget of a fixed size that counts what is asked of it.
class CProbe : public C2DWidget {
public:
    explicit CProbe(double w = 10, double h = 5) : size{w, h} {}
    SSize2D GetSize() const override { return size; }
    void Draw(CGraphics2D&, const DrawContext2D&) override { ++drawn; }
    void Measure(CGraphics2D&, const DrawContext2D& context) override
    {
        ++measured;
        // Only the width of the latest measure is kept; earlier ones are overwritten.
        lastWidth = context.availableWidth;
    }
    // Sets no flag itself, so an m_laidOut found true on a probe was set by the code that called
    // this.
    void UpdateLayout(CGraphics2D&) override { ++layouts; }
    bool HandleEvent(const S2DWidgetEvent& event) override
    {
        // Recorded before answering, so an event that the probe answers with false is listed too.
        events.push_back(event.kind);
        return answer;
    }

    SSize2D size;
    int measured = 0;
    int layouts = 0;
    int drawn = 0;
    double lastWidth = 0;
    bool answer = true;
    std::vector<int> events;
};

// The tag comes before the constructor arguments of W. The container receives the unique_ptr, so
// the result is a non-owning pointer that must not be used after the children are removed.
template <class W, class... Args>
W* Add(C2DContainer& container, int64_t tag, Args&&... args)
{
    return static_cast<W*>(container.AddChild(std::make_unique<W>(std::forward<Args>(args)...), tag));
}

// The column comes first, then the row. As in Add, the returned pointer does not own the widget.
template <class W, class... Args>
W* Put(C2DTable& table, uint32_t c, uint32_t r, Args&&... args)
{
    return static_cast<W*>(table.SetCellWidget(c, r, std::make_unique<W>(std::forward<Args>(args)...)));
}

// The rectangle is half-open: x1 and y1 are not counted. Any colour other than pure white is ink,
// including the pale pixels of smoothed glyph edges.
int CountInk(const CImage2D& image, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += image.GetPixel(x, y) != kWhite;
    return n;
}

class Widgets : public ::testing::Test {
protected:
    // Must stay declared before g, which is constructed on it; members are initialised in the
    // order of declaration.
    CImage2D image{400, 300};
    CGraphics2D g{image};
    DrawContext2D context;

    // CountInk compares with kWhite, so the image has to start in exactly that colour.
    void SetUp() override { image.Clear(kWhite); }
    double Width(std::string_view text) { return g.MeasureString(text, kFont).w; }
};

} // namespace

TEST_F(Widgets, LabelKeepsTextThatFitsAndTruncatesItsSize)
{
    C2DLabel label("Pass 1", kBlack, &kFont);
    label.m_position = {3, 4, 0};
    label.m_marginLeft = 2;
    label.m_marginTop = 1;
    label.Measure(g, context);
    const SRectF box = g.MeasureString("Pass 1", kFont);
    EXPECT_EQ(label.m_displayText, "Pass 1");
    // The fraction is dropped, not rounded: a text measured 61.7 wide would report 61.
    EXPECT_EQ(label.GetSize().width, std::trunc(box.w));
    EXPECT_EQ(label.GetSize().height, std::trunc(box.h));
    // The anchor is the bottom centre of the text box.
    EXPECT_EQ(label.GetAnchor().x, 3 + 2 + std::trunc(box.w) / 2);
    EXPECT_EQ(label.GetAnchor().y, 4 + 1 + std::trunc(box.h));
    // Position plus margin puts the top left corner of the text box at (3 + 2, 4 + 1) = (5, 5),
    // which is why the hit tests start from 5.
    EXPECT_TRUE(label.HitTest(5 + label.GetSize().width, 5 + label.GetSize().height)) << "far edges count";
    EXPECT_FALSE(label.HitTest(5 + label.GetSize().width + 0.01, 5));
    EXPECT_FALSE(label.HitTest(4.99, 5));
}

TEST_F(Widgets, LabelWrapsAtWordsToTheWidthItMayTake)
{
    const std::string text = "roll pass design plan";
    // The limit is what the parent has left right of the label; words and
    // spaces are measured one by one.
    C2DLabel label("alpha beta\talpha  beta", kBlack, &kFont);
    label.m_position.x = 20;
    DrawContext2D narrow;
    // The label sits at x = 20, so 20 is added to leave just the two words and one space. The
    // extra 0.5 keeps rounding from forcing an early break.
    narrow.availableWidth = 20 + Width("alpha") + Width(" ") + Width("beta") + 0.5;
    label.Measure(g, narrow);
    // The tab and the double space each come out as one space. Every line, the last included, ends
    // in a space and a newline, and that trailing space does not push the word before it to the
    // next line.
    EXPECT_EQ(label.m_displayText, "alpha beta \nalpha beta \n");
    EXPECT_EQ(label.GetSize().height, std::trunc(g.MeasureString(label.m_displayText, kFont).h));

    // A set minimum size is the limit instead; a first word wider than it starts with an empty line.
    C2DLabel sized(text, kBlack, &kFont);
    sized.m_minWidth = Width("roll") - 1;
    // The height is what makes the minimum width count as the limit; widthOnly below leaves it out
    // and is not wrapped.
    sized.m_minHeight = 1;
    sized.Measure(g, context);
    EXPECT_EQ(sized.m_displayText, "\nroll \npass \ndesign \nplan \n");

    // Only a minimum width (no height) does not count: the context's width is unlimited.
    C2DLabel widthOnly(text, kBlack, &kFont);
    widthOnly.m_minWidth = 5;
    widthOnly.Measure(g, context);
    EXPECT_EQ(widthOnly.m_displayText, text);

    // No room at all (limit 0 or below): the text stays one line.
    C2DLabel noRoom(text, kBlack, &kFont);
    noRoom.m_position.x = 500;
    DrawContext2D small;
    // 400 available minus the position 500 gives a limit of -100.
    small.availableWidth = 400;
    noRoom.Measure(g, small);
    EXPECT_EQ(noRoom.m_displayText, text);
}

TEST_F(Widgets, TableSizesColumnsAndRowsAndAlignsItsCells)
{
    C2DTable table(2, 3);
    EXPECT_EQ(table.RowCount(), 3u);
    int cells = 0;
    table.ForEachCell([&](C2DTableCell* cell) {
        EXPECT_EQ(cell->table, &table);
        ++cells;
    });
    EXPECT_EQ(cells, 6);

    CProbe* a = Put<CProbe>(table, 0, 0, 10, 4);
    a->m_marginLeft = 1;
    a->m_marginRight = 2;
    CProbe* b = Put<CProbe>(table, 0, 1, 6, 8);
    CProbe* c = Put<CProbe>(table, 1, 1, 20, 2);
    c->m_marginTop = 3;
    table.Cell(0, 1)->horizontalAlignment = C2DTableCell::ALIGN_FAR;
    table.Cell(1, 1)->verticalAlignment = C2DTableCell::ALIGN_CENTER;
    // Row 2 is empty, cell (1, 0) too: they add nothing.
    EXPECT_EQ(table.SetCellWidget(2, 0, std::make_unique<CProbe>()), nullptr);

    table.m_position = {100, 50, 7};
    table.m_marginLeft = 5;
    table.m_marginTop = 1;
    Paint(table, g, context);
    // Column 0 takes its widest cell with margins: a needs 1 + 10 + 2 = 13, b only 6. Column 1
    // holds just c, 20 wide.
    EXPECT_EQ(table.m_columnWidths, (std::vector<double>{13, 20}));
    // Row 1 is max(8, 3 + 2) = 8: the top margin of c is counted but b is still taller.
    EXPECT_EQ(table.m_rowHeights, (std::vector<double>{4, 8, 0}));
    EXPECT_EQ(table.GetSize().width, 33);
    EXPECT_EQ(table.GetSize().height, 12);

    // The table's own margins shift the cells: 100 + 5 and 50 + 1. The left margin of a is part of
    // the column width but not of its position.
    EXPECT_EQ(a->m_position, (CVertex{105, 51, 7}));
    EXPECT_EQ(b->m_position, (CVertex{105 + 13 - 6, 55, 7}));
    // Centring uses the bare height of c: 55 + 3 = 58, without its top margin of 3.
    EXPECT_EQ(c->m_position, (CVertex{118, 55 + (8 - 2) / 2.0, 7}));
    // Measured once by the table, once by their own paint; each laid out and drawn.
    for (CProbe* p : {a, b, c}) {
        EXPECT_EQ(p->measured, 2);
        EXPECT_EQ(p->drawn, 1);
        EXPECT_TRUE(p->m_laidOut);
    }

    C2DTable none(0, 0);
    Paint(none, g, context);
    EXPECT_EQ(none.GetSize().width, 0);
    EXPECT_EQ(none.RowCount(), 0u);
}

TEST_F(Widgets, ContainerSizeCountsPresetMinimumAndEveryChild)
{
    C2DContainer box;
    box.m_presetWidth = 5;
    box.m_presetHeight = 5;
    box.m_minWidth = 30;
    box.m_minHeight = 40;
    // The minimum sizes have no effect until their flag is set, and each axis has its own flag.
    EXPECT_EQ(box.GetSize().width, 5);
    box.m_sizeFlags = C2DWidget::SIZE_MIN_WIDTH;
    EXPECT_EQ(box.GetSize().width, 30);
    EXPECT_EQ(box.GetSize().height, 5);
    box.m_sizeFlags |= C2DWidget::SIZE_MIN_HEIGHT;
    EXPECT_EQ(box.GetSize().height, 40);

    CProbe* child = Add<CProbe>(box, 1, 10, 10);
    child->m_position = {50, 35, 0};
    child->m_marginRight = 100; // margins are not counted
    child->m_visible = false;   // an invisible child still counts
    // The child's far edges, 50 + 10 and 35 + 10, now exceed the minimums of 30 and 40. Counting
    // the margin would give 160.
    EXPECT_EQ(box.GetSize().width, 60);
    EXPECT_EQ(box.GetSize().height, 45);
    EXPECT_EQ(box.Children()[0].tag, 1);
    EXPECT_EQ(box.AddChild(nullptr, 2), nullptr);
    EXPECT_EQ(box.Children().size(), 1u);
}

TEST_F(Widgets, FlowLayoutStacksChildrenWithTheirMargins)
{
    for (int32_t direction : {int32_t{0}, int32_t{C2DFlowLayout::DIRECTION_HORIZONTAL}}) {
        C2DContainer box;
        box.m_position = {10, 20, 0};
        box.m_marginLeft = 99; // the container's own margins are not added
        box.SetLayoutManager(std::make_unique<C2DFlowLayout>(direction));
        CProbe* a = Add<CProbe>(box, 0, 10, 5);
        a->m_marginBottom = 2;
        a->m_marginRight = 3;
        CProbe* b = Add<CProbe>(box, 0, 4, 4);
        b->m_marginTop = 1;
        CProbe* c = Add<CProbe>(box, 0, 1, 1);
        Paint(box, g, context);
        if (direction == C2DFlowLayout::DIRECTION_HORIZONTAL) {
            // a takes 10 + 3 along the row, so b starts at 10 + 13 = 23, and c at 23 + 4 = 27. The
            // top margin of b does not move it across the flow.
            EXPECT_EQ(b->m_position, (CVertex{23, 20, 0}));
            EXPECT_EQ(c->m_position, (CVertex{27, 20, 0}));
        } else {
            // b starts at 20 + 5 + 2 = 27. Its own top margin is not in its position but does move
            // the next child: 27 + 1 + 4 = 32.
            EXPECT_EQ(b->m_position, (CVertex{10, 27, 0}));
            EXPECT_EQ(c->m_position, (CVertex{10, 32, 0}));
        }
        EXPECT_EQ(a->m_position, (CVertex{10, 20, 0}));
    }
}

TEST_F(Widgets, LayoutIsLazyUntilSomethingChanges)
{
    C2DContainer box;
    box.SetLayoutManager(std::make_unique<C2DFlowLayout>(0));
    CProbe* shown = Add<CProbe>(box, 0);
    CProbe* hidden = Add<CProbe>(box, 0);
    CProbe* invisible = Add<CProbe>(box, 0);
    hidden->m_hidden = true;
    invisible->m_visible = false;
    context.availableWidth = 123;

    Paint(box, g, context);
    EXPECT_TRUE(box.m_laidOut);
    EXPECT_EQ(box.m_drawContext.availableWidth, 123);
    EXPECT_EQ(shown->lastWidth, 123);
    // The container measures every child, then each visible child measures again at its paint.
    EXPECT_EQ(shown->measured, 2);
    EXPECT_EQ(shown->drawn, 1);
    // A hidden child goes through measure and layout like a shown one and only its drawing is left
    // out, whereas an invisible child is not laid out at all.
    EXPECT_EQ(hidden->measured, 2);
    EXPECT_EQ(hidden->layouts, 1);
    EXPECT_EQ(hidden->drawn, 0);
    EXPECT_EQ(invisible->drawn, 0);
    EXPECT_FALSE(invisible->m_laidOut);

    Paint(box, g, context);
    EXPECT_EQ(shown->measured, 2) << "nothing changed: no new measure";
    EXPECT_EQ(shown->drawn, 2);

    Add<CProbe>(box, 0);
    EXPECT_FALSE(box.m_laidOut);
    Paint(box, g, context);
    // Adding a child made the layout stale, so this paint repeats both measures: 2 + 2.
    EXPECT_EQ(shown->measured, 4);

    box.RemoveAllChildren();
    EXPECT_TRUE(box.Children().empty());
    EXPECT_FALSE(box.m_laidOut);
    Paint(box, g, context);

    // The paint keeps the graphics' world transform.
    CProbe single;
    g.TranslateTransform(5, 6);
    Paint(single, g, context);
    EXPECT_EQ(single.m_transform, (SMatrix2D{1, 0, 0, 1, 5, 6}));
}

TEST_F(Widgets, ContainerTracksTheChildUnderThePointer)
{
    C2DContainer box;
    CProbe* left = Add<CProbe>(box, 0, 10, 10);
    CProbe* right = Add<CProbe>(box, 0, 10, 10);
    right->m_position = {20, 0, 0};
    right->m_visible = false; // invisible children still take part in hit tests

    S2DWidgetEvent move{1, 10, 10, {}};
    EXPECT_TRUE(box.HandleEvent(move)); // the far corner of the left child
    // The container sends an enter event (9) of its own before passing on the move (1).
    EXPECT_EQ(left->events, (std::vector<int>{9, 1}));
    EXPECT_EQ(box.Hovered(), left);

    move.x = 25;
    EXPECT_TRUE(box.HandleEvent(move));
    // Moving to x = 25 lands in the right child, so the left one gets a leave event (10) and no
    // move.
    EXPECT_EQ(left->events, (std::vector<int>{9, 1, 10}));
    EXPECT_EQ(right->events, (std::vector<int>{9, 1}));

    // An enter event is not forwarded a second time.
    S2DWidgetEvent enter{9, 5, 5, {}};
    EXPECT_TRUE(box.HandleEvent(enter));
    EXPECT_EQ(left->events, (std::vector<int>{9, 1, 10, 9}));
    EXPECT_EQ(right->events, (std::vector<int>{9, 1, 10}));

    // Off every child: the hovered child leaves and its answer is the container's.
    left->answer = false;
    // x = 15 lies in the gap between the children, which span 0 to 10 and 20 to 30.
    move.x = 15;
    EXPECT_FALSE(box.HandleEvent(move));
    EXPECT_EQ(left->events.back(), 10);
    EXPECT_EQ(box.Hovered(), nullptr);
    EXPECT_FALSE(box.HandleEvent(S2DWidgetEvent{10, 0, 0, {}}));

    // Children removed while hovered are forgotten: the leave event reaches no one.
    move.x = 5;
    // Hovers the left child again, so that the removal below happens while it is the hovered one.
    box.HandleEvent(move);
    box.RemoveAllChildren();
    EXPECT_EQ(box.Hovered(), nullptr);
    EXPECT_FALSE(box.HandleEvent(S2DWidgetEvent{10, 0, 0, {}}));
}

TEST_F(Widgets, InformationPageDrawsIntoAnImage)
{
    // A caption above a table of texts, flowing downwards, in millimetres at 2 pixels each.
    C2DContainer page;
    page.m_position = {5, 5, 0};
    page.SetLayoutManager(std::make_unique<C2DFlowLayout>(0));
    C2DLabel* caption = Add<C2DLabel>(page, 0, "Calibration plan", kBlack, &kFont);
    caption->m_marginBottom = 4;
    C2DTable* table = Add<C2DTable>(page, 0, 2u, 2u);
    const char* texts[] = {"Pass", "Width", "1", "42.5"};
    for (uint32_t i = 0; i < 4; ++i) {
        // Fills row by row: i = 2, the text "1", goes to column 0 of row 1.
        C2DLabel* cell = Put<C2DLabel>(*table, i % 2, i / 2, texts[i], kBlack, &kFont);
        cell->m_marginRight = 5;
    }
    table->Cell(1, 1)->horizontalAlignment = C2DTableCell::ALIGN_FAR;
    C2DLabel* setupFont = Add<C2DLabel>(page, 0, "setup font", 0xFF0000FF, nullptr);

    g.ScaleTransform(2, 2);
    Paint(page, g, context);
    EXPECT_EQ(g.GetLastStatus(), EGfxStatus::Ok);

    EXPECT_EQ(table->m_position.y, 5 + caption->GetSize().height + 4);
    EXPECT_GT(setupFont->GetSize().width, 0);
    // Positions are in page units; the scale of 2 set above turns them into pixels.
    const int captionTop = static_cast<int>(2 * caption->m_position.y);
    const int captionBottom = static_cast<int>(2 * (caption->m_position.y + caption->GetSize().height));
    EXPECT_GT(CountInk(image, 0, captionTop, 400, captionBottom), 50);
    const int tableTop = static_cast<int>(2 * table->m_position.y);
    EXPECT_GT(CountInk(image, 0, tableTop, 400, tableTop + static_cast<int>(2 * table->GetSize().height)), 50);
    // The page starts at 5 * 2 = 10 pixels; rows 0 to 8 are checked, which leaves row 9 for
    // smoothed edges.
    EXPECT_EQ(CountInk(image, 0, 0, 400, 9), 0) << "nothing above the page position";

    std::string dir = (std::filesystem::temp_directory_path() / "ks-widgets-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so dir holds the real path afterwards. The
    // assertion ends the test here on failure, since the steps below need that folder.
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    std::string error;
    EXPECT_TRUE(image.SavePng(std::filesystem::path(dir) / "info.png", &error)) << error;
    EXPECT_GT(std::filesystem::file_size(std::filesystem::path(dir) / "info.png"), 100u);
    std::filesystem::remove_all(dir);
}

TEST_F(Widgets, AFailingDrawCallLeavesItsStatusAndDrawingGoesOn)
{
    C2DContainer page;
    C2DLabel* broken = Add<C2DLabel>(page, 0, "lost", kBlack, &kFont);
    C2DLabel* good = Add<C2DLabel>(page, 0, "kept", kBlack, &kFont);
    // The container has no layout manager, so the positions set by hand stay as they are and the
    // NaN reaches the draw call.
    broken->m_position = {std::numeric_limits<double>::quiet_NaN(), 0, 0};
    good->m_position = {10, 100, 0};
    Paint(page, g, context);
    // The error of the first label is still reported although the second one was drawn.
    EXPECT_EQ(g.GetLastStatus(), EGfxStatus::InvalidParameter);
    EXPECT_GT(CountInk(image, 0, 100, 400, 130), 20);

    // A graphics without a target: every call fails, nothing breaks.
    CImage2D none(0, 0);
    CGraphics2D nowhere(none);
    C2DContainer other;
    Add<C2DLabel>(other, 0, "x", kBlack, &kFont);
    Paint(other, nowhere, context);
    EXPECT_EQ(nowhere.GetLastStatus(), EGfxStatus::WrongState);
    // Measuring fails as well without a target, so the label ends up with no width.
    EXPECT_EQ(other.Children()[0].widget->GetSize().width, 0);
}
