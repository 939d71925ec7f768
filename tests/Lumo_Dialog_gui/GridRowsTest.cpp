// Each row class on the toolkit's grid: typed, clicked, stepped and slid as
// the user does, with the commits counted (exactly one per action, none for a
// refused one) and no dialog or message box ever.

#include <gtest/gtest.h>

#include "Lumo_Basic/host/FilePrompt.h"
#include "Lumo_Dialog/api/GridDump.h"
#include "Lumo_Dialog/api/NumberRowRules.h"
#include "Lumo_Dialog/api/RowFactories.h"
#include "Lumo_Dialog/grid/CPropertiesPropGrid.h"
#include "Lumo_Dialog/controls/CDlgEditVertex.h"
#include "Lumo_Dialog/controls/CWxFontPicker.h"
#include "Lumo_Dialog/grid/CDoublePairButtonProp.h"
#include "Lumo_Dialog/grid/CVertexProperty.h"
#include "Lumo_Dialog/grid/CSpinPair.h"
#include "tests/Lumo_Dialog/SamplePage.h"
#include "tests/Lumo_Dialog_gui/GridGuiHarness.h"

#include <wx/modalhook.h>
#include <wx/propgrid/props.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

using gridtest::CGridWindow;

namespace {

// The window is a member, so it is built before SetUp runs and destroyed after TearDown. Boxes
// counted while it was built are dropped in SetUp, and those raised during the test are checked
// while the window still exists.
class GridRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        samplepage::RegisterTexts();
        gridtest::TakeBoxes();
    }
    void TearDown() override { EXPECT_EQ(gridtest::TakeBoxes(), 0) << "the grid opened a box"; }

    CGridWindow window;
    IPropertyGrid& grid() { return window.Adapter(); }
};

CSpinPair* SpinOf(CPropertiesPropGrid& grid)
{
    // The cast gives null both when no editor is open and when the open editor has another kind of
    // control beside it.
    return dynamic_cast<CSpinPair*>(grid.GetEditorControlSecondary());
}

// A press of the spin pair's left (-1) or right (+1) half.
void PressSpin(CSpinPair& spin, int direction, wxEventType type = wxEVT_LEFT_DOWN)
{
    // The press lands in the middle of the chosen half: in a control 40 wide, at x 10 for left and
    // x 30 for right.
    const wxSize size = spin.GetClientSize();
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(direction < 0 ? size.x / 4 : size.x * 3 / 4, size.y / 2));
    event.SetEventObject(&spin);
    spin.GetEventHandler()->ProcessEvent(event);
    gridtest::Pump();
}

} // namespace

TEST_F(GridRows, SamplePageGivesTheSameTreeAsTheFakeGrid)
{
    samplepage::Fill(grid());
    // The expected text is shared with the fake grid's tests, so a change to the sample page or to
    // the dump format touches both.
    EXPECT_EQ(DumpRowTree(grid()), samplepage::kTree);
    EXPECT_EQ(window.TakeCommits(), 0) << "filling reports nothing";
    grid().Clear();
    EXPECT_EQ(grid().TopCount(), 0u);
    // Clear must also drop the lookup by data id, or a search would return a row that no longer
    // exists.
    EXPECT_EQ(grid().FindByData(11), nullptr);
}

TEST_F(GridRows, NumberRowCommitsOnlyNumbersWithinItsLimits)
{
    // The row accepts 0 to 10 and shows its unit after the number, while the editor text is the
    // bare number.
    IGridRow* row = CreateNumberWithUnitProperty(grid(), 64002, 0, 5.0, 64003, 11, 0.0, 10.0, 0, nullptr);
    EXPECT_EQ(row->ValueText(), "5 mm");
    // The cases run in order on one row, so each starts from the value the previous one left. The
    // second 7.5 commits nothing because it equals the value already there, 50 and -1 lie outside
    // 0 to 10, and 1e1 is read as 10.
    const struct {
        const char* typed;
        int commits;
        const char* shown; // the row's text afterwards
    } cases[] = {
        {"7.5", 1, "7.5 mm"}, {"50", 0, "7.5 mm"}, {"7,5", 0, "7.5 mm"}, {"", 0, "7.5 mm"},
        {"-1", 0, "7.5 mm"},  {"7.5", 0, "7.5 mm"}, {"1e1", 1, "10 mm"},
    };
    for (const auto& c : cases) {
        window.TypeText(*row, c.typed);
        window.PressEnter();
        EXPECT_EQ(window.TakeCommits(), c.commits) << '"' << c.typed << '"';
        EXPECT_EQ(row->ValueText(), c.shown) << '"' << c.typed << '"';
        auto* edit = wxDynamicCast(window.Grid().GetEditorControl(), wxTextCtrl);
        // An editor that is still open after a refusal must show the old value again, or the
        // refused text could be committed later.
        if (edit && c.commits == 0) {
            EXPECT_EQ(edit->GetValue().utf8_string(), NumberRowEditText(RowValueAsDouble(row->Value()), 1))
                << "a refused text gives way to the old value: \"" << c.typed << '"';
        }
    }
    // Leaving the row commits nothing more.
    window.Grid().ClearSelection();
    gridtest::Pump();
    EXPECT_EQ(window.TakeCommits(), 0);
}

TEST_F(GridRows, HeldSpinStepsOncePerStepAndStopsAtTheLimit)
{
    // Steps are 0.1, so from 9.7 the limit of 10 is reached by exactly three: 9.8, 9.9 and 10.
    IGridRow* row = CreateNumberWithUnitProperty(grid(), 64002, 0, 9.7, 0, 11, 0.0, 10.0, 0, nullptr);
    window.OpenEditor(*row);
    CSpinPair* spin = SpinOf(window.Grid());
    ASSERT_NE(spin, nullptr);
    // Held down: the press steps once, then the repeat ticks step on.
    PressSpin(*spin, +1);
    int commits = window.TakeCommits();
    EXPECT_EQ(commits, 1);
    // Repeat is called directly in place of waiting for a timer. Held turns 0 when the repeat
    // stops, and the bound of five ticks keeps the loop finite if it does not.
    for (int tick = 0; tick < 5 && spin->Held(); ++tick) {
        spin->Repeat();
        commits += window.TakeCommits();
        EXPECT_LE(RowValueAsDouble(row->Value()), 10.0);
    }
    EXPECT_EQ(commits, 3);
    EXPECT_EQ(RowValueAsDouble(row->Value()), 10.0);
    EXPECT_EQ(spin->Held(), 0) << "the repeat ends at the limit";
    // The open editor must follow the steps. A stale text in it would be taken for a change when
    // the editor closes.
    EXPECT_EQ(wxDynamicCast(window.Grid().GetEditorControl(), wxTextCtrl)->GetValue(), "10");
    PressSpin(*spin, +1, wxEVT_LEFT_UP);

    // Stepping works again from the limit in the other direction: the press gives 10 to 9.9 in one
    // commit, and the release adds none.
    PressSpin(*spin, -1);
    PressSpin(*spin, -1, wxEVT_LEFT_UP);
    EXPECT_EQ(window.TakeCommits(), 1);
    EXPECT_EQ(row->ValueText(), "9.9");
    EXPECT_EQ(spin->Held(), 0);
    // Closing the editor is the moment at which its text could be committed a second time.
    window.Grid().ClearSelection();
    gridtest::Pump();
    EXPECT_EQ(window.TakeCommits(), 0) << "a step is not committed again when the editor closes";
}

TEST_F(GridRows, NumberRowCheckBoxSwitchesTheNumber)
{
    // The row starts with check state 2, which is off. A click near the left edge of the cell hits
    // the box and switches it to 1, on, and the next click switches it back.
    IGridRow* row = CreateNumberWithUnitProperty(grid(), 64002, 0, 4.0, 0, 11, 0.0, 10.0, 2, nullptr);
    window.ClickValue(*row, {3, 3});
    EXPECT_EQ(window.TakeCommits(), 1);
    EXPECT_EQ(row->Number().checkState, 1);
    window.ClickValue(*row, {3, 3});
    EXPECT_EQ(window.TakeCommits(), 1);
    EXPECT_EQ(row->Number().checkState, 2);
    // Switched off, the number opens no editor.
    EXPECT_EQ(window.OpenEditor(*row), nullptr);
}

TEST_F(GridRows, ClickedRowsReportOncePerClick)
{
    IGridRow* check = CreateCheckboxProperty(grid(), 64004, 0, 64005, 0, 12, nullptr);
    // The factory returns the last button of the group. The group's own row is its parent, and
    // RadioGroup lists the buttons in order.
    IGridRow* last = CreateRadioButtonGroup(grid(), 64009, 0, {{64010, -1, 0, 21}, {64011, -1, 0, 22}}, 14, nullptr);
    IGridRow* button = CreateIntervalSearchProperty(grid(), nullptr);
    // Drops whatever building the rows may have reported, so the counts below belong to the
    // clicks.
    window.TakeCommits();

    window.ClickValue(*check, {5, 5});
    EXPECT_EQ(window.TakeCommits(), 1);
    EXPECT_EQ(check->Value(), RowValue(int32_t{1}));
    window.ClickValue(*check, {5, 5});
    EXPECT_EQ(window.TakeCommits(), 1);
    EXPECT_EQ(check->Value(), RowValue(int32_t{0}));

    window.ClickValue(*last, {5, 5});
    EXPECT_EQ(window.TakeCommits(), 1);
    // One click changes two buttons, since the first is unticked, but it reports one commit and
    // names the button that was ticked. The group row then shows that button's caption.
    EXPECT_EQ(window.LastCommitted(), last);
    EXPECT_EQ(last->Parent()->ValueText(), "Soft");
    EXPECT_EQ(last->RadioGroup()[0]->Value(), RowValue(false));
    window.ClickValue(*last, {5, 5});
    EXPECT_EQ(window.TakeCommits(), 0) << "an already ticked radio button reports nothing";

    window.ClickValue(*button, {5, 5});
    // This row reports every press although it has no value that changes, so the receiver
    // recognises it by its data id.
    EXPECT_EQ(window.TakeCommits(), 1);
    EXPECT_EQ(window.LastCommitted()->DataId(), kIntervalSearchRowId);
}

TEST_F(GridRows, MultiButtonRowNamesTheButtonHit)
{
    // Starts at -2 because -1 is a real answer, given for a click that hits no button.
    int pressed = -2;
    RowDesc desc;
    desc.kind = RowKind::MultiButton;
    desc.caption = "Buttons";
    desc.dataId = 40;
    desc.buttonTexts = {"A", "B", "C"};
    desc.onClick = [&](int i) { pressed = i; };
    IGridRow* row = grid().AddRow(nullptr, desc);
    const int width = window.Grid().ValueRect(window.Adapter().PropertyOf(*row)).width;
    // Three buttons share the width equally, so their middles lie at 1/6, 1/2 and 5/6. In a cell
    // 300 wide these are x 50, 150 and 250. The point at x 100 is the border between the first two
    // and gives -1, yet it still counts as a commit.
    const struct {
        int x;
        int button;
    } cases[] = {{width / 6, 0}, {width / 2, 1}, {width * 5 / 6, 2}, {width / 3, -1}};
    for (const auto& c : cases) {
        window.ClickValue(*row, {c.x, 4});
        EXPECT_EQ(pressed, c.button) << "at " << c.x << " of " << width;
        EXPECT_EQ(window.TakeCommits(), 1);
    }
}

// The button beside a value fills the value in; that is committed once, like
// a typed value. A click on the value itself commits nothing.
TEST_F(GridRows, ValueButtonCommitsWhatItFilledIn)
{
    // Declared before the description because the click handler captures it by reference. AddRow
    // fills it in before any click can run the handler.
    IGridRow* row = nullptr;
    RowDesc desc;
    desc.kind = RowKind::SingleButton;
    desc.caption = "Date";
    desc.dataId = 41;
    desc.value = std::string("old");
    desc.buttonTexts = {"Today"};
    desc.onClick = [&](int) { row->SetValue(std::string("new")); };
    row = grid().AddRow(nullptr, desc);
    const int width = window.Grid().ValueRect(window.Adapter().PropertyOf(*row)).width;
    // A quarter across the cell lies on the value, and five sixths across lies on the button at
    // the right.
    window.ClickValue(*row, {width / 4, 4});
    EXPECT_EQ(window.TakeCommits(), 0);
    EXPECT_EQ(RowValueAsText(row->Value()), "old");
    window.ClickValue(*row, {width * 5 / 6, 4});
    EXPECT_EQ(window.TakeCommits(), 1);
    EXPECT_EQ(RowValueAsText(row->Value()), "new");
}

TEST_F(GridRows, FontRowCommitsOnlyAChangedFontOnceTheClickIsOver)
{
    // Answers in place of the font dialog: an empty answer means the user cancelled. It also
    // records the font it was offered and how often it was asked.
    struct Picker : IFontPicker {
        std::optional<SGridFont> answer;
        SGridFont asked;
        int calls = 0;
        std::optional<SGridFont> PickFont(const SGridFont& current, const std::string&) override
        {
            asked = current;
            ++calls;
            return answer;
        }
    };
    // The picker is shared with the adapter, so the test can still change its answer after handing
    // it over.
    auto picker = std::make_shared<Picker>();
    window.Adapter().SetFontPicker(picker);
    // The negative height is in pixels and the row shows points, three quarters of it: -16 reads
    // as 12 pt and -24 further down as 18 pt.
    const SGridFont start{"DejaVu Sans", -16, 400, false, false, false};
    IGridRow* row = CreateFontProperty(grid(), 0, 0, start, 42, nullptr);
    EXPECT_EQ(row->Kind(), RowKind::Font);
    EXPECT_EQ(row->ValueText(), "DejaVu Sans, 12 pt");

    const SGridFont bold{"Liberation Sans", -24, 700, true, true, false};
    // Cancelling and choosing the same font both leave the row alone, so only the third case
    // commits.
    const struct {
        std::optional<SGridFont> answer;
        int commits;
        SGridFont shown;
    } cases[] = {{std::nullopt, 0, start}, {start, 0, start}, {bold, 1, bold}};
    for (const auto& c : cases) {
        picker->answer = c.answer;
        window.ClickValue(*row, {5, 5});
        // The row asks for the font once the click has been dealt with, not inside the mouse
        // handler, so the queued work must run before anything is checked.
        gridtest::Pump();
        EXPECT_EQ(window.TakeCommits(), c.commits);
        EXPECT_EQ(row->Value(), RowValue(c.shown));
    }
    EXPECT_EQ(picker->calls, 3);
    // The last call was still offered the starting font, which shows that the two earlier answers
    // changed nothing.
    EXPECT_EQ(picker->asked, start);
    EXPECT_EQ(row->ValueText(), "Liberation Sans, 18 pt, bold, italic, underline");

    // A disabled row asks nothing.
    row->Enable(false);
    window.ClickValue(*row, {5, 5});
    gridtest::Pump();
    EXPECT_EQ(picker->calls, 3);
}

TEST_F(GridRows, FileRowCommitsTheChosenNameOnceAndTakesTypedNames)
{
    // Answers in place of the file dialog: an empty answer stands for a cancelled one, and the
    // counter shows how often it was asked.
    struct Prompt : IFilePrompt {
        std::string answer;
        int asked = 0;
        bool PromptFileName(const SFilePromptRequest&, SFilePromptResult& result) override
        {
            ++asked;
            if (answer.empty())
                return false;
            result.paths = {answer};
            return true;
        }
        bool PromptFolder(const std::string&, std::string&) override { return false; }
    } prompt;
    // The prompt is global and the test's own one is a local, so the previous prompt is put back
    // below before the local goes out of scope.
    IFilePrompt* previous = GetFilePrompt();
    SetFilePrompt(&prompt);
    IGridRow* row = CreateFileProperty(grid(), 0, 0, "/tmp/a.png", "PNG Files (*.png)|*.png||", "png", 43, nullptr);
    EXPECT_EQ(row->Kind(), RowKind::File);
    window.OpenEditor(*row);
    // The browse button is the grid's secondary editor control, so it exists only while the row's
    // editor is open.
    auto* button = dynamic_cast<wxWindow*>(window.Grid().GetEditorControlSecondary());
    ASSERT_NE(button, nullptr) << "the row has its browse button";
    const auto press = [&] {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        gridtest::Pump();
    };
    // Choosing the name already there commits nothing. A chosen name without an extension gets the
    // row's default one, so /tmp/b is stored as /tmp/b.png.
    const struct {
        std::string answer;
        int commits;
        std::string shown;
    } cases[] = {{"", 0, "/tmp/a.png"}, {"/tmp/a.png", 0, "/tmp/a.png"}, {"/tmp/b", 1, "/tmp/b.png"}};
    for (const auto& c : cases) {
        prompt.answer = c.answer;
        press();
        EXPECT_EQ(window.TakeCommits(), c.commits) << c.answer;
        EXPECT_EQ(row->Value(), RowValue(c.shown)) << c.answer;
    }
    EXPECT_EQ(prompt.asked, 3);
    SetFilePrompt(previous);

    // A typed name is taken as it stands: it keeps its own extension although the row's filter and
    // default name another.
    window.TypeText(*row, "/tmp/typed.bmp");
    EXPECT_TRUE(window.PressEnter());
    EXPECT_EQ(window.TakeCommits(), 1);
    EXPECT_EQ(row->Value(), RowValue(std::string("/tmp/typed.bmp")));
}

TEST(FontPicker, ACancelledFontDialogChoosesNothing)
{
    // Answers the font dialog before the harness's guard would fail it.
    struct Cancel : wxModalDialogHook {
        std::string title;
        int Enter(wxDialog* dialog) override
        {
            title = dialog->GetTitle().utf8_string();
            return wxID_CANCEL;
        }
        void Exit(wxDialog*) override {}
    } cancel;
    // The toolkit asks the hook registered last first, and its answer keeps the harness's guard
    // from being asked. That is why the box count at the end is 0.
    cancel.Register();
    CGridWindow window;
    // The picker is called directly, without a font row, to check that the real dialog gets the
    // given title and that cancelling it yields an empty result.
    CWxFontPicker picker(&window.Grid());
    EXPECT_FALSE(picker.PickFont(SGridFont{"DejaVu Sans", -16, 400, false, false, false}, "Font"));
    cancel.Unregister();
    EXPECT_EQ(cancel.title, "Font");
    EXPECT_EQ(gridtest::TakeBoxes(), 0);
}

// Converts each font to the toolkit's kind and back. The size must survive the change from pixel
// height to points, for example -32 to 24 and back to -32, since a difference would make an
// unchanged font look like a new choice to the font row.
TEST(FontPicker, DialogFontsKeepFaceSizeAndEffects)
{
    const SGridFont fonts[] = {{"Liberation Serif", -16, 400, false, false, false},
                               {"DejaVu Sans", -32, 700, true, true, true}};
    for (const SGridFont& font : fonts) {
        const wxFont wx = CWxFontPicker::ToWxFont(font);
        EXPECT_DOUBLE_EQ(wx.GetFractionalPointSize(), FontPointSize(font.height));
        EXPECT_EQ(CWxFontPicker::FromWxFont(wx), font) << font.faceName;
    }
}

TEST_F(GridRows, SliderCommitsEachPositionOnce)
{
    RowDesc desc;
    desc.kind = RowKind::Slider;
    desc.caption = "Light";
    desc.value = int32_t{10};
    desc.dataId = 41;
    IGridRow* row = grid().AddRow(nullptr, desc);
    auto* slider = wxDynamicCast(window.OpenEditor(*row), wxSlider);
    ASSERT_NE(slider, nullptr);
    // From 10 the positions 11, 12 and 13 are new and the second 12 is not, so four events give
    // three commits.
    for (int position : {11, 12, 12, 13}) {
        // Setting the position from code sends no event, so the event a drag would send is built
        // by hand and carries the position itself.
        slider->SetValue(position);
        wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
        event.SetInt(position);
        event.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(event);
        gridtest::Pump();
    }
    EXPECT_EQ(window.TakeCommits(), 3) << "one per position passed, none for the same position";
    EXPECT_EQ(row->Value(), RowValue(int32_t{13}));
    // The last position is already stored, so closing the slider must not commit it again.
    window.Grid().ClearSelection();
    gridtest::Pump();
    EXPECT_EQ(window.TakeCommits(), 0);
}

TEST_F(GridRows, PointRowEditsTheClickedCoordinate)
{
    IGridRow* row = CreateVertexProperty(grid(), {1, 2, 3}, 15, nullptr);
    const int width = window.Grid().ValueRect(window.Adapter().PropertyOf(*row)).width;
    // The three coordinates share the cell, so a click five sixths across picks the third one for
    // editing.
    window.ClickValue(*row, {width * 5 / 6, 4});
    window.TypeText(*row, "abc");
    window.PressEnter();
    EXPECT_EQ(window.TakeCommits(), 0);
    EXPECT_EQ(row->Value(), RowValue(SGridPoint{1, 2, 3}));
    // The editor still works on the clicked coordinate after the refused text, so 4.5 replaces the
    // 3 and the other two stay.
    window.TypeText(*row, "4.5");
    window.PressEnter();
    EXPECT_EQ(window.TakeCommits(), 1);
    EXPECT_EQ(row->Value(), RowValue(SGridPoint{1, 2, 4.5}));
}

TEST_F(GridRows, ChoiceRowsCommitTheChosenText)
{
    IGridRow* combo = CreateComboBoxExProperty(grid(), 64006, 0, {{64007, 0, 0, 3}, {64008, 1, 0, 4}}, 0, 13, 0, nullptr);
    IGridRow* section = CreateCrossSectionProperty(grid(), 4, nullptr);
    EXPECT_EQ(section->ValueText(), "Square flat");
    // The search goes by the option's data, not its position: data 4 belongs to the second choice,
    // index 1. A choice made from code is not reported as a commit.
    EXPECT_EQ(SelectOptionByData(*combo, 4), 1);
    EXPECT_EQ(window.TakeCommits(), 0);
    // The user picks the first choice from the list.
    window.Grid().ChangePropertyValue(window.Adapter().PropertyOf(*combo), 0L);
    gridtest::Pump();
    EXPECT_EQ(window.TakeCommits(), 1);
    EXPECT_EQ(combo->Value(), RowValue(std::string("Round")));
    // A text that matches no choice can still be set from code, and the option index is then -1.
    combo->SetValue(std::string("Oval"));
    EXPECT_EQ(GetPropertyOptionIndex(*combo), -1);

    // This row stores the index of its choice where the combo box stores the text, and its options
    // are found by that index as data.
    IGridRow* icons = CreateIconListProperty(grid(), 64006, 0, 1, {"Flat", "Nose"}, 50, nullptr);
    EXPECT_EQ(icons->Value(), RowValue(int32_t{1}));
    EXPECT_EQ(icons->ValueText(), "Nose");
    EXPECT_EQ(SelectOptionByData(*icons, 0), 0);
    EXPECT_EQ(icons->ValueText(), "Flat");
    EXPECT_EQ(window.TakeCommits(), 0);
}

TEST_F(GridRows, PointPairKeepsItsLimitsAndShowsButtonsOnHover)
{
    int pressed = -1;
    RowDesc desc;
    desc.kind = RowKind::DoublePair;
    desc.caption = "Point 1";
    desc.dataId = 42;
    desc.onClick = [&](int i) { pressed = i; };
    // The limits come in pairs: minimum and maximum of the first number, then of the second. They
    // repeat the limits given to the two child rows below.
    desc.pairLimits[0] = 0.0;
    desc.pairLimits[1] = 1000.0;
    desc.pairLimits[2] = 100.0;
    desc.pairLimits[3] = 40000.0;
    IGridRow* pair = grid().AddRow(nullptr, desc);
    // Passing the pair as parent makes this number its first half. The pair's own text is put
    // together from its children, with one decimal each.
    IGridRow* x = CreateNumberWithUnitProperty(grid(), 64002, 0, 10.0, 0, 43, 0.0, 1000.0, 0, pair);
    IGridRow* area = CreateNumberWithUnitProperty(grid(), 64002, 0, 500.0, 0, 44, 100.0, 40000.0, 0, pair);
    EXPECT_EQ(pair->ValueText(), "10.0, 500.0");

    // Both numbers must fit before anything is committed. The 20 is below the minimum of 100, so
    // the whole text is refused although the 5 would be allowed.
    window.TypeText(*pair, "5, 20");
    window.PressEnter();
    EXPECT_EQ(window.TakeCommits(), 0) << "the second number is below its minimum";
    EXPECT_EQ(RowValueAsDouble(area->Value()), 500.0);
    window.TypeText(*pair, "5, 200");
    window.PressEnter();
    // Two child values change, but the pair is one action and reports one commit.
    EXPECT_EQ(window.TakeCommits(), 1);
    EXPECT_EQ(RowValueAsDouble(x->Value()), 5.0);
    EXPECT_EQ(RowValueAsDouble(area->Value()), 200.0);
    // Closes the pair's editor, so the following mouse events meet the plain cell.
    window.Grid().ClearSelection();
    gridtest::Pump();

    // The buttons answer only while the mouse is over the row.
    auto* property = dynamic_cast<CDoublePairButtonProp*>(window.Adapter().PropertyOf(*pair));
    ASSERT_NE(property, nullptr);
    const wxRect cell = window.Grid().ValueRect(property);
    wxMouseEvent move(wxEVT_MOTION);
    move.SetPosition(wxPoint(cell.x + 30, cell.y + 3));
    window.Grid().GetEventHandler()->ProcessEvent(move);
    EXPECT_TRUE(property->IsHovered());
    // The buttons are sized by the cell height and stand side by side from 1 pixel inside the left
    // edge. With a size of 16 the click lands at x 25, in the middle of the second button, which
    // is index 1.
    const int size = CDoublePairButtonProp::ButtonSize(cell.height);
    window.ClickValue(*pair, {1 + size + size / 2, 3});
    EXPECT_EQ(pressed, 1);
    // Leaving the grid window must end the hover too, as no further motion event would come to
    // clear it.
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    window.Grid().GetEventHandler()->ProcessEvent(leave);
    EXPECT_FALSE(property->IsHovered());
}

TEST_F(GridRows, PointDialogAppliesOnlyWholePointsThatChanged)
{
    IGridRow* row = CreateVertexProperty(grid(), {1, 0.1, 3}, 15, nullptr);
    auto* property = dynamic_cast<CVertexProperty*>(window.Adapter().PropertyOf(*row));
    ASSERT_NE(property, nullptr);
    // The dialog does not block: OpenDialog returns it while it is open, so the test can work in
    // its fields and watch the row. A modal one would be caught by the harness.
    CDlgEditVertex* dialog = property->OpenDialog();
    ASSERT_NE(dialog, nullptr);
    gridtest::Pump();
    EXPECT_EQ(dialog->Field(1).GetValue(), "0.1");
    // The value 0.1 is chosen because it has no exact binary form. Text and number must still
    // agree after the round trip, or merely opening the dialog would commit.
    EXPECT_EQ(window.TakeCommits(), 0) << "the fields read back as the point: nothing changed";

    // The steps build on one another. An empty field or one with a comma makes the point
    // incomplete, so the row keeps its last whole point. The final step completes it again and
    // commits.
    const struct {
        int axis;
        const char* text;
        int commits;
        SGridPoint point;
    } steps[] = {
        {1, "", 0, {1, 0.1, 3}},
        {1, "7", 1, {1, 7, 3}},
        {2, "1,5", 0, {1, 7, 3}},
        {2, "-2", 1, {1, 7, -2}},
    };
    for (const auto& s : steps) {
        // SetValue sends a text event, so the dialog applies the text as it would while the user
        // types, without Enter.
        dialog->Field(s.axis).SetValue(s.text);
        gridtest::Pump();
        EXPECT_EQ(window.TakeCommits(), s.commits) << '"' << s.text << '"';
        EXPECT_EQ(row->Value(), RowValue(s.point)) << '"' << s.text << '"';
    }
    // Reset goes back to the point the dialog was opened with. Two coordinates differ from it by
    // now, yet the row gets them in one commit.
    dialog->Reset();
    EXPECT_EQ(window.TakeCommits(), 1);
    EXPECT_EQ(row->Value(), RowValue(SGridPoint{1, 0.1, 3}));

    // The row going closes its dialog; the dialog outlives nothing.
    grid().Clear();
    gridtest::Pump();
    EXPECT_EQ(window.TakeCommits(), 0);
}

// End to end with real key presses: typing into the open editor and Enter
// commit once.
TEST_F(GridRows, TypedKeysAndEnterCommitOnce)
{
    IGridRow* row = CreateNumberWithUnitProperty(grid(), 64002, 0, 5.0, 64003, 11, 0.0, 10.0, 0, nullptr);
    auto* edit = wxDynamicCast(window.OpenEditor(*row), wxTextCtrl);
    ASSERT_NE(edit, nullptr);
    // Simulated keys go to the window that has the focus, so the editor needs it before the first
    // key is sent.
    edit->SetFocus();
    // With the old text selected, the first key replaces it. Otherwise the digits would be added
    // to the 5.
    edit->SelectAll();
    gridtest::Pump();
    ASSERT_TRUE(edit->HasFocus()) << "the virtual display gave the editor no focus";
    wxUIActionSimulator keys;
    keys.Text("8.25");
    keys.Char(WXK_RETURN);
    // The keys arrive through the window system with some delay, so the test polls up to 20 times
    // with 5 ms between and stops once the value is there. The direct comparison works because
    // 8.25 is exact in binary.
    for (int i = 0; i < 20 && RowValueAsDouble(row->Value()) != 8.25; ++i) {
        gridtest::Pump();
        wxMilliSleep(5);
    }
    EXPECT_EQ(RowValueAsDouble(row->Value()), 8.25);
    EXPECT_EQ(window.TakeCommits(), 1);
    // The row shows one decimal but keeps the typed number in full, so the text must not be used
    // to read the value back.
    EXPECT_EQ(row->ValueText(), "8.2 mm");
}

TEST_F(GridRows, ColourRowKeepsItsColourForATextThatIsNoColour)
{
    // Red is in the lowest byte and blue in the third, the reverse of the usual way of writing
    // colours in hexadecimal.
    constexpr std::uint32_t kStart = 0x204080; // red 0x80, green 0x40, blue 0x20
    IGridRow* row = CreateColorProperty(grid(), 64002, 0, kStart, 12, nullptr);
    wxPGProperty* property = window.Adapter().PropertyOf(*row);
    ASSERT_NE(property, nullptr);
    // The cases run in order on one row. After (10,20,30) gives 10 + 20 * 256 + 30 * 65536 =
    // 1971210, the refused (256,0,0) must leave that colour and not the starting one. Too few
    // parts, parts outside 0 to 255, unknown words and an empty text are refused.
    const struct {
        const char* text;
        std::uint32_t rgb; // the row's colour afterwards
    } cases[] = {
        {"(300,-1,abc)", kStart}, {"(10,20)", kStart}, {"bluish", kStart}, {"", kStart},
        {"(10,20,30)", 10u | 20u << 8 | 30u << 16}, {"(256,0,0)", 10u | 20u << 8 | 30u << 16},
        {"rgb(1, 2, 3)", 1u | 2u << 8 | 3u << 16},
    };
    for (const auto& c : cases) {
        window.Grid().SetPropertyValueString(property, wxString::FromUTF8(c.text));
        // The value is copied into a local first, because get_if returns a pointer into it that
        // must stay valid for the checks below.
        const RowValue value = row->Value();
        const SGridColour* colour = std::get_if<SGridColour>(&value);
        ASSERT_NE(colour, nullptr) << c.text;
        EXPECT_EQ(colour->rgb, c.rgb) << '"' << c.text << '"';
    }
}
