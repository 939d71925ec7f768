#pragma once
// The window of one CAD view: a GL canvas that forwards paint, size, mouse,
// wheel and keys to the view and does for it what only a window can
// (repaint, cursor, tooltip, context menu, capture). Mouse points reach
// the view in framebuffer pixels.

#include "app/view/IViewHost.h"

#include <wx/glcanvas.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

class CCADDocEx;
class wxMenu;
class CCADViewEx;
class CWxGLBinder;

class CCADViewWindow : public wxGLCanvas, public IViewHost {
public:
    CCADViewWindow(wxWindow* parent, CCADDocEx* document);
    ~CCADViewWindow() override;

    CCADViewEx& View() { return *m_view; }
    // Called with the page toolbar the view's mode wants (0: none).
    void SetPageBarHandler(std::function<void(int toolbarId)> handler) { m_pageBarHandler = std::move(handler); }
    // The page's vertical scroll bar: shown or hidden by mode, and its state.
    void SetScrollBarHandlers(std::function<void(bool shown)> show, std::function<void(int, int, int)> set)
    {
        m_showScrollBar = std::move(show);
        m_setScroll = std::move(set);
    }
    // The page's horizontal scroll bar: its state (range, thumb, position).
    void SetHorizontalScrollHandler(std::function<void(int, int, int)> set) { m_setHScroll = std::move(set); }
    // Where the products page's slider is put when the view shows another product.
    void SetProductSliderHandler(std::function<void(int)> set) { m_setProductSlider = std::move(set); }
    // Plays the intro in the view, stepped by the window's timer; false when
    // there is nothing to play.
    bool PlayIntro();
    // Answers the views' context menus in place of the user (runs without
    // anybody at the screen): given the menu as built, the id chosen, 0
    // for none. Unset: the menu pops up.
    using MenuAnswer = std::function<int(const wxMenu&)>;
    static void SetMenuAnswer(MenuAnswer answer);

    // The toolkit's own overloads stay reachable beside the host's.
    using wxGLCanvas::CaptureMouse;
    using wxGLCanvas::ClientToScreen;
    using wxGLCanvas::PopupMenu;
    using wxGLCanvas::SetCursor;

    // ---- IViewHost ----
    void Invalidate() override;
    std::pair<int, int> ClientSize() const override;
    IGLContextBinder* GLBinder() override;
    // The anchor canvas while this window is not shown.
    IGLContextBinder* OffscreenBinder() override;
    std::pair<int, int> ClientToScreen(int x, int y) const override;
    bool IsModifierDown(ViewModifier key) const override;
    void SetCursor(int cursorId) override;
    void SetTip(const std::string& text) override;
    int PopupMenu(const std::vector<SViewMenuItem>& items, int x, int y) override;
    void CaptureMouse(bool capture) override;
    void ShowPageBars(int toolbarId, bool vertical, bool horizontal) override;
    void SetVerticalScroll(int range, int thumb, int position) override;
    void SetHorizontalScroll(int range, int thumb, int position) override;
    void ScheduleTick(double seconds) override;
    void SetProductSlider(int position) override;
    bool SaveImage(const CImage2D& image, const std::filesystem::path& path, std::string* error) override;
    bool CopyImageToClipboard(const CImage2D& image, std::string* error) override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    // Client point of an event in framebuffer pixels.
    int ToPixels(int v) const;
    unsigned KeyFlags(const wxMouseState& state) const;

    // Seconds of the steady clock the view's timed work runs on.
    static double Now();

    // Before the view: the view stops it when it goes.
    wxTimer m_tick;
    std::unique_ptr<CWxGLBinder> m_binder;
    std::unique_ptr<CCADViewEx> m_view;
    std::function<void(int)> m_pageBarHandler;
    std::function<void(bool)> m_showScrollBar;
    std::function<void(int, int, int)> m_setScroll;
    std::function<void(int, int, int)> m_setHScroll;
    std::function<void(int)> m_setProductSlider;
    bool m_rightShift = false;
    bool m_rightControl = false;
};
