/*
 * Follows a number through an edit field: it is shown as text, read back against limits into a
 * state and a value, explained by an error text, and stepped on a grid. The state decides whether
 * the value counts, and the same limits serve reading, error texts and the question whether a step
 * is allowed.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "Lumo_Dialog/api/FloatEditFormat.h"

TEST(FloatEditFormat, ShownText)
{
    // A whole number loses its decimals, though zero stays "0.0". Otherwise a single trailing zero
    // is dropped: 1.5 at precision 3 is "1.500" and shows as "1.50". Precision 0 gives six
    // decimals and -1 allows an exponent.
    const struct {
        double value;
        int precision;
        const char* text;
    } cases[] = {
        {3.0, 2, "3"},        {2.5, 2, "2.5"},        {2.25, 2, "2.25"},  {0.5, 2, "0.5"},
        {0.0, 2, "0.0"},      {2.5, 0, "2.500000"},   {1e-7, -1, "1e-07"}, {1.5, 3, "1.50"},
        {-4.0, 1, "-4"},      {-DBL_MAX, 2, "Minimum"}, {DBL_MAX, 2, "Maximum"}, {1234.5678, 2, "1234.57"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloatEditValue(c.value, c.precision), c.text) << c.value << " at " << c.precision;
}

TEST(FloatEditFormat, ReadsWordsNumbersAndLimits)
{
    // Default limits let even DBL_MAX through. With the limits below, the bounds themselves are
    // valid, but "max" still reads as DBL_MAX and is therefore above the maximum.
    const SFloatEditLimits none;
    const SFloatEditLimits shift{true, -1000.0, 1000.0};
    const struct {
        const char* text;
        const SFloatEditLimits* limits;
        int state;
        double value;
    } cases[] = {
        {"max", &none, FLOATEDIT_VALID, DBL_MAX},      {"MAXIMUM", &none, FLOATEDIT_VALID, DBL_MAX},
        {"Min", &none, FLOATEDIT_VALID, -DBL_MAX},     {" 2.5 ", &none, FLOATEDIT_VALID, 2.5},
        {"1.5e", &none, FLOATEDIT_NOT_A_NUMBER, 0},    {"1,5", &none, FLOATEDIT_NOT_A_NUMBER, 0},
        {"", &none, FLOATEDIT_NOT_A_NUMBER, 0},
        {"2000", &shift, FLOATEDIT_ABOVE_MAXIMUM, 0},  {"-1000.5", &shift, FLOATEDIT_BELOW_MINIMUM, 0},
        {"1000", &shift, FLOATEDIT_VALID, 1000.0},     {"max", &shift, FLOATEDIT_ABOVE_MAXIMUM, 0},
    };
    for (const auto& c : cases) {
        const SFloatEditRead read = ReadFloatEditText(c.text, *c.limits);
        EXPECT_EQ(read.state, c.state) << '"' << c.text << '"';
        // The value is compared only for a valid read; the zeros in the other rows are
        // placeholders.
        if (c.state == FLOATEDIT_VALID) {
            EXPECT_EQ(read.value, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(FloatEditFormat, ErrorTextsNameTheLimitAsWholeNumber)
{
    // Limits are cut towards zero in the message, not rounded: 1000.9 is named as 1000 and -1000.5
    // as -1000.
    const SFloatEditLimits shift{true, -1000.5, 1000.9};
    EXPECT_EQ(FloatEditErrorText(FLOATEDIT_ABOVE_MAXIMUM, shift), "Value must be smaller than 1000.");
    EXPECT_EQ(FloatEditErrorText(FLOATEDIT_BELOW_MINIMUM, shift), "Value must be higher than -1000.");
    EXPECT_EQ(FloatEditErrorText(FLOATEDIT_NOT_A_NUMBER, shift), "Invalid number");
    EXPECT_EQ(FloatEditErrorText(FLOATEDIT_VALID, shift), "");
}

TEST(FloatEditFormat, StepsOnTheGridWithinTheLimits)
{
    const SFloatEditLimits shift{true, -1000.0, 1000.0};
    // The value first snaps to the nearest grid point and then moves: 0.26 becomes 0.3, so up
    // gives 0.4 and down 0.2. Likewise 7.0 on a 2.5 grid becomes 7.5 and then 10.
    EXPECT_DOUBLE_EQ(SnapFloatEditStep(0.26, 0.1, 1), 0.4);
    EXPECT_DOUBLE_EQ(SnapFloatEditStep(0.26, 0.1, -1), 0.2);
    EXPECT_FALSE(CanStepFloatEdit(1000.0, 0.1, 1, shift));
    EXPECT_TRUE(CanStepFloatEdit(999.9, 0.1, 1, shift));
    EXPECT_EQ(SnapFloatEditStep(999.9, 0.1, 1), 1000.0);
    EXPECT_EQ(SnapFloatEditStep(1000.0, 0.1, -1), 999.9) << "exactly the number the step grid names";
    EXPECT_EQ(SnapFloatEditStep(7.0, 2.5, 1), 10.0);
    // Direction 0 asks for no movement and is allowed even at the limit, as is stepping back
    // inside.
    EXPECT_TRUE(CanStepFloatEdit(1000.0, 0.1, 0, shift));
    EXPECT_TRUE(CanStepFloatEdit(1000.0, 0.1, -1, shift));
}
