/*
 * Checks three rules of the shell: a close asked for during nested busy scopes waits for the
 * outermost one, the integer UI scale follows the screen's DPI, and the command line splits into
 * files, unknown options and the help flag.
 */
#include "app/shell/CBusyState.h"
#include "app/shell/CAppCore.h"
#include "app/shell/SUIScale.h"

#include <gtest/gtest.h>

namespace {

int g_closed = 0;
void CountClose()
{
    ++g_closed;
}

TEST(BusyState, ACloseDuringNestedOperationsWaitsForTheLastToEnd)
{
    CBusyState state;
    EXPECT_TRUE(state.RequestClose()); // idle: close at once
    g_closed = 0;
    {
        // Both scopes count on the same state, so the end of inner leaves it busy and only the end
        // of outer calls CountClose.
        CBusyScope outer(state, CountClose);
        {
            CBusyScope inner(state, CountClose);
            EXPECT_FALSE(state.RequestClose());
            EXPECT_TRUE(state.IsClosePending()); // the pump tells the operation to stop waiting
            EXPECT_FALSE(state.RequestClose());  // asked twice, closed once
        }
        EXPECT_EQ(g_closed, 0);
        EXPECT_TRUE(state.IsBusy());
    }
    EXPECT_EQ(g_closed, 1);
    EXPECT_FALSE(state.IsClosePending());
    { CBusyScope again(state, CountClose); } // no wish left: no second close
    EXPECT_EQ(g_closed, 1);
}

TEST(UIScale, TheIntegerScaleDoublesOnlyAboveOneAndAHalf)
{
    struct Case {
        double dpiX, dpiY;
        int scale;
    };
    // Either axis above 1.5 is enough: 144 / 96 = 1.5 stays at 1, while 150 / 96 = 1.5625 gives 2.
    // A DPI of 0 falls back to 1.
    const Case cases[] = {{96, 96, 1}, {144, 144, 1}, {150, 96, 2}, {96, 150, 2}, {0, 0, 1}, {192, 192, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpiX);
        const SUIScale s = SUIScale::FromScreenDpi(c.dpiX, c.dpiY);
        EXPECT_EQ(s.scale, c.scale);
        if (c.dpiX > 0) {
            EXPECT_DOUBLE_EQ(s.x, c.dpiX / 96.0);
        }
    }
}

TEST(CommandLine, BareNamesAreFilesOptionsAreNot)
{
    // The bare -- ends the options, so -odd.kpf counts as a file. The empty argument lands in
    // neither list.
    const SCommandLine line = ParseCommandLine({"a.kpf", "--help", "-x", "--", "-odd.kpf", ""});
    EXPECT_EQ(line.files, (std::vector<std::string>{"a.kpf", "-odd.kpf"}));
    EXPECT_EQ(line.unknown, std::vector<std::string>{"-x"});
    EXPECT_TRUE(line.help);
    EXPECT_FALSE(ParseCommandLine({}).help);
}

} // namespace
