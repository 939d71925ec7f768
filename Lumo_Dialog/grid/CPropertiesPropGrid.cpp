#include "Lumo_Dialog/grid/CPropertiesPropGrid.h"

#include "Lumo_Dialog/grid/CMouseEventProperty.h"

CPropertiesPropGrid::CPropertiesPropGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPropertyGrid(parent, id, pos, size, style)
{
    // A refused value is marked and rung, never answered by a box: a box
    // would stop an unattended run and the user in mid-edit alike.
    SetValidationFailureBehavior(wxPG_VFB_MARK_CELL | wxPG_VFB_BEEP);
    Bind(wxEVT_MOTION, &CPropertiesPropGrid::OnMotion, this);
    Bind(wxEVT_LEFT_DOWN, &CPropertiesPropGrid::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CPropertiesPropGrid::OnLeftUp, this);
    Bind(wxEVT_LEAVE_WINDOW, &CPropertiesPropGrid::OnLeave, this);
}

CPropertiesPropGrid::~CPropertiesPropGrid()
{
    m_hovered = nullptr;
}

void CPropertiesPropGrid::NotifyRowChanged(wxPGProperty* row)
{
    RedrawRow(row);
    wxPropertyGridEvent event(wxEVT_PG_CHANGED, GetId());
    event.SetEventObject(this);
    event.SetPropertyGrid(this);
    event.SetProperty(row);
    event.SetPropertyValue(row->GetValue());
    event.SetColumn(1);
    GetEventHandler()->ProcessEvent(event);
}

void CPropertiesPropGrid::RedrawRow(wxPGProperty* row)
{
    // Refreshing the selected row would rebuild its editor controls, among
    // them the spin pair or slider whose event may be running now.
    if (row == GetSelection()) {
        DrawItem(row);
        row->RefreshEditor();
    } else {
        RefreshProperty(row);
    }
}

wxRect CPropertiesPropGrid::ValueRect(const wxPGProperty* row) const
{
    if (!row || !row->IsVisible())
        return {};
    wxRect r = GetPropertyRect(row, row);
    const int split = GetSplitterPosition();
    r.width = r.GetRight() - split + 1;
    r.x = split;
    const wxPoint origin = CalcScrolledPosition(wxPoint(r.x, r.y));
    r.x = origin.x;
    r.y = origin.y;
    return r;
}

void CPropertiesPropGrid::ForgetRow(const CMouseEventProperty* row)
{
    if (m_hovered == row)
        m_hovered = nullptr;
}

void CPropertiesPropGrid::DoShowPropertyError(wxPGProperty*, const wxString&)
{
    // The cell is marked already; no box.
}

CMouseEventProperty* CPropertiesPropGrid::RowAt(const wxPoint& pt, wxPoint* inCell) const
{
    const wxPropertyGridHitTestResult hit = HitTest(pt);
    auto* row = dynamic_cast<CMouseEventProperty*>(hit.GetProperty());
    if (!row || hit.GetColumn() != 1)
        return nullptr;
    if (inCell) {
        const wxRect r = ValueRect(row);
        *inCell = wxPoint(pt.x - r.x, pt.y - r.y);
    }
    return row;
}

void CPropertiesPropGrid::SetHovered(CMouseEventProperty* row)
{
    if (row == m_hovered)
        return;
    if (m_hovered)
        m_hovered->OnMouseLeave();
    m_hovered = row;
    if (m_hovered)
        m_hovered->OnMouseEnter();
}

void CPropertiesPropGrid::OnMotion(wxMouseEvent& event)
{
    event.Skip();
    // The toolkit sets a cell's tip when the mouse enters a cell whose text
    // is cut, but leaves the last one standing over a cell read whole: the
    // tip of another row, or of a page shown before. Entering another cell
    // clears it here first, so that the toolkit's handler sets only its own.
    const wxPropertyGridHitTestResult hit = HitTest(event.GetPosition());
    if (hit.GetProperty() != m_tipProperty || hit.GetColumn() != m_tipColumn) {
        m_tipProperty = hit.GetProperty();
        m_tipColumn = hit.GetColumn();
        UnsetToolTip();
    }
    wxPoint inCell;
    CMouseEventProperty* row = RowAt(event.GetPosition(), &inCell);
    SetHovered(row);
    if (row)
        row->OnMouseMove(inCell);
}

void CPropertiesPropGrid::OnLeftDown(wxMouseEvent& event)
{
    event.Skip();
    wxPoint inCell;
    if (CMouseEventProperty* row = RowAt(event.GetPosition(), &inCell))
        row->OnMouseDown(inCell);
}

void CPropertiesPropGrid::OnLeftUp(wxMouseEvent& event)
{
    event.Skip();
    wxPoint inCell;
    if (CMouseEventProperty* row = RowAt(event.GetPosition(), &inCell))
        row->OnMouseUp(inCell);
}

void CPropertiesPropGrid::OnLeave(wxMouseEvent& event)
{
    event.Skip();
    m_tipProperty = nullptr;
    m_tipColumn = -1;
    SetHovered(nullptr);
}
