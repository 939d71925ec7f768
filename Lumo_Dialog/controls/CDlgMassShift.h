#pragma once
// The curve-shift popup: a slider (a drag moves the curve by at most 10 either
// way), a spin button and a numeric edit preview the shift of the active
// document's mass-distribution curve; Apply makes it permanent; closing
// withdraws an unapplied preview.

#include "Lumo_Dialog/api/CMassShiftModel.h"
#include "Lumo_Dialog/controls/CPopupDialog.h"

class CFloatEdit;
class wxSlider;
class wxSpinButton;
class wxScrollEvent;
class wxSpinEvent;

class CDlgMassShift : public CPopupDialog {
public:
    // Control ids of the popup.
    enum : int {
        kApplyButton = 5,
        kResetButton = 36,
        kEdit = 5411,
        kSpin = 5412,
        kSlider = 18040,
    };

    // `post` receives the apply and preview messages for the owner to send
    // on (the shift travels as the message's number).
    CDlgMassShift(wxWindow* parent, CMassShiftModel::Post post);

    double Shift() const { return m_model.Shift(); }
    CFloatEdit& Edit() { return *m_edit; }
    wxSlider& Slider() { return *m_slider; }
    wxSpinButton& Spin() { return *m_spin; }

protected:
    void OnClosePopup() override;

private:
    void SetShift(double shift);
    void OnSliderTrack(wxScrollEvent& event);
    void OnSliderStep(wxScrollEvent& event);
    void OnSpin(wxSpinEvent& event, int delta);

    CMassShiftModel m_model;
    CFloatEdit* m_edit = nullptr;
    wxSlider* m_slider = nullptr;
    wxSpinButton* m_spin = nullptr;
};
