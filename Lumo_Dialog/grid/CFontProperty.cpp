/*
 * Keeps a font and shows it as text beside a painted button. A click only queues the work; Pick
 * later asks the picker, stores a different font through SetFont and reports it to the grid. The
 * row holds the picker weakly, so without a living picker a click does nothing.
 */
#include "Lumo_Dialog/grid/CFontProperty.h"

#include "Lumo_Dialog/grid/CPropertiesPropGrid.h"
#include "Lumo_Dialog/grid/PaintHelpers.h"

#include <algorithm>

CFontProperty::CFontProperty(const wxString& caption, const wxString& name, const SGridFont& font,
                             std::weak_ptr<IFontPicker> picker)
    : CMouseEventProperty(caption, name), m_font(font), m_picker(std::move(picker))
{
    SetValue(wxString::FromUTF8(FontText(m_font)));
}

void CFontProperty::SetFont(const SGridFont& font)
{
    // The font and its text must change together: PaintValue draws the text, while Pick compares
    // the font.
    m_font = font;
    SetValue(wxString::FromUTF8(FontText(m_font)));
}

bool CFontProperty::PaintValue(wxDC& dc, const wxRect& rect, wxWindow* grid) const
{
    // Twice the row height, but at most a third of the cell: at height 20, a width of 200 gives 40
    // and a width of 90 gives 30.
    const int button = std::min(rect.height * 2, rect.width / 3);
    dc.DrawLabel(GetValueAsString(), wxRect(rect.x + 2, rect.y, rect.width - button - 4, rect.height),
                 wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    DrawPushButton(grid, dc, wxRect(rect.GetRight() - button + 1, rect.y, button, rect.height), "...");
    return true;
}

void CFontProperty::OnMouseDown(const wxPoint&)
{
    CPropertiesPropGrid* grid = Grid();
    if (!grid || !IsEnabled() || HasFlag(wxPG_PROP_READONLY))
        return;
    // The dialog runs its own loop: never inside the grid's mouse handler.
    // The row is found again by name, in case the page rebuilt the grid.
    const wxString name = GetName();
    grid->CallAfter([grid, name] {
        if (auto* row = dynamic_cast<CFontProperty*>(grid->GetPropertyByName(name)))
            row->Pick();
    });
}

void CFontProperty::Pick()
{
    // The shared pointer keeps the picker alive while its dialog is open.
    const std::shared_ptr<IFontPicker> picker = m_picker.lock();
    CPropertiesPropGrid* grid = Grid();
    if (!picker || !grid)
        return;
    const std::optional<SGridFont> chosen = picker->PickFont(m_font, GetLabel().utf8_string());
    if (!chosen || *chosen == m_font)
        return;
    SetFont(*chosen);
    // SetFont alone sends no changed event, so the row is reported here.
    grid->NotifyRowChanged(this);
}
