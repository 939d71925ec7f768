#pragma once
// The colour row: the toolkit's colour property, which takes a typed text
// only when it names a colour. A text that is no colour ("(300,-1,abc)",
// "bluish") leaves the row's colour as it was, where the toolkit would read
// it as black.

#include <wx/propgrid/advprops.h>

class CColourRowProperty : public wxColourProperty {
public:
    CColourRowProperty(const wxString& label, const wxString& name, const wxColour& value);

    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;

    // Whether the text is "(r,g,b)" (optionally after "rgb") with three whole
    // numbers from 0 to 255, a "#rrggbb" text or a colour name.
    static bool IsColourText(const wxString& text);
};
