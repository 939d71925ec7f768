// The current page rendered into an image of its own size: the view's
// camera and window frame are as before afterwards, and sizes the GL
// cannot render are refused without touching the image.

#include "support/HeadlessView.h"

using namespace viewtest;

namespace {

using ViewImage = ViewFixture;

TEST_F(ViewImage, RendersThePageFittedToTheImageAndLeavesTheWindowsViewAsItWas)
{
    const double zoom = Camera().zoom;
    const CVertex pan = Camera().pan;
    CImage2D image(1, 1);
    std::string error;
    ASSERT_TRUE(view->RenderToImage(image, 640, 360, &error)) << error;
    EXPECT_EQ(image.GetWidth(), 640);
    EXPECT_EQ(image.GetHeight(), 360);
    // Fitted to 640 x 360: the left plane's centre at x 320 - 60 * 634 / 200,
    // the gap between the planes in the middle.
    const ARGB plane = image.GetPixel(130, 180);
    const ARGB gap = image.GetPixel(320, 180);
    EXPECT_EQ(plane >> 24, 0xFFu) << "opaque";
    EXPECT_NE(plane, gap);
    EXPECT_EQ(image.GetPixel(320, 10), gap) << "background above the planes";

    EXPECT_DOUBLE_EQ(Camera().zoom, zoom);
    EXPECT_DOUBLE_EQ(Camera().pan.x, pan.x);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(PickAt(kLeftX, kMidY), left->GetUID()) << "the window's frame and picking as before";
}

TEST_F(ViewImage, AViewOnAHiddenTabRendersItsImageThroughTheAnchorButPaintsNoScreenFrame)
{
    host.shown = false;
    const int frames = view->GetFrameCount();
    EXPECT_FALSE(Frame()) << "no screen frame while the window is hidden";
    CImage2D image(1, 1);
    std::string error;
    ASSERT_TRUE(view->RenderToImage(image, 640, 360, &error)) << error;
    EXPECT_EQ(view->GetFrameCount(), frames + 1);
    EXPECT_NE(image.GetPixel(130, 180), image.GetPixel(320, 180)) << "the plane on the background";

    // Without the anchor a hidden view cannot render: refused, image kept.
    host.anchor = false;
    CImage2D kept(2, 2);
    EXPECT_FALSE(view->RenderToImage(kept, 640, 360, &error));
    EXPECT_EQ(kept.GetWidth(), 2);
    EXPECT_FALSE(error.empty());

    host.shown = true;
    host.anchor = true;
    ASSERT_TRUE(Frame());
    EXPECT_EQ(PickAt(kLeftX, kMidY), left->GetUID()) << "shown again, the window paints as before";
}

TEST_F(ViewImage, ANewViewOfAHiddenTabMakesItsRendererOnTheAnchor)
{
    // The view's renderer is first needed by an image, not by a paint.
    ReusedRenderContext() = view->TakeRenderContext();
    view.reset();
    host.shown = false;
    view = std::make_unique<CKestrovaView>(host, doc.get());
    view->OnCreate();
    view->OnCommand(20350);
    CImage2D image(1, 1);
    std::string error;
    ASSERT_TRUE(view->RenderToImage(image, 320, 200, &error)) << error;
    EXPECT_NE(view->RenderContext(), nullptr);
    EXPECT_NE(image.GetPixel(60, 100), image.GetPixel(160, 100));
}

TEST_F(ViewImage, SizesBeyondWhatTheGraphicsCanRenderAreRefused)
{
    const struct {
        int width, height;
    } sizes[] = {{100000, 10}, {10, 40000}, {8000, 8000}, {0, 100}, {100, -1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        CImage2D image(3, 2);
        std::string error;
        EXPECT_FALSE(view->RenderToImage(image, size.width, size.height, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(image.GetWidth(), 3) << "the image is left alone";
    }
    ASSERT_TRUE(Frame());
    EXPECT_EQ(PickAt(kRightX, kMidY), right->GetUID());
}

} // namespace
