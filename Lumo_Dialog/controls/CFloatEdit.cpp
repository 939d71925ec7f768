/*
 * Keeps a stored number beside the text of a one-line edit and moves values between the two.
 * SetValue turns the number into text, ReadValue turns text into the number, and CanStep and the
 * key handlers read first so that they work from what was typed. Text that cannot be read leaves
 * the stored number alone, and the owner then gets the last accepted one.
 */
#include "Lumo_Dialog/controls/CFloatEdit.h"

#include "Lumo_Basic/host/MessageBox.h"

CFloatEdit::CFloatEdit(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxTextCtrl(parent, id, wxString(), pos, size, wxTE_PROCESS_ENTER)
{
    Bind(wxEVT_KEY_DOWN, &CFloatEdit::OnKeyDown, this);
    // Enter in a single-line edit arrives as its own event under GTK.
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
        ReadValue(false);
        // The queued call reads m_value when it runs, not when the key arrives.
        if (onEnter)
            CallAfter([this] { onEnter(GetId(), m_value); });
    });
}

void CFloatEdit::Show(double value)
{
    // ChangeValue sends no text event, and DiscardEdits clears the modified mark that ReadValue
    // tests. A stored 1.234 shown as 1.23 therefore stays 1.234.
    ChangeValue(wxString::FromUTF8(FormatFloatEditValue(value, precision)));
    DiscardEdits();
}

double CFloatEdit::SetValue(double value)
{
    const double previous = m_value;
    // An equal value returns before the text is touched, so whatever was typed stays.
    if (value == m_value)
        return previous;
    m_value = value;
    Show(value);
    return previous;
}

bool CFloatEdit::ReadValue(bool showErrors)
{
    if (m_busy)
        return false;
    const SFloatEditRead read = ReadFloatEditText(GetValue().utf8_string(), limits);
    m_state = read.state;
    if (m_state == FLOATEDIT_VALID) {
        // An untouched text never overwrites the stored value.
        if (IsModified())
            m_value = read.value;
        return true;
    }
    if (showErrors) {
        // The box runs its own event loop; a read that arrives meanwhile returns false instead of
        // opening a second box.
        m_busy = true;
        ShowMessageBox(FloatEditErrorText(m_state, limits), MB_OK | MB_ICONERROR, FloatEditErrorCaption());
        m_busy = false;
        SetFocus();
        SelectAll();
        ShowPosition(GetLastPosition());
    }
    return false;
}

bool CFloatEdit::CanStep(int delta)
{
    if (delta == 0)
        return true;
    if (!ReadValue(true))
        return false;
    return CanStepFloatEdit(m_value, step, delta, limits);
}

void CFloatEdit::OnKeyDown(wxKeyEvent& event)
{
    // Space reports like Enter; Enter itself comes as the enter event.
    if (event.GetKeyCode() == WXK_SPACE) {
        ReadValue(false);
        if (onEnter)
            CallAfter([this] { onEnter(GetId(), m_value); });
    }
    event.Skip();
}
