// What the overlay lays over the picture: the scale bar's round lengths and
// labels, the contrast colour of feedback lines, and the zoom box blended
// with its own translucent colour over the picture.

#include "support/HeadlessView.h"

#include <cmath>

using namespace viewtest;

namespace {

TEST(ViewOverlay, TheScaleBarRoundsLongLengthsUpAndLabelsThem)
{
    const struct {
        int pixels;
        double world;
        int barPixels;
        double value;
        const char* label;
    } cases[] = {
        {100, 234.5, 102, 240.0, "240 mm"}, // the next multiple of 10 above
        {100, 200.0, 105, 210.0, "210 mm"}, // strictly above
        {100, 1234.0, 105, 1300.0, "1300 mm"},
        {100, 99.0, 100, 99.0, "99 mm"}, // short bars keep their length
        {100, 7.26, 100, 7.26, "7.3 mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.world);
        const CCADViewEx::SScaleBar bar = CCADViewEx::ScaleBarFor(c.pixels, c.world);
        EXPECT_EQ(bar.pixels, c.barPixels);
        EXPECT_DOUBLE_EQ(bar.value, c.value);
        EXPECT_EQ(CCADViewEx::ScaleBarLabel(bar.value), c.label);
    }
}

TEST(ViewOverlay, FeedbackLinesTakeTheContrastOfTheBackground)
{
    EXPECT_EQ(CCADViewEx::ContrastColor(0xFF000000u), 0xFFFFFFFFu);
    EXPECT_EQ(CCADViewEx::ContrastColor(0xFFC0C0C0u), 0xFF000000u);
    EXPECT_EQ(CCADViewEx::ContrastColor(0xFF303040u), 0xFFFFFFFFu);
    EXPECT_EQ(CCADViewEx::ContrastColor(0xFFFFFF00u), 0xFF000000u);
}

TEST_F(ViewFixture, TheZoomBoxKeepsItsTranslucentColourOverThePicture)
{
    const int x = 160, y = 30; // background above the planes
    const auto under = At(x, y);
    const auto neighbour = At(x + 1, y);
    view->OnCommand(20501);
    view->OnLButtonDown(MK_LEFT, {150, 20});
    view->OnMouseMove(0, {170, 40}); // the first move only notes where the cursor is
    view->OnMouseMove(0, {171, 41});
    ASSERT_EQ(view->GetNavState(), 3);
    ASSERT_TRUE(Frame());
    // Every other pixel is the box colour at alpha 200, the others black.
    const std::array<int, 3> box = {0x96, 0x96, 0xFF};
    const double a = 200.0 / 255.0;
    const auto blended = [&](const std::array<int, 3>& bg) {
        std::array<int, 3> out{};
        for (int i = 0; i < 3; ++i)
            out[i] = int(std::lround(box[i] * a + bg[i] * (1 - a)));
        return out;
    };
    const auto p = At(x, y), q = At(x + 1, y);
    const bool firstIsBox = std::abs(p[2] - blended(under)[2]) <= 3;
    const auto& colour = firstIsBox ? p : q;
    const auto& expected = firstIsBox ? blended(under) : blended(neighbour);
    const auto& black = firstIsBox ? q : p;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(colour[i], expected[i], 3) << "channel " << i;
        EXPECT_LE(black[i], 3) << "channel " << i;
    }
}

TEST_F(ViewFixture, TheScaleBarSitsInTheLowerRightCorner)
{
    // Base line at y = 240 - 0.04 * 320, from 307 leftwards.
    const int x = 300, y = 227;
    const auto line = At(x, y - 1), line2 = At(x, y), far = At(x, 200);
    const auto distance = [](const std::array<int, 3>& u, const std::array<int, 3>& v) {
        return std::abs(u[0] - v[0]) + std::abs(u[1] - v[1]) + std::abs(u[2] - v[2]);
    };
    EXPECT_GT(std::max(distance(line, far), distance(line2, far)), 60) << "a line across the background";
}

} // namespace
