/*
 * Builds the program window and keeps it in step with the application's documents. ShowDocuments
 * takes a fresh list of document pointers and selects one; ShowSelected then fills the title,
 * heading and node list from that selection, and runs again when the user picks another entry or a
 * project event arrives. Output text and messages come in through the event manager. OnClose asks
 * the busy state first and the document manager second, and destroys the frame unless one of them
 * refuses a close that can be vetoed.
 */
#include "app/ui/CProjectFrame.h"

#include "app/ui/CDlgMessage.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/ProductPicture.h"

#include "app/shell/AppCommands.h"
#include "app/shell/CDocManagerEx.h"
#include "app/shell/CUpdateCheck.h"
#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "geometry/core/CGroupArray.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/strings/UILanguage.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/settings/SettingsSections.h"
#include "Lumo_Basic/strings/StringTable.h"

#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

// The buttons of the update notice.
constexpr unsigned kTextDontShowAgain = 30453;
constexpr unsigned kTextOpenBrowser = 30459;
constexpr unsigned kTextRemindLater = 30474;

// The languages of the language menu, in the order of their settings index.
constexpr const char* kLanguageNames[] = {"System default", "English", "Deutsch", "T\xc3\xbcrk\xc3\xa7" "e",
                                          "Fran\xc3\xa7" "ais", "Espa\xc3\xb1ol", "Portugu\xc3\xaas",
                                          "\xe4\xb8\xad\xe6\x96\x87"};

} // namespace

CProjectFrame::CProjectFrame(CKestrovaApp& app)
    : wxFrame(nullptr, wxID_ANY, "Kestrova", wxDefaultPosition, wxSize(1024, 720)), m_app(app), m_idleTimer(this)
{
    SetIcons(GetProductIcons());
    BuildMenus();
    CreateStatusBar();

    auto* splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE);
    auto* top = new wxPanel(splitter);
    auto* topSizer = new wxBoxSizer(wxHORIZONTAL);
    m_documents = new wxListBox(top, wxID_ANY, wxDefaultPosition, wxSize(FromDIP(220), -1));
    auto* right = new wxBoxSizer(wxVERTICAL);
    // With no auto-resize a long path cannot widen the layout, and cutting at the start keeps the
    // end of the path, the file name, in view.
    m_heading = new wxStaticText(top, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_START);
    m_heading->SetFont(m_heading->GetFont().Bold().Larger());
    m_nodes = new wxListBox(top, wxID_ANY);
    right->Add(m_heading, 0, wxEXPAND | wxALL, FromDIP(8));
    right->Add(m_nodes, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));
    topSizer->Add(m_documents, 0, wxEXPAND | wxALL, FromDIP(8));
    topSizer->Add(right, 1, wxEXPAND);
    top->SetSizer(topSizer);

    m_output = new wxTextCtrl(splitter, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    splitter->SetMinimumPaneSize(FromDIP(60));
    // The negative position counts from the bottom: the output pane starts 160 DIP high. Gravity
    // 1.0 below then gives height changes of the window to the upper pane, so the output keeps its
    // height.
    splitter->SplitHorizontally(top, m_output, -FromDIP(160));
    splitter->SetSashGravity(1.0);

    m_documents->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { ShowSelected(); });
    Bind(wxEVT_CLOSE_WINDOW, &CProjectFrame::OnClose, this);
    DragAcceptFiles(true);
    Bind(wxEVT_DROP_FILES, [this](wxDropFilesEvent& e) {
        for (int i = 0; i < e.GetNumberOfFiles(); ++i)
            m_app.OpenFile(e.GetFiles()[i].utf8_string());
    });
    // Keeps idle processing going even when nothing else wakes it.
    Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxWakeUpIdle(); });

    CEventManager& events = CEventManager::GetInstance();
    // The registrations are kept in members because the handlers capture this; they last as long
    // as the frame does.
    m_outputHandler = events.AddScopedHandler<COutputEvent>([this](COutputEvent* e) { OnOutput(e); });
    m_messageHandler = events.AddScopedHandler<CMessageEvent>([this](CMessageEvent* e) { OnMessage(e); });
    // Whatever changed in a project, the panel reads it again.
    m_changeHandler = events.AddScopedHandler<CCADEvent>([this](CCADEvent* e) {
        // Events with document id 0 are skipped. For other ids the selected document is read
        // again, whichever document the event names.
        if (e->GetDocumentId() != 0)
            ShowSelected();
    });
    // Needs the list, heading and node controls made above, as it fills them at once.
    ShowDocuments();
}

CProjectFrame::~CProjectFrame()
{
    m_idleTimer.Stop();
    m_app.OnFrameDestroyed(this);
}

void CProjectFrame::BuildMenus()
{
    m_fileMenu = new wxMenu;
    m_fileMenu->Append(ID_FILE_NEW, "&New\tCtrl+N");
    m_fileMenu->Append(ID_FILE_OPEN, "&Open...\tCtrl+O");
    m_fileMenu->Append(ID_FILE_CLOSE, "&Close");
    m_fileMenu->Append(ID_FILE_SAVE, "&Save\tCtrl+S");
    m_fileMenu->Append(ID_FILE_SAVE_AS, "Save &As...");
    m_fileMenu->AppendSeparator();
    m_fileMenu->Append(ID_APP_EXIT, "E&xit");

    auto* languages = new wxMenu;
    // The ids run on from ID_UI_LANGUAGE_FIRST, so a command's id minus that base is the settings
    // index. Radio items added one after another form one group: checking one unchecks the others.
    for (int i = 0; i < 8; ++i)
        languages->AppendRadioItem(ID_UI_LANGUAGE_FIRST + i, wxString::FromUTF8(kLanguageNames[i]));
    // The stored value may lie outside the menu's eight entries: 12 becomes 7 and -1 becomes 0, so
    // Check below finds an existing item.
    const int current = std::clamp(GetGlobalSettings().uiLanguage, 0, 7);
    languages->Check(ID_UI_LANGUAGE_FIRST + current, true);
    auto* options = new wxMenu;
    options->AppendSubMenu(languages, "&Language");
    options->Append(ID_RESET_WORKSPACE, "&Reset Workspace");

    auto* help = new wxMenu;
    help->Append(ID_SEARCH_UPDATES, "Search &Updates");
    help->Append(ID_PLAY_INTRO, "Play &Intro");
    help->AppendSeparator();
    help->Append(ID_APP_ABOUT, "&About Kestrova...");

    auto* bar = new wxMenuBar;
    bar->Append(m_fileMenu, "&File");
    bar->Append(options, "&Options");
    bar->Append(help, "&Help");
    SetMenuBar(bar);

    // Only these three commands are bound in this class; the other menu entries just send their
    // ids. The last two have no menu entry, they are the ids that OnMessage gives to the update
    // notice's buttons.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, ID_APP_EXIT);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnOpenDownloadPage(); }, ID_OPEN_DOWNLOAD_PAGE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnDontCheckUpdates(); }, ID_DONT_CHECK_UPDATES);
}

// Has to run after a document is opened or closed: m_shown holds plain pointers that ShowSelected
// dereferences, and its order must match the rows of the list box. The `active` pointer is only
// compared, not dereferenced.
void CProjectFrame::ShowDocuments(CDocumentBase* active)
{
    m_shown = m_app.GetDocManager().GetDocuments();
    m_documents->Clear();
    for (CDocumentBase* doc : m_shown)
        m_documents->Append(wxString::FromUTF8(doc->GetTitle() + (doc->IsModified() ? " *" : "")));
    auto it = std::find(m_shown.begin(), m_shown.end(), active);
    // With null or an unknown document the last entry is chosen: of three documents, index 2. With
    // no documents the iterator stays at the end and nothing is selected.
    if (it == m_shown.end() && !m_shown.empty())
        it = m_shown.end() - 1; // the newest
    if (it != m_shown.end())
        m_documents->SetSelection(static_cast<int>(it - m_shown.begin()));
    // Called directly because SetSelection sends no list box event.
    ShowSelected();
}

CDocumentBase* CProjectFrame::GetSelectedDocument() const
{
    const int sel = m_documents->GetSelection();
    // The list box reports -1 when nothing is selected, which gives null here.
    return sel >= 0 && sel < static_cast<int>(m_shown.size()) ? m_shown[sel] : nullptr;
}

void CProjectFrame::ShowSelected()
{
    CDocumentBase* doc = GetSelectedDocument();
    // Cleared before the early returns, so no lines of the previously shown project stay behind.
    m_nodes->Clear();
    if (!doc) {
        m_heading->SetLabelText("No project is open. Open one with File > Open or start a new one with File > New.");
        SetTitle("Kestrova");
        return;
    }
    const std::string where = doc->GetPathName().empty() ? doc->GetTitle() : doc->GetPathName();
    // SetLabelText shows an ampersand in a path as a character instead of taking it for a
    // mnemonic; GetDocumentHeading reads it back with the matching GetLabelText.
    m_heading->SetLabelText(wxString::FromUTF8(where));
    SetTitle(wxString::FromUTF8(doc->GetTitle() + " - Kestrova"));
    // A document of another type gets only its heading and title; the node list stays empty.
    auto* project = dynamic_cast<CCADDocEx*>(doc);
    if (!project)
        return;
    // What the project holds, read under its plan lock (the worker may be
    // rebuilding it).
    CPlanLockGuard lock(*project);
    // Geometry and mass distribution may be null and then count as 0, while a null plan is shown
    // as "none", distinct from a plan with 0 products.
    const CGroupArray* geometry = project->GetGeometry();
    m_nodes->Append(wxString::Format("CAD geometry: %d entities", geometry ? geometry->GetSize() : 0));
    const CMassenverteilung* massDis = project->GetMassDistribution();
    m_nodes->Append(wxString::Format("Mass distribution: %d curves", massDis ? massDis->GetCurveCount() : 0));
    CLookupPlan* plan = project->GetLookupPlan();
    m_nodes->Append(plan ? wxString::Format("Calibration plan: %d rolled products", plan->GetProductCount())
                         : wxString("Calibration plan: none"));
    m_nodes->Append(wxString::FromUTF8(std::string("Next save: ") + (project->GetSaveAsText() ? "text" : "binary") +
                                       " form"));
}

wxString CProjectFrame::GetDocumentHeading() const
{
    return m_heading->GetLabelText();
}

wxArrayString CProjectFrame::GetDocumentLines() const
{
    return m_nodes->GetStrings();
}

wxString CProjectFrame::GetOutputText() const
{
    return m_output->GetValue();
}

void CProjectFrame::OnOutput(COutputEvent* event)
{
    // Timing output is dropped here and never reaches the output pane.
    if (event->m_channel == OUTPUT_TIMING)
        return;
    m_output->AppendText(wxString::FromUTF8(event->m_text) + "\n");
}

void CProjectFrame::OnMessage(CMessageEvent* event)
{
    std::vector<SMessageButton> buttons;
    // Only the update notice gets its own buttons; other messages pass an empty list. The
    // remind-later button carries 0, an id this class binds no command to, so the update check
    // setting stays as it is.
    if (event->GetObjectKind() == CUpdateCheck::kNoticeKind)
        buttons = {{LoadResourceString(kTextOpenBrowser), ID_OPEN_DOWNLOAD_PAGE},
                   {LoadResourceString(kTextRemindLater), 0},
                   {LoadResourceString(kTextDontShowAgain), ID_DONT_CHECK_UPDATES}};
    CDlgMessage(this, event->m_text, std::move(buttons)).ShowModal();
}

void CProjectFrame::OnOpenDownloadPage()
{
    const GlobalSettings& settings = GetGlobalSettings();
    // Only a web address leaves the program, whatever the settings hold.
    const std::string url = BuildDownloadUrl(settings.updateServer, settings.uiLanguage);
    // rfind with position 0 tests the beginning only, so the scheme must open the string; an empty
    // or other address launches nothing.
    if (url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0)
        wxLaunchDefaultBrowser(wxString::FromUTF8(url));
}

void CProjectFrame::OnDontCheckUpdates()
{
    // GetGlobalSettings returns the shared settings by reference: the change holds at once for
    // this run, and saving keeps it for later ones.
    GetGlobalSettings().updateCheck = false;
    SaveGlobalSettings();
}

void CProjectFrame::OnClose(wxCloseEvent& event)
{
    // A long operation still uses the documents: the close waits for its end.
    if (!m_app.GetBusyState().RequestClose() && event.CanVeto()) {
        // A vetoed close must return without Destroy, leaving the frame and its documents in use.
        // When the close cannot be vetoed, the refusal is passed over and closing goes on.
        event.Veto();
        return;
    }
    if (!m_app.GetDocManager().CloseAll() && event.CanVeto()) {
        event.Veto();
        // The list is read anew in case some documents were closed before the refusal. The old
        // selection may be one of them; it is only searched for, and the last entry replaces it
        // when it is gone.
        ShowDocuments(GetSelectedDocument());
        return;
    }
    // The state is saved while the window still exists. Destroy deletes a top-level window later,
    // from idle time, so the timer is stopped here already and not only in the destructor.
    m_app.SaveFrameState(*this);
    m_idleTimer.Stop();
    Destroy();
}
