/*
 * Connects a number field, spin arrows and two buttons to a model that accepts or refuses values.
 * Open loads a dimension and can be called again for another one; before the first call the field
 * shows 0. Typed values reach the model through the enter callback or ApplyEdit, arrow clicks
 * through SpinBy.
 */
#include "app/ui/CDlgDimension.h"

#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Dialog/controls/CFloatEdit.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

namespace {

const SStringEntry kTexts[] = {
    {32171, "Apply"},
};

} // namespace

CDlgDimension::CDlgDimension(wxWindow* parent, CDimensionDialogModel::Post post)
    : CPopupDialog(parent, wxID_ANY, wxString()), m_model(std::move(post))
{
    // The controls are child windows, deleted by wxWidgets with the dialog, so the raw member
    // pointers are never freed here.
    m_oldValue = new wxStaticText(this, kOldValueText, "Old value");
    auto* newValue = new wxStaticText(this, kNewValueText, "New value");
    m_edit = new CFloatEdit(this, kEdit);
    m_edit->SetMaxLength(40);
    m_edit->step = CDimensionDialogModel::kStep;
    m_edit->limits = m_model.GetLimits();
    m_edit->SetValue(0.0);
    m_edit->Enable();
    m_spin = new wxSpinButton(this, kSpin, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    m_spin->SetRange(-32768, 32767);
    auto* apply = new wxButton(this, kApplyButton, wxString::FromUTF8(LoadResourceStringOr(32171, kTexts)));
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(newValue, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(m_edit, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    row->Add(m_spin, 0, wxALIGN_CENTER_VERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(apply, 0, wxRIGHT, 4);
    buttons->Add(cancel);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_oldValue, 0, wxALL, 4);
    column->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);

    m_spin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& e) {
        // The veto keeps the button's own position where it is, so repeated clicks never reach an
        // end of its range; SpinBy changes the value instead.
        e.Veto();
        SpinBy(+1);
    });
    m_spin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& e) {
        e.Veto();
        SpinBy(-1);
    });
    m_edit->onEnter = [this](int, double value) {
        // Writes back only an accepted value; on refusal this handler leaves the field alone.
        if (m_model.Enter(value))
            m_edit->SetValue(value);
    };
    apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ApplyEdit(); });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ClosePopup(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { ClosePopup(); });
}

void CDlgDimension::Open(int32_t dimensionId, double value, double lower, double upper,
                         const std::string& oldValueSuffix)
{
    // The model comes first, because the limits and the old-value text below are read back from
    // it.
    m_model.Open(dimensionId, value, lower, upper, oldValueSuffix);
    m_edit->limits = m_model.GetLimits();
    m_edit->SetValue(value);
    m_oldValue->SetLabel(wxString::FromUTF8(m_model.GetOldValueText()));
    // The label's width changes with its text, so the window is sized again.
    Fit();
}

bool CDlgDimension::SpinBy(int delta)
{
    if (!m_edit->CanStep(delta))
        return false;
    // Gives the model the field's value before stepping, so a number typed but not yet entered is
    // taken into account.
    m_model.Enter(m_edit->Value());
    if (!m_model.Spin(delta))
        return false;
    m_edit->SetValue(m_model.GetValue());
    return true;
}

bool CDlgDimension::ApplyEdit()
{
    // Reads the field before its value is taken, so Apply does not depend on Return having been
    // pressed.
    m_edit->ReadValue(true);
    return m_model.Apply(m_edit->Value());
}
