#pragma once
// Two spin buttons side by side, drawn by us (the native spin control has a
// minimum height larger than a grid row): the left one steps down, the right
// one up. A press steps at once; held, it repeats after 500 ms every 100 ms
// until the button is released.

#include <wx/timer.h>
#include <wx/window.h>

#include <functional>

class CSpinPair : public wxWindow {
public:
    // `step` gets -1 or +1 and answers whether the value moved.
    CSpinPair(wxWindow* parent, const wxPoint& pos, const wxSize& size, std::function<bool(int)> step);
    ~CSpinPair() override;

    // The direction held, 0 when none.
    int Held() const { return m_direction; }
    // One auto-repeat tick (the timer's work): steps while held; a step
    // refused at a limit ends the repeat.
    void Repeat();

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnTimer(wxTimerEvent& event);
    void Release();

    std::function<bool(int)> m_step;
    wxTimer m_timer;
    int m_direction = 0;
};
