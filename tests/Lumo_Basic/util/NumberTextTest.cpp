/*
 * Fixes how numbers are written as text, which texts count as numbers, and how an axis range is
 * divided into ticks. Ordinary values sit in tables, while NaN, infinities, empty ranges and huge
 * distances have tests that mostly ask for a bounded, usable result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Lumo_Basic/util/NumberText.h"

TEST(DoubleToString, Table)
{
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    // Trailing zeros go once the rounded value reaches 1 (1.5 at 3 decimals gives "1.5"), but stay
    // below it (0.5 gives "0.500"). What rounds to zero is a plain "0" without a sign, as -0.004
    // at 2 shows, and negative decimals count as 0.
    const Case cases[] = {
        {2.0, 3, "2"},          {-0.25, 2, "-0.25"},   {0.0004, 2, "0"},     {1500.0, 0, "1500"},
        {0.5, 3, "0.500"},      {1.5, 3, "1.5"},       {0.05, 3, "0.050"},   {-0.0, 2, "0"},
        {-0.004, 2, "0"},       {0.006, 2, "0.01"},    {9.9996, 2, "10"},     {-12.340, 3, "-12.34"},
        {100.0, 2, "100"},      {123.456, 1, "123.5"}, {0.999, 2, "1"},      {1e21, 0, "1000000000000000000000"},
        {12.6, -3, "13"},       {0.0, 0, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DoubleToString(c.value, c.decimals), c.expected) << c.value << " with " << c.decimals;
}

TEST(DoubleToString, NonFiniteAndHugeDecimals)
{
    EXPECT_EQ(DoubleToString(NAN, 2), "nan");
    EXPECT_EQ(DoubleToString(-INFINITY, 2), "-inf");
    // A wild decimal count is capped, not turned into a huge text.
    EXPECT_LT(DoubleToString(1.0 / 3.0, 1 << 30).size(), 400u);
}

TEST(IsNumberText, AcceptsAndRefuses)
{
    for (const char* t : {"1", "-1.5", "+.5", "1e-3", "1.5D2", "5.", "  42  ", "0.0e+0", "7d5"}) {
        // IsNumberText trims its argument in place, so it needs a string of its own and not the
        // literal.
        std::string s = t;
        EXPECT_TRUE(IsNumberText(s)) << t;
    }
    for (const char* t : {"1e", "--1", "1.2.3", "e5", "1,5", "   ", "", "-", ".", "1e5-", "1-", "1e1.5", "+-1", "1 2", "1e++5"}) {
        std::string s = t;
        EXPECT_FALSE(IsNumberText(s)) << t;
    }
}

TEST(IsNumberText, TrimsInPlace)
{
    std::string s = "  \t-3.5e2 ";
    EXPECT_TRUE(IsNumberText(s));
    EXPECT_EQ(s, "-3.5e2");
    s = "   ";
    EXPECT_FALSE(IsNumberText(s));
}

TEST(ComputeAxisTicks, Table)
{
    struct Case {
        double a, b, origin;
        double step;
        int first, last;
    };
    // A tick lies at origin + index * step, and first and last enclose the range: for -3 to 47
    // with step 4 they are -1 and 12, which is -4 to 48.
    const Case cases[] = {
        {0, 100, 0, 8, 0, 13},   // 13 intervals (score 1) beat step 10 (10 intervals)
        {-3, 47, 0, 4, -1, 12},
        {47, -3, 0, 4, -1, 12},  // the range is sorted first
        {0, 1, 0, 0.08, 0, 13},
        {10, 20, 10, 0.8, 0, 13},
    };
    for (const Case& c : cases) {
        const SAxisTicks t = ComputeAxisTicks(c.a, c.b, c.origin);
        // The tolerance scales with the step, so 0.08 and 8 are checked equally strictly.
        EXPECT_NEAR(t.step, c.step, 1e-12 * c.step) << c.a << ".." << c.b;
        EXPECT_EQ(t.first, c.first) << c.a << ".." << c.b;
        EXPECT_EQ(t.last, c.last) << c.a << ".." << c.b;
    }
}

TEST(ComputeAxisTicks, DegenerateRangesStayDefined)
{
    const SAxisTicks empty = ComputeAxisTicks(5, 5, 0);
    EXPECT_GT(empty.step, 0.0);
    EXPECT_EQ(empty.first, empty.last);
    // The origin is about 2e300 away from a range only 1e290 wide, so tick indices would not fit
    // an int. Only the step is checked.
    const SAxisTicks far = ComputeAxisTicks(1e300, 1e300 + 1e290, -1e300);
    EXPECT_GT(far.step, 0.0);
    const SAxisTicks nan = ComputeAxisTicks(NAN, 1, 0);
    EXPECT_GT(nan.step, 0.0);
}

TEST(IntToString, Plain)
{
    // Written as a subtraction because 2147483648 does not fit an int, so the minus sign would be
    // applied to a wider type.
    EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(IntToString(0), "0");
}
