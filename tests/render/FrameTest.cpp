/*
 * Renders small scenes off-screen through OpenGL and checks the colours and pick ids read back.
 * The fixture borrows one shared render context and resets its rotation, camera and viewport
 * before a test. The size of the shared render target is not reset there, so tests that change it
 * put back 320 x 240 at their end. A test draws through RenderBoxes, or through its own
 * BeginFrame, draw and PresentFrame sequence, and only then reads back. The fixed pixel positions
 * rest on zoom 1 meaning one pixel per world unit, with the origin in the middle of the view.
 */
#include "support/GLTestScene.h"

#include "Lumo_Basic/log/Log.h"
#include "render/DRAW_DESC.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <thread>

using namespace gltest;

namespace {

constexpr uint32_t kBackground = 0x00322814; // r 20, g 40, b 50
// Needs more than 32 bits: the low half is 2 and the high half is 1, so a pick that lost or
// swapped a half would not compare equal.
constexpr uint64_t kWideUid = (uint64_t{1} << 32) + 2;

struct SFrameRgb {
    int r, g, b;
};

// Rows are packed without padding and row 0 is the top one. The bytes lie in the order blue,
// green, red, alpha, hence the reversed offsets. Nothing checks x and y, so they must lie inside
// the image.
SFrameRgb PixelAt(const std::vector<uint8_t>& bgra, int width, int x, int y)
{
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {bgra[i + 2], bgra[i + 1], bgra[i]};
}

class Frame : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SharedBinder().IsOK()) << SharedBinder().Error();
        rc = SharedRenderContext();
        ASSERT_NE(rc, nullptr);
        ASSERT_TRUE(rc->BeginFrame());
        rc->SetRotation(1, 2, 0, 0);
        // The context outlives the test, so a zoom or pan left by an earlier one would shift the
        // pixel positions used here.
        rc->Camera().zoom = 1.0;
        rc->Camera().pan = CVertex();
        rc->SetViewport(320, 240);
    }

    CGLRenderContext* rc = nullptr;
    std::vector<CTriangleMesh> meshes;
};

// Three boxes side by side, each in one primary colour, far enough apart
// that no rotation below makes one hide another's centre.
const std::vector<SBox> kRow = {
    {{-110, -25, -25}, {-60, 25, 25}, kWideUid, 0x000000FF},
    {{-25, -25, -25}, {25, 25, 25}, 7, 0x0000FF00},
    {{60, -25, -25}, {110, 25, 25}, 0xFFFFFFFF00000001ull, 0x00FF0000},
};

// The order of kRow matters: box i carries colour channel i, so the same index picks the box and
// the channel that must dominate.
TEST_F(Frame, BoxesShowTheirColoursAndPickExactlyAtEveryRotation)
{
    const struct {
        int axis1, axis2;
        double angle1, angle2;
    } views[] = {{1, 2, 0, 0}, {1, 2, 30, 0}, {1, 2, -20, 35}, {1, 3, 45, -30}, {4, 2, 10, 10}};
    for (const auto& v : views) {
        SCOPED_TRACE(::testing::Message() << "axes " << v.axis1 << "," << v.axis2 << " angles " << v.angle1 << ","
                                          << v.angle2);
        rc->SetRotation(v.axis1, v.axis2, v.angle1, v.angle2);
        rc->UploadMatrices();
        RenderBoxes(*rc, kRow, kBackground, meshes);
        const std::vector<uint8_t> pixels = rc->ReadColorPixels();
        ASSERT_EQ(pixels.size(), size_t{320} * 240 * 4);
        for (size_t i = 0; i < kRow.size(); ++i) {
            const SBox& box = kRow[i];
            int x = 0, y = 0;
            // The box centre is projected with the current camera, so the expected pixel follows
            // the rotation. Unrotated, the first box has its centre at x = -85, which lands near
            // column 160 - 85 = 75.
            ProjectToPixel(*rc, (box.min + box.max) * 0.5, x, y);
            EXPECT_EQ(rc->ReadPickAt(x, y), box.uid) << "box " << i << " at " << x << "," << y;
            // Lit, but its own colour dominates.
            const SFrameRgb c = PixelAt(pixels, 320, x, y);
            const std::array<int, 3> channels = {c.r, c.g, c.b};
            const int own = channels[i];
            for (int k = 0; k < 3; ++k) {
                if (k != static_cast<int>(i)) {
                    EXPECT_GT(own, channels[k] + 60) << "box " << i << " channel " << k;
                }
            }
        }
        // The corners show the background, exactly, and pick nothing.
        for (auto [x, y] : {std::pair{0, 0}, std::pair{319, 0}, std::pair{0, 239}, std::pair{319, 239}}) {
            EXPECT_EQ(rc->ReadPickAt(x, y), 0u);
            const SFrameRgb c = PixelAt(pixels, 320, x, y);
            EXPECT_EQ(c.r, 20);
            EXPECT_EQ(c.g, 40);
            EXPECT_EQ(c.b, 50);
        }
    }
}

// Both boxes cover the middle pixel and their order in the list stays the same, so the change of
// winner has to come from depth and not from drawing order.
TEST_F(Frame, TheNearerBoxWinsAndTurningRoundShowsTheOther)
{
    const std::vector<SBox> pair = {
        {{-40, -40, 20}, {40, 40, 60}, 11, 0x000000FF},
        {{-40, -40, -60}, {40, 40, -20}, 12, 0x00FF0000},
    };
    rc->UploadMatrices();
    RenderBoxes(*rc, pair, kBackground, meshes);
    EXPECT_EQ(rc->ReadPickAt(160, 120), 11u);
    // Seen from -Z (rows -X, +Y, -Z) the other box is in front.
    rc->SetRotation(4, 2, 0, 0);
    rc->UploadMatrices();
    RenderBoxes(*rc, pair, kBackground, meshes);
    EXPECT_EQ(rc->ReadPickAt(160, 120), 12u);
}

// At zoom 1 the 320 x 240 view spans x from -160 to 160 and y from -120 to 120. The box from x =
// -160 to -150 and y = 110 to 120 therefore fills columns and rows 0 to 9, and pixel (10, 10) is
// the first one outside on the diagonal.
TEST_F(Frame, PickRowsCountFromTheTopAndOutsideIsNothing)
{
    // A box covering only the top-left 10 x 10 pixels of the target.
    const std::vector<SBox> corner = {{{-160, 110, -5}, {-150, 120, 5}, kWideUid, 0x00FFFFFF}};
    rc->UploadMatrices();
    RenderBoxes(*rc, corner, kBackground, meshes);
    EXPECT_EQ(rc->ReadPickAt(0, 0), kWideUid);
    EXPECT_EQ(rc->ReadPickAt(9, 9), kWideUid);
    EXPECT_EQ(rc->ReadPickAt(10, 10), 0u);
    // Would hit the box if rows were counted from the bottom.
    EXPECT_EQ(rc->ReadPickAt(0, 239), 0u);
    const SPickRecord r = rc->ReadPickRecordAt(5, 5);
    EXPECT_EQ(r.uidLow, 2u);
    EXPECT_EQ(r.uidHigh, 1u);
    // One pixel beyond the left, right, top and bottom edge in turn.
    for (auto [x, y] : {std::pair{-1, 5}, std::pair{320, 5}, std::pair{5, -1}, std::pair{5, 240}})
        EXPECT_EQ(rc->ReadPickAt(x, y), 0u) << x << "," << y;
}

TEST_F(Frame, UnshadedDrawsTheExactMaterialColourAndNoPickId)
{
    CTriangleMesh mesh;
    mesh.AddBox({-50, -50, 0}, {50, 50, 10});
    mesh.Upload();
    // The frame is put together by hand because the mesh has to be drawn with a chosen program.
    // The data targets are cleared before drawing, so no pick id from an earlier frame can remain
    // under the pixel read below.
    rc->BeginFrame();
    rc->DrawBackground(kBackground, kBackground);
    rc->SetDrawBuffers(GLDrawBuffers::All);
    rc->ClearDataTargets();
    rc->UploadMatrices();
    // Passes 99 as the id, yet the pick must still read 0. The colour keeps red in its low byte,
    // so 0x00336699 reads back as r 0x99, g 0x66, b 0x33.
    mesh.Draw(*rc, PROGRAM_UNSHADED, 99, 0x00336699);
    rc->PresentFrame(false);
    const std::vector<uint8_t> pixels = rc->ReadColorPixels();
    const SFrameRgb c = PixelAt(pixels, 320, 160, 120);
    EXPECT_EQ(c.r, 0x99);
    EXPECT_EQ(c.g, 0x66);
    EXPECT_EQ(c.b, 0x33);
    EXPECT_EQ(rc->ReadPickAt(160, 120), 0u);
}

TEST_F(Frame, BackgroundRunsFromTheBottomColourToTheTopColour)
{
    rc->BeginFrame();
    rc->DrawBackground(0x000000FF, 0x00FF0000); // red top, blue bottom
    rc->PresentFrame(false);
    const std::vector<uint8_t> pixels = rc->ReadColorPixels();
    const SFrameRgb top = PixelAt(pixels, 320, 160, 0);
    const SFrameRgb bottom = PixelAt(pixels, 320, 160, 239);
    // The limits leave room for sampling at pixel centres: the middle of row 0 is half a row below
    // the edge, which already costs about 255 * 0.5 / 240 = 0.5 of a colour step.
    EXPECT_GE(top.r, 250);
    EXPECT_LE(top.b, 5);
    EXPECT_LE(bottom.r, 5);
    EXPECT_GE(bottom.b, 250);
}

TEST_F(Frame, AfterAResizeTargetsAndPicksFollowTheNewSize)
{
    // The target and the viewport are sized separately and have to agree, or projected positions
    // would not match the pixels read back.
    SharedBinder().SetSize(200, 150);
    rc->SetViewport(200, 150);
    RenderBoxes(*rc, kRow, kBackground, meshes);
    EXPECT_EQ(rc->ReadColorPixels().size(), size_t{200} * 150 * 4);
    for (const SBox& box : kRow) {
        int x = 0, y = 0;
        ProjectToPixel(*rc, (box.min + box.max) * 0.5, x, y);
        EXPECT_EQ(rc->ReadPickAt(x, y), box.uid) << x << "," << y;
    }
    EXPECT_EQ(rc->ReadPickAt(199, 149), 0u);
    // Column 200 was inside the old 320 wide target, so this fails if the bounds check still uses
    // the former size.
    EXPECT_EQ(rc->ReadPickAt(200, 10), 0u);
    // Zooming in at the centre doubles every distance from it: the gap
    // between the first two boxes moves under pixel 140, the first box out
    // from under pixel 10.
    EXPECT_EQ(rc->ReadPickAt(140, 75), 0u);
    EXPECT_EQ(rc->ReadPickAt(10, 75), kWideUid);
    // Before the zoom, pixel 140 shows x = 40, in the gap between 25 and 60, and pixel 10 shows x
    // = -90, in the first box. At zoom 2 they show x = 20, in the middle box, and x = -45, in the
    // gap between -60 and -25.
    rc->ZoomAt(2.0, 100, 75, 0, 0, 200, 150);
    RenderBoxes(*rc, kRow, kBackground, meshes);
    EXPECT_EQ(rc->ReadPickAt(140, 75), 7u);
    EXPECT_EQ(rc->ReadPickAt(10, 75), 0u);
    SharedBinder().SetSize(320, 240);
}

TEST_F(Frame, AFullHdFrameRendersAndReadsBack)
{
    SharedBinder().SetSize(1920, 1080);
    rc->SetViewport(1920, 1080);
    rc->Camera().zoom = 4.0;
    rc->UploadMatrices();
    RenderBoxes(*rc, kRow, kBackground, meshes);
    const std::vector<uint8_t> pixels = rc->ReadColorPixels();
    ASSERT_EQ(pixels.size(), size_t{1920} * 1080 * 4);
    EXPECT_EQ(rc->ReadPickAt(960, 540), 7u);
    // At 4 pixels per unit the first box's centre, x = -85, lies 340 pixels left of the middle.
    EXPECT_EQ(rc->ReadPickAt(960 - 340, 540), kWideUid);
    const SFrameRgb corner = PixelAt(pixels, 1920, 1919, 1079);
    EXPECT_EQ(corner.r, 20);
    SharedBinder().SetSize(320, 240);
}

// No background is drawn between RenderBoxes and the overlay, so the red of 20 expected under the
// clear half must survive from the frame before. Without transparency the overlay's own zero bytes
// replace it.
TEST_F(Frame, OverlayCoversOrLetsThroughByItsAlpha)
{
    // 320 x 240 overlay: opaque premultiplied white in the top half, clear below.
    std::vector<uint8_t> overlay(size_t{320} * 240 * 4, 0);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 320; ++x)
            for (int k = 0; k < 4; ++k)
                overlay[(size_t(y) * 320 + size_t(x)) * 4 + size_t(k)] = 255;
    for (bool transparent : {true, false}) {
        RenderBoxes(*rc, kRow, kBackground, meshes);
        rc->BeginFrame();
        rc->DrawOverlay(overlay.data(), 320, 240, 320 * 4, transparent);
        rc->PresentFrame(false);
        const std::vector<uint8_t> pixels = rc->ReadColorPixels();
        const SFrameRgb top = PixelAt(pixels, 320, 5, 5);
        EXPECT_EQ(top.r + top.g + top.b, 3 * 255) << transparent;
        const SFrameRgb bottom = PixelAt(pixels, 320, 5, 235);
        const int expectedRed = transparent ? 20 : 0;
        EXPECT_EQ(bottom.r, expectedRed);
    }
}

} // namespace

namespace {

// The view may be resized, zoomed or asked for a pick from a thread without
// the context: nothing reaches GL there, and the next frame catches up.
TEST_F(Frame, CameraAndSizeChangesWithoutTheContextWaitForTheNextFrame)
{
    // Only the main thread has the context current. The calls in here must return without it, and
    // the reads must give their empty results: pick 0, no pixels, no program.
    std::thread worker([this] {
        SharedBinder().SetSize(100, 80);
        rc->SetViewport(100, 80);
        rc->ZoomAt(2.0, 50, 40, 0, 0, 100, 80);
        EXPECT_EQ(rc->ReadPickAt(50, 40), 0u);
        EXPECT_TRUE(rc->ReadColorPixels().empty());
        rc->SetMaterialFromColor(0x00123456);
        DRAW_DESC desc;
        desc.renderContext = rc;
        desc.pass = 1;
        desc.BindPassProgram();
        EXPECT_EQ(desc.program, nullptr);
    });
    // Joining first keeps the two threads from using the shared context at once and makes the
    // worker's changes visible to the frame below.
    worker.join();
    RenderBoxes(*rc, kRow, kBackground, meshes);
    EXPECT_EQ(rc->ReadColorPixels().size(), size_t{100} * 80 * 4);
    // Zoomed 2 times about the centre, the middle box fills the whole view.
    EXPECT_EQ(rc->ReadPickAt(50, 40), 7u);
    // Near the bottom left corner: (2 - 50) / 2 = -24 and (40 - 78) / 2 = -19, both still within
    // the box's 25 units from the centre.
    EXPECT_EQ(rc->ReadPickAt(2, 78), 7u);
    SharedBinder().SetSize(320, 240);
}

} // namespace
