#include "Lumo_Techno/passdesign/WidthToHeightTables.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(WidthToHeightTables, Lookup)
{
    struct Case {
        unsigned table;
        double x, ratio;
    };
    const Case cases[] = {
        {0, 0.2, 1.72},                              // at a row
        {0, 0.1125, 1.365},                          // between rows
        {0, 0.53, 4.35},                             // at the last row
        {0, 0.0, 1.0},                               // at the first row
        {0, 0.6, 3.97 + 0.38 * 0.1 / 0.03},          // beyond the last row, on its line
        {3, -0.5, 1.0},                              // below the first row: at least 1
        {3, -0.05, 1.3 - 0.55 * 0.05 / 0.12},        // below, on the line of the first rows
        {5, 0.115, 1.415},
        {5, 0.13, 1.455},
        {4, 0.33, 2.895},
        {0x100, 0.2, 1.72},                          // only the low eight bits select
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LookupWidthToHeight(c.x, c.table), c.ratio, 1e-12) << c.table << " " << c.x;
    EXPECT_EQ(LookupWidthToHeight(0.2, 0), 1.72);
    EXPECT_EQ(LookupWidthToHeight(0.53, 0), 4.35);
}

TEST(WidthToHeightTables, ExtrapolationStopsAtFullReduction)
{
    const double atFull = LookupWidthToHeight(1.0, 0);
    EXPECT_NEAR(atFull, 4.35 + 0.38 * 0.47 / 0.03, 1e-12);
    EXPECT_EQ(LookupWidthToHeight(5.0, 0), atFull);
    EXPECT_EQ(LookupWidthToHeight(1e300, 2), LookupWidthToHeight(1.0, 2));
}

TEST(WidthToHeightTables, UnknownTableIsRefused)
{
    EXPECT_FALSE(IsWidthToHeightTable(6));
    EXPECT_TRUE(IsWidthToHeightTable(0x105));
    EXPECT_TRUE(std::isnan(LookupWidthToHeight(0.2, 6)));
    EXPECT_TRUE(std::isnan(LookupWidthToHeight(0.2, 255)));
    EXPECT_TRUE(std::isnan(LookupEquivalentReduction(1.5, 6)));
    EXPECT_TRUE(WidthToHeightTable(6).empty());
}

TEST(WidthToHeightTables, EquivalentReduction)
{
    struct Case {
        unsigned table;
        double w, reduction;
    };
    const Case cases[] = {
        {0, 1.72, 0.149},                               // at a row
        {0, 1.365, (0.099 - 0.08) * 0.5 + 0.08},        // between rows
        {0, 4.35, 0.368},                               // at the last row: beyond it, on its line
        {0, 4.54, 0.368 + 0.027 * 0.5},
        {3, 1.15, 0.04 * 0.5},                          // below the first row: from (1, 0)
        {0, 0.9, 0.0},                                  // narrower than a table starting at 1
        {1, 0.9, 0.1},
    };
    for (const Case& c : cases) {
        const double r = LookupEquivalentReduction(c.w, c.table);
        EXPECT_TRUE(std::isfinite(r)) << c.table << " " << c.w;
        EXPECT_NEAR(r, c.reduction, 1e-12) << c.table << " " << c.w;
    }
}

TEST(WidthToHeightTables, RoundOvalFormInterpolatesItsCorners)
{
    const auto& points = RoundOvalControlPoints();
    EXPECT_EQ(points[3 + 4 * 1 + 12 * 2].value, 3.7063);
    EXPECT_EQ(points[3 + 4 * 1 + 12 * 2].diameterRatio, 10.0);
    EXPECT_EQ(points[3 + 4 * 1 + 12 * 2].lengthRatio, 1.4);
    EXPECT_EQ(points[2].reductionPercent, 33.333);
    // A Bezier form passes through its corner control values.
    EXPECT_NEAR(EvaluateRoundOval(0, 0, 0), 1.0, 1e-15);
    EXPECT_NEAR(EvaluateRoundOval(1, 0, 0), 2.25107, 1e-12);
    EXPECT_NEAR(EvaluateRoundOval(1, 1, 1), 4.17259, 1e-12);
    EXPECT_NEAR(EvaluateRoundOval(1, 1, 0), 3.15021, 1e-12);
    // Every value at no reduction is 1: so is the form.
    EXPECT_NEAR(EvaluateRoundOval(0, 0.4, 0.7), 1.0, 1e-12);
}
