/*
 * Checks the menus that GetCommandMenu builds for a button's id: the commands, their order and
 * some of their texts. An id without a menu gives an empty list.
 */
#include "app/shell/CommandMenus.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Entries with command 0 are left out, so the expected lists need not say where these stand
// between the commands.
std::vector<int> Commands(const std::vector<SCommandMenuItem>& menu)
{
    std::vector<int> ids;
    for (const SCommandMenuItem& item : menu)
        if (item.command != 0)
            ids.push_back(item.command);
    return ids;
}

TEST(CommandMenus, CurveButtonsOfferTheirCommands)
{
    // Order counts as well as content. A button's own id may be among its commands, as 20640 is
    // here, or missing, as 20661 is below.
    EXPECT_EQ(Commands(GetCommandMenu(20640)), (std::vector<int>{20621, 20622, 20640, 20642}));
    EXPECT_EQ(Commands(GetCommandMenu(20665)), (std::vector<int>{20665, 20666, 20623, 20624}));
    EXPECT_EQ(Commands(GetCommandMenu(20661)), (std::vector<int>{20655, 20656, 20657, 20658, 20659, 20660}));
    EXPECT_TRUE(GetCommandMenu(20650).empty()); // the shift button opens a dialog
    EXPECT_TRUE(GetCommandMenu(1).empty());
}

TEST(CommandMenus, TheViewpointArrowOffersTheTwelveViewpoints)
{
    const std::vector<SCommandMenuItem> menu = GetCommandMenu(20700);
    // Stops the test on a wrong size, because menu[1] and menu[11] below would read past the end
    // of a shorter menu.
    ASSERT_EQ(menu.size(), 12u);
    for (size_t i = 0; i < menu.size(); ++i)
        EXPECT_EQ(menu[i].command, 20701 + static_cast<int>(i));
    EXPECT_EQ(menu[1].text, "View 2: +X, -Y");
    EXPECT_EQ(menu[11].text, "View 12");
}

// Every iso-mode command once, in mode order, each with its name; the
// concave/convex variants share their family's command.
TEST(CommandMenus, IsolinesOfferEveryIsoModeOnce)
{
    const std::vector<SCommandMenuItem> menu = GetCommandMenu(20453);
    std::vector<int> expected;
    // 20750 to 20773 makes 24 commands; a family's command listed a second time for a variant
    // would break the comparison.
    for (int id = 20750; id <= 20773; ++id)
        expected.push_back(id);
    EXPECT_EQ(Commands(menu), expected);
    for (const SCommandMenuItem& item : menu) {
        if (item.command != 0) {
            EXPECT_FALSE(item.text.empty()) << item.command;
        }
    }
    EXPECT_EQ(menu.front().text, "Kinks (cross)");
}

} // namespace
