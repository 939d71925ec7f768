#pragma once
// The small dialog of a point row: three fields x, y, z written so that they
// read back exactly; whenever all three hold numbers the row takes them and
// reports the change (only a real change). Reset puts back the point the
// dialog opened with. It closes when deactivated, and when its row goes.

#include "Lumo_Dialog/api/RowValue.h"
#include "Lumo_Dialog/controls/CPopupDialog.h"

#include <functional>

class wxTextCtrl;

class CDlgEditVertex : public CPopupDialog {
public:
    enum : int { kX = 5205, kY = 5206, kZ = 5207, kReset = 36 };

    // `apply` takes a point from the fields; the dialog calls it only for a
    // point other than the last one applied.
    CDlgEditVertex(wxWindow* parent, const SGridPoint& point, std::function<void(const SGridPoint&)> apply);

    ~CDlgEditVertex() override;

    wxTextCtrl& Field(int axis) { return *m_fields[axis]; }
    // Called when the dialog is deleted.
    std::function<void()> onGone;
    // The row went: the dialog applies and tells nothing more.
    void Detach()
    {
        m_apply = nullptr;
        onGone = nullptr;
    }
    void Reset();

private:
    void Write(const SGridPoint& point);
    void OnText();

    SGridPoint m_opened;
    SGridPoint m_last;
    wxTextCtrl* m_fields[3] = {};
    std::function<void(const SGridPoint&)> m_apply;
    bool m_writing = false;
};
