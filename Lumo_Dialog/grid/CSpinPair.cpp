/*
 * Draws a minus and a plus button in one window and turns presses into calls of the step callback.
 * m_direction links the parts: a press sets it to -1 or +1, painting shows that half pressed, and
 * timer ticks step only while it is not 0. Letting go or losing the mouse capture sets it back to
 * 0 and stops the timer.
 */
#include "Lumo_Dialog/grid/CSpinPair.h"

#include <wx/dcclient.h>
#include <wx/renderer.h>

namespace {

constexpr int kFirstDelayMs = 500;
constexpr int kRepeatMs = 100;

} // namespace

CSpinPair::CSpinPair(wxWindow* parent, const wxPoint& pos, const wxSize& size, std::function<bool(int)> step)
    : wxWindow(parent, wxID_ANY, pos, size, wxBORDER_NONE), m_step(std::move(step)), m_timer(this)
{
    Bind(wxEVT_PAINT, &CSpinPair::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CSpinPair::OnLeftDown, this);
    // The second of two quick presses arrives as a double click; without this line it would not
    // step.
    Bind(wxEVT_LEFT_DCLICK, &CSpinPair::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CSpinPair::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CSpinPair::OnCaptureLost, this);
    Bind(wxEVT_TIMER, &CSpinPair::OnTimer, this);
}

CSpinPair::~CSpinPair()
{
    m_timer.Stop();
    // wxWidgets wants the capture given back before the window is destroyed.
    if (HasCapture())
        ReleaseMouse();
}

void CSpinPair::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    const int half = size.x / 2;
    const wxRect down(0, 0, half, size.y);
    // The right half takes the odd pixel: a width of 41 is split into 20 and 21.
    const wxRect up(half, 0, size.x - half, size.y);
    wxRendererNative& renderer = wxRendererNative::Get();
    renderer.DrawPushButton(this, dc, down, m_direction < 0 ? int(wxCONTROL_PRESSED) : 0);
    renderer.DrawPushButton(this, dc, up, m_direction > 0 ? int(wxCONTROL_PRESSED) : 0);
    dc.SetTextForeground(GetForegroundColour());
    dc.DrawLabel("-", down, wxALIGN_CENTER);
    dc.DrawLabel("+", up, wxALIGN_CENTER);
}

void CSpinPair::OnLeftDown(wxMouseEvent& event)
{
    m_direction = event.GetX() < GetClientSize().x / 2 ? -1 : +1;
    // With the capture the release arrives even when the pointer has left the window.
    if (!HasCapture())
        CaptureMouse();
    Refresh();
    // The step may rebuild the grid and with it destroy this window: the
    // timer starts first, and nothing of this runs after the step.
    m_timer.StartOnce(kFirstDelayMs);
    m_step(m_direction);
}

void CSpinPair::Repeat()
{
    if (m_direction == 0)
        return;
    // Only a false answer leads to further use of this window, so a callback that destroys it has
    // to answer true.
    if (!m_step(m_direction))
        Release();
}

void CSpinPair::OnTimer(wxTimerEvent&)
{
    if (m_direction == 0)
        return;
    // On the first tick the one-shot delay has run out, so the repeating timer starts here. It
    // must start before Repeat, whose Release could otherwise not stop it.
    if (!m_timer.IsRunning())
        m_timer.Start(kRepeatMs);
    Repeat();
}

void CSpinPair::OnLeftUp(wxMouseEvent&)
{
    Release();
}

void CSpinPair::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone, so unlike Release this doesn't call ReleaseMouse.
    m_direction = 0;
    m_timer.Stop();
    Refresh();
}

void CSpinPair::Release()
{
    m_direction = 0;
    m_timer.Stop();
    if (HasCapture())
        ReleaseMouse();
    Refresh();
}
