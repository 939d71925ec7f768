#pragma once
// The program's main window: menu bar (the main menu while no project is
// open, the project menu while one is), four toolbars, status bar, the
// project explorer on the left, the properties on the right, the output at
// the bottom and one notebook tab per project window in the centre, all
// placed by the docking manager.
//
// Commands are routed by table: the active project window's view, its
// document, this frame, then the application. The program's own messages
// arrive as one event type and go where RouteAppMessage says.

#include "app/document/IDocumentHost.h"
#include "app/shell/AppMessages.h"
#include "app/shell/CCommandRouter.h"
#include "app/shell/IPropertyPage.h"

#include "Lumo_Basic/events/CEventManager.h"

#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <map>
#include <set>
#include <memory>
#include <vector>

class CAppMessageEvent;
class CChildFrame;
class CDocNotebook;
class CGLAnchorCanvas;
class CDocumentBase;
class CKestrovaApp;
class CMessageEvent;
class COutputWnd;
class CPropertiesWnd;
class wxAuiToolBar;
class wxMenu;
class wxUpdateUIEvent;
class wxMenuBar;
class CExplorerPanel;
class CPropertiesPageHost;
class CViewPaneHook;

class CMainFrame : public wxFrame, public IDocumentHost {
public:
    explicit CMainFrame(CKestrovaApp& app);
    ~CMainFrame() override;

    // ---- documents and their windows ----
    // Gives every open document its window (and takes the windows of closed
    // ones away), then activates the window of `active` (the newest when
    // null or not open).
    void ShowDocuments(CDocumentBase* active = nullptr);
    // The document of the active project window; null when none is open.
    CDocumentBase* GetSelectedDocument() const;
    CChildFrame* GetActiveChild() const;
    CDocNotebook* GetNotebook() const { return m_notebook; }
    // Closes the project of a window as its tab's close button does.
    void RequestClose(CChildFrame& child);

    // ---- services ----
    // Installs the page in the properties pane (see CPropertiesPaneCore).
    bool SetSelectedObject(std::unique_ptr<IPropertyPage>& page);
    // Every view of every open document, with the hint (0 redraws nothing).
    void UpdateAllDocViews(int hint);
    // The profile drop-downs of every project window: 0 all, else the one command.
    void UpdateToolbarDropDowns(int command);

    // ---- parts ----
    wxAuiManager& GetAuiManager() { return m_aui; }
    CPropertiesWnd* GetPropertiesPane() const { return m_properties; }
    COutputWnd* GetOutputPane() const { return m_output; }
    CExplorerPanel* GetExplorer() const { return m_explorer; }
    // The explorer asks the properties pane for pages through this host.
    CPropertiesPageHost& GetPageHost() { return *m_pageHost; }
    wxAuiToolBar* GetFrameToolBar(int resourceId) const;
    // The two menu bars: 128 without a project, 131 with one.
    wxMenuBar* GetMainMenu() const { return m_mainMenu; }
    wxMenuBar* GetProjectMenu() const { return m_projectMenu; }
    // The file menus of both bars (the recent files show in each).
    std::vector<wxMenu*> GetFileMenus() const;
    const CCommandRouter& GetRouter() const { return m_router; }
    CCommandTable& GetFrameCommands() { return m_frameCommands; }
    // The explorer's project folders by document id.
    std::vector<int32_t> GetExplorerFolders() const;

    // Where the panes and toolbars stand and which are shown, as text for
    // the workspace; restoring keeps every pane's caption of this session.
    wxString GetLayout();
    void RestoreLayout(const wxString& layout);

    // The 100 ms tick that keeps idle processing going.
    void StartIdleTimer() { m_idleTimer.Start(100); }

    // What the active project window shows (its placeholder's heading and
    // lines) and the application output.
    wxString GetDocumentHeading() const;
    wxArrayString GetDocumentLines() const;
    wxString GetOutputText() const;

    // IDocumentHost
    void AddDocumentEntry(int32_t documentId) override;
    void RemoveDocumentEntry(int32_t documentId) override;
    void RenameDocumentEntry(int32_t documentId, const std::string& title) override;
    void ShowImportedGeometry(int32_t documentId) override;
    bool AnnounceDocumentClose() override { return !m_closing; }

private:
    // The menu bars (without and with a project) and the frame's toolbars;
    // -1 when the menu bar could not be made.
    int CreateToolBarsAndMenu();
    void CreateMenus();
    wxMenuBar* CreateMenuBar(bool project);
    // The commands of an open project (see DocumentCommands).
    wxMenu* CreateProjectMenu();
    // The project's window shows the page of the view mode, fitted.
    void ShowProjectPage(CChildFrame& child, int viewMode);
    // The tabs and the title show which projects are modified.
    void RefreshModifiedMarks();
    void CreateToolBars();
    void CreatePanes();
    void BindFrameCommands();

    CChildFrame* AddChild(CDocumentBase& doc);
    // Menus and routing follow the active project window.
    void OnActiveChildChanged();
    // The project of that document id to the front; nothing for 0 (a page of
    // no project) or an id of no open project.
    void BringProjectForward(std::uint32_t documentId);
    // The document id of the window's project; 0 for none.
    static std::uint32_t ProjectIdOf(const CChildFrame* child);
    void OnChildClosed(CChildFrame& child);
    void OnCommand(wxCommandEvent& event);
    // Runs the enabled menu item whose shortcut the key is; false when none
    // is, or when a text field holds the focus (its own keys come first).
    // The toolkit tries the focused window before the menus' shortcuts, and
    // the explorer's panel takes Ctrl+I as the Tab it also is.
    bool RunMenuShortcut(const wxKeyEvent& key);
    void OnUpdateCommandUI(wxUpdateUIEvent& event);
    // The enabled state and text of the project's commands; false for a
    // command that is not the project's.
    bool UpdateDocumentCommand(CChildFrame& child, wxUpdateUIEvent& event);
    void OnAppMessage(CAppMessageEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnMessage(CMessageEvent* event);
    void OnSelection(const struct SSelectionIdent& ident);
    void OnProfileChoice(int command, int position);
    void OnOpenDownloadPage();
    void OnDontCheckUpdates();
    void SetApplicationLook(int look);
    void ShowPane(wxWindow* pane, bool show);
    void TogglePane(wxWindow* pane);
    // Explorer, properties, output by index.
    wxWindow* Pane(int index) const;

    CKestrovaApp& m_app;
    wxAuiManager m_aui;
    CDocNotebook* m_notebook = nullptr;
    CGLAnchorCanvas* m_anchor = nullptr;
    CPropertiesWnd* m_properties = nullptr;
    COutputWnd* m_output = nullptr;
    CExplorerPanel* m_explorer = nullptr;
    std::unique_ptr<CPropertiesPageHost> m_pageHost;
    std::unique_ptr<CViewPaneHook> m_viewPaneHook; // the views' way to the pane and drop-downs
    std::set<int32_t> m_explorerFolders;
    std::vector<wxAuiToolBar*> m_toolbars;
    wxMenuBar* m_mainMenu = nullptr;
    wxMenuBar* m_projectMenu = nullptr;
    wxTimer m_idleTimer;
    CCommandRouter m_router;
    CCommandTable m_frameCommands;
    bool m_closing = false;
    std::vector<SEventRegistration> m_handlers;
};
