#include "app/ui/CMainFrame.h"

#include "app/ui/CAppMessageEvent.h"
#include "app/ui/CCADViewWindow.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CDlgMessage.h"
#include "app/ui/CDocNotebook.h"
#include "app/ui/CExplorerPanel.h"
#include "app/ui/CGLAnchorCanvas.h"
#include "app/ui/CGLSharedContext.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/COutputWnd.h"
#include "app/ui/CPropertiesPageHost.h"
#include "app/ui/CViewPaneHook.h"
#include "app/ui/CPropertiesWnd.h"
#include "app/ui/CToolPictureBundle.h"
#include "app/ui/CViewPlaceholder.h"
#include "app/ui/ProductPicture.h"

#include "app/explorer/CExplorerPaneCore.h"
#include "app/pages/PropertyPages.h"
#include "app/shell/AppCommands.h"
#include "app/shell/CBusyState.h"
#include "app/shell/CDocManagerEx.h"
#include "app/shell/CUpdateCheck.h"
#include "app/shell/ProfileDropDowns.h"
#include "app/document/CCADDocEx.h"
#include "app/document/CKestrovaDoc.h"
#include "app/shell/DocumentCommands.h"
#include "app/view/CCADViewEx.h"
#include "app/view/ViewModes.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/settings/SettingsSections.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Basic/util/IdCounter.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"

#include <wx/aui/auibar.h>
#include <wx/choicdlg.h>
#include <wx/menu.h>
#include <wx/treebase.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

constexpr unsigned kTextDontShowAgain = 30453;
constexpr unsigned kTextOpenBrowser = 30459;
constexpr unsigned kTextRemindLater = 30474;

// Redraws after a selection changed the model, by the kind selected.
constexpr int kHintRepaint = 4;

constexpr int kViewModeCad = 1;
// Menu buttons of the mass-distribution toolbar without a command of their own.
constexpr int kShowHideCurvesButton = 20640;
constexpr int kNewCurveButton = 20665;

// A project's tab: its title, marked while it has changes not saved.
wxString TabText(const CDocumentBase& doc)
{
    return wxString::FromUTF8(doc.GetTitle() + (doc.IsModified() ? " *" : ""));
}

wxString FrameTitle(const CDocumentBase* doc)
{
    return doc ? TabText(*doc) + " - Kestrova" : wxString("Kestrova");
}

// The page button of a view mode (the View menu and the view toolbar send it).
int PageCommandOf(int viewMode)
{
    switch (viewMode) {
    case 1: return 20350;
    case 2: return 20359;
    case 3: return 20354;
    case 4: return 20356;
    case 5: return 20357;
    case 6: return 20351;
    case 8: return 20358;
    case 9: return 20353;
    default: return 20350;
    }
}

} // namespace

CMainFrame::CMainFrame(CKestrovaApp& app)
    : wxFrame(nullptr, wxID_ANY, "Kestrova", wxDefaultPosition, wxSize(1280, 800)), m_app(app), m_idleTimer(this)
{
    SetIcons(GetProductIcons());
    m_aui.SetManagedWindow(this);
    m_aui.SetFlags(wxAUI_MGR_DEFAULT | wxAUI_MGR_LIVE_RESIZE);
    if (CreateToolBarsAndMenu() < 0)
        WriteLog(LOG_VERBOSE, "Could not create toolbars and menu.");
    CreateStatusBar(4);
    const int widths[] = {-1, FromDIP(40), FromDIP(40), FromDIP(40)};
    GetStatusBar()->SetStatusWidths(4, widths);
    SetStatusText("Ready");
    // The GL anchor: one pixel in the status bar's corner.
    m_anchor = new CGLAnchorCanvas(GetStatusBar());
    m_anchor->SetPosition(wxPoint(0, 0));
    WriteLog(LOG_VERBOSE, "Sucessfully created Menubar and Toolbars.");
    CreatePanes();
    m_aui.Update();

    BindFrameCommands();
    m_router.SetTarget(ECommandTarget::Frame, &m_frameCommands);
    m_router.SetTarget(ECommandTarget::App, &m_app.GetCommandTable());
    Bind(wxEVT_MENU, &CMainFrame::OnCommand, this);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommandUI, this);
    Bind(EVT_APP_MESSAGE, &CMainFrame::OnAppMessage, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    // A key goes to the shown property page first, then a menu's shortcut
    // is run whichever pane holds the focus.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (!m_properties->GetCore().OnKeyDown(e.GetKeyCode()) && !RunMenuShortcut(e))
            e.Skip();
    });
    DragAcceptFiles(true);
    Bind(wxEVT_DROP_FILES, [this](wxDropFilesEvent& e) {
        for (int i = 0; i < e.GetNumberOfFiles(); ++i)
            m_app.OpenFile(e.GetFiles()[i].utf8_string());
    });
    // Whatever changed a project (a page, the explorer, the view, a
    // command, the worker's report), its tab and the title show it.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
        RefreshModifiedMarks();
        e.Skip();
    });
    // Keeps idle processing going even when nothing else wakes it.
    Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxWakeUpIdle(); });
    m_notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, [this](wxAuiNotebookEvent& e) {
        OnActiveChildChanged();
        e.Skip();
    });
    m_notebook->SetCloseRequestHandler([this](CChildFrame& child) { RequestClose(child); });

    CEventManager& events = CEventManager::GetInstance();
    m_handlers.push_back(events.AddScopedHandler<CMessageEvent>([this](CMessageEvent* e) { OnMessage(e); }));
    m_handlers.push_back(events.AddScopedHandler<CSelectionEvent>([this](CSelectionEvent* e) { OnSelection(e->m_ident); }));
    m_handlers.push_back(events.AddScopedHandler<CColorSetupChangedEvent>([](CColorSetupChangedEvent*) { SaveColorSetups(); }));
    // A profile list that changed is written, and its drop-downs show it.
    m_handlers.push_back(events.AddScopedHandler<CMassDisProfileChangedEvent>([this](CMassDisProfileChangedEvent*) {
        SaveMassDisProfiles();
        UpdateToolbarDropDowns(dropdown::kMassDisProfiles);
    }));
    m_handlers.push_back(
        events.AddScopedHandler<C2DExportProfileChangedEvent>([](C2DExportProfileChangedEvent*) { Save2DExportProfiles(); }));
    m_handlers.push_back(events.AddScopedHandler<C3DExportProfileChangedEvent>([this](C3DExportProfileChangedEvent*) {
        Save3DExportProfiles();
        UpdateToolbarDropDowns(dropdown::kExport3DProfiles);
        UpdateToolbarDropDowns(dropdown::kExport3DProfilesTools);
    }));
    SetDocumentHost(this);
    OnActiveChildChanged();
}

CMainFrame::~CMainFrame()
{
    // The application lets go of the menus while both bars still exist.
    m_app.OnFrameDestroyed(this);
    m_idleTimer.Stop();
    m_viewPaneHook.reset();
    m_handlers.clear();
    if (GetDocumentHost() == this)
        SetDocumentHost(nullptr);
    // The page goes while the grid it filled is still there.
    std::unique_ptr<IPropertyPage> none;
    m_properties->GetCore().SetSelectedObject(none);
    // The bar not shown is ours to delete.
    if (GetMenuBar() != m_mainMenu)
        delete m_mainMenu;
    if (GetMenuBar() != m_projectMenu)
        delete m_projectMenu;
    m_aui.UnInit();
}

void CMainFrame::CreatePanes()
{
    auto text = [](unsigned id, const char* fallback) {
        const std::string t = LoadResourceString(id);
        return wxString::FromUTF8(t.empty() ? fallback : t);
    };
    m_notebook = new CDocNotebook(this);
    m_aui.AddPane(m_notebook, wxAuiPaneInfo().Name("documents").CenterPane().PaneBorder(false));

    // The properties pane exists first: the explorer shows its pages there.
    m_properties = new CPropertiesWnd(this);
    m_pageHost = std::make_unique<CPropertiesPageHost>(m_properties->GetCore());
    m_pageHost->SetPageFactory([this](const SExplorerPageRequest& request) {
        // The pane edits the project in front only: an object picked in the
        // folder of a project behind another tab brings that tab forward.
        BringProjectForward(request.ident.documentId);
        return CreatePropertyPage(request.ident, request.geometryUid);
    });
    m_viewPaneHook = std::make_unique<CViewPaneHook>(
        *m_pageHost, [this](int command) { UpdateToolbarDropDowns(command); },
        [this](const std::string& text) { SetStatusText(text.empty() ? wxString("Ready") : wxString::FromUTF8(text)); });
    m_explorer = new CExplorerPanel(this, m_pageHost.get());
    m_viewPaneHook->SetGeometryCommandHandler([this](int documentId, std::uint64_t uid, int command) {
        m_explorer->GetCore().GeometryCommand(static_cast<std::uint32_t>(documentId), uid,
                                              static_cast<std::uint32_t>(command));
    });
    // A curve shown or hidden in the explorer may change how the curves
    // count (the quantity mode): the drop-down of the command is refreshed.
    m_explorer->GetCore().SetDropDownRefresh(
        [this](int command) { PostAppMessage(*GetEventHandler(), {AppMsg::RefreshDropDowns, command, 0.0}); });
    m_explorer->SetMinSize(FromDIP(wxSize(220, 200)));
    // A project's folder shows the colour of its window's tab: the active
    // window when it shows the project, else the project's first window.
    m_explorer->GetCore().SetDocumentColorSource([this](std::uint32_t documentId) -> std::uint32_t {
        auto showsProject = [documentId](CChildFrame* child) {
            const auto* doc = child ? dynamic_cast<const CCADDocEx*>(child->GetDocument()) : nullptr;
            return doc && static_cast<std::uint32_t>(doc->GetDocumentId()) == documentId;
        };
        CChildFrame* window = GetActiveChild();
        for (size_t i = 0; !showsProject(window) && i < m_notebook->GetPageCount(); ++i)
            window = m_notebook->GetChild(i);
        return showsProject(window) ? m_notebook->GetTabColour(window) : CProjectExplorerEntry::kNoColor;
    });
    m_aui.AddPane(m_explorer, wxAuiPaneInfo().Name("explorer").Caption(text(31030, "Project explorer")).Left().Layer(1)
                                  .BestSize(FromDIP(wxSize(240, 200))).MinSize(FromDIP(wxSize(120, 100)))
                                  .CloseButton(false).Gripper(false));

    m_properties->SetCaptionHandler([this](const wxString& caption) {
        m_aui.GetPane(m_properties).Caption(caption);
        m_aui.Update();
    });
    m_aui.AddPane(m_properties, wxAuiPaneInfo().Name("properties").Caption(text(31042, "Properties")).Right().Layer(1)
                                    .BestSize(FromDIP(wxSize(340, 200))).MinSize(FromDIP(wxSize(150, 100)))
                                    .CloseButton(false));
    WriteLog(LOG_VERBOSE, "Properties window created successfully.");

    m_output = new COutputWnd(this);
    m_output->SetHideHandler([this] { ShowPane(m_output, false); });
    m_aui.AddPane(m_output, wxAuiPaneInfo().Name("output").Caption(text(30975, "Output")).Bottom()
                                .BestSize(FromDIP(wxSize(600, 150))).MinSize(FromDIP(wxSize(200, 60)))
                                .CloseButton(true));
}

wxAuiToolBar* CMainFrame::GetFrameToolBar(int resourceId) const
{
    for (wxAuiToolBar* bar : m_toolbars)
        if (bar->GetId() == resourceId)
            return bar;
    return nullptr;
}

std::vector<int32_t> CMainFrame::GetExplorerFolders() const
{
    std::vector<int32_t> ids;
    for (int32_t id : m_explorerFolders)
        ids.push_back(id);
    return ids;
}

// ---- documents ------------------------------------------------------------

CChildFrame* CMainFrame::AddChild(CDocumentBase& doc)
{
    auto* child = new CChildFrame(m_notebook, doc);
    child->SetClosedHandler([this](CChildFrame& c) { OnChildClosed(c); });
    child->SetProfileChoiceHandler([this](int command, int position) { OnProfileChoice(command, position); });
    // The document's own commands: save and close name the active project.
    CCommandTable& commands = child->GetDocumentCommands();
    commands.Add(ID_FILE_SAVE, [this](int) { m_app.OnFileSave(false); });
    commands.Add(ID_FILE_SAVE_AS, [this](int) { m_app.OnFileSave(true); });
    commands.Add(ID_FILE_CLOSE, [this](int) { m_app.OnFileClose(); });
    if (auto* project = dynamic_cast<CKestrovaDoc*>(&doc)) {
        SDocumentCommandServices services;
        services.showViewMode = [this, child](int mode) { ShowProjectPage(*child, mode); };
        // The curve's page, as a click on the curve in the diagram shows it.
        services.showCurvePage = [project](int curveId) {
            SSelectionIdent ident;
            ident.kind = SELKIND_MASSDIS_CURVE;
            ident.serial = static_cast<std::uint32_t>(DrawGlobalId());
            ident.documentId = static_cast<std::uint32_t>(project->GetDocumentId());
            ident.objectId = curveId;
            ident.index1 = -1;
            CEventManager::GetInstance().SendEvent<CSelectionEvent>(ident);
        };
        services.chooseHistoryEntry = [this](const std::vector<std::string>& entries) {
            wxArrayString choices;
            for (const std::string& entry : entries)
                choices.Add(wxString::FromUTF8(entry));
            wxSingleChoiceDialog dialog(this, "Undo or redo every step up to the one chosen.", "Undo History",
                                        choices);
            // Room for the twenty steps a project keeps and their names.
            dialog.SetSize(dialog.FromDIP(wxSize(460, 420)));
            return dialog.ShowModal() == wxID_OK ? dialog.GetSelection() : -1;
        };
        AddDocumentCommands(commands, *project, std::move(services));
        // The curve shift popup's answers, through this frame.
        child->SetMessageHandler(ECommandTarget::Document, [project](const SAppMessage& m) -> long {
            return project->OnMDCurveOffsetMessage(static_cast<int>(m.msg), m.l) ? 1 : 0;
        });
    }
    m_notebook->AddPage(child, TabText(doc), false);
    return child;
}

void CMainFrame::ShowDocuments(CDocumentBase* active)
{
    const std::vector<CDocumentBase*> docs = m_app.GetDocManager().GetDocuments();
    // Windows of documents that are gone, first.
    for (size_t i = m_notebook->GetPageCount(); i-- > 0;) {
        CChildFrame* child = m_notebook->GetChild(i);
        if (child && std::find(docs.begin(), docs.end(), child->GetDocument()) == docs.end())
            m_notebook->RemoveChild(*child);
    }
    CChildFrame* activate = nullptr;
    bool added = false;
    for (CDocumentBase* doc : docs) {
        CChildFrame* child = m_notebook->FindChild(doc);
        if (!child) {
            child = AddChild(*doc);
            added = true;
        }
        const int index = m_notebook->GetPageIndex(child);
        m_notebook->SetPageText(static_cast<size_t>(index), TabText(*doc));
        if (auto* placeholder = dynamic_cast<CViewPlaceholder*>(child->GetViewWindow()))
            placeholder->ShowDocument();
        if (doc == active || (!active && doc == docs.back()))
            activate = child;
    }
    if (!activate && !docs.empty())
        activate = m_notebook->FindChild(docs.back());
    if (activate)
        m_notebook->SetSelection(static_cast<size_t>(m_notebook->GetPageIndex(activate)));
    // A new window's drop-downs show the profiles from the start.
    if (added)
        UpdateToolbarDropDowns(0);
    OnActiveChildChanged();
}

CChildFrame* CMainFrame::GetActiveChild() const
{
    return m_notebook ? m_notebook->GetActiveChild() : nullptr;
}

CDocumentBase* CMainFrame::GetSelectedDocument() const
{
    CChildFrame* child = GetActiveChild();
    return child ? child->GetDocument() : nullptr;
}

void CMainFrame::OnActiveChildChanged()
{
    CChildFrame* child = GetActiveChild();
    CDocumentBase* doc = child ? child->GetDocument() : nullptr;
    m_router.SetTarget(ECommandTarget::View, doc ? &child->GetViewCommands() : nullptr);
    m_router.SetTarget(ECommandTarget::Document, doc ? &child->GetDocumentCommands() : nullptr);
    // The project menu while a project is open, the main menu otherwise.
    wxMenuBar* wanted = doc ? m_projectMenu : m_mainMenu;
    if (GetMenuBar() != wanted) {
        SetMenuBar(nullptr); // detached, still ours
        SetMenuBar(wanted);
    }
    SetTitle(FrameTitle(doc));
    // The explorer shows the project in front: what the user picks there
    // is what the commands of the window act on.
    if (m_explorer)
        m_explorer->GetCore().FollowActiveProject(ProjectIdOf(child));
    // A page of the project now behind another tab goes, as a change of the
    // view's page clears the pane: what the user types into the pane must
    // reach the project in front.
    const IPropertyPage* page = m_properties ? m_properties->GetCore().GetPage() : nullptr;
    if (page && page->GetIdent().documentId != 0 && page->GetIdent().documentId != ProjectIdOf(child)) {
        std::unique_ptr<IPropertyPage> none;
        m_properties->GetCore().SetSelectedObject(none);
    }
}

std::uint32_t CMainFrame::ProjectIdOf(const CChildFrame* child)
{
    const auto* project = child ? dynamic_cast<const CCADDocEx*>(child->GetDocument()) : nullptr;
    return project ? static_cast<std::uint32_t>(project->GetDocumentId()) : 0;
}

void CMainFrame::BringProjectForward(std::uint32_t documentId)
{
    if (documentId == 0 || ProjectIdOf(GetActiveChild()) == documentId)
        return;
    for (size_t i = 0; i < m_notebook->GetPageCount(); ++i)
        if (ProjectIdOf(m_notebook->GetChild(i)) == documentId) {
            m_notebook->SetSelection(i); // the notebook tells of the change
            return;
        }
}

void CMainFrame::RefreshModifiedMarks()
{
    for (size_t i = 0; i < m_notebook->GetPageCount(); ++i) {
        CChildFrame* child = m_notebook->GetChild(i);
        if (child && child->GetDocument()) {
            const wxString text = TabText(*child->GetDocument());
            if (m_notebook->GetPageText(i) != text)
                m_notebook->SetPageText(i, text);
        }
    }
    const wxString title = FrameTitle(GetSelectedDocument());
    if (GetTitle() != title)
        SetTitle(title);
}

void CMainFrame::ShowProjectPage(CChildFrame& child, int viewMode)
{
    auto* window = dynamic_cast<CCADViewWindow*>(child.GetViewWindow());
    if (!window)
        return;
    CCADViewEx& view = window->View();
    // The page command does what a click on the page's button does (its
    // toolbar and drop-downs come along); the mode itself when the page's
    // button leads elsewhere.
    if (view.GetViewMode() != viewMode)
        view.OnCommand(PageCommandOf(viewMode));
    if (view.GetViewMode() != viewMode)
        view.SetViewMode(ViewModeRecordOf(viewMode));
    view.ResizeToClient();
}

void CMainFrame::RequestClose(CChildFrame& child)
{
    CDocumentBase* doc = child.GetDocument();
    // The document closes first (it may ask to save; its worker stops and
    // its explorer folder goes), the page only after it.
    if (doc && !m_app.GetDocManager().Close(*doc))
        return;
    ShowDocuments(GetSelectedDocument());
}

void CMainFrame::OnChildClosed(CChildFrame& child)
{
    // Told while the document is taken apart: the page goes once that is over.
    wxWeakRef<CChildFrame> weak(&child);
    CallAfter([this, weak] {
        if (weak)
            m_notebook->RemoveChild(*weak);
        OnActiveChildChanged();
    });
}

// ---- services ---------------------------------------------------------------

bool CMainFrame::SetSelectedObject(std::unique_ptr<IPropertyPage>& page)
{
    return m_properties->GetCore().SetSelectedObject(page);
}

void CMainFrame::UpdateAllDocViews(int hint)
{
    m_app.GetDocManager().UpdateAllDocViews(hint);
}

void CMainFrame::UpdateToolbarDropDowns(int command)
{
    static constexpr int kProfileDropDowns[] = {dropdown::kMassDisProfiles, dropdown::kExport3DProfiles,
                                                dropdown::kExport3DProfilesTools, dropdown::kViewSetups,
                                                dropdown::kToolDimensions};
    for (size_t i = 0; i < m_notebook->GetPageCount(); ++i) {
        CChildFrame* child = m_notebook->GetChild(i);
        if (!child || !child->GetDocument())
            continue;
        if (command == 0 || command == dropdown::kMassDisMode) {
            auto* project = dynamic_cast<CCADDocEx*>(child->GetDocument());
            CMassenverteilung* massDis = project ? project->GetMassDistribution() : nullptr;
            if (wxAuiToolBar* bar = massDis ? child->FindBarWithCommand(dropdown::kMassDisMode) : nullptr) {
                const int mode = std::clamp(massDis->GetQuantityMode(), 1, 4);
                bar->SetToolShortHelp(CommandId(dropdown::kMassDisMode), wxString::Format("Mode %d", mode));
                // The button's picture tells how the curves were derived.
                bar->SetToolBitmap(CommandId(dropdown::kMassDisMode), MassDisModeBundle(mode));
                bar->Refresh();
            }
        }
        for (int dropDown : kProfileDropDowns) {
            if (command != 0 && command != dropDown)
                continue;
            if (const std::optional<SDropDownContent> content = GetDropDownContent(dropDown))
                child->FillToolbarDropDownMenu(dropDown, content->names, content->current);
        }
    }
}

void CMainFrame::OnProfileChoice(int command, int position)
{
    // The change event reaches the writers and the drop-downs at the next idle.
    if (ApplyProfileChoice(command, position))
        UpdateToolbarDropDowns(command);
}

// ---- routing ------------------------------------------------------------------

void CMainFrame::OnCommand(wxCommandEvent& event)
{
    // A project's command may keep the window alive while it works (an
    // import, a derivation, an export): a close asked meanwhile would take
    // the project from under it, so the close waits for the command's end.
    const std::optional<ECommandTarget> target = m_router.FindTarget(event.GetId());
    if (target == ECommandTarget::View || target == ECommandTarget::Document) {
        CBusyScope busy(m_app.GetBusyState(), [] {
            RunOnUIThread([] {
                auto* app = dynamic_cast<CKestrovaApp*>(wxApp::GetInstance());
                if (app && app->GetFrame())
                    app->GetFrame()->Close();
            });
        });
        if (!m_router.Route(event.GetId()))
            event.Skip();
        return;
    }
    if (!m_router.Route(event.GetId()))
        event.Skip();
}

void CMainFrame::OnUpdateCommandUI(wxUpdateUIEvent& event)
{
    // The view's commands on the frame's menus and toolbars show the active
    // view's check marks and enabled states, as on its page's own bars.
    CChildFrame* child = GetActiveChild();
    if (child && child->GetDocument() && child->UpdateViewCommand(event))
        return;
    if (child && UpdateDocumentCommand(*child, event))
        return;
    // A button of the view toolbars that nothing handles now (no project
    // open, or a command no view carries) shows disabled, not dead.
    const wxObject* source = event.GetEventObject();
    for (int bar : {460, 463, 464})
        if (source && source == GetFrameToolBar(bar) && !m_router.FindTarget(event.GetId())) {
            event.Enable(false);
            return;
        }
    event.Skip();
}

bool CMainFrame::UpdateDocumentCommand(CChildFrame& child, wxUpdateUIEvent& event)
{
    auto* project = dynamic_cast<CKestrovaDoc*>(child.GetDocument());
    if (!project)
        return false;
    // The curve and new-curve buttons open menus whose items have states of
    // their own: the buttons stay enabled.
    const bool onToolbar = dynamic_cast<wxAuiToolBar*>(event.GetEventObject()) != nullptr;
    if (onToolbar && (event.GetId() == kShowHideCurvesButton || event.GetId() == kNewCurveButton)) {
        event.Enable(true);
        return true;
    }
    const std::optional<SDocumentCommandState> state = GetDocumentCommandState(*project, event.GetId());
    if (!state)
        return IsDocumentCommand(event.GetId()); // busy: the item keeps its state
    event.Enable(state->enabled);
    if (!state->text.empty() && dynamic_cast<wxMenu*>(event.GetEventObject()))
        event.SetText(wxString::FromUTF8(state->text));
    return true;
}

void CMainFrame::OnAppMessage(CAppMessageEvent& event)
{
    const SAppMessage& message = event.GetMessage();
    const std::optional<ECommandTarget> target = RouteAppMessage(message.msg);
    if (!target)
        return;
    if (*target == ECommandTarget::Frame) {
        UpdateToolbarDropDowns(static_cast<int>(message.w & 0xFFFF));
        return;
    }
    // Without an active project window the message goes nowhere.
    if (CChildFrame* child = GetActiveChild(); child && child->GetDocument())
        child->DeliverMessage(*target, message);
}

void CMainFrame::OnSelection(const SSelectionIdent& ident)
{
    // The explorer applies the selection, finds its entry and shows the page
    // (applied here as well, a toggled selection would toggle back); the
    // views showing what changed are redrawn.
    const bool redraw = ident.kind == SELKIND_GEOMETRY || ident.kind == SELKIND_FIRST_PRODUCT ||
                        ident.kind == SELKIND_PASS || ident.kind == SELKIND_PASS_ITEM ||
                        ident.kind == SELKIND_MASSDIS_CURVE;
    if (!redraw)
        return;
    auto* project = dynamic_cast<CCADDocEx*>(FindDocumentById(static_cast<int32_t>(ident.documentId)));
    if (project)
        project->UpdateAllViews(nullptr, kHintRepaint);
}

// ---- messages and closing ----------------------------------------------------------

void CMainFrame::OnMessage(CMessageEvent* event)
{
    std::vector<SMessageButton> buttons;
    if (event->GetObjectKind() == CUpdateCheck::kNoticeKind)
        buttons = {{LoadResourceString(kTextOpenBrowser), ID_OPEN_DOWNLOAD_PAGE},
                   {LoadResourceString(kTextRemindLater), 0},
                   {LoadResourceString(kTextDontShowAgain), ID_DONT_CHECK_UPDATES}};
    CDlgMessage(this, event->m_text, std::move(buttons)).ShowModal();
}

void CMainFrame::OnOpenDownloadPage()
{
    const GlobalSettings& settings = GetGlobalSettings();
    // Only a web address leaves the program, whatever the settings hold.
    const std::string url = BuildDownloadUrl(settings.updateServer, settings.uiLanguage);
    if (url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0)
        wxLaunchDefaultBrowser(wxString::FromUTF8(url));
}

void CMainFrame::OnDontCheckUpdates()
{
    GetGlobalSettings().updateCheck = false;
    SaveGlobalSettings();
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
    // A long operation still uses the documents: the close waits for its end.
    if (!m_app.GetBusyState().RequestClose() && event.CanVeto()) {
        event.Veto();
        return;
    }
    std::unique_ptr<IPropertyPage> none;
    m_properties->GetCore().SetSelectedObject(none);
    m_closing = true;
    if (!m_app.GetDocManager().CloseAll() && event.CanVeto()) {
        m_closing = false;
        event.Veto();
        ShowDocuments(GetSelectedDocument());
        // The page went down before the questions (its pending edit counts
        // as a change); a cancelled exit shows the selected entry's again.
        if (CProjectExplorerEntry* selected = m_explorer->GetCore().GetCaret())
            selected->OnSelect(0);
        return;
    }
    ShowDocuments();
    m_app.SaveFrameState(*this);
    m_idleTimer.Stop();
    // The views are gone with their projects: the renderer's shared objects
    // and the context go before the windows.
    m_anchor->ReleaseGLResources();
    CGLSharedContext::Instance().Destroy();
    Destroy();
}

// ---- explorer folders ----------------------------------------------------------------

void CMainFrame::AddDocumentEntry(int32_t documentId)
{
    if (!m_explorerFolders.insert(documentId).second)
        return;
    m_explorer->GetCore().AddDocument(documentId);
}

void CMainFrame::RemoveDocumentEntry(int32_t documentId)
{
    if (m_explorerFolders.erase(documentId) == 0)
        return;
    m_explorer->GetCore().RemoveDocument(documentId);
}

void CMainFrame::RenameDocumentEntry(int32_t documentId, const std::string& title)
{
    if (m_explorerFolders.count(documentId))
        m_explorer->GetCore().RenameDocument(documentId, title);
    ShowDocuments(GetSelectedDocument()); // the tab shows the new title too
}

void CMainFrame::ShowImportedGeometry(int32_t documentId)
{
    auto* doc = dynamic_cast<CDocumentBase*>(FindDocumentById(documentId));
    if (!doc)
        return;
    doc->UpdateAllViews(nullptr, 8);
    // The imported part is shown on the CAD page, whole.
    CChildFrame* child = GetActiveChild();
    if (!child || child->GetDocument() != doc)
        child = m_notebook->FindChild(doc);
    if (child)
        ShowProjectPage(*child, kViewModeCad);
}

// ---- what tests and the status bar read -------------------------------------------------

wxString CMainFrame::GetDocumentHeading() const
{
    CChildFrame* child = GetActiveChild();
    auto* placeholder = child ? dynamic_cast<CViewPlaceholder*>(child->GetViewWindow()) : nullptr;
    return placeholder ? placeholder->GetHeading() : wxString();
}

wxArrayString CMainFrame::GetDocumentLines() const
{
    CChildFrame* child = GetActiveChild();
    auto* placeholder = child ? dynamic_cast<CViewPlaceholder*>(child->GetViewWindow()) : nullptr;
    return placeholder ? placeholder->GetLines() : wxArrayString();
}

wxString CMainFrame::GetOutputText() const
{
    return m_output->GetText(COutputModel::kApplicationTab) + m_output->GetText(COutputModel::kProjectTab);
}
