#pragma once
// The sketch page's dimension dialog: one dimension's old value and a new
// one, typed and applied or spun (every accepted step goes to the view at
// once). It closes when another window is activated; a typed value that was
// never applied is then dropped.

#include "Lumo_Dialog/api/CDimensionDialogModel.h"
#include "Lumo_Dialog/controls/CPopupDialog.h"

class CFloatEdit;
class wxSpinButton;
class wxStaticText;

class CDlgDimension : public CPopupDialog {
public:
    enum : int {
        kOldValueText = 7040,
        kNewValueText = 7041,
        kEdit = 7042,
        kSpin = 7043,
        kApplyButton = 5,
    };

    CDlgDimension(wxWindow* parent, CDimensionDialogModel::Post post);

    // What the sketcher asks to show: the dimension, its value and limits,
    // the old value's text.
    void Open(int32_t dimensionId, double value, double lower, double upper, const std::string& oldValueSuffix);

    const CDimensionDialogModel& Model() const { return m_model; }
    CFloatEdit& Edit() { return *m_edit; }
    wxStaticText& OldValueText() { return *m_oldValue; }
    bool SpinBy(int delta);
    // Apply: the edit's value to the view; false when it is refused.
    bool ApplyEdit();

protected:
    void OnClosePopup() override { m_model.Deactivated(); }

private:
    CDimensionDialogModel m_model;
    CFloatEdit* m_edit = nullptr;
    wxSpinButton* m_spin = nullptr;
    wxStaticText* m_oldValue = nullptr;
};
