#include "Lumo_Dialog/grid/CColourRowProperty.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/tokenzr.h>

namespace {

// A whole number from 0 to 255, blanks around it allowed.
bool IsChannel(wxString part)
{
    part.Trim(true).Trim(false);
    long value = -1;
    return !part.empty() && part.ToLong(&value) && value >= 0 && value <= 255;
}

} // namespace

CColourRowProperty::CColourRowProperty(const wxString& label, const wxString& name, const wxColour& value)
    : wxColourProperty(label, name, value)
{
}

bool CColourRowProperty::IsColourText(const wxString& text)
{
    wxString t = text;
    t.Trim(true).Trim(false);
    if (t.empty())
        return false;
    wxString inner;
    if (t.Lower().StartsWith("rgb"))
        t = t.Mid(3).Trim(false);
    if (t.StartsWith("(") && t.EndsWith(")")) {
        inner = t.Mid(1, t.length() - 2);
        const wxArrayString parts = wxSplit(inner, ',', '\0');
        if (parts.size() != 3)
            return false;
        for (const wxString& part : parts)
            if (!IsChannel(part))
                return false;
        return true;
    }
    if (t.StartsWith("#"))
        return t.length() == 7 && wxColour(t).IsOk();
    return wxTheColourDatabase && wxTheColourDatabase->Find(t).IsOk();
}

bool CColourRowProperty::StringToValue(wxVariant& variant, const wxString& text, int argFlags) const
{
    // The choices of the list ("Custom" and the named ones) are the
    // toolkit's own; any other text must be a colour, or nothing changes.
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    const bool choice = m_choices.IsOk() && m_choices.Index(trimmed) != wxNOT_FOUND;
    if (!choice && !IsColourText(trimmed))
        return false;
    return wxColourProperty::StringToValue(variant, text, argFlags);
}
