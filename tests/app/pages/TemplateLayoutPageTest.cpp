/*
 * Checks the page that edits the layout of a project's drawing sheet: paper, visible elements,
 * scales, line widths, annotation and frame. An edit goes from the row through the pane into the
 * layout held by the document, which the tests read back directly. A change reports hint 4 and
 * names the pending undo step, while an edit without effect reports 0. The paper rows depend on
 * each other, so they get a test of their own that follows size, name and orientation through a
 * chain of edits.
 */
#include "tests/app/pages/PageTestSupport.h"

#include "app/pages/CSelectedTemplateLayout.h"

#include "drawing/layout/TemplateLayout.h"

namespace {

using namespace pagetest;
using LayoutPage = CSelectedTemplateLayout;

class TemplateLayoutPage : public PageTest {
  protected:
    void SetUp() override
    {
        PageTest::SetUp();
        m_doc = NewProject();
        ASSERT_NE(m_doc, nullptr);
        // Adds template events to the fixture's event list together with the document id, so a
        // test can compare number, order and origin of the events in one step.
        m_handlers.push_back(CEventManager::GetInstance().AddScopedHandler<CTemplateChangedEvent>(
            [this](CTemplateChangedEvent* e) {
                m_events.push_back({"Template", e->GetObjectKind(), e->GetDocumentId(), 0, 0});
            }));
    }
    // Fetched from the document on each call and read-only, so the tests can change the layout
    // only by way of the page.
    const TemplateLayout& Layout() { return m_doc->GetTemplateSheet().GetLayout(); }
    // The text a row shows, which may differ from the stored value: in landscape the width row
    // shows the paper's stored height.
    std::string Text(std::uint64_t id) { return RowValueText(Row(id).Value()); }

    CKestrovaDoc* m_doc = nullptr;
};

// The default project's layout: DIN A1 in landscape, the calibration plan cold.
TEST_F(TemplateLayoutPage, ShowsTheLayoutsRows)
{
    ASSERT_TRUE(Show(Ident(LayoutPage::kKind, *m_doc)));
    EXPECT_EQ(m_window.toolbar, 0);
    // Combo entries are written as text:number, and the number is the item's value. Paper names
    // give the short side first, so DIN A1 594 x 841 in landscape shows a width of 841 and a
    // height of 594.
    EXPECT_EQ(Grid().Dump(), R"dump(group "Paper" =  #0
  combo "Paper size" = DIN A1 594 x 841 mm #219 {User defined:0,DIN A4 210 x 297 mm:1,DIN A3 297 x 420 mm:2,DIN A2 420 x 594 mm:3,DIN A1 594 x 841 mm:4,DIN A0 841 x 1189 mm:5,ISO 2A 1189 x 1681 mm:6,ISO B4 250 x 353 mm:7,ISO B3 353 x 500 mm:8,DIN C4 229 x 324 mm:9,DIN C3 324 x 458 mm:10,JIS B4 257 x 364 mm:11,JIS B3 364 x 515 mm:12,Inch 7.25 x 10.5 - Executive:13,Inch 8.5 x 11 - Letter:14,Inch 8.5 x 12 - Fanfold German Std:15,Inch 8.5 x 13 - Folio:16,Inch 8.5 x 14 - Legal:17,Inch 8.5 x 15 - Fanfold US Std:18,Inch 9 x 12 - Arch A:19,Inch 10 x 14:20,Inch 11 x 17 - B  Ledger:21,Inch 12 x 15 - Fanfold:22,Inch 12 x 18 - Arch B:23,Inch 13 x 19 - Super A3/B:24,Inch 17 x 22 - C size sheet:25,Inch 22 x 34 - D size sheet:26,Inch 34 x 44 - E size sheet:27,Inch 28 x 40 - F size sheet:28,Inch 28 x 44 - H size sheet:29,Inch 34 x 55 - J size sheet:30,Inch 40 x 55 - K size sheet:31}
  number "Width of paper" = 841 mm #220
  number "Height of paper" = 594 mm #221
  combo "Orientation" = Landscape #222 {Portrait:0,Landscape:1}
group "Elements" =  #0
  group "Select passes" =  #0
    check "Pass 1" = 1 #223
    check "Pass 2" = 1 #224
    check "Pass 3" = 1 #225
    check "Pass 4" = 1 #226
    check "Pass 5" = 1 #227
  combo "Predefined layout" = Calibration plan cold #228 {Finished part warm:3,Finished part cold:4,Roller products warm:5,Roller products cold:6,Calibration plan warm:7,Calibration plan cold:8}
  group "Titleblock and frame components" =  #0
    check "Titleblock" = 1 #239
    check "Drawing frame" = 1 #240
    check "Page border line" = 0 #242
group "Scale" =  #0
  group "Roller product" =  #0
    number "Side view" = 1 #245
    number "Cross-sections" = 1 #246
group "Lines" =  #0
  number "Solid border" = 0.7 mm #249
  number "Help lines" = 0.3 mm #250
  number "Center lines" = 0.3 mm #251
  number "Annotation lines" = 0.2 mm #252
group "Annotation style" =  #0
  number "Text height" = 3.5 mm #253
  number "Arrow length" = 3.5 mm #254
  check "Arc center points" = 1 #255
group "Frame" =  #0
  combo "Border line type" = Double border line #261 {Single border line:0,Double border line:1}
  check "Staple markers" = 0 #262
  check "Cut- and bend marks" = 0 #241
  check "Grid markers" = 1 #263 [Top]
  check " " = 1 #264 [Bottom]
  check " " = 1 #265 [Left]
  check " " = 1 #266 [Right]
)dump");
}

TEST_F(TemplateLayoutPage, PaperRowsKeepSizeNameAndOrientationTogether)
{
    ASSERT_TRUE(Show(Ident(LayoutPage::kKind, *m_doc)));
    const int doc = m_doc->GetDocumentId();

    // A typed size of a table paper takes the paper's name; width above height is landscape.
    ASSERT_TRUE(Grid().Type(Row(LayoutPage::RowWidth), "297"));
    ASSERT_TRUE(Grid().Type(Row(LayoutPage::RowHeight), "210"));
    EXPECT_EQ(Layout().paper.format, 30982);
    // The layout stores the paper upright and keeps the orientation as a flag. A typed 297 by 210
    // is therefore stored as 210 by 297 with landscape set, and the rows swap the two for display.
    EXPECT_EQ(Layout().paper.width, 210.0);
    EXPECT_EQ(Layout().paper.height, 297.0);
    EXPECT_TRUE(Layout().landscape);
    EXPECT_EQ(Text(LayoutPage::RowPaper), "DIN A4 210 x 297 mm");
    EXPECT_EQ(Text(LayoutPage::RowWidth), "297");
    EXPECT_EQ(Text(LayoutPage::RowHeight), "210");
    // One hint and one event for each of the two edits; the paper name and orientation that follow
    // along cause no extra ones.
    EXPECT_EQ(m_hints, (std::vector<int>{4, 4}));
    EXPECT_EQ(TakeEvents(),
              (std::vector<SSeenEvent>{{"Template", 0, doc, 0, 0}, {"Template", 0, doc, 0, 0}}));

    // 300 by 200 matches no paper in the table, so the name falls back to User defined. Size and
    // orientation are still stored in the same upright form, 200 by 300 with landscape set.
    ASSERT_TRUE(Grid().Type(Row(LayoutPage::RowWidth), "300"));
    ASSERT_TRUE(Grid().Type(Row(LayoutPage::RowHeight), "200"));
    EXPECT_EQ(Layout().paper.format, 31009);
    EXPECT_EQ(Layout().paper.width, 200.0);
    EXPECT_EQ(Layout().paper.height, 300.0);
    EXPECT_EQ(Text(LayoutPage::RowPaper), "User defined");

    Choose(Row(LayoutPage::RowPaper), std::string("DIN A3 297 x 420 mm"));
    // Choosing a paper replaces the size but keeps the orientation, so A3 appears as 420 by 297.
    EXPECT_TRUE(Layout().landscape);
    EXPECT_EQ(Text(LayoutPage::RowWidth), "420");
    EXPECT_EQ(Text(LayoutPage::RowHeight), "297");

    Choose(Row(LayoutPage::RowOrientation), std::string("Portrait"));
    EXPECT_FALSE(Layout().landscape);
    EXPECT_EQ(Text(LayoutPage::RowWidth), "297");

    // Nothing changed: no undo step, hint 0.
    m_doc->GetUndoHistory().PushUndo(std::make_unique<CUndoStep>("", doc));
    m_hints.clear();
    // Portrait is already set, so this choice must leave the step unnamed.
    Choose(Row(LayoutPage::RowOrientation), std::string("Portrait"));
    EXPECT_EQ(m_hints, std::vector<int>{0});
    EXPECT_EQ(m_doc->GetUndoHistory().NewestNamedStep(), nullptr);
    // A change names the step.
    Choose(Row(LayoutPage::RowOrientation), std::string("Landscape"));
    ASSERT_NE(m_doc->GetUndoHistory().NewestNamedStep(), nullptr);
    EXPECT_EQ(m_doc->GetUndoHistory().NewestNamedStep()->GetName(), "Template layout: Orientation changed");
}

TEST_F(TemplateLayoutPage, EachSwitchAndValueRowReachesItsSlot)
{
    ASSERT_TRUE(Show(Ident(LayoutPage::kKind, *m_doc)));
    // The row ids do not follow the order of the slots, so each pair is listed. Of the five passes
    // only the first and the last are tried.
    const struct {
        std::uint64_t id;
        TemplateLayoutSwitch slot;
    } switches[] = {
        {223, TLS_SHOW_PASS1},
        {227, TLS_SHOW_PASS5},
        {239, TLS_SHOW_TITLE_BLOCK},
        {240, TLS_SHOW_FRAME},
        {241, TLS_SHOW_CUT_AND_BEND_MARKS},
        {242, TLS_SHOW_PAGE_BORDER},
        {255, TLS_MARK_ARC_CENTER},
        {262, TLS_STAPLE_MARKER},
        {263, TLS_GRID_MARKERS_TOP},
        {264, TLS_GRID_MARKERS_BOT},
        {265, TLS_GRID_MARKERS_LEFT},
        {266, TLS_GRID_MARKERS_RIGHT},
    };
    for (const auto& s : switches) {
        // The starting states differ (cut marks, page border and staple markers are off, the
        // others on), so the check is for a flip and not for a fixed value.
        const bool before = Layout().Switch(s.slot);
        Grid().Click(Row(s.id));
        EXPECT_EQ(Layout().Switch(s.slot), !before) << s.id;
    }
    // Each typed value differs from the row's starting value, for example 0.7 to 1 for the solid
    // border, so a row wired to the wrong slot is noticed.
    const struct {
        std::uint64_t id;
        std::string typed;
        TemplateLayoutValue slot;
        double expected;
    } values[] = {
        {245, "2", TLV_SCALE_PRODUCT_SIDE_VIEW, 2.0}, {246, "0.5", TLV_SCALE_PRODUCT_CROSSSECTION, 0.5},
        {249, "1", TLV_LINE_WIDTH_CONTOUR, 1.0},      {250, "0.4", TLV_LINE_WIDTH_WITNESS, 0.4},
        {251, "0.5", TLV_LINE_WIDTH_CENTER, 0.5},     {252, "0.1", TLV_LINE_WIDTH_ANNOTATION, 0.1},
        {253, "5", TLV_DIM_TEXT_HEIGHT, 5.0},         {254, "4", TLV_ARROW_LENGTH, 4.0},
    };
    for (const auto& v : values) {
        ASSERT_TRUE(Grid().Type(Row(v.id), v.typed)) << v.id;
        EXPECT_DOUBLE_EQ(Layout().Value(v.slot), v.expected) << v.id;
    }
    // Type returns false when the grid refuses the text. The 5 typed into the same row above was
    // within the range and was accepted.
    EXPECT_FALSE(Grid().Type(Row(LayoutPage::RowTextHeight), "12")); // above 10 mm
    Choose(Row(LayoutPage::RowLayout), std::string("Finished part warm"));
    // The layout keeps the number of the combo entry, not its position: Finished part warm is
    // first in the list but has the value 3.
    EXPECT_EQ(Layout().layout, 3u);
    Choose(Row(LayoutPage::RowBorderType), std::string("Single border line"));
    // The border type is stored as a switch. It starts as a double line, so choosing the single
    // line has to turn it off.
    EXPECT_FALSE(Layout().Switch(TLS_DOUBLE_FRAME));
}

TEST_F(TemplateLayoutPage, APageWithoutItsDocumentDoesNothing)
{
    ASSERT_TRUE(Show(Ident(LayoutPage::kKind, *m_doc)));
    // The row is looked up while the document is open, because the test needs a row that outlives
    // its document.
    IGridRow& width = Row(LayoutPage::RowWidth);
    m_manager.CloseDocument(*m_doc);
    m_hints.clear();
    // The grid still accepts the text, but the pane no longer finds a document for it, so the hint
    // is 0 and no event is sent.
    EXPECT_TRUE(Grid().Type(width, "500"));
    EXPECT_EQ(m_hints, std::vector<int>{0});
    EXPECT_TRUE(TakeEvents().empty());
}

} // namespace
