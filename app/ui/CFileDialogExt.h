#pragma once
// The file dialog of the whole program: the toolkit's file dialog whose
// proposed file type follows the type the user chose last (CFileTypeHistory),
// with an optional "Ascii" check box, and which tells the history what the
// user chose.

#include <wx/filedlg.h>

#include <memory>
#include <string>
#include <vector>

class CFileDialogExt {
public:
    // filter: "description|pattern|...", optionally ending in "||"; title:
    // empty for the system's title.
    CFileDialogExt(wxWindow* parent, bool open, bool multiple, const std::string& filter, const std::string& title);
    ~CFileDialogExt();

    // Adds the check box "Ascii" (initially `checked`).
    void AddAsciiCheckBox(bool checked);
    // Adds one check box of the caller's (the dialog holds one at most).
    void AddCheckBox(const std::string& text, bool checked);
    void SetFileName(const std::string& fileName);

    // wxID_OK or wxID_CANCEL.
    int ShowModal();

    // After OK: the chosen paths (UTF-8), the chosen filter entry (from 1),
    // the check box's state.
    std::vector<std::string> GetPaths() const;
    int GetFilterIndex() const;
    bool GetAscii() const;

    // The extension proposed when the dialog opened.
    const std::string& GetDefaultExtension() const { return m_defaultExtension; }
    wxFileDialog& GetDialog() { return *m_dialog; }

private:
    class CCheckBoxHook;

    std::string m_filter;
    bool m_open;
    std::string m_defaultExtension;
    std::unique_ptr<wxFileDialog> m_dialog;
    std::unique_ptr<CCheckBoxHook> m_hook;
    std::vector<std::string> m_paths;
};
