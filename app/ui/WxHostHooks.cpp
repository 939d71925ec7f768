/*
 * Connects the lower layers' message box, beep, message pump and file prompt hooks to the toolkit.
 * Message box requests arrive as packed type flags, are translated into a dialog style, and the
 * answer is translated back into the matching ID code. InstallWxHostHooks sets the hooks and
 * RemoveWxHostHooks empties them.
 */
#include "app/ui/WxHostHooks.h"

#include "app/ui/CCADApp.h"
#include "app/ui/CWxFilePrompt.h"

#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/host/MessagePump.h"
#include "Lumo_Basic/util/ProductTitle.h"

#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace {

// Registered by address, so it has static lifetime rather than belonging to a function.
CWxFilePrompt g_filePrompt;

} // namespace

int ShowWxMessageBox(const std::string& text, unsigned type)
{
    return ShowWxMessageBox(text, type, GetProductTitle());
}

int ShowWxMessageBox(const std::string& text, unsigned type, const std::string& caption)
{
    // The type packs three fields: 0x124 splits into buttons 0x4, icon 0x20 and default button
    // 0x100.
    const unsigned buttons = type & 0x0F;
    const unsigned icon = type & 0xF0;
    const bool secondDefault = (type & 0xF00) == MB_DEFBUTTON2;
    long style = 0;
    switch (buttons) {
    case MB_OKCANCEL:
    case MB_RETRYCANCEL:
        // Retry/cancel borrows the OK and Cancel buttons; the OK button is relabelled below.
        style = wxOK | wxCANCEL | (secondDefault ? wxCANCEL_DEFAULT : 0);
        break;
    case MB_YESNO:
        style = wxYES_NO | (secondDefault ? wxNO_DEFAULT : 0);
        break;
    case MB_YESNOCANCEL:
    case MB_ABORTRETRYIGNORE:
        // Abort, Retry and Ignore borrow Yes, No and Cancel in that order, so a second default
        // falls on No, which is Retry.
        style = wxYES_NO | wxCANCEL | (secondDefault ? wxNO_DEFAULT : 0);
        break;
    default:
        style = wxOK;
        break;
    }
    switch (icon) {
    case MB_ICONERROR:
        style |= wxICON_ERROR;
        break;
    case MB_ICONQUESTION:
        style |= wxICON_QUESTION;
        break;
    case MB_ICONWARNING:
        style |= wxICON_WARNING;
        break;
    case MB_ICONINFORMATION:
        style |= wxICON_INFORMATION;
        break;
    default:
        break;
    }
    // A message can be shown without an application object; the box then has no parent.
    wxMessageDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxString::FromUTF8(text),
                           wxString::FromUTF8(caption), style);
    if (buttons == MB_RETRYCANCEL)
        dialog.SetOKLabel("&Retry");
    if (buttons == MB_ABORTRETRYIGNORE)
        dialog.SetYesNoCancelLabels("&Abort", "&Retry", "&Ignore");
    // Only the labels change: Save still returns IDYES and Don't Save IDNO.
    if (buttons == MB_YESNOCANCEL && (type & MB_SAVECHANGES))
        dialog.SetYesNoCancelLabels("&Save", "Do&n't Save", "Cancel");

    const int answer = dialog.ShowModal();
    // Undoes the borrowing above, so the same dialog answer has different meanings: wxID_OK is
    // IDOK in one group and IDRETRY in another.
    switch (buttons) {
    case MB_OKCANCEL:
        return answer == wxID_OK ? IDOK : IDCANCEL;
    case MB_RETRYCANCEL:
        return answer == wxID_OK ? IDRETRY : IDCANCEL;
    case MB_YESNO:
        return answer == wxID_YES ? IDYES : IDNO; // closing the box says no
    case MB_YESNOCANCEL:
        return answer == wxID_YES ? IDYES : answer == wxID_NO ? IDNO : IDCANCEL;
    case MB_ABORTRETRYIGNORE:
        return answer == wxID_YES ? IDABORT : answer == wxID_NO ? IDRETRY : IDIGNORE;
    default:
        return IDOK;
    }
}

void InstallWxHostHooks(CCADApp& app)
{
    SetMessageBoxCallback([](const std::string& text, unsigned type) { return ShowWxMessageBox(text, type); });
    SetCaptionedMessageBoxCallback([](const std::string& text, unsigned type, const std::string& caption) {
        return ShowWxMessageBox(text, type, caption);
    });
    SetBeepCallback([](unsigned) { wxBell(); });
    // The application is captured by reference, so RemoveWxHostHooks has to run before it is
    // destroyed.
    SetMessagePumpCallback([&app] { return app.PumpWaitingMessages(); });
    SetFilePrompt(&g_filePrompt);
}

void RemoveWxHostHooks()
{
    // Empty callbacks and a null prompt take the place of the installed ones, dropping the
    // reference to the application.
    SetMessageBoxCallback({});
    SetCaptionedMessageBoxCallback({});
    SetBeepCallback({});
    SetMessagePumpCallback({});
    SetFilePrompt(nullptr);
}
