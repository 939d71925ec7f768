#pragma once
// What a CAD view needs of the window that shows it. The view's logic stays
// free of the UI toolkit: the program's GL canvas implements this, tests use
// a headless host over an off-screen context.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class CImage2D;
class IGLContextBinder;

// Modifier keys the view reads at the moment it needs them (the state of
// the keyboard, not of the message being handled).
enum class ViewModifier { Shift, Control, Alt, RightShift, RightControl };

// One entry of a context menu the view asks the host to show.
struct SViewMenuItem {
    int id = 0; // 0 with no children: a separator
    std::string text;
    bool checked = false;
    std::vector<SViewMenuItem> children; // a submenu when not empty
};

class IViewHost {
public:
    virtual ~IViewHost() = default;
    // Asks for a paint soon (never paints at once).
    virtual void Invalidate() = 0;
    // Size of the drawing area in framebuffer pixels (window size times the
    // content scale); the points of mouse input are in the same pixels.
    virtual std::pair<int, int> ClientSize() const = 0;
    // The binder of the process's GL context on this window; null while the
    // window cannot draw (not shown).
    virtual IGLContextBinder* GLBinder() = 0;
    // A binder on which the context goes current even while this window is
    // not shown (the program's 1 x 1 anchor canvas): images, prints and
    // other GL work of a view on a hidden tab. Null when there is none.
    virtual IGLContextBinder* OffscreenBinder() { return GLBinder(); }
    // Screen position of a client point (the view remembers where the cursor
    // was across all views).
    virtual std::pair<int, int> ClientToScreen(int x, int y) const = 0;
    virtual bool IsModifierDown(ViewModifier key) const = 0;
    // The cursor shown over the view: 0 the arrow, else a cursor id.
    virtual void SetCursor(int cursorId) = 0;
    // The view's tooltip: shown with that text, or hidden for empty text.
    virtual void SetTip(const std::string& text) = 0;
    // Shows a context menu at the client point and returns the id chosen,
    // 0 when none was.
    virtual int PopupMenu(const std::vector<SViewMenuItem>& items, int x, int y) = 0;
    // Mouse capture while a button is held.
    virtual void CaptureMouse(bool capture) = 0;
    // Shows the page toolbar of a mode (0: none) and the scroll bars.
    virtual void ShowPageBars(int toolbarId, bool vertical, bool horizontal) = 0;
    // The vertical scroll bar's state: the page's height, the part shown
    // and the top shown (pixels). Its moves come back as OnVScroll.
    virtual void SetVerticalScroll(int range, int thumb, int position)
    {
        (void)range, (void)thumb, (void)position;
    }
    // The horizontal scroll bar's state: the page's width, the part shown
    // and the leftmost shown (pixels); the bar shows only while the page is
    // wider than the part shown. Its moves come back as OnHScroll.
    virtual void SetHorizontalScroll(int range, int thumb, int position)
    {
        (void)range, (void)thumb, (void)position;
    }
    // Puts the products page's slider at the position (0 to 100); moving
    // it comes back as OnProductSlider.
    virtual void SetProductSlider(int position) { (void)position; }
    // Asks for one call of the view's OnTimerTick after `seconds` (replacing
    // one still pending); 0 or less cancels it. A host without a timer
    // never ticks, so timed work (the intro) just stays at its first frame.
    virtual void ScheduleTick(double seconds) { (void)seconds; }
    // Writes a rendered page in the format of the path's extension; false
    // with the reason when it cannot. A host without image writers saves PNG
    // only.
    virtual bool SaveImage(const CImage2D& image, const std::filesystem::path& path, std::string* error);
    // Puts a rendered page on the clipboard; false with the reason when it
    // cannot (a host without a clipboard never can).
    virtual bool CopyImageToClipboard(const CImage2D& image, std::string* error);
};
