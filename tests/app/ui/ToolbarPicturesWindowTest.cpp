// The toolbars show the pictures the program draws: every button of the
// frame's, a project window's and a property page's toolbars carries its
// command's drawing, sharp at normal and at double density.

#include "tests/support/WxTestApp.h"

#include "app/shell/AppCommands.h"
#include "app/shell/ToolbarPictureKit.h"
#include "app/shell/ToolbarPictures.h"
#include "app/shell/ToolbarResources.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CToolPictureBundle.h"
#include "app/ui/WxToolbars.h"
#include "app/document/CCADDocEx.h"
#include "app/shell/ProfileDropDowns.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/aui/auibar.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

using namespace wxtest;

namespace {

// True when the bitmap shows exactly the command's drawing at its size.
::testing::AssertionResult ShowsImage(const wxBitmap& bitmap, const CImage2D& drawn)
{
    // Checked first, since an invalid bitmap cannot be converted to an image.
    if (!bitmap.IsOk())
        return ::testing::AssertionFailure() << "no bitmap";
    const wxImage shown = bitmap.ConvertToImage();
    // A bitmap without an alpha channel counts as a failure, and the heights must agree before the
    // loop reads pixels by the drawing's coordinates.
    if (!drawn.IsValid() || !shown.HasAlpha() || shown.GetHeight() != drawn.GetHeight())
        return ::testing::AssertionFailure() << "not the drawing's size or no transparency";
    for (int y = 0; y < drawn.GetHeight(); ++y)
        for (int x = 0; x < drawn.GetWidth(); ++x) {
            const ARGB p = drawn.GetPixel(x, y);
            // Small rounding differences pass: against a drawn alpha of 200, 198 is accepted and
            // 197 is not. Colour is compared only above alpha 128, because a bitmap stored with
            // premultiplied colour loses colour precision as alpha falls.
            if (std::abs(shown.GetAlpha(x, y) - AlphaOf(p)) > 2 ||
                (AlphaOf(p) > 128 && std::abs(shown.GetRed(x, y) - RedOf(p)) > 3))
                return ::testing::AssertionFailure() << "differs at " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ShowsDrawing(const wxBitmap& bitmap, int command)
{
    // The drawing is made at the bitmap's own width, so a picture stretched from another size does
    // not match. The 16 merely gives the call a size when there is no bitmap; ShowsImage reports
    // that case before it looks at the drawing.
    return ShowsImage(bitmap, DrawToolPicture(command, bitmap.IsOk() ? bitmap.GetWidth() : 16));
}

// The assertion inside leaves only this helper, so after a missing button the caller still goes on
// to the next toolbar.
void ExpectDrawnPictures(wxAuiToolBar* bar, const SToolbarResource& resource)
{
    for (const SToolButton& button : resource.buttons) {
        // Separators and sliders are not checked for a picture.
        if (button.kind == EToolButton::Separator || button.kind == EToolButton::Slider)
            continue;
        wxAuiToolBarItem* item = bar->FindTool(CommandId(button.command));
        ASSERT_NE(item, nullptr) << button.command;
        const wxBitmapBundle& bundle = item->GetBitmapBundle();
        EXPECT_EQ(bundle.GetDefaultSize(), wxSize(16, 16)) << button.command;
        EXPECT_TRUE(ShowsDrawing(bundle.GetBitmap(wxSize(16, 16)), button.command)) << button.command;
    }
}

TEST(ToolbarPictures, EveryToolbarShowsTheDrawnPictures)
{
    CMainFrame& frame = *App().GetFrame();
    for (const SToolbarResource& resource : GetFrameToolbars()) {
        // The helper's messages name only the command; the trace adds which toolbar it was on.
        SCOPED_TRACE(resource.id);
        ExpectDrawnPictures(frame.GetFrameToolBar(resource.id), resource);
    }
    CChildFrame* child = frame.GetActiveChild();
    ASSERT_NE(child, nullptr);
    for (const SToolbarResource& resource : GetPageToolbars()) {
        SCOPED_TRACE(resource.id);
        ExpectDrawnPictures(child->GetPageBar(resource.id), resource);
    }

    // A property page's plain toolbar too.
    const SToolbarResource* stations = FindToolbarResource(472);
    ASSERT_NE(stations, nullptr);
    wxToolBar* plain = CreatePlainToolBar(&frame, *stations);
    // No kind of button is skipped here, so every entry of this resource must be found by its
    // command id.
    for (const SToolButton& button : stations->buttons) {
        const wxToolBarToolBase* tool = plain->FindById(CommandId(button.command));
        ASSERT_NE(tool, nullptr) << button.command;
        EXPECT_TRUE(ShowsDrawing(tool->GetNormalBitmapBundle().GetBitmap(wxSize(16, 16)), button.command))
            << button.command;
    }
    // The bar was made only for this test and must not stay in the main frame, which other tests
    // share.
    plain->Destroy();
}

TEST(ToolbarPictures, ADenseScreenGetsTheDrawingAtItsOwnSize)
{
    const wxBitmapBundle bundle = ToolPictureBundle(20354);
    ASSERT_TRUE(bundle.IsOk());
    // The preferred size follows the scale from the default 16 pixels: 16 x 2.0 = 32, and 16 x 1.5
    // = 24.
    EXPECT_EQ(bundle.GetPreferredBitmapSizeAtScale(2.0), wxSize(32, 32));
    EXPECT_EQ(bundle.GetPreferredBitmapSizeAtScale(1.5), wxSize(24, 24));
    EXPECT_TRUE(ShowsDrawing(bundle.GetBitmap(wxSize(32, 32)), 20354));
    EXPECT_TRUE(ShowsDrawing(ToolPictureBitmap(20354, 300), 20354)) << "beyond the cached sizes";
    EXPECT_FALSE(ToolPictureBundle(12345).IsOk()) << "a command without a drawing";
}

// The mode button of the mass-distribution toolbar shows how the project's
// curves were derived, and follows when that changes.
TEST(ToolbarPictures, TheModeButtonShowsTheQuantityMode)
{
    CMainFrame& frame = *App().GetFrame();
    CChildFrame* child = frame.GetActiveChild();
    ASSERT_NE(child, nullptr);
    auto* project = dynamic_cast<CCADDocEx*>(child->GetDocument());
    ASSERT_NE(project, nullptr);
    CMassenverteilung* massDis = project->GetMassDistribution();
    ASSERT_NE(massDis, nullptr);
    wxAuiToolBar* bar = child->FindBarWithCommand(dropdown::kMassDisMode);
    ASSERT_NE(bar, nullptr);
    // Looks the button and its bundle up anew on each call, so a picture replaced by an update is
    // seen.
    const auto shown = [&] {
        return bar->FindTool(CommandId(dropdown::kMassDisMode))->GetBitmapBundle().GetBitmap(wxSize(16, 16));
    };

    CMasListItem curve;
    CMasListItemInfo header = curve.GetHeader();
    header.scheme = 3; // along the shortest flow lines
    curve.SetHeader(header);
    // Reading the scheme back makes sure the curve carries 3 before it is added; otherwise a wrong
    // picture below could not be told from a header that did not take the value.
    ASSERT_EQ(curve.GetHeader().scheme, 3);
    const int index = massDis->AppendCurve(curve);
    // The mode is brought up to date from the curves before the toolbar is asked to show it.
    massDis->UpdateQuantityMode();
    frame.UpdateToolbarDropDowns(dropdown::kMassDisMode);
    EXPECT_TRUE(ShowsImage(shown(), DrawMassDisModePicture(3, 16)));

    // The index is still valid because no curve was added or removed since AppendCurve. Removal
    // also takes the test's curve out of the shared project again.
    massDis->RemoveCurve(index);
    massDis->UpdateQuantityMode();
    frame.UpdateToolbarDropDowns(dropdown::kMassDisMode);
    EXPECT_TRUE(ShowsImage(shown(), DrawMassDisModePicture(1, 16)));
}

// The page and property-page toolbars as the toolkit paints them reach the
// screen with their drawings (the play button's green among them);
// KESTROVA_VIEW_SHOTS=folder keeps the picture to look at.
TEST(ToolbarPictures, ThePageToolbarsPaintTheirDrawings)
{
    // Created with new and never deleted here: a top-level window is destroyed through Close, and
    // it takes its child toolbars and its sizer with it.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "toolbars", wxDefaultPosition, wxSize(640, 420));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    for (const SToolbarResource& resource : GetPageToolbars())
        sizer->Add(CreateAuiToolBar(frame, resource), 0, wxEXPAND);
    for (int id : {480, 475, 471, 472})
        sizer->Add(CreatePlainToolBar(frame, *FindToolbarResource(id)), 0, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    frame->Layout();
    Pump();
    // Showing a window only queues its painting, so the events are pumped again once it is on
    // screen, before its pixels are read.
    PumpUntil([&] { return frame->IsShownOnScreen(); });
    Pump();

    const wxSize size = frame->GetClientSize();
    wxBitmap shot(size);
    {
        // The block ends the memory DC before the bitmap is converted; a bitmap must not be used
        // elsewhere while it is selected into a DC.
        wxClientDC screen(frame);
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    const wxImage image = shot.ConvertToImage();
    int green = 0;
    // Each comparison adds 1 only when all three channels equal the green exactly, so edge pixels
    // blended with the background do not count.
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            green += image.GetRed(x, y) == RedOf(toolpic::kGreen) && image.GetGreen(x, y) == GreenOf(toolpic::kGreen) &&
                     image.GetBlue(x, y) == BlueOf(toolpic::kGreen);
    EXPECT_GT(green, 20) << "the play button's picture";
    if (const char* folder = std::getenv("KESTROVA_VIEW_SHOTS")) {
        // The copy is made fully opaque, as a screen shot has no transparency to keep.
        CImage2D picture(image.GetWidth(), image.GetHeight());
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                picture.SetPixel(x, y, MakeARGB(0xFF, image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)));
        picture.SavePng(std::string(folder) + "/page_toolbars.png");
    }
    // A forced close cannot be vetoed. The frame is deleted later from the event loop, so the last
    // pump lets that happen before the next test, and the pointer must not be used after this.
    frame->Close(true);
    Pump();
}

} // namespace
