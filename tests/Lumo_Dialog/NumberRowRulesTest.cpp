/*
 * Checks the rules of a number row apart from a grid: reading and showing text, the characters
 * offered for editing, committing typed text and stepping. Reading, committing and stepping return
 * an optional, and an empty one means the input or step is refused. SNumberSettings carries the
 * limits, step and whole-number rule.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <optional>

#include "Lumo_Dialog/api/NumberRowRules.h"

TEST(NumberRowRules, ReadsDecimalTextsOnly)
{
    // The whole text must be a number, so a unit or an unfinished exponent is refused. 1e400
    // exceeds a double and gives nothing instead of infinity, while D works as an exponent mark.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"12.5", 12.5}, {" -3 ", -3.0}, {"+.5", 0.5}, {"1e-3", 0.001}, {"1D2", 100.0}, {"5.", 5.0},
        // A decimal comma is no number: it must never reach the model as 1 or 15.
        {"1,5", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}, {"1.5e", std::nullopt},
        {"1e400", std::nullopt}, {"12 mm", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadNumberText(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberRowRules, ShownTextAndEditCharacters)
{
    EXPECT_EQ(FormatNumberRow(12.5, 1, "mm"), "12.5 mm");
    EXPECT_EQ(FormatNumberRow(12.0, 1, "mm"), "12 mm");
    EXPECT_EQ(FormatNumberRow(0.0, 1, "mm"), "0 mm");
    EXPECT_EQ(FormatNumberRow(-2.25, 2, ""), "-2.25");
    EXPECT_EQ(NumberRowEditText(3.14159, 3), "3.142");

    // The point depends on integerOnly and the minus on a minimum below zero, so a row with
    // minimum -5 for whole numbers offers a minus but no point.
    const struct {
        bool integerOnly;
        double minimum;
        bool point;
        bool minus;
    } cases[] = {{false, 0.0, true, false}, {true, 0.0, false, false}, {false, -1.0, true, true}, {true, -5.0, false, true}};
    for (const auto& c : cases) {
        const std::string chars = NumberRowEditChars(c.integerOnly, c.minimum);
        EXPECT_EQ(chars.find('.') != std::string::npos, c.point) << c.integerOnly << ' ' << c.minimum;
        EXPECT_EQ(chars.find('-') != std::string::npos, c.minus) << c.integerOnly << ' ' << c.minimum;
        EXPECT_EQ(chars.find(','), std::string::npos);
    }
}

TEST(NumberRowRules, TypedTextCommitsOnlyNumbersWithinLimits)
{
    // Both limits are inclusive. A number outside them is refused, not clamped: 50 commits nothing
    // instead of 10. In the same way 2.5 is not rounded for a whole-number row.
    SNumberSettings limits;
    limits.minimum = 0.0;
    limits.maximum = 10.0;
    SNumberSettings whole = limits;
    whole.integerOnly = true;
    const struct {
        const char* text;
        const SNumberSettings* settings;
        std::optional<double> committed;
    } cases[] = {
        {"5", &limits, 5.0},      {"10", &limits, 10.0},          {"0", &limits, 0.0},
        {"50", &limits, {}},      {"-0.1", &limits, {}},          {"abc", &limits, {}},
        {"", &limits, {}},        {"2,5", &limits, {}},           {"3", &whole, 3.0},
        {"2.5", &whole, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommitNumberText(c.text, *c.settings), c.committed) << '"' << c.text << '"';
}

TEST(NumberRowRules, HeldSpinStopsExactlyAtTheLimit)
{
    SNumberSettings s;
    s.minimum = 0.0;
    s.maximum = 10.0;
    s.step = 0.1;
    double value = 9.7;
    int steps = 0;
    // An empty result ends the loop, as it would end a held button: 9.7 goes to 9.8, 9.9 and 10.0,
    // then stops. The end value is compared exactly, so rounding errors from repeated 0.1 steps
    // must not show.
    while (std::optional<double> next = StepNumberRow(value, +1, s)) {
        value = *next;
        // Caps the loop, so a step that never refuses fails the test instead of hanging it.
        ASSERT_LE(++steps, 10);
    }
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(value, 10.0);

    value = 0.25;
    steps = 0;
    while (std::optional<double> next = StepNumberRow(value, -1, s)) {
        value = *next;
        ASSERT_LE(++steps, 10);
    }
    // From 0.25 two steps of 0.1 fit above the minimum, and a further one is refused.
    EXPECT_EQ(steps, 2);
    EXPECT_GE(value, 0.0);
    EXPECT_FALSE(StepNumberRow(0.0, -1, s));
}
