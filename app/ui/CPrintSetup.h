#pragma once
// File > Print Setup: the page set-up dialog. The margins the user sets are
// the print settings' margins (the printer settings page shows the same
// four values) and are written at once; paper size and orientation stay
// with the program's print data for this session.

#include <wx/cmndata.h>

class wxWindow;

class CPrintSetup {
public:
    static CPrintSetup& Instance();

    // Runs the dialog with the current margins; true when the user
    // confirmed, the new values then stored.
    bool ShowDialog(wxWindow* parent);

    // What the dialog starts with: the print data and the stored margins
    // (millimetres).
    wxPageSetupDialogData MakeDialogData() const;
    // Takes the confirmed dialog's values: margins into the print settings
    // (written), paper and orientation into the print data.
    void Apply(const wxPageSetupDialogData& data);

    wxPrintData& GetPrintData() { return m_printData; }

private:
    CPrintSetup() = default;
    wxPrintData m_printData;
};
