/*
 * Checks the page that edits the title block of a project's drawing sheet. Each text row writes to
 * a numbered slot in the layout, the check and radio rows set layout switches, and the date row
 * has a button that fills in today's date. The extra fields accept text only while their switch is
 * on, so the order of clicks matters in the edit test.
 */
#include "tests/app/pages/PageTestSupport.h"

#include "app/pages/CSelectedTitleblock.h"

#include "drawing/layout/TemplateLayout.h"

#include <ctime>

namespace {

using namespace pagetest;
using TitlePage = CSelectedTitleblock;

class TitleblockPage : public PageTest {
  protected:
    void SetUp() override
    {
        PageTest::SetUp();
        m_doc = NewProject();
        ASSERT_NE(m_doc, nullptr);
    }
    const TemplateLayout& Layout() { return m_doc->GetTemplateSheet().GetLayout(); }

    CKestrovaDoc* m_doc = nullptr;
};

// The dump without the date, which is the project's day of creation.
TEST_F(TitleblockPage, ShowsTheTitleblocksRows)
{
    ASSERT_TRUE(Show(Ident(TitlePage::kKind, *m_doc)));
    std::string dump = Grid().Dump();
    const size_t date = dump.find("\"Date of creation\" = ");
    ASSERT_NE(date, std::string::npos);
    // The text searched for is 21 characters long, so date + 21 is where the value begins.
    // Everything from there up to the row id is cut out, which leaves an empty value that compares
    // equal on any day.
    dump.erase(date + 21, dump.find(" #275") - date - 21);
    EXPECT_EQ(dump, R"dump(group "Layout" =  #0
  radio "Cell size" = true #270 [Cell size 4.23 x 2.54]
  radio "" = false #271 [Cell size 5.6 x 3.6]
  check "Field 1-6 active" = 0 #267
  check "Field revision active" = 0 #268
  combo "Language" = English #269 {German:2,English:1,French:4,Chinese:7}
group "Main titleblock text" =  #0
  value "Title line 1" =  #272
  value "Title line 2" =  #273
  value "Drawing number" =  #274
  value "Designer" =  #276
  valuebutton "Date of creation" =  #275
  value "Company name line 1" =  #277
  value "Company name line 2" =  #278
  value "Page" =  #279
  value "Substitute for" =  #280
  value "Substitute by" =  #281
group "Extra fields" =  #0
  value "Usage" =  #282
  value "Tolerance" =  #283
  value "Finish" =  #284
  value "Scale" =  #285
  value "Weight" =  #286
  value "Material" =  #287
  value "Blank number" =  #288
  value "Die number" =  #289
)dump");
    // The extra fields are switched off in a new project, so their rows are visible but locked.
    EXPECT_FALSE(Row(282).IsEnabled());
}

TEST_F(TitleblockPage, EachEditReachesTheLayout)
{
    ASSERT_TRUE(Show(Ident(TitlePage::kKind, *m_doc)));
    // Every text row lands in its own slot.
    const struct {
        std::uint64_t id;
        int slot;
    } texts[] = {{272, 1},  {273, 2},  {274, 5},  {276, 0},  {277, 3},  {278, 4},
                 {279, 7},  {280, 8},  {281, 9},  {282, 10}, {283, 11}, {284, 12},
                 {285, 13}, {286, 14}, {287, 15}, {288, 16}, {289, 17}};
    Grid().Click(Row(TitlePage::RowExtraFields)); // the extra fields take text only while active
    EXPECT_TRUE(Layout().Switch(TLS_TITLEBLOCK_USAGE));
    EXPECT_TRUE(Row(282).IsEnabled());
    for (const auto& t : texts) {
        m_hints.clear();
        // The text contains the row id, so a text stored in a neighbouring slot cannot pass the
        // comparison by chance.
        const std::string text = "text " + std::to_string(t.id);
        ASSERT_TRUE(Grid().Type(Row(t.id), text)) << t.id;
        EXPECT_EQ(Layout().texts.texts[static_cast<size_t>(t.slot)], text) << t.id;
        EXPECT_EQ(m_hints, std::vector<int>{4}) << t.id;
    }
    // An unnamed step for the next edit to name; the name is built from the page title and the
    // label of the row.
    m_doc->GetUndoHistory().PushUndo(std::make_unique<CUndoStep>("", m_doc->GetDocumentId()));
    Grid().Click(Row(TitlePage::RowRevision));
    EXPECT_TRUE(Layout().Switch(TLS_TITLEBLOCK_REVISION));
    EXPECT_EQ(m_doc->GetUndoHistory().NewestNamedStep()->GetName(),
              "Titleblock: Field revision active changed");
    Grid().Click(Row(TitlePage::RowBigCells));
    EXPECT_TRUE(Layout().Switch(TLS_TITLEBLOCK_BIG_GRID));
    Choose(Row(TitlePage::RowLanguage), std::string("Chinese"));
    // Stored as the number of the combo entry, which is 7 for Chinese, and not as its place in the
    // list.
    EXPECT_EQ(Layout().language, 7u);

    // The second click turns the switch off again, and the rows must lock at once without the page
    // being shown anew.
    Grid().Click(Row(TitlePage::RowExtraFields));
    EXPECT_FALSE(Row(282).IsEnabled());
}

TEST_F(TitleblockPage, TodayFillsTheDateOfCreation)
{
    ASSERT_TRUE(Show(Ident(TitlePage::kKind, *m_doc)));
    // A typed date comes first, so the button has to replace an existing value and not just fill
    // an empty one.
    ASSERT_TRUE(Grid().Type(Row(TitlePage::RowDate), "01/02/03"));
    m_hints.clear();
    Grid().Click(Row(TitlePage::RowDate));
    // Stored like a typed date: through the pane, which redraws the views once.
    EXPECT_EQ(m_hints, std::vector<int>{4});
    char today[129];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // %x is the date format of the current locale, so the expected text is built at run time and
    // not written out here.
    std::strftime(today, sizeof today, "%x", &local);
    EXPECT_EQ(Layout().texts.texts[6], today);
    EXPECT_EQ(RowValueText(Row(TitlePage::RowDate).Value()), today);
}

} // namespace
