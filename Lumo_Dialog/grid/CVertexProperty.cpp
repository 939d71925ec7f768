/*
 * Edits a point in one grid row, either one coordinate at a time as text or as a whole in a
 * dialog. The grid's own value is just a composed text, while m_point holds the numbers. A typed
 * number goes through StringToValue into m_pending, and OnSetValue makes it the point once the
 * grid stores the text. The dialog goes through SetPoint instead and reports the row itself.
 */
#include "Lumo_Dialog/grid/CVertexProperty.h"

#include "Lumo_Dialog/api/NumberRowRules.h"
#include "Lumo_Dialog/controls/CDlgEditVertex.h"
#include "Lumo_Dialog/grid/CPropertiesPropGrid.h"

#include <fmt/format.h>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/propgrid/editors.h>
#include <wx/utils.h>

CVertexProperty::CVertexProperty(const wxString& caption, const wxString& name, const SGridPoint& point)
    : CMouseEventProperty(caption, name), m_point(point), m_pending(point)
{
    SetValue(Compose(point));
}

wxString CVertexProperty::Compose(const SGridPoint& p)
{
    // The point 1.5, 2, 0 becomes "1.5;2;0". The format keeps six significant digits, so the text
    // can't replace m_point.
    return wxString::FromUTF8(fmt::format("{:G};{:G};{:G}", p.x, p.y, p.z));
}

double CVertexProperty::Coordinate(int i) const
{
    return i == 0 ? m_point.x : i == 1 ? m_point.y : m_point.z;
}

void CVertexProperty::SetPoint(const SGridPoint& point)
{
    m_point = point;
    // Both copies must be set before SetValue, which calls OnSetValue; an old m_pending would be
    // copied back over the new point.
    m_pending = point;
    SetValue(Compose(point));
}

void CVertexProperty::OnSetValue()
{
    // The value text carries the point the editor committed.
    m_point = m_pending;
}

wxString CVertexProperty::ValueToString(wxVariant& value, int argFlags) const
{
    // The text editor asks with this flag and gets just the chosen coordinate, not the whole
    // point.
    if (argFlags & wxPG_EDITABLE_VALUE)
        return wxString::FromUTF8(fmt::format("{:g}", Coordinate(m_coordinate)));
    return value.IsNull() ? wxString() : value.GetString();
}

bool CVertexProperty::StringToValue(wxVariant& variant, const wxString& text, int) const
{
    const std::optional<double> number = ReadNumberText(text.utf8_string());
    if (!number) {
        wxBell();
        return false;
    }
    // Typing 7 for coordinate 1 of the point 1;2;3 gives 1;7;3. This method is const, so the
    // result waits in the mutable m_pending.
    SGridPoint p = m_point;
    (m_coordinate == 0 ? p.x : m_coordinate == 1 ? p.y : p.z) = *number;
    // False tells the grid there is no new value, so retyping the same number raises no change.
    if (p == m_point)
        return false;
    m_pending = p;
    variant = Compose(p);
    return true;
}

bool CVertexProperty::PaintValue(wxDC& dc, const wxRect& rect, wxWindow*) const
{
    static const wxColour kColours[] = {{150, 150, 255}, {255, 150, 150}, {150, 255, 150}};
    for (int i = 0; i < 3; ++i) {
        // Each edge is computed from the full width, so rounding leaves no gap: a width of 100
        // gives edges at 0, 33, 66 and 100.
        const int left = rect.x + rect.width * i / 3;
        const wxRect cell(left, rect.y, rect.x + rect.width * (i + 1) / 3 - left, rect.height);
        dc.SetBrush(wxBrush(kColours[i]));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(cell);
        dc.SetTextForeground(*wxBLACK);
        dc.DrawLabel(wxString::FromUTF8(fmt::format("{:g}", Coordinate(i))), wxRect(cell.x + 3, cell.y, cell.width - 6, cell.height),
                     wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    }
    return true;
}

void CVertexProperty::OnMouseDown(const wxPoint& point)
{
    CPropertiesPropGrid* grid = Grid();
    if (!grid)
        return;
    // At least 1, as the width is a divisor below.
    const int width = std::max(grid->ValueRect(this).width, 1);
    // In a width of 100, x = 70 gives 210 / 100 = 2, the z cell. The clamp catches points outside
    // the cell.
    m_coordinate = std::clamp(point.x * 3 / width, 0, 2);
}

CVertexProperty::~CVertexProperty()
{
    // The dialog's callbacks capture this row, so an open dialog must not outlast it.
    if (m_dialog) {
        m_dialog->Detach();
        m_dialog->ClosePopup();
    }
}

const wxPGEditor* CVertexProperty::DoGetEditorClass() const
{
    return wxPGEditor_TextCtrlAndButton;
}

bool CVertexProperty::OnEvent(wxPropertyGrid*, wxWindow*, wxEvent& event)
{
    if (event.GetEventType() == wxEVT_BUTTON)
        OpenDialog();
    return false;
}

CDlgEditVertex* CVertexProperty::OpenDialog()
{
    CPropertiesPropGrid* grid = Grid();
    if (!grid)
        return nullptr;
    if (m_dialog) {
        m_dialog->Detach();
        m_dialog->ClosePopup();
    }
    m_dialog = new CDlgEditVertex(grid, m_point, [this](const SGridPoint& point) {
        SetPoint(point);
        if (CPropertiesPropGrid* g = Grid())
            g->NotifyRowChanged(this);
    });
    CDlgEditVertex* dialog = m_dialog;
    // Comparing the pointers keeps a replaced dialog that goes late from clearing the pointer to
    // its successor.
    dialog->onGone = [this, dialog] {
        if (m_dialog == dialog)
            m_dialog = nullptr;
    };
    const wxRect cell = grid->ValueRect(this);
    dialog->Move(grid->ClientToScreen(cell.GetBottomLeft()));
    dialog->Show();
    return dialog;
}
