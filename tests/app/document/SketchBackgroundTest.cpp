// The sketch page's background picture: loading (and refusing) picture
// files, its place on screen, moving the origin, measuring and calibrating;
// and the per-patch colour texture of a surface.
#include "Lumo_Basic/host/OutputSink.h"
#include "Lumo_Basic/log/Output.h"
#include "geometry/surfaces/CBezSurf.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "render/CSketchBackground.h"
#include "render/CPatchColorAttachment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The fixture root comes from the build as the macro KESTROVA_FIXTURES; every picture name below
// is resolved against this folder.
const std::filesystem::path kDir = std::filesystem::path(KESTROVA_FIXTURES) / "app" / "sketch";

// Collects the output lines sent while an object of this class lives. The callback is global, so
// the destructor has to clear it, or later tests would go on filling the list.
class OutputLines {
public:
    OutputLines() { SetOutputCallback([](OutputChannel c, const std::string& t) { Store().emplace_back(c, t); }); }
    ~OutputLines() { SetOutputCallback(nullptr); }
    // The list is static because the callback captures nothing. It therefore outlives each
    // OutputLines object and keeps old lines until someone clears it.
    static std::vector<std::pair<int, std::string>>& Store()
    {
        static std::vector<std::pair<int, std::string>> lines;
        return lines;
    }
};

TEST(SketchBackground, ReadsTheFourPictureFormats)
{
    for (const char* name : {"background.bmp", "background.png", "background.jpg", "background.gif"}) {
        SCOPED_TRACE(name);
        CSketchBackground b;
        ASSERT_TRUE(b.LoadImage(kDir / name));
        EXPECT_EQ(b.image->GetWidth(), 4);
        EXPECT_EQ(b.image->GetHeight(), 2);
        EXPECT_EQ(b.imagePath, kDir / name);
        // The colour is tested by thresholds, not by an exact value, because JPEG is lossy and may
        // shift a pure red slightly.
        const ARGB corner = b.image->GetPixel(0, 0);
        EXPECT_GT(RedOf(corner), 200) << "left pixel is red";
        EXPECT_LT(BlueOf(corner), 60);
    }
}

TEST(SketchBackground, RefusesUnreadableOrHugePicturesAndKeepsTheOldOne)
{
    OutputLines output;
    CSketchBackground b;
    ASSERT_TRUE(b.LoadImage(kDir / "background.png"));
    // Comparing the raw pointer later proves that the very same image object stayed in place, not
    // merely an equal picture.
    const CImage2D* kept = b.image.get();
    for (const char* name : {"too-wide.png", "not-a-picture.png", "truncated.bmp", "missing.gif"}) {
        SCOPED_TRACE(name);
        // Lines pile up in the static list, so it is emptied per file; only then does the count of
        // one below mean one message for this refusal.
        OutputLines::Store().clear();
        EXPECT_FALSE(b.LoadImage(kDir / name));
        EXPECT_EQ(b.image.get(), kept);
        EXPECT_EQ(b.imagePath, kDir / "background.png");
        ASSERT_EQ(OutputLines::Store().size(), 1u);
        EXPECT_EQ(OutputLines::Store()[0].first, OUTPUT_PROJECT);
        EXPECT_NE(OutputLines::Store()[0].second.find(name), std::string::npos);
    }
}

void ExpectRect(const SRectF& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.w, w);
    EXPECT_FLOAT_EQ(r.h, h);
}

TEST(SketchBackground, PlacesThePictureByOriginScaleAndOffset)
{
    CSketchBackground b;
    // Without a picture the rectangle falls back to 100 x 100 at the origin.
    ExpectRect(b.GetImageRect(), 0, 0, 100, 100);
    b.image = std::make_unique<CImage2D>(640, 480);
    b.originX = 400;
    b.originY = 300;
    b.scaleX = b.scaleY = 2;
    b.offsetX = 10;
    b.offsetY = 20;
    // The offset counts in picture pixels and is scaled before it is subtracted: x = 400 - 10 * 2
    // = 380, y = 300 - 20 * 2 = 260. The size is 640 * 2 by 480 * 2.
    ExpectRect(b.GetImageRect(), 380, 260, 1280, 960);
}

TEST(SketchBackground, CalibrationLinesCrossThePictureAtTheMeasuredPoints)
{
    CImage2D canvas(80, 60);
    canvas.Clear(0xFFFFFFFF);
    {
        CGraphics2D g(canvas);
        CSketchBackground none;
        none.DrawCalibrationLines(g); // no picture, no lines
    }
    EXPECT_EQ(canvas.GetPixel(30, 40), 0xFFFFFFFFu);

    // Scaled by 10, the 4 x 2 picture covers x 20 to 60 and y 30 to 50. The measured point lies at
    // x = 20 + 1 * 10 = 30 and, as measured heights count upwards, at y = 30 - 0.5 * 10 = 25.
    CSketchBackground b;
    b.image = std::make_unique<CImage2D>(4, 2);
    b.originX = 20;
    b.originY = 30;
    b.scaleX = b.scaleY = 10;
    b.measuredX = 1;
    b.measuredY = 0.5;
    {
        CGraphics2D g(canvas);
        b.DrawCalibrationLines(g);
    }
    auto red = [&](int x, int y) { return RedOf(canvas.GetPixel(x, y)) > 200 && GreenOf(canvas.GetPixel(x, y)) < 80; };
    EXPECT_TRUE(red(30, 40)) << "vertical line at x 30 across the picture";
    EXPECT_TRUE(red(45, 25)) << "horizontal line at y 25 across the picture";
    EXPECT_FALSE(red(30, 55)) << "the vertical line ends at the picture's bottom";
    EXPECT_FALSE(red(70, 25)) << "the horizontal line ends at the picture's right edge";
}

TEST(SketchBackground, MovingTheOriginKeepsThePictureInPlace)
{
    CSketchBackground b;
    b.image = std::make_unique<CImage2D>(100, 100);
    b.originX = 50;
    b.originY = 60;
    b.scaleX = 2;
    b.scaleY = 4;
    const SRectF before = b.GetImageRect();
    double shift = 0;
    // Axis 0 uses only the x of the point. The origin goes from 50 to 80, and the shift of 30
    // screen pixels becomes an offset of 30 / 2 = 15 picture pixels, so the left edge stays at 80
    // - 15 * 2 = 50.
    ASSERT_TRUE(b.MoveOriginTo(0, {80, 70}, shift));
    EXPECT_EQ(shift, 30.0);
    EXPECT_EQ(b.originX, 80.0);
    EXPECT_EQ(b.offsetX, 15.0);
    // Axis 1 in the same way: from 60 to 100 is a shift of 40, which at scale 4 gives an offset of
    // 10. That originY was still 60 shows that the first call left y alone.
    ASSERT_TRUE(b.MoveOriginTo(1, {80, 100}, shift));
    EXPECT_EQ(shift, 40.0);
    EXPECT_EQ(b.offsetY, 10.0);
    ExpectRect(b.GetImageRect(), before.x, before.y, before.w, before.h);
    // The picture spans x 50 to 250, and 250 itself is already refused: the right edge is
    // exclusive.
    EXPECT_FALSE(b.MoveOriginTo(0, {before.Right(), 70}, shift)) << "right edge is outside";
    EXPECT_FALSE(b.Measure(1, {10, -100}));
}

TEST(SketchBackground, CalibrationScalesFirstBothThenOneAxis)
{
    using C = CSketchBackground::Calibration;
    CSketchBackground b;
    b.image = std::make_unique<CImage2D>(1000, 1000);
    ASSERT_TRUE(b.Measure(0, {50, 0}));
    // Calibrate numbers the axes 1 and 2, while Measure and MoveOriginTo use 0 and 1. The first
    // calibration sets both scales to 100 / 50 = 2.
    EXPECT_EQ(b.Calibrate(1, 100), C::Changed);
    EXPECT_EQ(b.scaleX, 2.0);
    EXPECT_EQ(b.scaleY, 2.0);
    EXPECT_FALSE(b.firstCalibration);
    b.measuredY = 40;
    // From now on one axis changes alone, and the ratio multiplies the scale it already has: 2 *
    // 50 / 40 = 2.5.
    EXPECT_EQ(b.Calibrate(2, 50), C::Changed);
    EXPECT_EQ(b.scaleX, 2.0);
    EXPECT_EQ(b.scaleY, 2.5);
    b.measuredY = 50;
    // A ratio of 50.02 / 50 = 1.0004 is too close to one to count as a change.
    EXPECT_EQ(b.Calibrate(2, 50.02), C::Unchanged);

    struct SCase {
        const char* name;
        double measured;
        double length;
    };
    const SCase refused[] = {
        {"both points equal", 0.0, 100},
        {"measured below one", 0.5, 100},
        {"no length", 80, 0.0005},
        {"length not a number", 80, std::nan("")},
        {"endless length", 80, HUGE_VAL},
    };
    for (const SCase& c : refused) {
        SCOPED_TRACE(c.name);
        b.measuredX = c.measured;
        const double sx = b.scaleX;
        EXPECT_EQ(b.Calibrate(1, c.length), C::Ignored);
        EXPECT_EQ(b.scaleX, sx);
    }
    // measuredX is still 80 from the last case and the length is valid, so only the unknown axis
    // number can cause this refusal.
    EXPECT_EQ(b.Calibrate(3, 100), C::Ignored);
    b.measuredX = 1e308;
    EXPECT_EQ(b.Calibrate(1, 1e-3), C::Ignored) << "a scale that vanishes";
    EXPECT_EQ(b.scaleX, 2.0);
}

TEST(PatchColors, ResampleFillsOneBlockPerPatch)
{
    // A 4 x 2 patch surface: the bilinear net of 5 x 3 points.
    CBezSurf plane(CVertex(0, 0, 0), CVektor(4, 0, 0), CVektor(0, 2, 0), "p");
    CBezSurf* surface = &plane;
    surface->nu = 4;
    surface->nv = 2;

    SPatchColorRequest r;
    r.width = 64;
    r.height = 32;
    r.surface = surface;
    r.gridWidth = 4;
    for (std::uint32_t k = 0; k < 8; ++k)
        r.grid.push_back({k, k + 10, k + 20, k + 30});
    // The surface carries its patch colours; a copy of it carries them too.
    CPatchColorAttachment* colours = plane.GetOrCreateAttachment<CPatchColorAttachment>();
    colours->gridWidth = r.gridWidth;
    colours->grid = r.grid;
    const std::unique_ptr<CGeo> copy(plane.Clone());
    const auto* copied = copy ? copy->GetAttachment<CPatchColorAttachment>() : nullptr;
    ASSERT_NE(copied, nullptr);
    // Texels takes the surface of the copy, not the original. The cast to a reference would throw
    // if the clone were not a surface.
    const std::vector<PatchColorCell> t = copied->Texels(dynamic_cast<const CSurface&>(*copy), 64, 32);
    ASSERT_EQ(t.size(), 64u * 32u);
    // With 64 x 32 texels over 4 x 2 patches each block is 16 x 16. Texel (20, 17) lies in column
    // 1, row 1 and must show cell 1 * 4 + 1 = 5.
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 64; ++j)
            ASSERT_EQ(t[static_cast<size_t>(i * 64 + j)][0], static_cast<std::uint32_t>((i / 16) * 4 + j / 16))
                << "texel " << j << ", " << i;

    SPatchColorRequest narrow = r;
    narrow.gridWidth = 2; // narrower than nu - 1
    narrow.grid.resize(4);
    // A grid that is too narrow yields blank cells throughout instead of colours from the wrong
    // patches.
    for (const PatchColorCell& c : ResamplePatchColors(narrow))
        ASSERT_EQ(c, PatchColorCell{});

    SPatchColorRequest shortGrid = r;
    shortGrid.gridWidth = 3; // one column short: sampled with its last column
    shortGrid.grid.resize(6);
    const std::vector<PatchColorCell> s = ResamplePatchColors(shortGrid);
    // Texel 63 belongs to patch column 3, which is clamped to column 2: cell 2 in the first row, 1
    // * 3 + 2 = 5 in the second.
    EXPECT_EQ(s[63][0], 2u);
    EXPECT_EQ(s[31 * 64 + 63][0], 5u);

    r.surface = nullptr;
    // Even without a surface the result is not empty; it holds blank cells.
    EXPECT_EQ(ResamplePatchColors(r)[0], PatchColorCell{});
}

} // namespace
