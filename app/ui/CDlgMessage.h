#pragma once
// A modal message with up to three buttons, each of which sends its command
// to the dialog's parent (the main frame) and ends the dialog with that
// command as its result; command 0 only closes it. The first button stands
// on the left, the second on the right, the third in the middle. The text
// is shown as plain text, whatever characters it holds.

#include <wx/dialog.h>

#include <string>
#include <vector>

class wxButton;

struct SMessageButton {
    std::string text;
    int command = 0;
};

class CDlgMessage : public wxDialog {
public:
    CDlgMessage(wxWindow* parent, const std::string& text, std::vector<SMessageButton> buttons);

    // The i-th button (0 to 2); hidden when the list has no i-th entry.
    wxButton* GetButton(int index) const { return m_buttons[index]; }
    // What a click on the i-th button does.
    void Press(int index);

private:
    void PlaceButtons();

    std::vector<SMessageButton> m_list;
    wxButton* m_buttons[3] = {};
};
