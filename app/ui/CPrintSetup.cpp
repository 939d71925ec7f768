/*
 * Runs the page setup dialog and keeps its result. MakeDialogData fills the dialog from the kept
 * print data and the margins in the settings; after OK, Apply writes both back and saves the
 * settings. The single instance lets the next dialog start from the last accepted choice.
 */
#include "app/ui/CPrintSetup.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/settings/SettingsSections.h"

#include <wx/printdlg.h>

#include <algorithm>

namespace {

// Margins are whole millimetres in the settings; a negative one means none.
int Millimetres(int value)
{
    return std::max(value, 0);
}

} // namespace

CPrintSetup& CPrintSetup::Instance()
{
    // Created on first use and never deleted, so no destructor runs for it at program exit.
    static CPrintSetup* setup = new CPrintSetup;
    return *setup;
}

wxPageSetupDialogData CPrintSetup::MakeDialogData() const
{
    wxPageSetupDialogData data(m_printData);
    const PrintMargins& m = GetPrintMargins();
    data.SetMarginTopLeft(wxPoint(Millimetres(m.left), Millimetres(m.top)));
    data.SetMarginBottomRight(wxPoint(Millimetres(m.right), Millimetres(m.bottom)));
    data.EnableMargins(true);
    data.EnableOrientation(true);
    data.EnablePaper(true);
    return data;
}

void CPrintSetup::Apply(const wxPageSetupDialogData& data)
{
    m_printData = data.GetPrintData();
    PrintMargins& m = GetPrintMargins();
    m.left = Millimetres(data.GetMarginTopLeft().x);
    m.top = Millimetres(data.GetMarginTopLeft().y);
    m.right = Millimetres(data.GetMarginBottomRight().x);
    m.bottom = Millimetres(data.GetMarginBottomRight().y);
    SavePrintSettings();
}

bool CPrintSetup::ShowDialog(wxWindow* parent)
{
    wxPageSetupDialogData start = MakeDialogData();
    wxPageSetupDialog dialog(parent, &start);
    // Cancel leaves the print data and margins as they were, since the dialog works on its own
    // data.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    Apply(dialog.GetPageSetupDialogData());
    return true;
}
