/*
 * Runs radio buttons that sit in separate grid rows but exclude one another through a shared
 * vector of raw pointers. A click passes through OnMouseDown to SetTicked on each member, which
 * stores the bool and redraws the row; the ticked one also writes its label into a
 * CRadioButtonExProp parent. The grid is told of the clicked row alone, once all ticks are
 * settled.
 */
#include "Lumo_Dialog/grid/CRadioButtonProperty.h"

#include "Lumo_Dialog/grid/CPropertiesPropGrid.h"
#include "Lumo_Dialog/grid/PaintHelpers.h"

#include <algorithm>
#include <wx/renderer.h>

CRadioButtonProperty::CRadioButtonProperty(const wxString& label, const wxString& caption, const wxString& name,
                                           CRadioButtonProperty* previous)
    : CMouseEventProperty(caption, name), m_label(label),
      m_group(previous ? previous->m_group : std::make_shared<std::vector<CRadioButtonProperty*>>())
{
    m_group->push_back(this);
    SetValue(false);
}

CRadioButtonProperty::~CRadioButtonProperty()
{
    // The vector does not own its members, so a row must leave it when destroyed. The vector
    // itself lives on until the last member has gone.
    std::erase(*m_group, this);
}

bool CRadioButtonProperty::Ticked() const
{
    const wxVariant v = GetValue();
    return !v.IsNull() && v.GetBool();
}

void CRadioButtonProperty::SetTicked(bool ticked)
{
    SetValue(ticked);
    // Clearing leaves the group row's text alone, so the ticked label survives in whatever order
    // the members are visited.
    if (ticked)
        if (auto* group = dynamic_cast<CRadioButtonExProp*>(GetParent()))
            group->SetValue(m_label);
    if (CPropertiesPropGrid* grid = Grid())
        grid->RedrawRow(this);
}

wxString CRadioButtonProperty::ValueToString(wxVariant& value, int) const
{
    return !value.IsNull() && value.GetBool() ? m_label : wxString();
}

bool CRadioButtonProperty::PaintValue(wxDC& dc, const wxRect& rect, wxWindow* grid) const
{
    int flags = Ticked() ? int(wxCONTROL_CHECKED) : 0;
    if (m_hover)
        flags |= wxCONTROL_CURRENT;
    const wxRect box = LeadingSquare(rect);
    wxRendererNative::Get().DrawRadioBitmap(grid, dc, box, flags);
    DrawLabelBeside(dc, rect, box, m_label);
    return true;
}

void CRadioButtonProperty::OnMouseDown(const wxPoint&)
{
    // A click on the ticked button is ignored, so clicking can't leave the group without a tick.
    if (Ticked() || !IsEnabled())
        return;
    // Copy: a page answering the change may rebuild the grid.
    const std::vector<CRadioButtonProperty*> members = *m_group;
    for (CRadioButtonProperty* member : members)
        member->SetTicked(member == this);
    // Comes last because the report may destroy this row; no member is touched after it.
    if (CPropertiesPropGrid* grid = Grid())
        grid->NotifyRowChanged(this);
}

void CRadioButtonProperty::OnMouseEnter()
{
    m_hover = true;
    if (CPropertiesPropGrid* grid = Grid())
        grid->RedrawRow(this);
}

void CRadioButtonProperty::OnMouseLeave()
{
    m_hover = false;
    if (CPropertiesPropGrid* grid = Grid())
        grid->RedrawRow(this);
}

CRadioButtonExProp::CRadioButtonExProp(const wxString& caption, const wxString& name) : wxPGProperty(caption, name)
{
    SetValue(wxString());
}

wxString CRadioButtonExProp::ValueToString(wxVariant& value, int) const
{
    // A null variant has the type name "null", so it gives empty text here as well.
    return value.GetType() == "string" ? value.GetString() : wxString();
}
