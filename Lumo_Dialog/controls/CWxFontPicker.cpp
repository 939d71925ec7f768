/*
 * Runs the toolkit's font dialog on a stored font record and turns the choice back into a record.
 * PickFont converts with ToWxFont on the way in and FromWxFont on the way out; a cancelled dialog
 * or an invalid font gives no value.
 */
#include "Lumo_Dialog/controls/CWxFontPicker.h"

#include <wx/fontdlg.h>

#include <cmath>

wxFont CWxFontPicker::ToWxFont(const SGridFont& font)
{
    // A record without a height means the toolkit's usual size.
    const double points = font.height != 0 ? FontPointSize(font.height) : wxNORMAL_FONT->GetFractionalPointSize();
    wxFontInfo info(points);
    if (!font.faceName.empty())
        info.FaceName(wxString::FromUTF8(font.faceName));
    // A weight of 0 or less becomes normal, which FromWxFont later reports as 400.
    info.Weight(font.weight > 0 ? font.weight : wxFONTWEIGHT_NORMAL)
        .Italic(font.italic)
        .Underlined(font.underline)
        .Strikethrough(font.strikeOut);
    return wxFont(info);
}

SGridFont CWxFontPicker::FromWxFont(const wxFont& font)
{
    SGridFont out;
    out.faceName = font.GetFaceName().utf8_string();
    // Fractional points keep pixel heights that fall between whole sizes: 15 pixels at 96 per inch
    // are 11.25 points.
    out.height = FontHeightOfPoints(font.GetFractionalPointSize());
    out.weight = font.GetNumericWeight();
    // A slanted font is stored as italic too.
    out.italic = font.GetStyle() != wxFONTSTYLE_NORMAL;
    out.underline = font.GetUnderlined();
    out.strikeOut = font.GetStrikethrough();
    return out;
}

std::optional<SGridFont> CWxFontPicker::PickFont(const SGridFont& current, const std::string& caption)
{
    wxFontData data;
    data.SetInitialFont(ToWxFont(current));
    data.EnableEffects(true);
    data.SetAllowSymbols(false);
    data.SetShowHelp(false);
    wxFontDialog dialog(m_parent, data);
    if (!caption.empty())
        dialog.SetTitle(wxString::FromUTF8(caption));
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    const wxFont chosen = dialog.GetFontData().GetChosenFont();
    if (!chosen.IsOk())
        return std::nullopt;
    return FromWxFont(chosen);
}
