/*
 * Connects a GL canvas of the toolkit with the view that draws and reacts in it. Toolkit events
 * become the view's own points, button flags and keys; the view answers through the host methods,
 * which ask for repaints, ticks, menus, cursors and mouse capture. The view counts in framebuffer
 * pixels and the toolkit in logical units, so points are multiplied by the content scale on the
 * way in and divided by it on the way out. The binder is created before the view and has to
 * outlive it.
 */
#include "app/ui/CCADViewWindow.h"

#include "app/ui/Clipboard.h"
#include "app/ui/ImageExport.h"

#include "app/ui/CGLSharedContext.h"
#include "app/ui/CGLAnchorCanvas.h"
#include "app/ui/CWxGLBinder.h"
#include "app/view/CKestrovaView.h"

#include "platform/gfx2d/CGraphics2D.h"

#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Raw key codes of the right-hand modifier keys (X keysyms).
constexpr unsigned kRawShiftRight = 0xffe2;
constexpr unsigned kRawControlRight = 0xffe4;

// Keys not listed are not dropped: they reach the view as Other.
ViewKey ToViewKey(int code)
{
    // The keypad's keys (Num Lock off) move the view as the others do.
    switch (code) {
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP: return ViewKey::PageUp;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN: return ViewKey::PageDown;
    case WXK_HOME:
    case WXK_NUMPAD_HOME: return ViewKey::Home;
    case WXK_END:
    case WXK_NUMPAD_END: return ViewKey::End;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT: return ViewKey::Left;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT: return ViewKey::Right;
    case WXK_UP:
    case WXK_NUMPAD_UP: return ViewKey::Up;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN: return ViewKey::Down;
    case WXK_SHIFT: return ViewKey::Shift;
    case WXK_CONTROL: return ViewKey::Control;
    case WXK_ESCAPE: return ViewKey::Escape;
    default: return ViewKey::Other;
    }
}

// The view's cursors by id, drawn from the toolkit's own: the zoom box,
// the diagram's label tools, the sketch's drawing and marker tools, and the
// background picture's tools along X and along Y. 0 and unknown ids: the
// arrow.
wxCursor CursorOfId(int id)
{
    switch (id) {
    case 544: return wxCursor(wxCURSOR_MAGNIFIER);
    case 551: return wxCursor(wxCURSOR_PENCIL);
    case 545: case 546: case 547: case 548: case 549:
    case 552: case 553: case 554: case 555: case 556: return wxCursor(wxCURSOR_CROSS);
    case 557: return wxCursor(wxCURSOR_SIZEWE);
    case 558: return wxCursor(wxCURSOR_SIZENS);
    // Setting the null cursor gives the window its default one back.
    default: return wxNullCursor;
    }
}

// Children are tested first, so an item with children becomes a submenu whatever its id is.
// Without children, id 0 means a separator, so no command can use 0.
void FillMenu(wxMenu& menu, const std::vector<SViewMenuItem>& items)
{
    for (const SViewMenuItem& item : items) {
        if (!item.children.empty()) {
            // The parent menu takes ownership of the submenu and deletes it.
            auto* sub = new wxMenu;
            FillMenu(*sub, item.children);
            menu.AppendSubMenu(sub, wxString::FromUTF8(item.text));
        } else if (item.id == 0) {
            menu.AppendSeparator();
        } else if (item.checked) {
            // A tick can only be set once the item belongs to a menu, hence append first, then
            // check.
            menu.AppendCheckItem(item.id, wxString::FromUTF8(item.text))->Check(true);
        } else {
            menu.Append(item.id, wxString::FromUTF8(item.text));
        }
    }
}

} // namespace

// wxWANTS_CHARS lets keys such as the arrows reach the canvas instead of being used for moving
// between controls. The events are bound after the view exists, because the handlers use m_view
// without testing it.
CCADViewWindow::CCADViewWindow(wxWindow* parent, CCADDocEx* document)
    : wxGLCanvas(parent, CGLSharedContext::Instance().CanvasAttributes(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE)
{
    m_binder = std::make_unique<CWxGLBinder>(*this);
    m_view = std::make_unique<CKestrovaView>(*this, document);
    m_view->OnCreate();

    Bind(wxEVT_PAINT, &CCADViewWindow::OnPaint, this);
    // The whole window is drawn by GL: no background erase that flickers.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_SIZE, &CCADViewWindow::OnSize, this);
    for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                                                      wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MOTION,
                                                      wxEVT_LEAVE_WINDOW})
        Bind(type, &CCADViewWindow::OnMouse, this);
    Bind(wxEVT_MOUSEWHEEL, &CCADViewWindow::OnWheel, this);
    Bind(wxEVT_KEY_DOWN, &CCADViewWindow::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CCADViewWindow::OnKeyUp, this);
    // The toolkit demands a handler for a lost capture from any window that captures the mouse; an
    // empty one is enough, as HasCapture is asked anew each time.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
    m_tick.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_view->OnTimerTick(Now()); }, m_tick.GetId());
    // The first mode is applied once the window exists, as a later task.
    CallAfter([this] { m_view->InitialUpdate(); });
}

CCADViewWindow::~CCADViewWindow()
{
    // A window must not be destroyed while it still holds the mouse.
    if (HasCapture())
        ReleaseMouse();
    // The view releases its GL objects through the binder: the view goes first.
    m_view.reset();
    // Stopped after the view is gone, so nothing can start it again and no tick meets an empty
    // m_view.
    m_tick.Stop();
}

// A steady clock does not jump when the system time is changed. Its zero point is arbitrary, so
// only differences between two values mean anything.
double CCADViewWindow::Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool CCADViewWindow::PlayIntro()
{
    // The start time comes from the same clock as the timer's ticks, so the view can subtract one
    // from the other.
    return m_view->PlayIntro(Now());
}

void CCADViewWindow::SetProductSlider(int position)
{
    if (m_setProductSlider)
        m_setProductSlider(position);
}

// Each call arms a single tick and replaces one still pending; a view that wants to go on must ask
// again. Zero or less cancels.
void CCADViewWindow::ScheduleTick(double seconds)
{
    if (seconds <= 0) {
        m_tick.Stop();
        return;
    }
    // Rounded to milliseconds but at least 1: 0.016 s gives 16, while 0.0004 s would round to 0
    // and is raised to 1.
    m_tick.StartOnce(std::max(1, static_cast<int>(std::lround(seconds * 1000))));
}

void CCADViewWindow::OnPaint(wxPaintEvent&)
{
    // The paint DC is needed even when nothing is drawn: without it the area stays marked as
    // damaged and paint events can keep coming.
    wxPaintDC dc(this);
    if (!IsShownOnScreen())
        return;
    // The frame goes to the window through GL; the graphics only names the
    // target.
    cairo_surface_t* marker = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(marker);
    {
        // The inner block ends the graphics object before the cairo context it was given is
        // destroyed.
        CGraphics2D graphics(cr, CGraphics2D::ETarget::Window);
        m_view->OnDraw(graphics);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(marker);
}

void CCADViewWindow::OnSize(wxSizeEvent& event)
{
    m_view->OnSize();
    event.Skip();
}

// Halves round away from zero: at scale 1.5, 101 gives 151.5 and so 152. Points can be negative
// while a captured mouse is left of or above the window.
int CCADViewWindow::ToPixels(int v) const
{
    return static_cast<int>(std::lround(v * GetContentScaleFactor()));
}

unsigned CCADViewWindow::KeyFlags(const wxMouseState& state) const
{
    unsigned flags = 0;
    if (state.LeftIsDown())
        flags |= MK_LEFT;
    if (state.RightIsDown())
        flags |= MK_RIGHT;
    if (state.MiddleIsDown())
        flags |= MK_MIDDLE;
    if (state.ShiftDown())
        flags |= MK_SHIFT_KEY;
    if (state.ControlDown())
        flags |= MK_CONTROL_KEY;
    return flags;
}

// The view handles the event first; capture and cursor are settled afterwards, from the state it
// leaves behind. A press also takes the focus, so that keys go to this canvas.
void CCADViewWindow::OnMouse(wxMouseEvent& event)
{
    const SViewPoint p{ToPixels(event.GetX()), ToPixels(event.GetY())};
    const unsigned flags = KeyFlags(event);
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_MIDDLE_DOWN || type == wxEVT_RIGHT_DOWN)
        SetFocus();
    if (type == wxEVT_LEFT_DOWN)
        m_view->OnLButtonDown(flags, p);
    else if (type == wxEVT_LEFT_UP)
        m_view->OnLButtonUp(flags, p);
    else if (type == wxEVT_MIDDLE_DOWN)
        m_view->OnMButtonDown(flags, p);
    else if (type == wxEVT_MIDDLE_UP)
        m_view->OnMButtonUp(flags, p);
    else if (type == wxEVT_RIGHT_DOWN)
        m_view->OnRButtonDown(flags, p);
    else if (type == wxEVT_RIGHT_UP)
        m_view->OnRButtonUp(flags, p);
    else if (type == wxEVT_MOTION)
        m_view->OnMouseMove(flags, p);
    else if (type == wxEVT_LEAVE_WINDOW)
        m_view->OnMouseLeave();
    // Held buttons keep the mouse with the view until all are up.
    const bool anyDown = flags & (MK_LEFT | MK_RIGHT | MK_MIDDLE);
    // With left and right held, releasing left still leaves MK_RIGHT in the flags and the capture
    // stays; releasing right then ends it.
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_MIDDLE_DOWN || type == wxEVT_RIGHT_DOWN)
        CaptureMouse(true);
    else if (!anyDown && (type == wxEVT_LEFT_UP || type == wxEVT_MIDDLE_UP || type == wxEVT_RIGHT_UP))
        CaptureMouse(false);
    wxGLCanvas::SetCursor(CursorOfId(m_view->CursorId()));
    event.Skip();
}

void CCADViewWindow::OnWheel(wxMouseEvent& event)
{
    // Only the wheel's turns zoom and scroll; a sideways wheel or swipe
    // leaves the view as it is.
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) {
        event.Skip();
        return;
    }
    const SViewPoint p{ToPixels(event.GetX()), ToPixels(event.GetY())};
    // The rotation is passed on raw, not as a count of notches. A turn the view does not use goes
    // on to the toolkit.
    if (!m_view->OnMouseWheel(KeyFlags(event), event.GetWheelRotation(), p))
        event.Skip();
}

void CCADViewWindow::OnKeyDown(wxKeyEvent& event)
{
    // The toolkit's key code is the same for the left and right modifier, so the right ones are
    // recognised by raw code and remembered for IsModifierDown.
    if (event.GetRawKeyCode() == kRawShiftRight)
        m_rightShift = true;
    if (event.GetRawKeyCode() == kRawControlRight)
        m_rightControl = true;
    if (!m_view->OnKeyDown(ToViewKey(event.GetKeyCode())))
        event.Skip();
}

void CCADViewWindow::OnKeyUp(wxKeyEvent& event)
{
    if (event.GetRawKeyCode() == kRawShiftRight)
        m_rightShift = false;
    if (event.GetRawKeyCode() == kRawControlRight)
        m_rightControl = false;
    m_view->OnKeyUp(ToViewKey(event.GetKeyCode()));
    event.Skip();
}

void CCADViewWindow::Invalidate()
{
    // Only marks the window for repainting, without erasing it; the drawing happens later in
    // OnPaint.
    Refresh(false);
}

std::pair<int, int> CCADViewWindow::ClientSize() const
{
    return m_binder->FramebufferSize();
}

IGLContextBinder* CCADViewWindow::GLBinder()
{
    // Null while the window is not on screen, so callers must test the result before drawing.
    return IsShownOnScreen() ? m_binder.get() : nullptr;
}

IGLContextBinder* CCADViewWindow::OffscreenBinder()
{
    if (IsShownOnScreen())
        return m_binder.get();
    return CGLAnchorCanvas::ShownBinder();
}

std::pair<int, int> CCADViewWindow::ClientToScreen(int x, int y) const
{
    // Comes in as framebuffer pixels and leaves in the toolkit's screen units: at scale 2, x = 300
    // is client position 150 before the window's offset is added.
    const double scale = GetContentScaleFactor();
    const wxPoint screen = wxGLCanvas::ClientToScreen(
        wxPoint(static_cast<int>(std::lround(x / scale)), static_cast<int>(std::lround(y / scale))));
    return {screen.x, screen.y};
}

bool CCADViewWindow::IsModifierDown(ViewModifier key) const
{
    // Either-side modifiers are asked of the keyboard at this moment; the right-hand ones come
    // from the key events this window received.
    switch (key) {
    case ViewModifier::Shift: return wxGetKeyState(WXK_SHIFT);
    case ViewModifier::Control: return wxGetKeyState(WXK_CONTROL);
    case ViewModifier::Alt: return wxGetKeyState(WXK_ALT);
    case ViewModifier::RightShift: return m_rightShift;
    case ViewModifier::RightControl: return m_rightControl;
    }
    return false;
}

void CCADViewWindow::SetCursor(int cursorId)
{
    // Lasts until the next mouse event, when OnMouse sets the cursor from the view's CursorId
    // again.
    wxGLCanvas::SetCursor(CursorOfId(cursorId));
}

void CCADViewWindow::SetTip(const std::string& text)
{
    if (text.empty())
        UnsetToolTip();
    else
        SetToolTip(wxString::FromUTF8(text));
}

namespace {

CCADViewWindow::MenuAnswer& MenuAnswerHook()
{
    // One answer shared by all view windows, created at first use.
    static CCADViewWindow::MenuAnswer answer;
    return answer;
}

} // namespace

void CCADViewWindow::SetMenuAnswer(MenuAnswer answer)
{
    MenuAnswerHook() = std::move(answer);
}

// Returns the chosen id, or 0 when the menu is dismissed; 0 is free for this because FillMenu
// makes such items separators.
int CCADViewWindow::PopupMenu(const std::vector<SViewMenuItem>& items, int x, int y)
{
    wxMenu menu;
    FillMenu(menu, items);
    // Asked only after the menu is filled, so the answer sees the same items and ticks a user
    // would.
    if (MenuAnswerHook())
        return MenuAnswerHook()(menu);
    const double scale = GetContentScaleFactor();
    const int chosen = GetPopupMenuSelectionFromUser(
        menu, wxPoint(static_cast<int>(std::lround(x / scale)), static_cast<int>(std::lround(y / scale))));
    return chosen == wxID_NONE ? 0 : chosen;
}

// Repeated calls do no harm: the toolkit's captures must be paired with releases, so a second
// pressed button must not capture again.
void CCADViewWindow::CaptureMouse(bool capture)
{
    if (capture && !HasCapture())
        wxGLCanvas::CaptureMouse();
    else if (!capture && HasCapture())
        ReleaseMouse();
}

// Handlers are optional here and in the scroll and slider methods: without one the request is
// simply dropped.
void CCADViewWindow::ShowPageBars(int toolbarId, bool vertical, bool)
{
    if (m_pageBarHandler)
        m_pageBarHandler(toolbarId);
    // The horizontal bar follows the page's width (SetHorizontalScroll).
    if (m_showScrollBar)
        m_showScrollBar(vertical);
}

void CCADViewWindow::SetVerticalScroll(int range, int thumb, int position)
{
    if (m_setScroll)
        m_setScroll(range, thumb, position);
}

void CCADViewWindow::SetHorizontalScroll(int range, int thumb, int position)
{
    if (m_setHScroll)
        m_setHScroll(range, thumb, position);
}

bool CCADViewWindow::SaveImage(const CImage2D& image, const std::filesystem::path& path, std::string* error)
{
    return SaveImageByExtension(image, path, error);
}

bool CCADViewWindow::CopyImageToClipboard(const CImage2D& image, std::string* error)
{
    // Only a clipboard failure becomes false with its text; other exceptions pass to the caller.
    // The error pointer may be null.
    try {
        lumo::ImageToClipboard(ToWxImage(image));
        return true;
    } catch (const lumo::CClipboardException& e) {
        if (error)
            *error = e.GetMessage();
        return false;
    }
}
