#pragma once
// The edit for one number in the small dialogs: shows the value with a chosen
// number of decimals (or the words Minimum and Maximum), reads typed text
// against optional limits with a message box, checks spin steps, and reports
// Enter and Space to its owner. Numbers are read and shown without the
// user's locale.

#include "Lumo_Dialog/api/FloatEditFormat.h"

#include <wx/textctrl.h>

#include <cfloat>
#include <functional>

class CFloatEdit : public wxTextCtrl {
public:
    CFloatEdit(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize);

    // Owners set these directly.
    int precision = 2; // > 0 fixed decimals, 0 six decimals, < 0 up to 12 significant digits
    double step = 0.0;
    SFloatEditLimits limits;

    using wxTextCtrl::SetValue;
    // Stores and shows the value; returns the previous one.
    double SetValue(double value);
    // Reads the text; true when it is a valid number (stored only when the
    // user changed the text). With `showErrors` a failure is told in a box.
    bool ReadValue(bool showErrors);
    // Whether a spin step of `delta` steps may go from the read value.
    bool CanStep(int delta);

    double Value() const { return m_value; }
    int State() const { return m_state; }

    // Enter or Space: the control's id and the last accepted value (the
    // program's numeric-edit message to the owner), delivered after the key.
    std::function<void(int id, double value)> onEnter;

private:
    void OnKeyDown(wxKeyEvent& event);
    void Show(double value);

    bool m_busy = false;
    int m_state = FLOATEDIT_NOT_A_NUMBER;
    double m_value = DBL_MAX;
};
