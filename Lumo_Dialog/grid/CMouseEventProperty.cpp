/*
 * Lets rows draw their own value cell and gives click-only rows an editor without controls. For
 * the value column, GetCellRenderer returns a shared renderer that calls the row's PaintValue and
 * falls back to the default drawing when that returns false. Grid() links a row to its grid for
 * redraws and notifications, and the destructor uses it to unregister the row.
 */
#include "Lumo_Dialog/grid/CMouseEventProperty.h"

#include "Lumo_Dialog/grid/CPropertiesPropGrid.h"

#include <wx/propgrid/editors.h>
#include <wx/propgrid/propgrid.h>

namespace {

// Our rows paint their value cells themselves; the rest is the grid's.
class CRowRenderer : public wxPGDefaultRenderer {
public:
    bool Render(wxDC& dc, const wxRect& rect, const wxPropertyGrid* grid, wxPGProperty* property, int column,
                int item, int flags) const override
    {
        auto* row = dynamic_cast<CMouseEventProperty*>(property);
        // Column 1 is the value column. An item other than -1 is an entry of a choice list, and
        // Control means drawing inside an editor control; both keep the default drawing.
        if (column == 1 && row && item == -1 && !(flags & Control)) {
            // The background and colours of the cell as the grid sets them.
            const wxPGCell& cell = property->GetCell(1);
            PreDrawCell(dc, rect, grid, cell, flags);
            const bool drawn = row->PaintValue(dc, rect, const_cast<wxPropertyGrid*>(grid));
            // Runs even when the row drew nothing, so that PreDrawCell is paired before the
            // default renderer takes over.
            PostDrawCell(dc, grid, cell, flags);
            if (drawn)
                return true;
        }
        return wxPGDefaultRenderer::Render(dc, rect, grid, property, column, item, flags);
    }
};

class CNoEditor : public wxPGEditor {
public:
    wxString GetName() const override { return "KestrovaNoEditor"; }
    wxPGWindowList CreateControls(wxPropertyGrid*, wxPGProperty*, const wxPoint&, const wxSize&) const override
    {
        // A null window means that selecting the row opens nothing that could take the mouse from
        // the grid.
        return wxPGWindowList(nullptr);
    }
    void UpdateControl(wxPGProperty*, wxWindow*) const override {}
    bool OnEvent(wxPropertyGrid*, wxPGProperty*, wxWindow*, wxEvent&) const override { return false; }
    bool GetValueFromControl(wxVariant&, wxPGProperty*, wxWindow*) const override { return false; }
};

} // namespace

CMouseEventProperty::CMouseEventProperty(const wxString& label, const wxString& name) : wxPGProperty(label, name) {}

CMouseEventProperty::~CMouseEventProperty()
{
    // The grid keeps the hovered row as a plain pointer; without this, the next mouse move could
    // call OnMouseLeave on a destroyed row.
    if (CPropertiesPropGrid* grid = Grid())
        grid->ForgetRow(this);
}

wxPGCellRenderer* CMouseEventProperty::GetCellRenderer(int column) const
{
    // It stores nothing about a row, so one instance serves them all.
    static CRowRenderer renderer;
    if (column == 1)
        return &renderer;
    return wxPGProperty::GetCellRenderer(column);
}

wxString CMouseEventProperty::ValueToString(wxVariant& value, int) const
{
    return value.IsNull() ? wxString() : value.MakeString();
}

CPropertiesPropGrid* CMouseEventProperty::Grid() const
{
    // Null when the row is on no grid or on one of another class, so callers must check it.
    return dynamic_cast<CPropertiesPropGrid*>(GetGrid());
}

const wxPGEditor* NoEditor()
{
    // The static registers the editor once, on the first call; the toolkit then owns it.
    static const wxPGEditor* editor = wxPropertyGrid::RegisterEditorClass(new CNoEditor(), "KestrovaNoEditor");
    return editor;
}
