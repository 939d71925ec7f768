/*
 * Builds the popup's controls and routes their events into the shift model, whose answer goes back
 * into the edit. Slider drags pass through Track and other slider moves through Release; the spin
 * arrows pass through CanStep and then Spin. Enter, Reset and closing all meet in SetShift. The
 * model holds the shift and the edit holds the typed number, so Apply has to read the edit first.
 */
#include "Lumo_Dialog/controls/CDlgMassShift.h"

#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Dialog/controls/CFloatEdit.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>

namespace {

const SStringEntry kMassShiftTexts[] = {
    {32170, "Reset"},
    {32171, "Apply"},
};

wxString Text(uint32_t id)
{
    return wxString::FromUTF8(LoadResourceStringOr(id, kMassShiftTexts));
}

} // namespace

CDlgMassShift::CDlgMassShift(wxWindow* parent, CMassShiftModel::Post post)
    : CPopupDialog(parent, wxID_ANY, wxString()), m_model(std::move(post))
{
    m_slider = new wxSlider(this, kSlider, 0, -100, 100, wxDefaultPosition, wxSize(200, -1));
    m_edit = new CFloatEdit(this, kEdit);
    m_edit->SetMaxLength(40);
    m_edit->step = CMassShiftModel::kStep;
    m_edit->limits = CMassShiftModel::kLimits;
    // The edit's stored number starts at DBL_MAX, so this 0.0 counts as a change and is written
    // out as text.
    m_edit->SetValue(0.0);
    m_spin = new wxSpinButton(this, kSpin, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // OnSpin vetoes each move, so the range only has to leave room on both sides; the edit's
    // limits bound the number.
    m_spin->SetRange(-32768, 32767);
    auto* reset = new wxButton(this, kResetButton, Text(32170));
    auto* apply = new wxButton(this, kApplyButton, Text(32171));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_edit, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    row->Add(m_spin, 0, wxALIGN_CENTER_VERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(reset, 0, wxRIGHT, 4);
    buttons->Add(apply);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_slider, 0, wxEXPAND | wxALL, 4);
    column->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);

    m_slider->Bind(wxEVT_SCROLL_THUMBTRACK, &CDlgMassShift::OnSliderTrack, this);
    // The end of tracking changes nothing; every other slider move does.
    for (const wxEventTypeTag<wxScrollEvent>& type : {wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                             wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM})
        m_slider->Bind(type, &CDlgMassShift::OnSliderStep, this);
    m_spin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& e) { OnSpin(e, +1); });
    m_spin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& e) { OnSpin(e, -1); });
    m_edit->onEnter = [this](int, double value) { SetShift(value); };
    reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetShift(0.0); });
    apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Picks up a number typed without Enter. On unreadable text no box appears and the last
        // accepted value is applied.
        m_edit->ReadValue(false);
        m_model.Apply(m_edit->Value());
        m_edit->SetValue(m_model.Shift());
    });
}

void CDlgMassShift::SetShift(double shift)
{
    if (m_model.SetShift(shift))
        m_edit->SetValue(shift);
}

void CDlgMassShift::OnSliderTrack(wxScrollEvent& event)
{
    m_edit->SetValue(m_model.Track(event.GetPosition()));
}

void CDlgMassShift::OnSliderStep(wxScrollEvent& event)
{
    // The position is read before the slider returns to the middle of -100..100, which gives the
    // next drag its full reach both ways.
    m_model.Release(event.GetPosition());
    m_edit->SetValue(m_model.Shift());
    m_slider->SetValue(0);
}

void CDlgMassShift::OnSpin(wxSpinEvent& event, int delta)
{
    // The spin's own position never moves: the edit's value does.
    event.Veto();
    // CanStep also reads the typed text and stores a valid change, so the Value() passed to Spin
    // below is current.
    if (!m_edit->CanStep(delta))
        return;
    m_model.Spin(delta, m_edit->Value());
    m_edit->SetValue(m_model.Shift());
}

void CDlgMassShift::OnClosePopup()
{
    // ClosePopup calls this before Destroy, while the edit that SetShift may write to still
    // exists.
    SetShift(0.0);
}
