#pragma once
// The about box: the program's picture, its subtitle, and its title and
// release date in the UI language's date form; buttons for the makers'
// address and the authors.

#include <wx/dialog.h>

#include <ctime>
#include <string>

class wxStaticText;

class CDlgAbout : public wxDialog {
public:
    explicit CDlgAbout(wxWindow* parent);

    wxString GetVersionText() const;

    // The release date in the given strftime form ("%Y/%m/%d" when empty);
    // an empty text when the date cannot be formatted.
    static std::string FormatReleaseDate(const std::tm& date, const std::string& format);

private:
    wxStaticText* m_version = nullptr;
};
