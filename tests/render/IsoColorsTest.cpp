/*
 * Checks how iso colour settings turn a mode into value limits, legend labels and a colour range.
 * The tests work on a local IsoColorSettings, and those that need the per-mode table fill it with
 * ResetIsoColorSettings first. SetIsoLimits then writes the limits of a named mode or, without
 * one, of the current isoMode, and the getters and BuildLegend read them back.
 */
#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "render/IsoColors.h"

#include <gtest/gtest.h>

namespace {

TEST(IsoColors, StartValuesHoldTheDefaultLimitsOfEveryMode)
{
    IsoColorSettings s;
    ResetIsoColorSettings(s);
    EXPECT_EQ(s.isoMode, 7);
    EXPECT_EQ(s.colorLevels, 10);
    EXPECT_EQ(s.perMode.size(), 30u);
    EXPECT_EQ(s.GetMinValue(13), 1.0);
    EXPECT_EQ(s.GetMaxValue(13), 90.0);
    EXPECT_EQ(s.GetMaxValue(28), 30000.0);
    EXPECT_FALSE(s.GetTopDown(28));
}

TEST(IsoColors, LimitsOfModeZeroChangeNothing)
{
    IsoColorSettings s;
    ResetIsoColorSettings(s);
    SetIsoLimits(s, 1, 2, 21);
    EXPECT_EQ(s.GetMinValue(21), 1.0);
    SetIsoLimits(s, 4, 5); // the current mode 7
    EXPECT_EQ(s.GetMaxValue(7), 5.0);
    s.isoMode = 0;
    const auto before = s.perMode;
    SetIsoLimits(s, 8, 9);
    EXPECT_EQ(s.perMode, before);
    EXPECT_EQ(s.GetMinValue(), 0.0);
}

TEST(IsoColors, RadiusModesFollowTheSignFilter)
{
    // A filter moves a radius mode to its counterpart, as 4 with filter 1 becomes 6. A mode
    // already in place (6 with filter 1) or outside the group (3, 13, 19) stays and returns false.
    const struct {
        int mode, filter, expected;
        bool changed;
    } cases[] = {{4, 1, 6, true},  {6, 1, 6, false}, {7, 0, 8, true},   {9, 2, 7, true},
                 {12, 0, 11, true}, {19, 0, 19, false}, {3, 1, 3, false}, {13, 0, 13, false}};
    for (const auto& c : cases) {
        IsoColorSettings s;
        s.isoMode = c.mode;
        s.signFilter = c.filter;
        EXPECT_EQ(ApplyCurvatureSign(s), c.changed) << c.mode << "/" << c.filter;
        EXPECT_EQ(s.isoMode, c.expected) << c.mode << "/" << c.filter;
    }
}

TEST(IsoColors, LegendLabelsCarryTheModesUnit)
{
    IsoColorSettings s;
    ResetIsoColorSettings(s);
    s.isoMode = 7;
    SetIsoLimits(s, 3, 100);
    // Six labels span the range in five equal steps: (100 - 3) / 5 = 19.4, so the second label is
    // 22.4.
    EXPECT_EQ(s.BuildLegend(),
              (std::vector<std::string>{"3 mm", "22.4 mm", "41.8 mm", "61.2 mm", "80.6 mm", "100 mm"}));
    s.isoMode = 1;
    SetIsoLimits(s, 0.1, 10);
    EXPECT_EQ(s.BuildLegend()[0], "0.1\xC2\xB0");
    s.isoMode = 99; // not a mode of the table
    EXPECT_EQ(s.BuildLegend()[5], "0 NN");

    s.isoMode = 7;
    SetIsoLimits(s, 5, 5);
    // Equal limits are pulled apart by a millionth, so the colour range has a width above zero.
    const auto limits = IsoColorLimits(s);
    EXPECT_EQ(limits[0], 5.f);
    EXPECT_EQ(limits[1], 5.000001f);
}

} // namespace
