/*
 * Wraps the toolkit's file dialog so that it starts on the file type remembered by
 * CFileTypeHistory and tells that history what was chosen. The check box and the file name are set
 * before ShowModal, which fills the paths on OK. Filter indexes count from 1 for callers and the
 * history's note, and from 0 in the toolkit and the filter lookups.
 */
#include "app/ui/CFileDialogExt.h"

#include "app/shell/CFileTypeHistory.h"

#include "Lumo_Basic/strings/StringTable.h"

#include <wx/filedlgcustomize.h>

#include <filesystem>

namespace {

constexpr unsigned kTextAscii = 30053;

// The toolkit's filters have no closing "||".
wxString ToolkitFilter(std::string filter)
{
    // "Text|*.txt||" becomes "Text|*.txt", since the toolkit expects plain pairs of description
    // and pattern.
    while (!filter.empty() && filter.back() == '|')
        filter.pop_back();
    return wxString::FromUTF8(filter);
}

} // namespace

class CFileDialogExt::CCheckBoxHook : public wxFileDialogCustomizeHook {
public:
    CCheckBoxHook(std::string text, bool checked) : m_text(std::move(text)), m_checked(checked) {}
    void AddCustomControls(wxFileDialogCustomize& customizer) override
    {
        m_box = customizer.AddCheckBox(wxString::FromUTF8(m_text));
        m_box->SetValue(m_checked);
    }
    // The box belongs to the dialog, so its value is copied out here on acceptance. After a cancel
    // m_checked keeps its earlier value.
    void TransferDataFromCustomControls() override { m_checked = m_box->GetValue(); }
    bool IsChecked() const { return m_checked; }

private:
    std::string m_text;
    bool m_checked;
    wxFileDialogCheckBox* m_box = nullptr;
};

CFileDialogExt::CFileDialogExt(wxWindow* parent, bool open, bool multiple, const std::string& filter,
                               const std::string& title)
    : m_filter(filter), m_open(open)
{
    long style = open ? (wxFD_OPEN | wxFD_FILE_MUST_EXIST) : (wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // The toolkit allows several files only when opening.
    if (open && multiple)
        style |= wxFD_MULTIPLE;
    const wxString caption = title.empty() ? wxString(wxFileSelectorPromptStr) : wxString::FromUTF8(title);
    m_dialog = std::make_unique<wxFileDialog>(parent, caption, wxString(), wxString(), ToolkitFilter(filter), style);
    m_defaultExtension = CFileTypeHistory::Instance().DefaultExtension(filter);
    // A negative entry means that no file type has this extension; the dialog then keeps its own
    // first choice.
    const int entry = CFileTypeHistory::FindEntryOfExtension(filter, m_defaultExtension);
    if (entry >= 0)
        m_dialog->SetFilterIndex(entry);
}

CFileDialogExt::~CFileDialogExt() = default;

void CFileDialogExt::AddAsciiCheckBox(bool checked)
{
    AddCheckBox(LoadResourceString(kTextAscii), checked);
}

void CFileDialogExt::AddCheckBox(const std::string& text, bool checked)
{
    // The dialog refers to the hook without owning it, so m_hook must live until ShowModal is
    // done. A second call replaces the first box.
    m_hook = std::make_unique<CCheckBoxHook>(text, checked);
    m_dialog->SetCustomizeHook(*m_hook);
}

void CFileDialogExt::SetFileName(const std::string& fileName)
{
    const std::filesystem::path path(fileName);
    // A bare name such as "part.stl" leaves the directory alone; "/work/part.stl" sets both.
    if (path.has_parent_path())
        m_dialog->SetDirectory(wxString::FromUTF8(path.parent_path().string()));
    m_dialog->SetFilename(wxString::FromUTF8(path.filename().string()));
}

int CFileDialogExt::ShowModal()
{
    // Cleared first, so a cancelled dialog does not leave the paths of an earlier run.
    m_paths.clear();
    if (m_dialog->ShowModal() != wxID_OK)
        return wxID_CANCEL;
    wxArrayString paths;
    if (m_dialog->HasFlag(wxFD_MULTIPLE))
        m_dialog->GetPaths(paths);
    else
        paths.Add(m_dialog->GetPath());
    const int filterIndex = GetFilterIndex();
    // A name typed without extension takes that of the chosen file type.
    const std::string extension = CFileTypeHistory::ExtensionOfEntry(m_filter, filterIndex - 1);
    for (const wxString& p : paths) {
        std::string path = p.utf8_string();
        // When saving, "part" with the type "stl" becomes "part.stl". A type with wildcards, such
        // as "*", has no extension to give.
        if (!m_open && !extension.empty() && extension.find_first_of("*?") == std::string::npos &&
            !std::filesystem::path(path).has_extension())
            path += "." + extension;
        m_paths.push_back(path);
    }
    if (!m_paths.empty())
        CFileTypeHistory::Instance().NoteChosenFile(m_paths.front(), filterIndex);
    return wxID_OK;
}

std::vector<std::string> CFileDialogExt::GetPaths() const
{
    return m_paths;
}

int CFileDialogExt::GetFilterIndex() const
{
    return m_dialog->GetFilterIndex() + 1;
}

bool CFileDialogExt::GetAscii() const
{
    // Without a check box the answer is true.
    return m_hook ? m_hook->IsChecked() : true;
}
