/*
 * Builds rows through the Create functions on an in-memory grid and checks the resulting tree, the
 * lookups and the change reports. The fixture registers the sample texts before each test, because
 * labels are given as text ids, and each test starts with its own empty grid. Dump turns the tree
 * into indented text, and FindByData finds a row by its data number. User input goes through the
 * grid's Type, Spin and Click.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Dialog/api/CFakeGrid.h"
#include "Lumo_Dialog/api/GridRowActions.h"
#include "Lumo_Dialog/api/RowFactories.h"
#include "tests/Lumo_Dialog/SamplePage.h"

namespace {

class RowFactories : public ::testing::Test {
protected:
    void SetUp() override { samplepage::RegisterTexts(); }

    CFakeGrid grid;
};

} // namespace

TEST_F(RowFactories, SamplePageBuildsTheExpectedRowTree)
{
    samplepage::Fill(grid);
    EXPECT_EQ(grid.Dump(), samplepage::kTree);
    IGridRow* diameter = grid.FindByData(11);
    ASSERT_NE(diameter, nullptr);
    EXPECT_EQ(diameter->Number().step, 0.1);
    EXPECT_EQ(diameter->Number().precision, 1);
    EXPECT_EQ(grid.FindByData(12)->Value(), RowValue(int32_t{1}));
    // Fill passes no 28; the cross section factory sets this data number itself.
    EXPECT_EQ(grid.FindByData(28)->Kind(), RowKind::CrossSection);
    EXPECT_EQ(grid.FindByData(999), nullptr);
    EXPECT_EQ(grid.Changes(), 0) << "filling reports nothing";
}

TEST_F(RowFactories, RadioButtonsUnderAParentMakeNoGroupRow)
{
    IGridRow* parent = CreateGroupProperty(grid, 0, nullptr);
    // Under a parent the buttons become its direct children and only the first carries the group's
    // name. The last button is returned, and its siblings are reached through RadioGroup. Without
    // a parent, as on the sample page, a group row holds them.
    IGridRow* last = CreateRadioButtonGroup(grid, 64009, 0, {{64010}, {64011}, {64007}}, 14, parent);
    EXPECT_EQ(grid.Dump(),
              "group \"\" =  #0\n"
              "  radio \"Edge\" = false #0 [Sharp]\n"
              "  radio \"\" = false #0 [Soft]\n"
              "  radio \"\" = false #0 [Round]\n");
    EXPECT_EQ(last, parent->Child(2));
    EXPECT_EQ(last->RadioGroup().size(), 3u);
    EXPECT_EQ(CreateRadioButtonGroup(grid, 64009, 0, {}, 14, parent), nullptr);
}

TEST_F(RowFactories, ComboIndexOutsideTheOptionsAddsNothing)
{
    // Index 1 is one past the single option. The exception must come before a row is added, or a
    // half-built combo would stay in the grid.
    EXPECT_THROW(CreateComboBoxExProperty(grid, 64006, 0, {{64007}}, 1, 13, 0, nullptr), std::out_of_range);
    EXPECT_EQ(grid.TopCount(), 0u);
}

TEST_F(RowFactories, ChoiceLookups)
{
    IGridRow* combo = CreateComboBoxExProperty(grid, 64006, 0, {{64007, 0, 0, 3}, {64008, 1, 0, 4}}, 1, 13, 0, nullptr);
    // Data 77 belongs to no option, so the first one is selected: the row changes from "Flat" to
    // "Round".
    EXPECT_EQ(SelectOptionByData(*combo, 77), 0);
    EXPECT_EQ(combo->ValueText(), "Round");
    EXPECT_EQ(GetPropertyOptionIndex(*combo), 0);
    combo->SetValue(std::string("round"));
    EXPECT_EQ(GetPropertyOptionIndex(*combo), -1) << "exact, case-sensitive";
    EXPECT_EQ(CreateCrossSectionProperty(grid, 4, nullptr)->ValueText(), "Square flat");
}

TEST_F(RowFactories, RemoveAllSubItemsEmptiesOnlyTheRow)
{
    IGridRow* group = CreateGroupProperty(grid, 64001, nullptr);
    // The group is still empty here; removing nothing must be harmless.
    RemoveAllSubItems(grid, *group);
    CreateHeaderProperty(grid, 64002, 0, group);
    IGridRow* inner = CreateGroupProperty(grid, 64006, group);
    CreateNumberWithUnitProperty(grid, 64002, 0, 1.0, 0, 11, 0, 2, 0, inner);
    RemoveAllSubItems(grid, *group);
    EXPECT_EQ(group->ChildCount(), 0u);
    // The number sat one level deeper, in the inner group, so lookup by data must forget nested
    // rows as well.
    EXPECT_EQ(grid.FindByData(11), nullptr);
    EXPECT_EQ(grid.TopCount(), 1u);
}

// The user's actions on the fake grid follow the rows' rules: one report per
// action, none for a refused one.
TEST_F(RowFactories, UserActionsReportOnceAndRespectLimits)
{
    int reports = 0;
    grid.SetRowChangedHandler([&](IGridRow&) { ++reports; });
    IGridRow* number = CreateNumberWithUnitProperty(grid, 64002, 0, 5.0, 64003, 11, 0.0, 10.0, 1, nullptr);
    IGridRow* check = CreateCheckboxProperty(grid, 64004, 0, 64005, 0, 12, nullptr);
    IGridRow* last = CreateRadioButtonGroup(grid, 64009, 0, {{64010, -1, 0, 21}, {64011, -1, 0, 22}}, 14, nullptr);

    // The steps run in order on the same rows, and each expected count relies on the state left
    // before it. Typing 7.5 a second time reports nothing only because the first time set it, and
    // typing 3 is refused only because the box was just switched off.
    const struct {
        const char* what;
        std::function<void()> act;
        int reports;
    } steps[] = {
        {"type 50 over the maximum", [&] { grid.Type(*number, "50"); }, 0},
        {"type a comma number", [&] { grid.Type(*number, "7,5"); }, 0},
        {"type no number", [&] { grid.Type(*number, "x"); }, 0},
        {"type 7.5", [&] { grid.Type(*number, "7.5"); }, 1},
        {"type the same again", [&] { grid.Type(*number, "7.5"); }, 0},
        {"spin up", [&] { grid.Spin(*number, +1); }, 1},
        {"toggle the number's box off", [&] { grid.Click(*number); }, 1},
        {"type while off", [&] { grid.Type(*number, "3"); }, 0},
        {"tick the check box", [&] { grid.Click(*check); }, 1},
        {"tick the last radio", [&] { grid.Click(*last); }, 1},
        {"tick it again", [&] { grid.Click(*last); }, 0},
    };
    for (const auto& s : steps) {
        // The handler holds this counter by reference; resetting it makes each count belong to one
        // action.
        reports = 0;
        s.act();
        EXPECT_EQ(reports, s.reports) << s.what;
    }
    // 7.5 plus one spin of 0.1. The refused 50 and the 3 typed while off left no trace.
    EXPECT_EQ(number->ValueText(), "7.6 mm");
    // The box was created with state 1, and the click turned it to 2, which is off.
    EXPECT_EQ(number->Number().checkState, 2);
    EXPECT_EQ(check->Value(), RowValue(int32_t{1}));
    EXPECT_EQ(last->Parent()->ValueText(), "Soft");
    EXPECT_EQ(last->RadioGroup()[0]->Value(), RowValue(false));

    // Data that matches no button clears the whole group instead of keeping the old choice, unlike
    // the combo's fallback to its first option.
    SelectRadioSubItemByData(*last, 999);
    for (IGridRow* member : last->RadioGroup())
        EXPECT_EQ(member->Value(), RowValue(false));
}
