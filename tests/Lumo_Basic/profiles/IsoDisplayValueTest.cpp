/*
 * Checks the conversion of a raw two-value sample into the number shown for the current iso mode,
 * and the merging of the surface and rolling mode tables into one. The mode decides whether the
 * sample is treated as curvature, angle, ratio or plain value.
 */
#include "Lumo_Basic/profiles/IsoColorSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(IsoDisplayValue, ConversionPerMode)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        int mode;
        double a, b, shown;
    };
    // Curvatures become radii capped at 1000: 1 / 0.01 = 100, while 1 / 0.0005 = 2000 is cut.
    // Angles go from radians to degrees and mode 14 to percent, 0.25 giving 25. For -0.02 and
    // 0.01, mode 10 shows 1 / 0.02 = 50 and mode 11 shows 1 / 0.01 = 100.
    const Case cases[] = {
        {7, 0.0, 3.0, 1000.0},       // flat
        {7, 0.0005, 0.0, 1000.0},    // 2000 clamped
        {7, -0.01, 0.0, 100.0},
        {8, -0.01, 0.0, 1000.0},     // convex, filtered out of the concave mode
        {9, -0.01, 0.0, 100.0},
        {8, 0.01, 0.0, 100.0},
        {9, 0.01, 0.0, 1000.0},
        {7, inf, 0.0, 0.0},
        {10, -0.02, -0.01, 50.0},
        {10, 0.01, 0.02, 50.0},
        {10, -0.02, 0.01, 50.0},
        {11, -0.02, 0.01, 100.0},
        {12, -0.02, 0.01, 50.0},
        {18, -0.5, 0.0, 28.64788975654116},
        {13, -0.5, 0.0, -28.64788975654116},
        {14, 0.25, 0.0, 25.0},
        {19, -0.04, 0.0, -25.0},     // signed radius
        {15, 12.5, 0.0, 12.5},
        {0, 0.7, 0.0, 0.7},
    };
    IsoColorSettings settings;
    for (const Case& c : cases) {
        settings.isoMode = c.mode;
        const double sample[2] = {c.a, c.b};
        EXPECT_NEAR(settings.ToDisplayValue(sample), c.shown, 1e-9) << "mode " << c.mode << " a " << c.a;
    }
}

TEST(IsoDisplayValue, ModeTablesMergeIntoOneOrderedTable)
{
    IsoModeTable table;
    MergeIsoModeTables(table);
    ASSERT_EQ(table.size(), 30u);
    EXPECT_EQ(table.begin()->first, 1);
    EXPECT_EQ(table.rbegin()->first, 30);
    EXPECT_EQ(table.at(1).name, "kinks_u");
    EXPECT_EQ(table.at(13).name, "draft_angle");
    EXPECT_EQ(table.at(14).name, "reduction");
    EXPECT_EQ(table.at(30).name, "width_to_height");
    EXPECT_EQ(table.at(5).command, table.at(6).command);
    for (const auto& [mode, entry] : table) {
        const bool inverted = (mode >= 4 && mode <= 13) || (mode >= 15 && mode <= 20) || mode == 28 || mode == 29;
        EXPECT_EQ(entry.inverted, inverted) << mode;
        EXPECT_LT(entry.defaultMin, entry.defaultMax) << mode;
    }
    // 13 and 17 add up to the 30 merged modes, so no number occurs in both tables.
    EXPECT_EQ(SurfaceIsoModes().size(), 13u);
    EXPECT_EQ(RollingIsoModes().size(), 17u);
}
