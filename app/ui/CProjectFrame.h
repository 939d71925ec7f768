#pragma once
// The program's window until the full main frame takes its place: a menu
// bar with the file, options and help commands, the open projects with the
// top nodes of the one selected, and the application output below.

#include "Lumo_Basic/events/CEventManager.h"

#include <wx/frame.h>
#include <wx/timer.h>

class CDocumentBase;
class CKestrovaApp;
class COutputEvent;
class CMessageEvent;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

class CProjectFrame : public wxFrame {
public:
    explicit CProjectFrame(CKestrovaApp& app);
    ~CProjectFrame() override;

    // Shows the open documents again, with `active` selected (the first
    // when null or not open).
    void ShowDocuments(CDocumentBase* active = nullptr);
    // The document selected in the list; null when none is open.
    CDocumentBase* GetSelectedDocument() const;

    wxMenu* GetFileMenu() const { return m_fileMenu; }
    // The 100 ms tick that keeps idle processing going.
    void StartIdleTimer() { m_idleTimer.Start(100); }
    // What the document panel shows: its heading and its lines.
    wxString GetDocumentHeading() const;
    wxArrayString GetDocumentLines() const;
    wxString GetOutputText() const;

private:
    void BuildMenus();
    void OnClose(wxCloseEvent& event);
    void OnOutput(COutputEvent* event);
    void OnMessage(CMessageEvent* event);
    // The update notice's buttons.
    void OnOpenDownloadPage();
    void OnDontCheckUpdates();
    void ShowSelected();

    CKestrovaApp& m_app;
    wxMenu* m_fileMenu = nullptr;
    wxListBox* m_documents = nullptr;
    wxStaticText* m_heading = nullptr;
    wxListBox* m_nodes = nullptr;
    wxTextCtrl* m_output = nullptr;
    wxTimer m_idleTimer;
    std::vector<CDocumentBase*> m_shown;
    SEventRegistration m_outputHandler;
    SEventRegistration m_messageHandler;
    SEventRegistration m_changeHandler;
};
