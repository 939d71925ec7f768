#include "Lumo_Dialog/grid/CNumberWithUnitProp.h"

#include "Lumo_Dialog/api/NumberRowRules.h"
#include "Lumo_Dialog/grid/CPropertiesPropGrid.h"
#include "Lumo_Dialog/grid/CSpinPair.h"

#include <wx/propgrid/editors.h>
#include <wx/renderer.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace {

// The text editor with a pair of spin buttons beside it. The text commits
// through the grid's own path; each spin step commits the row directly, so
// a step is never counted again when the editor closes.
class CNumberUnitEditor : public wxPGTextCtrlEditor {
public:
    wxString GetName() const override { return "KestrovaNumberUnit"; }

    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                  const wxSize& size) const override
    {
        auto* row = dynamic_cast<CNumberWithUnitProp*>(property);
        if (!row || row->Settings().checkState == 2)
            return wxPGWindowList(nullptr);
        const int spinWidth = size.y * 2;
        wxPGWindowList list = wxPGTextCtrlEditor::CreateControls(grid, property, pos,
                                                                 wxSize(std::max(size.x - spinWidth, 10), size.y));
        UpdateControl(property, list.GetPrimary());
        if (!row->IsEnabled() || row->HasFlag(wxPG_PROP_READONLY))
            return list;
        auto* spin = new CSpinPair(grid->GetPanel(), wxPoint(pos.x + size.x - spinWidth, pos.y),
                                   wxSize(spinWidth, size.y), [grid, row](int direction) {
                                       // The grid may have moved on to another row since the press.
                                       if (grid->GetSelection() != row || !row->Step(direction))
                                           return false;
                                       // The open text shows the new number; the
                                       // controls stay (a refresh would rebuild
                                       // this very spin pair under its own press).
                                       if (wxWindow* text = grid->GetEditorControl())
                                           row->GetEditorClass()->UpdateControl(row, text);
                                       return true;
                                   });
        list.SetSecondary(spin);
        return list;
    }

    void UpdateControl(wxPGProperty* property, wxWindow* ctrl) const override
    {
        auto* row = dynamic_cast<CNumberWithUnitProp*>(property);
        if (auto* text = wxDynamicCast(ctrl, wxTextCtrl); text && row)
            text->ChangeValue(wxString::FromUTF8(NumberRowEditText(row->Number(), row->Settings().precision)));
    }

    bool GetValueFromControl(wxVariant& variant, wxPGProperty* property, wxWindow* ctrl) const override
    {
        auto* row = dynamic_cast<CNumberWithUnitProp*>(property);
        auto* text = wxDynamicCast(ctrl, wxTextCtrl);
        if (!row || !text)
            return false;
        const std::optional<double> value = CommitNumberText(text->GetValue().utf8_string(), row->Settings());
        if (!value) {
            // Not a number, or outside the limits: the old value comes back.
            UpdateControl(property, ctrl);
            return false;
        }
        if (*value == row->Number())
            return false;
        variant = *value;
        return true;
    }
};

const wxPGEditor* NumberUnitEditor()
{
    static const wxPGEditor* editor = wxPropertyGrid::RegisterEditorClass(new CNumberUnitEditor(), "KestrovaNumberUnit");
    return editor;
}

} // namespace

CNumberWithUnitProp::CNumberWithUnitProp(const wxString& label, const wxString& name, double value,
                                         const SNumberSettings& settings)
    : CMouseEventProperty(label, name), m_settings(settings)
{
    SetValue(value);
}

void CNumberWithUnitProp::SetSettings(const SNumberSettings& settings)
{
    m_settings = settings;
    if (CPropertiesPropGrid* grid = Grid())
        grid->RedrawRow(this);
}

double CNumberWithUnitProp::Number() const
{
    const wxVariant v = GetValue();
    return v.IsNull() ? 0.0 : v.GetDouble();
}

bool CNumberWithUnitProp::Step(int direction)
{
    if (!IsEnabled() || HasFlag(wxPG_PROP_READONLY) || m_settings.checkState == 2)
        return false;
    const std::optional<double> next = StepNumberRow(Number(), direction, m_settings);
    if (!next)
        return false;
    SetValue(*next);
    if (CPropertiesPropGrid* grid = Grid())
        grid->NotifyRowChanged(this);
    return true;
}

wxString CNumberWithUnitProp::ValueToString(wxVariant& value, int argFlags) const
{
    const double number = value.IsNull() ? 0.0 : value.GetDouble();
    if (argFlags & wxPG_EDITABLE_VALUE)
        return wxString::FromUTF8(NumberRowEditText(number, m_settings.precision));
    return wxString::FromUTF8(FormatNumberRow(number, m_settings.precision, m_settings.unit));
}

bool CNumberWithUnitProp::StringToValue(wxVariant& variant, const wxString& text, int) const
{
    const std::optional<double> value = CommitNumberText(text.utf8_string(), m_settings);
    if (!value || *value == Number())
        return false;
    variant = *value;
    return true;
}

const wxPGEditor* CNumberWithUnitProp::DoGetEditorClass() const
{
    return NumberUnitEditor();
}

wxValidator* CNumberWithUnitProp::DoGetValidator() const
{
    // The editor takes only the characters a number of this row may have.
    // The grid copies the validator it is handed and leaves it to the row.
    if (!m_validator)
        m_validator = std::make_unique<wxTextValidator>(wxFILTER_INCLUDE_CHAR_LIST);
    m_validator->SetCharIncludes(wxString::FromUTF8(NumberRowEditChars(m_settings.integerOnly, m_settings.minimum)));
    return m_validator.get();
}

wxSize CNumberWithUnitProp::OnMeasureImage(int) const
{
    // The check box square in front of the number, when there is one.
    return m_settings.checkState != 0 ? wxSize(wxPG_DEFAULT_IMAGE_SIZE) : wxSize(0, 0);
}

void CNumberWithUnitProp::OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData&)
{
    if (m_settings.checkState == 0)
        return;
    int flags = m_settings.checkState == 1 ? int(wxCONTROL_CHECKED) : 0;
    if (!IsEnabled())
        flags |= wxCONTROL_DISABLED;
    wxWindow* window = GetGrid();
    if (window)
        wxRendererNative::Get().DrawCheckBox(window, dc, rect, flags);
}

void CNumberWithUnitProp::OnMouseDown(const wxPoint& point)
{
    if (m_settings.checkState == 0 || !IsEnabled())
        return;
    CPropertiesPropGrid* grid = Grid();
    if (!grid)
        return;
    // The square at the start of the value cell switches the number.
    if (point.x < 0 || point.x >= grid->GetRowHeight())
        return;
    m_settings.checkState = m_settings.checkState == 1 ? 2 : 1;
    SetTextColour(m_settings.checkState == 2 ? wxColour(128, 128, 128) : grid->GetCellTextColour());
    // An open editor goes (switched off) or comes back; this runs in the
    // grid's own mouse event, not in an editor control's.
    if (grid->GetSelection() == this)
        grid->RefreshProperty(this);
    grid->NotifyRowChanged(this);
}
