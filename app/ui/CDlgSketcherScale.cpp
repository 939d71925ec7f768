/*
 * Runs a small floating dialog that scales a sketch in one direction, fixed at construction. The
 * field and the model work together: Apply, Reset, the arrows and Return each pass through the
 * model, and the field is then set to match where needed. Every way of closing ends in OnCancel,
 * which cancels the model and destroys the window.
 */
#include "app/ui/CDlgSketcherScale.h"

#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Dialog/controls/CFloatEdit.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

namespace {

const SStringEntry kTexts[] = {
    {32170, "Reset"},
    {32171, "Apply"},
};

wxString Text(uint32_t id)
{
    return wxString::FromUTF8(LoadResourceStringOr(id, kTexts));
}

} // namespace

// The dialog destroys itself on closing, so it must be created with new and not kept on the stack.
// wxFRAME_FLOAT_ON_PARENT needs a parent that is not null.
CDlgSketcherScale::CDlgSketcherScale(wxWindow* parent, int direction, CSketcherScaleModel::Post post)
    : wxDialog(parent, wxID_ANY, "Scale direction", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT),
      m_model(direction, std::move(post))
{
    m_direction = new wxStaticText(this, kDirectionText, wxString::FromUTF8(m_model.GetDirectionText()));
    m_edit = new CFloatEdit(this, kEdit);
    m_edit->SetMaxLength(40);
    // Step and limits are the model's own constants, so the field and the model work with the same
    // figures.
    m_edit->step = CSketcherScaleModel::kStep;
    m_edit->limits = CSketcherScaleModel::kLimits;
    m_edit->SetValue(0.0);
    m_spin = new wxSpinButton(this, kSpin, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    m_spin->SetRange(-32768, 32767);
    auto* apply = new wxButton(this, kApplyButton, Text(32171));
    auto* reset = new wxButton(this, kResetButton, Text(32170));
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_direction, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(m_edit, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    row->Add(m_spin, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(apply, 0, wxRIGHT, 2);
    row->Add(reset, 0, wxRIGHT, 2);
    row->Add(cancel);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND | wxALL, 4);
    SetSizerAndFit(column);

    m_spin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& e) {
        e.Veto(); // the spin's own position never moves: the edit's value does
        SpinBy(+1);
    });
    m_spin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& e) {
        e.Veto();
        SpinBy(-1);
    });
    m_edit->onEnter = [this](int, double value) {
        if (m_model.Enter(value))
            m_edit->SetValue(value);
    };
    apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_edit->ReadValue(false);
        m_model.Apply(m_edit->Value());
    });
    reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The model is reset before the field is put back to 0, the value the dialog also starts
        // with.
        m_model.Reset();
        m_edit->SetValue(0.0);
        m_edit->ReadValue(false);
    });
    // The handler does not skip the event, so wxDialog's own cancel handling, which would only
    // hide a modeless dialog, does not run.
    Bind(wxEVT_BUTTON, &CDlgSketcherScale::OnCancel, this, wxID_CANCEL);
    // Escape and the window's close box end it the same way.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        // Called directly instead of posted; OnCancel ignores the event's contents.
        wxCommandEvent cancelEvent(wxEVT_BUTTON, wxID_CANCEL);
        OnCancel(cancelEvent);
    });
}

bool CDlgSketcherScale::SpinBy(int delta)
{
    if (!m_edit->CanStep(delta))
        return false;
    // The step starts from what the edit holds (typed or spun).
    m_model.Enter(m_edit->Value());
    // A refused step returns before the field is touched, so it keeps showing what it held.
    if (!m_model.Spin(delta))
        return false;
    m_edit->SetValue(m_model.GetValue());
    return true;
}

void CDlgSketcherScale::OnCancel(wxCommandEvent&)
{
    // Must come before Destroy, as the model is a member and goes with the dialog.
    m_model.Cancel();
    Destroy();
}
