#pragma once
// The sketch page's scale dialog: the real length of the distance just
// measured on the background picture along X or Y. Apply, Reset and Cancel
// go to the view as the program's messages; Cancel also ends the dialog.
// Modeless, made on the heap, deleted with its window.

#include "Lumo_Dialog/api/CSketcherScaleModel.h"

#include <wx/dialog.h>

class CFloatEdit;
class wxSpinButton;
class wxSpinEvent;
class wxStaticText;

class CDlgSketcherScale : public wxDialog {
public:
    enum : int {
        kDirectionText = 2431,
        kEdit = 2432,
        kSpin = 2433,
        kApplyButton = 5,
        kResetButton = 36,
    };

    CDlgSketcherScale(wxWindow* parent, int direction, CSketcherScaleModel::Post post);

    const CSketcherScaleModel& Model() const { return m_model; }
    CFloatEdit& Edit() { return *m_edit; }
    wxStaticText& DirectionText() { return *m_direction; }
    // One click of the up-down buttons; false when the step is refused.
    bool SpinBy(int delta);

private:
    void OnCancel(wxCommandEvent& event);

    CSketcherScaleModel m_model;
    CFloatEdit* m_edit = nullptr;
    wxSpinButton* m_spin = nullptr;
    wxStaticText* m_direction = nullptr;
};
