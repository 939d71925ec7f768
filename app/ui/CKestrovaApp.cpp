#include "app/ui/CKestrovaApp.h"

#include "app/ui/CCADViewWindow.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CDlgAbout.h"
#include "app/ui/CCADViewWindow.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CWorkingProgress.h"
#include "app/ui/WxHostHooks.h"

#include "app/view/CCADViewEx.h"
#include "app/shell/AppCommands.h"
#include "app/shell/CDocManagerEx.h"

#include "app/document/CDocTemplate.h"
#include "app/document/CDocumentBase.h"
#include "app/document/CKestrovaDoc.h"

#include "render/CCoordSymbol.h"

#include "Lumo_Basic/events/PostOutputEvent.h"
#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/host/AppProfile.h"
#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/host/SProductIdentity.h"
#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/settings/SettingsSections.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Basic/strings/VersionInfo.h"
#include "Lumo_Basic/util/FormatText.h"
#include "Lumo_Basic/util/ProductTitle.h"

#include <wx/display.h>
#include <wx/filehistory.h>
#include <wx/fileconf.h>
#include <wx/gdicmn.h>
#include <wx/menu.h>
#include <wx/mstream.h>

#include <csignal>
#include <cstdio>

namespace {

constexpr unsigned kTextAreYouSure = 30052;
constexpr unsigned kTextWelcome = 32012;

constexpr const char* kWorkspaceGroup = "/Workspace";
constexpr const char* kRecentGroup = "/Recent File List";
constexpr const char* kLookKey = "/ApplicationLook";

// The application's profile in the workspace file, one group per section;
// written at once, so a value survives however the program ends.
class CWorkspaceProfile : public IAppProfile {
public:
    explicit CWorkspaceProfile(wxFileConfig& config) : m_config(config) {}
    std::string GetString(const std::string& section, const std::string& key, const std::string& def) override
    {
        return m_config.Read(Path(section, key), wxString::FromUTF8(def)).utf8_string();
    }
    void WriteString(const std::string& section, const std::string& key, const std::string& value) override
    {
        if (!m_config.Write(Path(section, key), wxString::FromUTF8(value)) || !m_config.Flush())
            WriteLog(LOG_WARNING, "A setting could not be stored: " + key);
    }

private:
    static wxString Path(const std::string& section, const std::string& key)
    {
        return "/" + wxString::FromUTF8(section) + "/" + wxString::FromUTF8(key);
    }
    wxFileConfig& m_config;
};

} // namespace

CKestrovaApp::CKestrovaApp(SStartOptions options) : m_options(options)
{
    SetAppName("Kestrova");
    SetVendorName("Kestrova");
}

CKestrovaApp::~CKestrovaApp() = default;

const char* CKestrovaApp::GetUsage()
{
    return "Usage: kestrova [project.kpf ...]\n"
           "Starts Kestrova and opens the project files named.\n";
}

bool CKestrovaApp::InitInstance()
{
    const SCommandLine line = ParseCommandLine([this] {
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i].utf8_string());
        return args;
    }());
    if (line.help) {
        std::fputs(GetUsage(), stdout);
        return false; // before anything was set up
    }

    // Identity, texts and the UI thread first: everything after may log,
    // load texts or ask whether it runs on the UI thread.
    CAppCore::FillProductIdentity();
    MarkUIThread();
    CAppCore::OpenLog();
    for (const std::string& unknown : line.unknown)
        WriteLog(LOG_WARNING, "Unknown command-line option ignored: " + unknown);

    // The toolkit runs already. Hooks before anything can ask the user.
    InstallIdleWakeUp();
    InstallWxHostHooks(*this);
    m_hooksInstalled = true;
    m_geometryPrivateFormat.SetId("talmo_geometry_private");
    m_geometryFormat.SetId("talmo_geometry");
    CAppCore::RegisterExchangeFormats();
    // The views' axis triad: made once both private formats exist, as the
    // other process-wide view resources are.
    if (m_geometryPrivateFormat.GetFormatId() != wxDataFormat::NativeFormat() &&
        m_geometryFormat.GetFormatId() != wxDataFormat::NativeFormat())
        CCoordSymbol::Create(100.0);
    WriteLog(LOG_VERBOSE, "CAD-Application InitInstance finished.");

    CAppCore::LoadSettings();

    OpenWorkspace();
    m_profile = std::make_unique<CWorkspaceProfile>(*m_workspace);
    SetAppProfile(m_profile.get());
    WriteLog(LOG_VERBOSE, "SetRegistryKey: Kestrova finished.");
    m_docManager = std::make_unique<CDocManagerEx>();
    m_fileHistory = std::make_unique<wxFileHistory>(CDocManagerCore::kMaxRecentFiles, ID_FILE_MRU_FIRST);
    LoadRecentFiles();

    m_docManager->AddTemplate(CKestrovaDoc::CreateDocTemplate());
    m_docManager->InstallHooks();
    // The active view is the CAD view of the project window the notebook shows.
    m_docManager->SetActiveViewSource([this]() -> CLookupView* {
        CChildFrame* child = m_frame ? m_frame->GetActiveChild() : nullptr;
        auto* window = child ? dynamic_cast<CCADViewWindow*>(child->GetViewWindow()) : nullptr;
        return window ? &window->View() : nullptr;
    });
    WriteLog(LOG_VERBOSE, "Document template initialized.");

    const wxSize ppi = wxGetDisplayPPI();
    m_core.m_uiScale = SUIScale::FromScreenDpi(ppi.x, ppi.y);

    if (!CreateMainFrame()) {
        WriteLog(LOG_VERBOSE, "Creating MainFrame failed.");
        return false;
    }
    BindCommands();
    // Asked to end by the session or a plain kill: close as the user would,
    // so projects can be saved and the settings are written.
    SetSignalHandler(SIGTERM, [](int) {
        if (auto* app = dynamic_cast<CKestrovaApp*>(wxApp::GetInstance()))
            app->OnDeferredClose();
    });
    // Output and progress reach the window from here on, also those of the
    // projects opened just below.
    SetOutputCallback(PostOutputEvent);
    CWorkingProgress::Instance().Install();

    // A project named on the command line opens (the desktop and the shell
    // hand the file this way).
    for (const std::string& file : line.files)
        OpenFile(file);
    WriteLog(LOG_VERBOSE, "MainFrame: initialized sucessfully.");

    const std::string welcome = LoadResourceString(kTextWelcome);
    if (!welcome.empty())
        WriteOutput(OUTPUT_APPLICATION, FormatText(welcome, GetProductTitle()));

    WriteLog(LOG_VERBOSE, "Check for new version.");
    if (GetGlobalSettings().updateCheck && m_options.allowUpdateCheck) {
        StartUpdateCheck();
        WriteLog(LOG_VERBOSE, "Check for new Version: done.");
    } else {
        WriteLog(LOG_VERBOSE, "Check for new Version: disabled.");
    }
    PlayIntroAtStart();
    return true;
}

bool CKestrovaApp::PlayIntroAtStart()
{
    // The intro plays in the view of a project opened at start; a plain
    // start has no view and plays nothing.
    return GetGlobalSettings().playIntro && PlayIntroInActiveView();
}

bool CKestrovaApp::PlayIntroInActiveView()
{
    CChildFrame* child = m_frame ? m_frame->GetActiveChild() : nullptr;
    auto* view = child ? dynamic_cast<CCADViewWindow*>(child->GetViewWindow()) : nullptr;
    return view && view->PlayIntro();
}

bool CKestrovaApp::CreateMainFrame()
{
    m_frame = new CMainFrame(*this);
    // The list first, then the menus that show it: the history changes the
    // items of every menu it knows, and a new menu has none yet.
    ShowRecentFiles();
    for (wxMenu* menu : m_frame->GetFileMenus()) {
        m_fileHistory->UseMenu(menu);
        m_fileHistory->AddFilesToMenu(menu);
    }

    wxFileConfig& ws = *m_workspace;
    // The first start uses the whole screen: the view, the explorer and the
    // properties pane all want room. Later starts take the place the user
    // left the window at.
    const bool firstStart = !ws.HasEntry("/Workspace/Frame/Width");
    if (firstStart) {
        const wxRect screen = wxDisplay(m_frame).GetClientArea();
        if (screen.width >= 200 && screen.height >= 150)
            m_frame->SetSize(screen); // where no window manager maximises
    } else {
        const wxRect place(ws.ReadLong("/Workspace/Frame/X", -1), ws.ReadLong("/Workspace/Frame/Y", -1),
                           ws.ReadLong("/Workspace/Frame/Width", 1024), ws.ReadLong("/Workspace/Frame/Height", 720));
        if (place.width >= 200 && place.height >= 150)
            m_frame->SetSize(place);
        if (place.x < 0 || place.y < 0)
            m_frame->Centre();
    }
    const wxString layout = ws.Read("/Workspace/Frame/Layout", wxString());
    if (!layout.empty())
        m_frame->RestoreLayout(layout);
    const bool maximize = ws.ReadBool("/Workspace/Frame/Maximized", firstStart);
    WriteLog(LOG_VERBOSE, "MainFrame: created.");

    SetTopWindow(m_frame);
    m_frame->ShowDocuments();
    m_frame->Show();
    // Once shown: a window maximised before it is mapped keeps that state
    // where no window manager answers, and then ignores later sizes.
    if (maximize)
        m_frame->Maximize();
    m_frame->StartIdleTimer();
    return true;
}

void CKestrovaApp::OnFrameDestroyed(CMainFrame* frame)
{
    if (frame != m_frame)
        return;
    if (m_fileHistory)
        for (wxMenu* menu : frame->GetFileMenus())
            m_fileHistory->RemoveMenu(menu);
    m_frame = nullptr;
}

void CKestrovaApp::BindCommands()
{
    CCommandTable& t = m_commands;
    t.Add(ID_APP_ABOUT, [this](int) { OnAppAbout(); });
    t.Add(ID_RESET_WORKSPACE, [this](int) { OnResetWorkspace(); });
    t.Add(ID_SEARCH_UPDATES, [this](int) { OnSearchUpdates(); });
    t.Add(ID_PLAY_INTRO, [this](int) { OnPlayIntro(); });
    t.Add(ID_FILE_NEW, [this](int) { OnFileNew(); });
    t.Add(ID_FILE_OPEN, [this](int) { OnFileOpen(); });
    t.Add(ID_FILE_SAVE, [this](int) { OnFileSave(false); });
    t.Add(ID_FILE_SAVE_AS, [this](int) { OnFileSave(true); });
    t.Add(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, [this](int id) {
        const std::size_t index = static_cast<std::size_t>(id - ID_FILE_MRU_FIRST);
        if (index < m_fileHistory->GetCount())
            OpenFile(m_fileHistory->GetHistoryFile(index).utf8_string());
    });
    t.Add(ID_UI_LANGUAGE_FIRST, ID_UI_LANGUAGE_LAST, [this](int id) { SetUILanguage(id - ID_UI_LANGUAGE_FIRST); });
    // Commands that reach the application without passing the frame.
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
        if (const CCommandTable::Handler* handler = m_commands.Find(e.GetId()))
            (*handler)(e.GetId());
        else
            e.Skip();
    });
}

int CKestrovaApp::ExitInstance()
{
    // Workers first: nothing may report into what is taken down below.
    m_updateCheck.Stop();
    CAppCore::SaveSettingsAtExit();
    if (m_docManager) {
        SaveRecentFiles();
        m_docManager->CloseAllDocuments();
        m_docManager->RemoveHooks();
    }
    if (m_workspace && !m_workspace->Write(kLookKey, m_core.m_applicationLook))
        WriteLog(LOG_WARNING, "The application look could not be stored.");
    if (m_workspace)
        m_workspace->Flush();

    SetOutputCallback(nullptr);
    CWorkingProgress::Instance().Uninstall();
    CWorkingProgress::Instance().Reset();
    if (m_hooksInstalled) {
        RemoveWxHostHooks();
        m_hooksInstalled = false;
    }
    RemoveIdleWakeUp();
    // Tasks and events posted before the hooks went run headless now.
    ProcessIdleQueues();
    m_docManager.reset();
    m_fileHistory.reset();
    SetAppProfile(nullptr);
    m_profile.reset();
    m_workspace.reset();
    CCoordSymbol::Destroy();
    WriteLog(LOG_VERBOSE, "ExitInstance finished.");
    return 0;
}

void CKestrovaApp::OnDeferredClose()
{
    if (m_frame)
        m_frame->Close();
}

void CKestrovaApp::OpenWorkspace()
{
    const std::filesystem::path folder = GetSettingsPath("");
    if (folder.empty()) {
        // Nowhere to keep it: an empty workspace that is never written.
        wxMemoryInputStream none("", 0);
        m_workspace = std::make_unique<wxFileConfig>(none);
        return;
    }
    m_workspace = std::make_unique<wxFileConfig>(wxString(), wxString(),
                                                 wxString::FromUTF8((folder / "workspace.ini").string()), wxString(),
                                                 wxCONFIG_USE_LOCAL_FILE);
    m_core.m_applicationLook = m_workspace->ReadLong(kLookKey, CAppCore::kDefaultApplicationLook);
}

void CKestrovaApp::LoadRecentFiles()
{
    std::vector<std::string> files;
    for (std::size_t i = 1; i <= CDocManagerCore::kMaxRecentFiles; ++i) {
        const wxString file = m_workspace->Read(wxString::Format("%s/File%zu", kRecentGroup, i), wxString());
        if (!file.empty())
            files.push_back(file.utf8_string());
    }
    m_docManager->SetRecentFiles(files);
}

void CKestrovaApp::SaveRecentFiles()
{
    m_workspace->DeleteGroup(kRecentGroup);
    const std::vector<std::string>& files = m_docManager->GetRecentFiles();
    for (std::size_t i = 0; i < files.size(); ++i)
        m_workspace->Write(wxString::Format("%s/File%zu", kRecentGroup, i + 1), wxString::FromUTF8(files[i]));
}

void CKestrovaApp::ShowRecentFiles()
{
    while (m_fileHistory->GetCount() > 0)
        m_fileHistory->RemoveFileFromHistory(0);
    const std::vector<std::string>& files = m_docManager->GetRecentFiles();
    // Added oldest first: each goes to the top.
    for (auto it = files.rbegin(); it != files.rend(); ++it)
        m_fileHistory->AddFileToHistory(wxString::FromUTF8(*it));
}

void CKestrovaApp::SaveFrameState(CMainFrame& frame)
{
    if (m_workspaceReset || !m_workspace)
        return; // reset this session: the next start takes the default layout
    const wxRect r = frame.GetRect();
    m_workspace->Write("/Workspace/Frame/Maximized", frame.IsMaximized());
    m_workspace->Write("/Workspace/Frame/Layout", frame.GetLayout());
    if (!frame.IsMaximized() && !frame.IsIconized()) {
        m_workspace->Write("/Workspace/Frame/X", r.x);
        m_workspace->Write("/Workspace/Frame/Y", r.y);
        m_workspace->Write("/Workspace/Frame/Width", r.width);
        m_workspace->Write("/Workspace/Frame/Height", r.height);
    }
}

CDocumentBase* CKestrovaApp::OpenFile(const std::string& path)
{
    CDocumentBase* doc = nullptr;
    {
        CLongOperation busy;
        doc = m_docManager->OpenFile(path);
    }
    ShowRecentFiles();
    if (m_frame)
        m_frame->ShowDocuments(doc);
    return doc;
}

void CKestrovaApp::OnFileNew()
{
    CDocumentBase* doc = m_docManager->OnFileNew();
    if (m_frame)
        m_frame->ShowDocuments(doc);
}

void CKestrovaApp::OnFileOpen()
{
    std::string path;
    if (m_docManager->DoPromptFileName(path, {}, true, nullptr))
        OpenFile(path);
}

void CKestrovaApp::OnFileSave(bool saveAs)
{
    CDocumentBase* doc = m_frame ? m_frame->GetSelectedDocument() : nullptr;
    if (!doc)
        return;
    {
        CLongOperation busy;
        if (saveAs)
            m_docManager->SaveAs(*doc);
        else
            m_docManager->Save(*doc);
    }
    ShowRecentFiles();
    if (m_frame)
        m_frame->ShowDocuments(doc);
}

void CKestrovaApp::OnFileClose()
{
    CDocumentBase* doc = m_frame ? m_frame->GetSelectedDocument() : nullptr;
    if (doc)
        m_docManager->Close(*doc);
    if (m_frame)
        m_frame->ShowDocuments();
}

void CKestrovaApp::OnAppAbout()
{
    CDlgAbout(m_frame).ShowModal();
}

void CKestrovaApp::OnResetWorkspace()
{
    if (ShowMessageBox(LoadResourceString(kTextAreYouSure), MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
        return;
    m_workspace->DeleteGroup(kWorkspaceGroup);
    m_workspace->Flush();
    m_workspaceReset = true;
}

void CKestrovaApp::StartUpdateCheck()
{
    m_updateCheck.Start(CAppCore::GetUpdateServer(), GetProductIdentity().productName,
                        GetVersionInfoString("ProductVersion"));
}

void CKestrovaApp::OnSearchUpdates()
{
    // Asking by hand turns the check at start-up on.
    GlobalSettings& settings = GetGlobalSettings();
    if (!settings.updateCheck) {
        settings.updateCheck = true;
        SaveGlobalSettings();
    }
    StartUpdateCheck();
}

void CKestrovaApp::OnPlayIntro()
{
    GlobalSettings& settings = GetGlobalSettings();
    const bool before = settings.playIntro;
    // The intro plays in the active project's view, behind the question
    // below: the view's timer keeps it running while the question waits.
    PlayIntroInActiveView();
    switch (ShowMessageBox("Play Intro on next Program Startup", MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        settings.playIntro = true;
        break;
    case IDNO:
        settings.playIntro = false;
        break;
    default:
        break;
    }
    if (settings.playIntro != before)
        SaveGlobalSettings();
}

void CKestrovaApp::SetUILanguage(int index)
{
    GlobalSettings& settings = GetGlobalSettings();
    if (index < 0 || index > 7 || index == settings.uiLanguage)
        return;
    settings.uiLanguage = index;
    SaveGlobalSettings();
    ShowMessageBox("The new language of the user interface applies from the next start.",
                   MB_OK | MB_ICONINFORMATION);
}
