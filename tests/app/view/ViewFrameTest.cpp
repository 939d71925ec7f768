#include "support/HeadlessView.h"

#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/profiles/CColorSetup.h"
#include "platform/gfx2d/CImage2D.h"

#include <system_error>

using namespace viewtest;

namespace {

[[maybe_unused]] bool IsBackground(const std::array<int, 3>& a, const std::array<int, 3>& b)
{
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 12;
}

TEST_F(ViewFixture, TheCadModeFrameShowsTheFittedGeometryAndItsPickIds)
{
    EXPECT_EQ(view->GetViewMode(), 1);
    EXPECT_EQ(host.pageBar, 0) << "no page toolbar in the CAD mode";
    EXPECT_EQ(PickAt(kLeftX, kMidY), left->GetUID());
    EXPECT_EQ(PickAt(kRightX, kMidY), right->GetUID());
    EXPECT_EQ(PickAt(160, kMidY), 0u) << "the gap between the planes";
    EXPECT_EQ(PickAt(kLeftX, 10), 0u);
    EXPECT_FALSE(IsBackground(At(kLeftX, kMidY), At(160, kMidY))) << "the plane is drawn";
    // The fit leaves a margin of a twentieth of the window's smaller side
    // (12 pixels here) each side of the wider extent.
    EXPECT_EQ(PickAt(14, kMidY), left->GetUID());
    EXPECT_EQ(PickAt(10, kMidY), 0u);
}

TEST_F(ViewFixture, WireframeOnlyDisplayStillPicksSurfaces)
{
    view->OnCommand(20452); // shaded off, wireframe stays
    ASSERT_EQ(view->GetDisplayFlags(), DISPLAY_WIREFRAME);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(IsBackground(At(kLeftX, kMidY), At(160, kMidY))) << "no faces";
    EXPECT_EQ(PickAt(kLeftX, kMidY), left->GetUID());
}

// Triangle edges lie on the faces they belong to: seen straight on, every
// pixel the triangles display changes lies on a plane (its pick id tells),
// and each plane shows edges of its own.
TEST_F(ViewFixture, TrianglesDisplayDrawsEdgesOnlyOnTheFaces)
{
    view->OnCommand(CMD_STYLE_TRIANGLES);
    view->OnCommand(CMD_STYLE_SHADED);
    view->OnCommand(CMD_STYLE_WIREFRAME);
    ASSERT_EQ(view->GetDisplayFlags(), DISPLAY_TRIANGLES);
    ASSERT_TRUE(Frame());
    const std::vector<uint8_t> triangles = pixels;
    // The same picture without the planes: the background, triad and scale bar.
    left->SetVisible(0);
    right->SetVisible(0);
    ASSERT_TRUE(Frame());
    const std::vector<uint8_t> empty = pixels;
    left->SetVisible(1);
    right->SetVisible(1);
    ASSERT_TRUE(Frame());
    int onFaces[2] = {0, 0};
    int astray = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = (size_t(y) * kWidth + size_t(x)) * 4;
            const int d = std::abs(triangles[i] - empty[i]) + std::abs(triangles[i + 1] - empty[i + 1]) +
                          std::abs(triangles[i + 2] - empty[i + 2]);
            if (d < 24)
                continue;
            // Lines reach half a pixel beyond the face's edge.
            uint64_t face = 0;
            for (int dy = -1; dy <= 1 && !face; ++dy)
                for (int dx = -1; dx <= 1 && !face; ++dx)
                    if (x + dx >= 0 && x + dx < kWidth && y + dy >= 0 && y + dy < kHeight)
                        face = PickAt(x + dx, y + dy);
            if (face == left->GetUID())
                ++onFaces[0];
            else if (face == right->GetUID())
                ++onFaces[1];
            else
                ++astray;
        }
    EXPECT_EQ(astray, 0) << "pixels of triangle edges off the faces";
    EXPECT_GT(onFaces[0], 100);
    EXPECT_GT(onFaces[1], 100);
}

// A 2D page with nothing to fit (no pass drawing) leaves the mapping as the
// last fit made it: a made-up box would blow up the next page's texts.
TEST_F(ViewFixture, A2DPageWithNothingToFitKeepsTheLastMapping)
{
    view->OnCommand(20358);
    const double sheetScale = view->GetScale2D();
    ASSERT_LT(sheetScale, 5.0) << "the paper in the window";
    view->OnCommand(20354);
    if (!view->GetShow2D())
        view->OnCommand(CMD_TOGGLE_2D);
    ASSERT_TRUE(view->GetShow2D());
    EXPECT_EQ(view->GetScale2D(), sheetScale);
    ASSERT_TRUE(Frame());
}

TEST_F(ViewFixture, FramesPerModeShowOnlyTheirOwnContent)
{
    struct {
        int command;
        int mode;
        int pageBar;
    } cases[] = {{20359, 2, 0}, {20354, 3, 482}, {20351, 6, 465}, {20358, 8, 494}, {20353, 9, 483}, {20350, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_TRUE(view->OnCommand(c.command));
        EXPECT_EQ(view->GetViewMode(), c.mode);
        EXPECT_EQ(host.pageBar, c.pageBar);
        ASSERT_TRUE(Frame());
        const bool cad = c.mode == 1;
        EXPECT_EQ(PickAt(kLeftX, kMidY), cad ? left->GetUID() : 0u) << "the CAD geometry only in its mode";
    }
    // The digitising mode's background is flat (in its 2D presentation,
    // which the user switches on there), the others have a gradient.
    view->OnCommand(20353);
    if (!view->GetShow2D())
        view->OnCommand(20450);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(At(10, 2), At(10, 237));
    view->OnCommand(20350);
    ASSERT_TRUE(Frame());
    EXPECT_NE(At(10, 2), At(10, 237));
}

TEST_F(ViewFixture, AFrameIntoAnImageCopiesThePicture)
{
    CImage2D image(kWidth, kHeight);
    CGraphics2D g(image);
    SInterface surface;
    surface.graphics = &g;
    surface.width = kWidth;
    surface.height = kHeight;
    ASSERT_TRUE(view->RenderFrame(surface));
    const ARGB inside = image.GetPixel(kLeftX, kMidY);
    const ARGB gap = image.GetPixel(160, kMidY);
    EXPECT_EQ(inside >> 24, 0xFFu);
    EXPECT_NE(inside, gap);
    SInterface none;
    EXPECT_FALSE(view->RenderFrame(none)) << "no graphics, no frame";
}

// A screen frame of a view onto a scratch window graphics.
bool PaintOnce(CCADViewEx& v)
{
    cairo_surface_t* t = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(t);
    bool drew;
    {
        CGraphics2D g(cr, CGraphics2D::ETarget::Window);
        drew = v.OnDraw(g);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(t);
    return drew;
}

TEST_F(ViewFixture, APaintAskedForInsideAFrameIsDroppedAndTheLockIsFreeAfterwards)
{
    // A host that paints at once whenever asked to repaint, as a handler
    // that let the event loop run would: a new view's first frame fits the
    // camera, which asks for a repaint inside the frame.
    CKestrovaView fresh(host, doc.get());
    fresh.OnCreate();
    int nested = 0;
    bool nestedDrew = true;
    host.onInvalidate = [&] {
        if (nested++ == 0)
            nestedDrew = PaintOnce(fresh);
    };
    const bool outerDrew = PaintOnce(fresh);
    host.onInvalidate = nullptr;
    EXPECT_TRUE(outerDrew);
    EXPECT_GT(nested, 0);
    EXPECT_FALSE(nestedDrew);
    fresh.Lock(); // free again
    EXPECT_THROW(fresh.Lock(), std::system_error) << "a second lock on one thread is an error, not a hang";
    fresh.Unlock();
    EXPECT_TRUE(PaintOnce(fresh));
}

TEST_F(ViewFixture, AViewOfAClosedDocumentDoesNothing)
{
    view->OnDocumentClosing();
    EXPECT_EQ(view->GetDocument(), nullptr);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(PickAt(kLeftX, kMidY), 0u) << "no geometry drawn";
    const double zoom = Camera().zoom;
    const int shown = host.invalidations;
    Click(kLeftX, kMidY);
    view->OnMouseWheel(0, 120, {160, 120});
    EXPECT_FALSE(view->OnKeyDown(ViewKey::Up));
    EXPECT_FALSE(view->OnCommand(20504));
    view->OnUpdate(nullptr, 0x1C);
    EXPECT_EQ(Camera().zoom, zoom);
    EXPECT_EQ(host.invalidations, shown);
    EXPECT_FALSE(left->IsSelected());
    EXPECT_FALSE(view->OnUpdateCommand(20452).enabled);
}

TEST_F(ViewFixture, DocumentHintsRepaintOrFit)
{
    struct {
        int hint;
        bool refit;
        bool repaint;
    } cases[] = {{0, false, false}, {0x04, false, true}, {0x08, true, true}, {0x10, true, true}, {0x01, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        Camera().zoom = 7.0;
        const int before = host.invalidations;
        view->OnUpdate(nullptr, c.hint);
        EXPECT_EQ(Camera().zoom != 7.0, c.refit);
        EXPECT_EQ(host.invalidations > before, c.repaint);
    }
}

} // namespace

namespace {

TEST_F(ViewFixture, TheDrawingSheetModeShowsThePaperFittedOverThePicture)
{
    view->OnCommand(20358);
    ASSERT_TRUE(Frame());
    const auto paper = At(160, 120);
    EXPECT_GT(paper[0] + paper[1] + paper[2], 3 * 250) << "white paper in the middle";
    EXPECT_FALSE(IsBackground(At(1, 1), paper)) << "the background around it";
    EXPECT_EQ(PickAt(kLeftX, kMidY), 0u);
    // Zoomed out by the wheel about the centre the paper shrinks there.
    for (int i = 0; i < 8; ++i)
        view->OnMouseWheel(0, -120, {160, 120});
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(IsBackground(At(160, 120), At(5, 5))) << "still paper";
    EXPECT_TRUE(IsBackground(At(30, 120), At(5, 120))) << "no paper this far out";
    // Next page on the last page stays there.
    view->OnCommand(CMD_SHEET_LAST_PAGE);
    const uint32_t last = doc->GetTemplateSheet().GetCurrentPage();
    view->OnCommand(CMD_SHEET_NEXT_PAGE);
    EXPECT_EQ(doc->GetTemplateSheet().GetCurrentPage(), last);
    view->OnCommand(CMD_SHEET_PREVIOUS_PAGE);
    view->OnCommand(CMD_SHEET_PREVIOUS_PAGE);
    EXPECT_EQ(doc->GetTemplateSheet().GetCurrentPage(), 0u) << "previous on the first page stays";
}

} // namespace

namespace {

// A window on which the context never goes current (no usable OpenGL).
class CDeadBinder : public IGLContextBinder {
public:
    bool MakeCurrent() override { return false; }
    void Release() override {}
    void Present() override {}
    std::pair<int, int> FramebufferSize() const override { return {kWidth, kHeight}; }
    bool HasWindowFramebuffer() const override { return true; }
};

class CDeadHost : public CHeadlessViewHost {
public:
    IGLContextBinder* GLBinder() override { return &dead; }
    IGLContextBinder* OffscreenBinder() override { return &dead; }
    CDeadBinder dead;
};

TEST(ViewWithoutRenderer, TheFailureIsToldOnceAndLaterPaintsStayQuiet)
{
    MarkUIThread(); // boxes open at once on the UI thread
    std::vector<std::string> boxes;
    SetMessageBoxCallback([&](const std::string& text, unsigned) {
        boxes.push_back(text);
        return int(IDOK);
    });
    CCADDocEx doc;
    CDeadHost host;
    {
        CKestrovaView view(host, &doc);
        view.OnCreate();
        view.InitialUpdate();
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(target);
        for (int paint = 0; paint < 3; ++paint) {
            CGraphics2D g(cr, CGraphics2D::ETarget::Window);
            EXPECT_FALSE(view.OnDraw(g));
        }
        cairo_destroy(cr);
        cairo_surface_destroy(target);
        const size_t told = boxes.size();
        ASSERT_GE(told, 2u);
        EXPECT_EQ(boxes[told - 2], "Application View: OnCreate failed");
        EXPECT_EQ(boxes[told - 1].rfind("Error initialising draw context: ", 0), 0u) << boxes[told - 1];
        // An image asked for later is refused without another box.
        CImage2D image(1, 1);
        EXPECT_FALSE(view.RenderToImage(image, 64, 48));
        EXPECT_EQ(boxes.size(), told) << "one report per view, not one per paint";
    }
    SetMessageBoxCallback({});
}

} // namespace
