#pragma once
// A CAD view without a window: the process's one off-screen context at
// 320 x 240, a host that records what the view asks of its window, and a
// document holding plane surfaces.

#include "app/document/CCADDocEx.h"
#include "app/view/CKestrovaView.h"

#include "Lumo_Basic/events/CEventManager.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/surfaces/CPlaneSurf.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gl/CEglBinder.h"
#include "render/CGLRenderContext.h"
#include "render/CIsoTextureMap.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cairo.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace viewtest {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

inline CEglBinder& SharedBinder()
{
    // No shader disk cache: runs neither read nor write the user's cache,
    // and no cache thread outlives the test at exit.
    static const bool noDiskCache = ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0) == 0;
    (void)noDiskCache;
    static CEglBinder binder(kWidth, kHeight);
    // A small iso texture map before the first renderer would make the
    // full-size one.
    static const bool smallIsoMap = binder.IsOK() && binder.MakeCurrent() && EnsureIsoTextureMap(256, 4) != nullptr;
    (void)smallIsoMap;
    return binder;
}

// The renderer handed from each test's view to the next one: its programs
// are built once for the process.
inline std::unique_ptr<CGLRenderContext>& ReusedRenderContext()
{
    static std::unique_ptr<CGLRenderContext> rc;
    return rc;
}

class CHeadlessViewHost : public IViewHost {
public:
    void Invalidate() override
    {
        ++invalidations;
        if (onInvalidate)
            onInvalidate();
    }
    std::pair<int, int> ClientSize() const override { return {width, height}; }
    // A hidden window has no binder of its own; the anchor stands in.
    IGLContextBinder* GLBinder() override { return shown ? &SharedBinder() : nullptr; }
    IGLContextBinder* OffscreenBinder() override { return shown || anchor ? &SharedBinder() : nullptr; }
    std::pair<int, int> ClientToScreen(int x, int y) const override { return {x + 1000, y + 500}; }
    bool IsModifierDown(ViewModifier key) const override
    {
        const auto it = modifiers.find(key);
        return it != modifiers.end() && it->second;
    }
    void SetCursor(int) override {}
    void SetTip(const std::string& text) override { tip = text; }
    int PopupMenu(const std::vector<SViewMenuItem>& items, int, int) override
    {
        menus.push_back(items);
        return menuAnswer;
    }
    void CaptureMouse(bool) override {}
    void ShowPageBars(int toolbarId, bool, bool) override { pageBar = toolbarId; }
    void ScheduleTick(double seconds) override { ticks.push_back(seconds); }
    void SetProductSlider(int position) override { slider = position; }

    bool shown = true;  // the window is on the screen
    bool anchor = true; // the program's anchor canvas exists
    int width = kWidth;
    int height = kHeight;
    int invalidations = 0;
    int pageBar = -1;
    int menuAnswer = 0;
    std::string tip; // the tooltip's last text, empty while hidden
    std::map<ViewModifier, bool> modifiers;
    std::vector<std::vector<SViewMenuItem>> menus;
    std::vector<double> ticks; // the timer requests, in order (0: cancel)
    int slider = -1;           // where the products page's slider was put
    std::function<void()> onInvalidate;
};

// A square plane surface in z = 0 from (x0, y0) with the given size.
inline CPlaneSurf* Plane(double x0, double y0, double size, const char* name)
{
    return new CPlaneSurf(CVertex(x0, y0, 0), CVektor(size, 0, 0), CVektor(0, size, 0), name);
}

// A document with two planes side by side (left x -100..-20, right
// 20..100, both y -40..40) and a view of it in the CAD mode at 320 x 240.
class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SharedBinder().IsOK()) << SharedBinder().Error();
        CCADViewEx::ResetLastCursorPosition();
        auto group = std::make_unique<CGroupArray>();
        left = Plane(-100, -40, 80, "left");
        right = Plane(20, -40, 80, "right");
        group->Add(left);
        group->Add(right);
        doc = std::make_unique<CCADDocEx>();
        doc->SetGeometry(std::move(group));
        view = std::make_unique<CKestrovaView>(host, doc.get());
        view->OnCreate();
        view->AdoptRenderContext(std::move(ReusedRenderContext()));
        view->OnCommand(20350); // the CAD import page
        view->InitialUpdate();
        ASSERT_TRUE(Frame());
    }
    void TearDown() override
    {
        ReusedRenderContext() = view->TakeRenderContext();
        view.reset();
        doc.reset();
        CEventManager::GetInstance().DispatchPendingEvents();
    }

    // A screen frame, as the window's paint makes it.
    bool Frame()
    {
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(target);
        bool drawn;
        {
            CGraphics2D g(cr, CGraphics2D::ETarget::Window);
            drawn = view->OnDraw(g);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(target);
        if (drawn)
            pixels = view->ReadFramePixels();
        return drawn;
    }
    // Red, green, blue of a pixel of the last frame.
    std::array<int, 3> At(int x, int y) const
    {
        const size_t i = (size_t(y) * kWidth + size_t(x)) * 4;
        return {pixels[i + 2], pixels[i + 1], pixels[i]};
    }
    uint64_t PickAt(int x, int y) const { return view->RenderContext()->ReadPickAt(x, y); }
    void Click(int x, int y, unsigned flags = 0)
    {
        view->OnLButtonDown(flags | MK_LEFT, {x, y});
        view->OnLButtonUp(flags, {x, y});
    }
    CGLCameraState& Camera() { return view->RenderContext()->Camera(); }

    CHeadlessViewHost host;
    std::unique_ptr<CCADDocEx> doc;
    std::unique_ptr<CKestrovaView> view;
    CPlaneSurf* left = nullptr;
    CPlaneSurf* right = nullptr;
    std::vector<uint8_t> pixels;
};

// Client x of the planes' centres after the fit: the pair spans 200 units
// over 314 pixels.
constexpr int kLeftX = 160 - 94;
constexpr int kRightX = 160 + 94;
constexpr int kMidY = 120;

} // namespace viewtest
