/*
 * Keeps the check state as a number in the row's value and paints it with the native renderer. A
 * press anywhere in the value cell flips the state and notifies the grid, while mouse enter and
 * leave only set the hover mark and redraw the row for PaintValue to show it.
 */
#include "Lumo_Dialog/grid/CCheckboxProperty.h"

#include "Lumo_Dialog/grid/CPropertiesPropGrid.h"
#include "Lumo_Dialog/grid/PaintHelpers.h"

#include <wx/renderer.h>

CCheckboxProperty::CCheckboxProperty(const wxString& caption, const wxString& name, const wxString& label,
                                     int checked)
    : CMouseEventProperty(caption, name), m_label(label)
{
    SetValue(static_cast<long>(checked));
}

int CCheckboxProperty::Checked() const
{
    const wxVariant v = GetValue();
    // A null value counts as unchecked.
    return v.IsNull() ? 0 : static_cast<int>(v.GetLong());
}

wxString CCheckboxProperty::ValueToString(wxVariant& value, int) const
{
    // The row's text is the number, not the label, which is only painted.
    return wxString::Format("%ld", value.IsNull() ? 0L : value.GetLong());
}

bool CCheckboxProperty::PaintValue(wxDC& dc, const wxRect& rect, wxWindow* grid) const
{
    int flags = Checked() != 0 ? int(wxCONTROL_CHECKED) : 0;
    if (m_hover)
        flags |= wxCONTROL_CURRENT;
    if (!IsEnabled())
        flags |= wxCONTROL_DISABLED;
    const wxRect box = LeadingSquare(rect);
    wxRendererNative::Get().DrawCheckBox(grid, dc, box, flags);
    DrawLabelBeside(dc, rect, box, m_label);
    return true;
}

void CCheckboxProperty::OnMouseDown(const wxPoint&)
{
    if (!IsEnabled())
        return;
    // Any non-zero state goes to 0, so 2 becomes 0 and the next press gives 1. The value is set
    // before the notification so that a listener reads the new state.
    SetValue(static_cast<long>(Checked() == 0 ? 1 : 0));
    if (CPropertiesPropGrid* grid = Grid())
        grid->NotifyRowChanged(this);
}

void CCheckboxProperty::OnMouseEnter()
{
    m_hover = true;
    if (CPropertiesPropGrid* grid = Grid())
        grid->RedrawRow(this);
}

void CCheckboxProperty::OnMouseLeave()
{
    m_hover = false;
    if (CPropertiesPropGrid* grid = Grid())
        grid->RedrawRow(this);
}
