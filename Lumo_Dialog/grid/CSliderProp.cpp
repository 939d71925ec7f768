/*
 * Lets a whole number be dragged on a wxSlider inside a property grid row. The editor class
 * creates the control and sends its slider events to CSliderProp::MoveTo, which stores the
 * position and reports the row; UpdateControl goes the other way, from row to slider. One editor
 * object serves the slider rows, so it must keep no state of a single row.
 */
#include "Lumo_Dialog/grid/CSliderProp.h"

#include "Lumo_Dialog/grid/CPropertiesPropGrid.h"

#include <wx/propgrid/editors.h>
#include <wx/slider.h>

namespace {

// A slider that commits each position itself; the grid's commit path never
// sees it, so leaving the row commits nothing again.
class CSliderEditor : public wxPGEditor {
public:
    wxString GetName() const override { return "KestrovaSlider"; }
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                  const wxSize& size) const override
    {
        auto* row = dynamic_cast<CSliderProp*>(property);
        if (!row)
            return wxPGWindowList(nullptr);
        // The number stays readable left of the slider.
        const int textWidth = size.y + 5;
        auto* slider = new wxSlider(grid->GetPanel(), wxID_ANY, row->Position(), 0, 100, wxPoint(pos.x + textWidth, pos.y),
                                    wxSize(std::max(size.x - textWidth, 20), -1));
        // The native slider needs more height than a row has; it gets its own
        // and stays centred on the row.
        const int height = std::max(size.y, slider->GetBestSize().y);
        // With a row 20 high and a slider needing 30, the offset is (20 - 30) / 2 = -5, so the
        // slider starts 5 pixels above the row.
        slider->SetSize(pos.x + textWidth, pos.y + (size.y - height) / 2, std::max(size.x - textWidth, 20), height);
        // Events from a slider whose row is no longer selected are dropped.
        slider->Bind(wxEVT_SLIDER, [grid, row, slider](wxCommandEvent&) {
            if (grid->GetSelection() == row)
                row->MoveTo(slider->GetValue());
        });
        return wxPGWindowList(slider);
    }
    void UpdateControl(wxPGProperty* property, wxWindow* ctrl) const override
    {
        auto* row = dynamic_cast<CSliderProp*>(property);
        if (auto* slider = wxDynamicCast(ctrl, wxSlider); slider && row)
            slider->SetValue(row->Position());
    }
    bool OnEvent(wxPropertyGrid*, wxPGProperty*, wxWindow*, wxEvent&) const override { return false; }
    bool GetValueFromControl(wxVariant&, wxPGProperty*, wxWindow*) const override { return false; }
};

} // namespace

CSliderProp::CSliderProp(const wxString& caption, const wxString& name, int value) : CMouseEventProperty(caption, name)
{
    SetValue(static_cast<long>(value));
}

int CSliderProp::Position() const
{
    const wxVariant v = GetValue();
    return v.IsNull() ? 0 : static_cast<int>(v.GetLong());
}

void CSliderProp::MoveTo(int position)
{
    // An event that repeats the stored position ends here, without a report.
    if (position == Position())
        return;
    // Stored before the report, so that a listener reading the row gets the new position.
    SetValue(static_cast<long>(position));
    if (CPropertiesPropGrid* grid = Grid())
        grid->NotifyRowChanged(this);
}

wxString CSliderProp::ValueToString(wxVariant& value, int) const
{
    return wxString::Format("%ld", value.IsNull() ? 0L : value.GetLong());
}

const wxPGEditor* CSliderProp::DoGetEditorClass() const
{
    // The static registers the editor on the first call only; later calls return the same pointer.
    static const wxPGEditor* editor = wxPropertyGrid::RegisterEditorClass(new CSliderEditor(), "KestrovaSlider");
    return editor;
}
