#pragma once
// The working dialog: a caption, two text lines, a progress bar and a Cancel
// button, live while the operation can be stopped (CProgressCancelScope). It
// shows what the progress model says; CWorkingProgress keeps the two in step.

#include "app/shell/CProgressModel.h"

#include <wx/dialog.h>

class wxButton;
class wxGauge;
class wxStaticText;

class CDlgWorking : public wxDialog {
public:
    explicit CDlgWorking(wxWindow* parent = nullptr);

    // Takes over texts, range and position (not the visibility).
    void ShowSnapshot(const CProgressModel::SSnapshot& snapshot);

    wxString GetLabel1() const;
    wxString GetLabel2() const;
    int GetBarRange() const;
    int GetBarValue() const;
    bool IsCancelEnabled() const;

    // Whether a press of Cancel would stop something now.
    static bool CanCancel();
    // Cancel: asks the operation to stop.
    void OnCancel();

private:
    wxStaticText* m_label1 = nullptr;
    wxStaticText* m_label2 = nullptr;
    wxGauge* m_bar = nullptr;
    wxButton* m_cancel = nullptr;
};
