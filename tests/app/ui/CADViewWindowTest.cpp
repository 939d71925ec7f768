/*
 * Drives the CAD view window as a user would, with hand-made wxWidgets events and command ids, and
 * checks the view's state and the pixels it draws. Each test builds a document and a frame, pumps
 * the event loop until the view has painted or its canvas is ready, and only then acts and
 * asserts. Painting happens while events are pumped, so a test notes the frame count and waits for
 * it to grow before it relies on a new picture. Global settings and the view factory of
 * CChildFrame are shared between tests, so each test sets what it needs and clears the factory
 * again. The documents are locals and the frames live on the heap, so the windows are closed
 * before a test returns.
 */
#include "tests/support/WxTestApp.h"

#include "app/ui/CADViewFactory.h"
#include "app/ui/CCADViewWindow.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CGLAnchorCanvas.h"
#include "app/ui/CViewPage.h"
#include "app/view/CCADViewEx.h"
#include "app/document/CCADDocEx.h"
#include "app/document/CKestrovaDoc.h"
#include "app/view/ViewModes.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "geometry/core/CGroupArray.h"

#include "platform/gfx2d/CImage2D.h"
#include "platform/gl/IGLContextBinder.h"
#include "render/CGLRenderContext.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/scrolbar.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace wxtest;

namespace {

const std::string kPart = std::string(KESTROVA_TESTDATA) + "/step/xr1-tu-rod.stp";
const std::filesystem::path kGolden = std::filesystem::path(KESTROVA_FIXTURES) / "app/ui/cad_view_rotated.png";

// Hands the event straight to the window's handler instead of queueing it, so its effect can be
// checked as soon as the call returns. The button state has to be passed in: no real button is
// held, and a motion counts as a drag only through this flag.
void SendMouse(wxWindow& window, const wxEventType type, int x, int y, bool leftDown)
{
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(x, y));
    event.m_leftDown = leftDown;
    event.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(event);
}

// The last frame of the view as an image (the colour target, read back).
CImage2D Screenshot(CCADViewEx& view)
{
    CGLRenderContext* rc = view.RenderContext();
    // The context must be current before the pixels can be read back. Without one the result is a
    // 0 x 0 image, which the pixel loops of the callers simply pass over.
    if (!rc || !rc->Binder().MakeCurrent())
        return CImage2D(0, 0);
    const std::vector<uint8_t> bgra = view.ReadFramePixels();
    CImage2D image(rc->Width(), rc->Height());
    for (int y = 0; y < rc->Height(); ++y)
        for (int x = 0; x < rc->Width(); ++x) {
            // Four bytes a pixel in the order blue, green, red, alpha, rows packed without
            // padding. At width 320 the pixel (2, 1) starts at byte (1 * 320 + 2) * 4 = 1288. The
            // alpha read back is dropped for 0xFF, so later comparisons depend on colour alone.
            const uint8_t* p = &bgra[(size_t(y) * rc->Width() + x) * 4];
            image.SetPixel(x, y, MakeARGB(0xFF, p[2], p[1], p[0]));
        }
    return image;
}

// Pixels differing by more than 3 in any channel.
int CountDifferent(const CImage2D& a, const CImage2D& b)
{
    int off = 0;
    // The loops run over the size of a and read b at the same places, so b must be at least as
    // large; the caller asserts equal sizes first.
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            const ARGB p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            // A difference of 3 passes and one of 4 counts. The break counts a pixel once, however
            // many of its channels are off.
            for (int shift : {0, 8, 16})
                if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 3) {
                    ++off;
                    break;
                }
        }
    return off;
}

// Checks the drag twice: by the camera's angles right after the events, and by comparing the
// picture with a stored image.
TEST(CADViewWindow, AnImportedPartShowsAndTurnsWithDrags)
{
    // A new view opens in the mode the last one used; an earlier test may
    // have left another.
    GetGlobalSettings().viewMode = VIEWMODE_CAD;
    CCADDocEx doc;
    ASSERT_TRUE(doc.ImportCAD(kPart, 0, true));

    auto* frame = new wxFrame(nullptr, wxID_ANY, "CAD view");
    auto* page = new CViewPage(frame);
    page->ShowDocument(&doc);
    // FromDIP scales with the display: at 150 percent the client area becomes 480 x 360. The
    // stored image is compared at its exact pixel size, so it fits only a display with the scale
    // it was made at.
    frame->SetClientSize(frame->FromDIP(wxSize(320, 240)));
    frame->Show();
    CCADViewWindow* window = page->GetViewWindow();
    ASSERT_NE(window, nullptr);
    CCADViewEx& view = window->View();
    ASSERT_TRUE(PumpUntil([&] { return view.GetFrameCount() > 0 && view.GetViewMode() == 1; }))
        << "the view paints once shown";
    ASSERT_NE(view.RenderContext(), nullptr);

    // A drag right and then up turns the part about both screen axes, each
    // move by at most 12 degrees.
    const int frames = view.GetFrameCount();
    SendMouse(*window, wxEVT_MOTION, 100, 120, false);
    SendMouse(*window, wxEVT_LEFT_DOWN, 100, 120, true);
    // The moves are 30 pixels to the right and then 20 up, yet both angles are expected at 12: the
    // limit for one move decides, not the distance.
    SendMouse(*window, wxEVT_MOTION, 130, 120, true);
    SendMouse(*window, wxEVT_MOTION, 130, 100, true);
    SendMouse(*window, wxEVT_LEFT_UP, 130, 100, false);
    const CGLCameraState& camera = view.RenderContext()->Camera();
    EXPECT_DOUBLE_EQ(camera.angle1, 12.0);
    EXPECT_DOUBLE_EQ(camera.angle2, 12.0);
    view.OnCommand(20503); // zoom all: the turned part fits again
    ASSERT_TRUE(PumpUntil([&] { return view.GetFrameCount() > frames; })) << "the drags repaint";
    // The count was noted before the drags, so the wait above is content with the first new frame.
    // Pumping once more handles what is still queued before the picture is taken.
    Pump();

    const CImage2D shot = Screenshot(view);
    ASSERT_GT(shot.GetWidth(), 0);
    const ARGB corner = shot.GetPixel(1, 1);
    // The background is a vertical gradient: a pixel unlike both ends of
    // its column's gradient at its row belongs to the part.
    int part = 0;
    // Column 1 stands for the background of its row, so the gradient from top to bottom does not
    // count as part. The comparison is exact. At 320 x 240 more than 76800 / 50 = 1536 pixels have
    // to differ.
    for (int y = 0; y < shot.GetHeight(); ++y) {
        const ARGB rowBackground = shot.GetPixel(1, y);
        for (int x = 0; x < shot.GetWidth(); ++x)
            part += shot.GetPixel(x, y) != rowBackground;
    }
    (void)corner;
    EXPECT_GT(part, shot.GetWidth() * shot.GetHeight() / 50) << "the part covers more than a speck";

    // With the variable set, the picture just drawn becomes the stored image and nothing is
    // compared.
    if (std::getenv("UPDATE_GOLDENS")) {
        ASSERT_TRUE(shot.SavePng(kGolden));
    } else {
        const CImage2D golden = CImage2D::LoadPng(kGolden);
        ASSERT_EQ(golden.GetWidth(), shot.GetWidth()) << kGolden;
        ASSERT_EQ(golden.GetHeight(), shot.GetHeight());
        const int off = CountDifferent(golden, shot);
        // Up to one pixel in 200 may differ: 384 of the 76800 at 320 x 240. Multiplying instead of
        // dividing keeps the limit exact in integers. Beyond it the picture is saved for a look
        // before the expectation below fails.
        if (off * 200 > shot.GetWidth() * shot.GetHeight())
            shot.SavePng(RunFolder() + "/cad_view_rotated.actual.png");
        EXPECT_LE(off * 200, shot.GetWidth() * shot.GetHeight()) << off << " pixels differ by more than 3";
    }

    // The document is a local of the test, so the page lets go of it before it is destroyed.
    page->ShowDocument(nullptr);
    // Close only schedules a top-level window for deletion; wxWidgets deletes it while events are
    // processed, hence the Pump that follows.
    frame->Close(true);
    Pump();
}

} // namespace

namespace {

TEST(CADViewWindow, ProjectWindowsShowTheViewWithItsPageBarAndCommands)
{
    // The factory has to be in place before the child frame is built; otherwise the frame gets the
    // placeholder and the cast below yields null.
    InstallCADViewFactory();
    CCADDocEx doc;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "project window");
    auto* page = new CChildFrame(frame, doc);
    frame->SetClientSize(frame->FromDIP(wxSize(400, 300)));
    frame->Show();
    CChildFrame::SetViewFactory({}); // later windows of other tests keep the placeholder
    auto* window = dynamic_cast<CCADViewWindow*>(page->GetViewWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return window->View().GetFrameCount() > 0; }));
    const CCommandTable::Handler* handler = page->GetViewCommands().Find(20358);
    ASSERT_NE(handler, nullptr);
    (*handler)(20358);
    EXPECT_EQ(window->View().GetViewMode(), 8);
    EXPECT_EQ(page->GetShownPageBar(), 494) << "the sheet's toolbar";
    EXPECT_NE(page->GetViewCommands().Find(20502), nullptr) << "zoom out is the view's";
    // Asks for the command's state directly, as wxWidgets does for menus and toolbars in idle
    // time, so the test need not wait for that.
    wxUpdateUIEvent update(20358);
    update.SetEventObject(page);
    page->GetEventHandler()->ProcessEvent(update);
    EXPECT_TRUE(update.GetChecked()) << "the sheet's page command carries the mark";
    wxUpdateUIEvent other(20350);
    page->GetEventHandler()->ProcessEvent(other);
    EXPECT_FALSE(other.GetChecked());

    // The arrow keys pan the sheet by 10 pixels, the keypad's as the others.
    for (int key : {WXK_LEFT, WXK_NUMPAD_LEFT}) {
        // Read anew for each key, since the offsets add up: from 0 the first key leads to -10 and
        // the second to -20.
        const double x = window->View().GetOffset2D().x;
        wxKeyEvent press(wxEVT_KEY_DOWN);
        press.m_keyCode = key;
        press.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(press);
        EXPECT_DOUBLE_EQ(window->View().GetOffset2D().x, x - 10) << key;
    }

    // The wheel zooms the sheet; a sideways swipe does not.
    for (const wxMouseWheelAxis axis : {wxMOUSE_WHEEL_HORIZONTAL, wxMOUSE_WHEEL_VERTICAL}) {
        const double scale = window->View().GetScale2D();
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.SetPosition(wxPoint(50, 50));
        wheel.m_wheelAxis = axis;
        // A rotation equal to the delta is one notch, which zooms by a tenth: a scale of 2 becomes
        // 2.2.
        wheel.m_wheelRotation = 120;
        wheel.m_wheelDelta = 120;
        wheel.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(wheel);
        if (axis == wxMOUSE_WHEEL_HORIZONTAL)
            EXPECT_DOUBLE_EQ(window->View().GetScale2D(), scale);
        else
            EXPECT_NEAR(window->View().GetScale2D(), scale * 1.1, 1e-9);
    }

    // The tools show their own cursors: a diagram label tool the cross,
    // the zoom box the magnifier, none the arrow.
    (*page->GetViewCommands().Find(20351))(20351);
    (*page->GetViewCommands().Find(20657))(20657);
    // The cursor is looked at after a motion event, so each check sends one, a pixel further each
    // time. IsOk tells only that the window has a cursor set, not which one; for the arrow none is
    // set.
    SendMouse(*window, wxEVT_MOTION, 40, 40, false);
    EXPECT_TRUE(window->GetCursor().IsOk()) << "the label tool's cursor";
    (*page->GetViewCommands().Find(20350))(20350);
    (*page->GetViewCommands().Find(20501))(20501);
    SendMouse(*window, wxEVT_MOTION, 41, 40, false);
    EXPECT_TRUE(window->GetCursor().IsOk()) << "the zoom box's cursor";
    (*page->GetViewCommands().Find(20500))(20500);
    SendMouse(*window, wxEVT_MOTION, 42, 40, false);
    EXPECT_FALSE(window->GetCursor().IsOk()) << "the arrow";

    // The intro runs on the window's timer while events keep flowing; the
    // project closing ends it.
    ASSERT_TRUE(window->PlayIntro());
    EXPECT_EQ(window->View().GetViewMode(), 1);
    const int frames = window->View().GetFrameCount();
    // More than three further frames show that the timer keeps the intro going; a single repaint
    // would not be enough.
    EXPECT_TRUE(PumpUntil([&] { return window->View().GetFrameCount() > frames + 3; }));
    EXPECT_TRUE(window->View().IsIntroPlaying());
    // Closing the document must stop the intro and detach the view, as the window lives on until
    // the frame is closed below.
    doc.OnCloseDocument();
    EXPECT_FALSE(window->View().IsIntroPlaying());
    EXPECT_EQ(window->View().GetDocument(), nullptr);
    frame->Close(true);
    Pump();
}

// Follows the scroll position both ways, from the bar to the page and from the keys back to the
// bar.
TEST(CADViewWindow, TheInformationPageScrollsWithItsScrollBar)
{
    InstallCADViewFactory();
    CKestrovaDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "project window");
    auto* page = new CChildFrame(frame, doc);
    frame->SetClientSize(frame->FromDIP(wxSize(400, 200)));
    frame->Show();
    CChildFrame::SetViewFactory({});
    auto* window = dynamic_cast<CCADViewWindow*>(page->GetViewWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return window->View().GetFrameCount() > 0; }));
    wxScrollBar* bar = page->GetViewScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->IsShown()) << "the plan page does not scroll";

    window->View().OnCommand(20359); // the information page
    const int frames = window->View().GetFrameCount();
    ASSERT_TRUE(PumpUntil([&] { return window->View().GetFrameCount() > frames; }));
    ASSERT_TRUE(bar->IsShown());
    ASSERT_GT(window->View().GetInfoHeight(), window->View().GetInfoScroll());
    EXPECT_EQ(bar->GetRange(), window->View().GetInfoHeight()) << "the report's height";
    EXPECT_EQ(bar->GetThumbPosition(), 0);

    // The bar moves the page ...
    wxScrollEvent moved(wxEVT_SCROLL_THUMBTRACK, bar->GetId(), 17, wxVERTICAL);
    moved.SetEventObject(bar);
    // The made-up event carries position 17 without moving the thumb itself, so only the page's
    // scroll is checked here.
    bar->GetEventHandler()->ProcessEvent(moved);
    EXPECT_EQ(window->View().GetInfoScroll(), 17);
    // ... and the keys move the bar.
    window->View().OnKeyDown(ViewKey::End);
    EXPECT_GT(window->View().GetInfoScroll(), 17);
    EXPECT_EQ(bar->GetThumbPosition(), window->View().GetInfoScroll());

    window->View().OnCommand(20350);
    EXPECT_FALSE(bar->IsShown());
    frame->Close(true);
    Pump();
}

TEST(CADViewWindow, AViewThatIsNotShownRendersItsImageOnTheAnchorCanvas)
{
    InstallCADViewFactory();
    CCADDocEx doc;
    // The main window with its 1 x 1 anchor; the project window never shown.
    auto* main = new wxFrame(nullptr, wxID_ANY, "main window");
    new CGLAnchorCanvas(main);
    main->Show();
    auto* hidden = new wxFrame(nullptr, wxID_ANY, "hidden project window");
    auto* page = new CChildFrame(hidden, doc);
    // Cleared right after construction: the child frame has already made its view by then.
    CChildFrame::SetViewFactory({});
    auto* window = dynamic_cast<CCADViewWindow*>(page->GetViewWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return CGLAnchorCanvas::ShownBinder() != nullptr; }));
    Pump();
    EXPECT_FALSE(window->IsShownOnScreen());
    // Events were pumped just before, so a paint of the hidden window would have been counted by
    // now.
    EXPECT_EQ(window->View().GetFrameCount(), 0) << "no screen frame for a hidden window";
    // Starts at 1 x 1, so the sizes checked below can only come from RenderToImage.
    CImage2D image(1, 1);
    std::string error;
    EXPECT_TRUE(window->View().RenderToImage(image, 200, 150, &error)) << error;
    EXPECT_EQ(image.GetWidth(), 200);
    EXPECT_EQ(image.GetHeight(), 150);
    hidden->Close(true);
    main->Close(true);
    Pump();
}

} // namespace

namespace {

// The Triangles display of a real part shows the edges of its faces'
// triangles where the part is: no drawn pixel outside the box the shaded
// part covers, and edges inside it.
TEST(CADViewWindow, TheTrianglesOfAnImportedPartLieOnThePart)
{
    GetGlobalSettings().viewMode = VIEWMODE_CAD;
    CCADDocEx doc;
    ASSERT_TRUE(doc.ImportCAD(kPart, 0, true));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "CAD view");
    auto* page = new CViewPage(frame);
    page->ShowDocument(&doc);
    frame->SetClientSize(frame->FromDIP(wxSize(320, 240)));
    frame->Show();
    CCADViewWindow* window = page->GetViewWindow();
    ASSERT_NE(window, nullptr);
    CCADViewEx& view = window->View();
    ASSERT_TRUE(PumpUntil([&] { return view.GetFrameCount() > 0 && view.GetViewMode() == 1; }));
    view.OnCommand(20711); // turned, so that faces of every side show
    // Notes the count before asking for the repaint, so the picture shows whatever was changed
    // before the call. EXPECT is used because ASSERT returns without a value, which a lambda
    // returning an image does not allow.
    const auto repaint = [&] {
        const int frames = view.GetFrameCount();
        window->Refresh(false);
        EXPECT_TRUE(PumpUntil([&] { return view.GetFrameCount() > frames; }));
        return Screenshot(view);
    };
    std::vector<CGeo*> faces;
    doc.GetGeometry()->CollectInto([](const CGeo* e) { return e && e->IsSurface(); }, faces);
    ASSERT_FALSE(faces.empty());
    const auto setVisible = [&](uint32_t visible) {
        for (CGeo* face : faces)
            face->SetVisible(visible);
    };
    // What the window shows without the part: background, triad, scale bar.
    setVisible(0);
    const CImage2D empty = repaint();
    setVisible(1);
    const CImage2D shaded = repaint();
    // The bounds start inverted, so the first differing pixel sets all four. If none differs at
    // 320 x 240, the extents are -321 and -241 and the check for more than 40 fails.
    int left = shaded.GetWidth(), right = -1, top = shaded.GetHeight(), bottom = -1;
    for (int y = 0; y < shaded.GetHeight(); ++y)
        for (int x = 0; x < shaded.GetWidth(); ++x)
            if (shaded.GetPixel(x, y) != empty.GetPixel(x, y)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GT(std::max(right - left, bottom - top), 40) << "the part shows";

    view.OnCommand(CMD_STYLE_TRIANGLES);
    view.OnCommand(CMD_STYLE_SHADED);
    view.OnCommand(CMD_STYLE_WIREFRAME);
    // Compared exactly, since a shaded or wireframe flag left on would draw pixels that are
    // counted as triangle edges.
    ASSERT_EQ(view.GetDisplayFlags(), DISPLAY_TRIANGLES);
    const CImage2D triangles = repaint();
    int inside = 0, outside = 0;
    for (int y = 0; y < triangles.GetHeight(); ++y)
        for (int x = 0; x < triangles.GetWidth(); ++x) {
            const ARGB p = triangles.GetPixel(x, y), q = empty.GetPixel(x, y);
            int d = 0;
            for (int shift : {0, 8, 16})
                d += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
            // The differences of the three channels are summed: 8 in each makes 24 and counts,
            // while 7, 8 and 8 make 23 and are passed over as too faint.
            if (d < 24)
                continue;
            // The box is widened by 2 pixels on each side for lines drawn just past the shaded
            // edge: with left at 100, x = 98 is still inside and 97 is not.
            if (x >= left - 2 && x <= right + 2 && y >= top - 2 && y <= bottom + 2)
                ++inside;
            else
                ++outside;
        }
    EXPECT_EQ(outside, 0) << "triangle edges drawn off the part";
    // A box 150 pixels long needs more than 300 edge pixels, so a single line along the part does
    // not pass.
    EXPECT_GT(inside, 2 * std::max(right - left, bottom - top)) << "the edges of its triangles";

    page->ShowDocument(nullptr);
    frame->Close(true);
    Pump();
}

} // namespace
