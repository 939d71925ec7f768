#pragma once
// The application object of Kestrova: start-up in its fixed order, the
// application commands (about, reset workspace, update check, intro, UI
// language), the file commands through the document manager, the recent
// files, and the clean shut-down.

#include "app/ui/CCADApp.h"

#include "app/shell/CAppCore.h"
#include "app/shell/CCommandRouter.h"
#include "app/shell/CUpdateCheck.h"

#include <wx/dataobj.h>

#include <memory>
#include <string>

class CDocManagerEx;
class IAppProfile;
class CDocumentBase;
class CMainFrame;
class wxFileConfig;
class wxFileHistory;

struct SStartOptions {
    // Tests switch the network off whatever the settings say.
    bool allowUpdateCheck = true;
};

class CKestrovaApp : public CCADApp {
public:
    explicit CKestrovaApp(SStartOptions options = {});
    ~CKestrovaApp() override;

    // The command line's help text.
    static const char* GetUsage();

    CAppCore& GetCore() { return m_core; }
    CDocManagerEx& GetDocManager() { return *m_docManager; }
    CMainFrame* GetFrame() const { return m_frame; }
    wxFileHistory& GetFileHistory() { return *m_fileHistory; }
    // The application's commands, last in the frame's routing.
    const CCommandTable& GetCommandTable() const { return m_commands; }
    CUpdateCheck& GetUpdateCheck() { return m_updateCheck; }
    // The workspace file (frame layout, recent files, the look).
    wxFileConfig& GetWorkspace() { return *m_workspace; }

    // Creates and shows the main window (again, after it was closed).
    bool CreateMainFrame();

    // Commands.
    void OnAppAbout();
    void OnResetWorkspace();
    void OnSearchUpdates();
    void OnPlayIntro();
    // Plays the intro in the active project window's view; false without one.
    bool PlayIntroInActiveView();
    // The last start-up step: the intro, when the setting "play_intro" asks for it.
    bool PlayIntroAtStart();
    void SetUILanguage(int index);
    CDocumentBase* OpenFile(const std::string& path);
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave(bool saveAs);
    void OnFileClose();

    // The main window is going; called from its destructor.
    void OnFrameDestroyed(CMainFrame* frame);

    // The window's place and size, kept for the next start.
    void SaveFrameState(CMainFrame& frame);

protected:
    bool InitInstance() override;
    int ExitInstance() override;
    void OnDeferredClose() override;

private:
    void BindCommands();
    void OpenWorkspace();
    void LoadRecentFiles();
    void SaveRecentFiles();
    // The recent-files menu shows the manager's list again.
    void ShowRecentFiles();
    void OpenCommandLineFiles();
    void StartUpdateCheck();

    SStartOptions m_options;
    CAppCore m_core;
    std::unique_ptr<CDocManagerEx> m_docManager;
    std::unique_ptr<wxFileConfig> m_workspace;
    std::unique_ptr<IAppProfile> m_profile; // over the workspace
    std::unique_ptr<wxFileHistory> m_fileHistory;
    CMainFrame* m_frame = nullptr;
    CCommandTable m_commands;
    CUpdateCheck m_updateCheck;
    wxDataFormat m_geometryPrivateFormat;
    wxDataFormat m_geometryFormat;
    bool m_workspaceReset = false;
    bool m_hooksInstalled = false;
};
