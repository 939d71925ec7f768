/*
 * Checks that measured widths depend on the letters and grow in proportion to the height, and that
 * an installed measure reaches CBem's text box.
 */
#include "drawing/dimension/CGraphicsTextMeasure.h"

#include "drawing/dimension/CBem.h"
#include "drawing/dimension/DimensionTextMeasure.h"

#include <gtest/gtest.h>

TEST(CGraphicsTextMeasure, WidthsFollowTheGlyphsAndScaleWithTheHeight)
{
    EXPECT_EQ(CGraphicsTextMeasure::Measure("", 3.0), 0.0);
    const double wide = CGraphicsTextMeasure::Measure("WWWW", 3.0);
    const double narrow = CGraphicsTextMeasure::Measure("iiii", 3.0);
    EXPECT_GT(narrow, 0.0);
    EXPECT_GT(wide, 2.0 * narrow);
    EXPECT_NEAR(CGraphicsTextMeasure::Measure("WWWW", 6.0), 2.0 * wide, 1e-6 * wide);

    CBem bem;
    bem.style.useOverrideText = 1;
    bem.texts[3] = "WWWW";
    bem.style.textAlign = BEM_TA_BOTTOM;
    CGraphicsTextMeasure::Install();
    const BoundingBox2D box = bem.GetTextBox(1.0);
    // The measure is global, so it is removed before the check and cannot leak into other tests.
    SetDimensionTextMeasure(nullptr);
    EXPECT_NEAR(box.xmax, wide, 1e-9);
}
