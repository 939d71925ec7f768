#include "app/ui/CMainFrame.h"

#include "app/ui/CKestrovaApp.h"
#include "app/ui/COutputWnd.h"
#include "app/ui/CPrintSetup.h"
#include "app/ui/CPropertiesWnd.h"
#include "app/ui/WxToolbars.h"

#include "app/shell/AppCommands.h"
#include "app/shell/DocumentCommands.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/strings/StringTable.h"

#include <wx/aui/auibar.h>
#include <wx/fileconf.h>
#include <wx/menu.h>
#include <wx/textentry.h>
#include "app/ui/CExplorerPanel.h"

#include <wx/treectrl.h>

#include <algorithm>
#include <memory>

namespace {

// The languages of the language menu, in the order of their settings index.
constexpr const char* kLanguageNames[] = {"System default", "English", "Deutsch", "T\xc3\xbcrk\xc3\xa7" "e",
                                          "Fran\xc3\xa7" "ais", "Espa\xc3\xb1ol", "Portugu\xc3\xaas",
                                          "\xe4\xb8\xad\xe6\x96\x87"};

// The looks of the View menu; only the choice is kept.
struct SLook {
    int id;
    const char* text;
};
constexpr SLook kLooks[] = {{20600, "Windows 2000"}, {20601, "Office XP"},         {20602, "Windows XP"},
                            {20603, "Office 2003"},  {20604, "Visual Studio 2005"}, {20609, "Visual Studio 2008"},
                            {20605, "Office 2007 (Blue Style)"},   {20606, "Office 2007 (Black Style)"},
                            {20607, "Office 2007 (Silver Style)"}, {20608, "Office 2007 (Aqua Style)"}};

// Preset window sizes of the Window menu.
struct SPresetSize {
    int id;
    unsigned textId;
    int width;
    int height;
};
constexpr SPresetSize kSizes[] = {{2921, 32013, 1024, 768}, {2922, 32014, 1366, 768},
                                  {2923, 32015, 1920, 1080}, {2924, 32016, 2560, 1440}};

// The pages of a project window, in the View menu of the project menu.
struct SPageItem {
    int id;
    const char* text;
};
constexpr SPageItem kPages[] = {{20350, "&CAD Geometry"},       {20359, "&Information"},  {20354, "Calibration &Plan"},
                                {20356, "&Tool Segments"},      {20357, "&Roller Products"},
                                {20351, "&Mass Distribution"},  {20358, "&Drawing Sheet"}, {20353, "Di&gitising"}};

// Commands of the View menu's "Toolbars and Docking Windows": one per
// toolbar, then explorer, properties and output. They follow the Status
// Bar's 59393, never sharing its number (a shared one made the status bar's
// tick follow a toolbar).
constexpr int kStatusBarToggle = CommandId(59393);
constexpr int kFirstBarToggle = CommandId(59400);
constexpr int kFirstPaneToggle = kFirstBarToggle + 4;
constexpr int kCaptionBar = 32106;
constexpr int kShowExplorer = 32112;
constexpr int kShowProperties = 2220;
constexpr int kHideOutput = 2210;
constexpr int kNoOperation = 2410;
constexpr int kHelp = CommandId(57670);
constexpr int kPrintSetup = CommandId(57606);
// The view's page as a picture and on paper (the project window's view
// carries them).
constexpr int kPrint = CommandId(57607);
constexpr int kPrintPreview = CommandId(57609);
constexpr int kCopyImage = 32035;
constexpr int kExportImage = 32037;

wxString Text(unsigned id, const char* fallback)
{
    const std::string text = LoadResourceString(id);
    return wxString::FromUTF8(text.empty() ? fallback : text);
}

} // namespace

int CMainFrame::CreateToolBarsAndMenu()
{
    WriteLog(LOG_VERBOSE, "Init Menubar and Toolbars.");
    CreateMenus();
    if (!m_mainMenu || !m_projectMenu) {
        WriteLog(LOG_VERBOSE, "Failed to create Menubar.");
        return -1;
    }
    CreateToolBars();
    return 0;
}

void CMainFrame::CreateMenus()
{
    m_mainMenu = CreateMenuBar(false);
    m_projectMenu = CreateMenuBar(true);
    SetMenuBar(m_mainMenu);
}

wxMenuBar* CMainFrame::CreateMenuBar(bool project)
{
    auto* file = new wxMenu;
    file->Append(ID_FILE_NEW, "&New\tCtrl+N");
    file->Append(ID_FILE_OPEN, "&Open...\tCtrl+O");
    file->Append(ID_FILE_CLOSE, "&Close\tCtrl+W");
    if (project) {
        file->Append(ID_FILE_SAVE, "&Save\tCtrl+S");
        file->Append(ID_FILE_SAVE_AS, "Save &As...");
        file->AppendSeparator();
        file->Append(kExportImage, "Export Image");
        file->Append(kCopyImage, "Copy Image");
    }
    file->AppendSeparator();
    if (project) {
        file->Append(kPrint, "Print ...\tCtrl+P");
        file->Append(kPrintPreview, "Print Preview");
    }
    file->Append(kPrintSetup, "P&rint Setup...");
    auto* languages = new wxMenu;
    for (int i = 0; i < 8; ++i)
        languages->AppendRadioItem(ID_UI_LANGUAGE_FIRST + i, wxString::FromUTF8(kLanguageNames[i]));
    languages->Check(ID_UI_LANGUAGE_FIRST + std::clamp(GetGlobalSettings().uiLanguage, 0, 7), true);
    auto* options = new wxMenu;
    options->Append(ID_RESET_WORKSPACE, "&Reset Workspace");
    options->Append(ID_SEARCH_UPDATES, "Search &Updates");
    options->AppendSubMenu(languages, "&Language");
    file->AppendSubMenu(options, "Op&tions");
    file->AppendSeparator();
    file->Append(ID_APP_EXIT, "E&xit");

    auto* bars = new wxMenu;
    const auto frameBars = GetFrameToolbars();
    for (size_t i = 0; i < frameBars.size(); ++i)
        bars->AppendCheckItem(kFirstBarToggle + static_cast<int>(i), ToolbarTitle(frameBars[i]));
    bars->AppendSeparator();
    bars->AppendCheckItem(kFirstPaneToggle, Text(31030, "Project explorer"));
    bars->AppendCheckItem(kFirstPaneToggle + 1, Text(31042, "Properties"));
    bars->AppendCheckItem(kFirstPaneToggle + 2, Text(30975, "Output"));
    auto* view = new wxMenu;
    view->AppendSubMenu(bars, "&Toolbars and Docking Windows");
    view->AppendCheckItem(kStatusBarToggle, "&Status Bar");
    view->Append(kCaptionBar, "&Caption Bar")->Enable(false);
    auto* looks = new wxMenu;
    for (const SLook& look : kLooks)
        looks->AppendRadioItem(look.id, look.text);
    view->AppendSubMenu(looks, "&Application Look");
    if (project) {
        view->AppendSeparator();
        for (const SPageItem& page : kPages)
            view->AppendCheckItem(page.id, page.text);
    }

    wxMenu* projectMenu = project ? CreateProjectMenu() : nullptr;

    auto* window = new wxMenu;
    for (const SPresetSize& size : kSizes)
        window->Append(size.id, Text(size.textId, "Size"));

    auto* help = new wxMenu;
    help->Append(ID_APP_ABOUT, "&About Kestrova...");
    help->Append(ID_PLAY_INTRO, "Play &Intro");

    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(view, "&View");
    if (projectMenu)
        bar->Append(projectMenu, "&Project");
    bar->Append(window, "&Window");
    bar->Append(help, "&Help");
    return bar;
}

wxMenu* CMainFrame::CreateProjectMenu()
{
    // The items of a submenu follow each other; it takes the place of its first.
    auto* menu = new wxMenu;
    wxMenu* submenu = nullptr;
    std::string submenuTitle;
    for (const SDocumentMenuItem& item : GetDocumentMenu()) {
        if (item.submenu != submenuTitle) {
            submenuTitle = item.submenu;
            submenu = nullptr;
            if (!submenuTitle.empty()) {
                submenu = new wxMenu;
                menu->AppendSubMenu(submenu, wxString::FromUTF8(submenuTitle));
            }
        }
        wxMenu* target = submenu ? submenu : menu;
        if (item.command == 0) {
            target->AppendSeparator();
            continue;
        }
        wxString label = wxString::FromUTF8(item.text);
        if (!item.shortcut.empty())
            label += "\t" + wxString::FromUTF8(item.shortcut);
        target->Append(CommandId(item.command), label);
    }
    return menu;
}

namespace {

// The item of the menu (or of its submenus) whose shortcut the key is.
wxMenuItem* FindShortcut(const wxMenu& menu, int flags, int keyCode)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSubMenu()) {
            if (wxMenuItem* found = FindShortcut(*item->GetSubMenu(), flags, keyCode))
                return found;
            continue;
        }
        const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (accel && accel->GetFlags() == flags && accel->GetKeyCode() == keyCode)
            return item;
    }
    return nullptr;
}

} // namespace

bool CMainFrame::RunMenuShortcut(const wxKeyEvent& key)
{
    int flags = 0;
    if (key.ControlDown())
        flags |= wxACCEL_CTRL;
    if (key.AltDown())
        flags |= wxACCEL_ALT;
    if (key.ShiftDown())
        flags |= wxACCEL_SHIFT;
    int code = key.GetKeyCode();
    if (code >= 'a' && code <= 'z')
        code += 'A' - 'a';
    // Typing goes to the field being edited: its own shortcuts (Ctrl+C,
    // Ctrl+Z) and the letters a shortcut shares with them.
    if (dynamic_cast<wxTextEntry*>(wxWindow::FindFocus()))
        return false;
    wxMenuBar* bar = GetMenuBar();
    if (!bar)
        return false;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        if (wxMenuItem* item = FindShortcut(*bar->GetMenu(i), flags, code)) {
            // Enabled as the menu would show it now; a disabled item takes
            // the key and does nothing, as its menu entry would.
            item->GetMenu()->UpdateUI(this);
            if (item->IsEnabled())
                ProcessCommand(item);
            return true;
        }
    return false;
}

std::vector<wxMenu*> CMainFrame::GetFileMenus() const
{
    return {m_mainMenu->GetMenu(0), m_projectMenu->GetMenu(0)};
}

void CMainFrame::CreateToolBars()
{
    int row = 0;
    for (const SToolbarResource& resource : GetFrameToolbars()) {
        wxAuiToolBar* bar = CreateAuiToolBar(this, resource);
        m_aui.AddPane(bar, wxAuiPaneInfo().Name(wxString::Format("toolbar%d", resource.id)).Caption(ToolbarTitle(resource))
                               .ToolbarPane().Top().Row(0).Position(row++).LeftDockable(true).RightDockable(true));
        m_toolbars.push_back(bar);
        // The viewpoint and isolines arrows offer their command menus.
        BindCommandDropDowns(*bar);
    }
}

wxString CMainFrame::GetLayout()
{
    return m_aui.SavePerspective();
}

void CMainFrame::RestoreLayout(const wxString& layout)
{
    // The captions are this session's (language, shown page), not the stored ones.
    wxArrayString captions;
    wxAuiPaneInfoArray& panes = m_aui.GetAllPanes();
    for (size_t i = 0; i < panes.size(); ++i)
        captions.push_back(panes[i].caption);
    if (!m_aui.LoadPerspective(layout, false))
        return;
    for (size_t i = 0; i < panes.size() && i < captions.size(); ++i)
        panes[i].Caption(captions[i]);
    // The explorer and the properties cannot be closed: they come back.
    m_aui.GetPane(m_explorer).Show();
    m_aui.GetPane(m_properties).Show();
    m_aui.Update();
}

void CMainFrame::BindFrameCommands()
{
    CCommandTable& t = m_frameCommands;
    // Close without a project closes the program; a project's own close
    // comes first while one is active.
    t.Add(ID_FILE_CLOSE, [this](int) { Close(); });
    t.Add(ID_APP_EXIT, [this](int) { Close(); });
    t.Add(kNoOperation, [](int) {});
    t.Add(kHelp, [](int) {});
    t.Add(kPrintSetup, [this](int) { CPrintSetup::Instance().ShowDialog(this); });
    t.Add(ID_OPEN_DOWNLOAD_PAGE, [this](int) { OnOpenDownloadPage(); });
    t.Add(ID_DONT_CHECK_UPDATES, [this](int) { OnDontCheckUpdates(); });
    t.Add(20600, 20610, [this](int id) { SetApplicationLook(id); });
    // Show the explorer or the properties (nothing when shown); the output
    // pane's own Hide comes from its lists.
    t.Add(kShowExplorer, [this](int) { ShowPane(m_explorer, true); });
    t.Add(kShowProperties, [this](int) { ShowPane(m_properties, true); });
    t.Add(kHideOutput, [this](int) { ShowPane(m_output, false); });
    t.Add(kFirstPaneToggle, kFirstPaneToggle + 2, [this](int id) { TogglePane(Pane(id - kFirstPaneToggle)); });
    t.Add(kStatusBarToggle, [this](int) {
        GetStatusBar()->Show(!GetStatusBar()->IsShown());
        SendSizeEvent();
    });
    t.Add(kFirstBarToggle, kFirstBarToggle + 3, [this](int id) {
        TogglePane(m_toolbars[static_cast<size_t>(id - kFirstBarToggle)]);
    });
    for (const SPresetSize& size : kSizes)
        t.Add(size.id, [this, size](int) {
            // A maximised window is restored first, then moved to the origin.
            Maximize(false);
            SetSize(0, 0, size.width, size.height);
        });

    // The check marks of the View menu follow the panes.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        e.Check(m_aui.GetPane(Pane(e.GetId() - kFirstPaneToggle)).IsShown());
    }, kFirstPaneToggle, kFirstPaneToggle + 2);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(GetStatusBar() && GetStatusBar()->IsShown()); },
         kStatusBarToggle);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        e.Check(m_aui.GetPane(m_toolbars[static_cast<size_t>(e.GetId() - kFirstBarToggle)]).IsShown());
    }, kFirstBarToggle, kFirstBarToggle + 3);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(e.GetId() == m_app.GetCore().m_applicationLook); },
         20600, 20610);
}

void CMainFrame::SetApplicationLook(int look)
{
    // The toolkit draws in the desktop's own look; the choice is kept for
    // the workspace, written at once so that it survives however the
    // program ends.
    m_app.GetCore().m_applicationLook = look;
    wxFileConfig& ws = m_app.GetWorkspace();
    if (!ws.Write("/ApplicationLook", look) || !ws.Flush())
        WriteLog(LOG_WARNING, "The application look could not be stored.");
}

void CMainFrame::ShowPane(wxWindow* pane, bool show)
{
    wxAuiPaneInfo& info = m_aui.GetPane(pane);
    if (!info.IsOk())
        return;
    info.Show(show);
    m_aui.Update();
    if (show)
        pane->SetFocus();
}

wxWindow* CMainFrame::Pane(int index) const
{
    return index == 0 ? static_cast<wxWindow*>(m_explorer)
           : index == 1 ? static_cast<wxWindow*>(m_properties)
                        : static_cast<wxWindow*>(m_output);
}

void CMainFrame::TogglePane(wxWindow* pane)
{
    ShowPane(pane, !m_aui.GetPane(pane).IsShown());
}
