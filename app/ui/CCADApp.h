#pragma once
// The toolkit's application object with what every program of ours needs:
// the idle work (the UI-thread task queue, then the posted events), woken by
// any thread that posts; the message pump that keeps the window alive during
// a long operation without letting user input in; and the busy state that
// defers closing the window until such an operation has ended.

#include "app/shell/CBusyState.h"

#include <wx/app.h>

#include <memory>

class wxWindowDisabler;

class CCADApp : public wxApp {
public:
    CCADApp();
    ~CCADApp() override;

    bool OnInit() override;
    int OnExit() override;
    // A command that failed with an exception is reported and the program
    // goes on, as a failed command does.
    bool OnExceptionInMainLoop() override;

    // UI thread: handles the events already queued except user input, then
    // runs the idle work until none is left. True when the user asked to
    // close the program meanwhile: the caller ends its wait at once (the
    // program closes when its long operation has ended). While the running
    // operation can be stopped, the working dialog takes the user's input
    // (its Cancel) and every other window is disabled until the operation ends.
    bool PumpWaitingMessages();

    CBusyState& GetBusyState() { return m_busy; }

    // One round of idle work; true when more is waiting.
    bool RunIdleWork();

protected:
    virtual bool InitInstance() = 0;
    virtual int ExitInstance() { return 0; }
    // The close the user asked for during a long operation, now due.
    virtual void OnDeferredClose() {}

    // Wakes the idle work whenever a task or an event is posted.
    void InstallIdleWakeUp();
    void RemoveIdleWakeUp();

private:
    friend class CLongOperation;
    void OnIdle(wxIdleEvent& event);
    // Whether the user's input may come through now, to the working dialog
    // alone; disables the other windows the first time it answers true.
    bool LetCancelThrough();
    // The other windows back once the operation that could be stopped ended.
    void ReleaseCancelInput();

    CBusyState m_busy;
    std::unique_ptr<wxWindowDisabler> m_cancelDisabler;
};

// Marks a long operation on the UI thread for a scope: the pump keeps the
// window alive, every window but the working dialog ignores input, and a
// close asked meanwhile waits for the end of the scope.
class CLongOperation {
public:
    CLongOperation();
    ~CLongOperation();
    CLongOperation(const CLongOperation&) = delete;
    CLongOperation& operator=(const CLongOperation&) = delete;

private:
    CCADApp* m_app;
    wxWindowDisabler* m_disabler;
};
