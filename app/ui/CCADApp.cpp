#include "app/ui/CCADApp.h"

#include "app/ui/CDlgWorking.h"
#include "app/ui/CWorkingProgress.h"

#include "Lumo_Basic/events/CEventManager.h"
#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/exception/CExceptionBase.h"
#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/log/CProgressCancelScope.h"
#include "Lumo_Basic/log/Log.h"

#include <wx/evtloop.h>
#include <wx/utils.h>

CCADApp::CCADApp()
{
    Bind(wxEVT_IDLE, &CCADApp::OnIdle, this);
}

CCADApp::~CCADApp() = default;

bool CCADApp::OnInit()
{
    // No call of the base: it would parse the command line by its own
    // rules; InitInstance reads it.
    return InitInstance();
}

int CCADApp::OnExit()
{
    const int code = ExitInstance();
    wxApp::OnExit();
    return code;
}

bool CCADApp::OnExceptionInMainLoop()
{
    std::string text;
    try {
        throw;
    } catch (const CExceptionBase& e) {
        text = e.GetMessage();
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        text = "Unknown error.";
    }
    WriteLog(LOG_SEVERE, "Command failed: " + text);
    ShowMessageBox(text, MB_OK | MB_ICONERROR);
    return true;
}

void CCADApp::InstallIdleWakeUp()
{
    auto wake = [] { wxWakeUpIdle(); };
    CUIThreadTaskQueue::GetInstance().SetWakeUpCallback(wake);
    CEventManager::GetInstance().SetWakeUpCallback(wake);
}

void CCADApp::RemoveIdleWakeUp()
{
    CUIThreadTaskQueue::GetInstance().SetWakeUpCallback({});
    CEventManager::GetInstance().SetWakeUpCallback({});
}

bool CCADApp::RunIdleWork()
{
    MarkUIThread();
    ProcessIdleQueues();
    return CUIThreadTaskQueue::GetInstance().GetPendingCount() > 0 ||
           CEventManager::GetInstance().GetPendingCount() > 0;
}

void CCADApp::OnIdle(wxIdleEvent& event)
{
    ReleaseCancelInput();
    if (RunIdleWork())
        event.RequestMore();
    event.Skip();
}

bool CCADApp::PumpWaitingMessages()
{
    if (!wxIsMainThread())
        return false;
    // User input stays queued until the operation is over; timers, paints,
    // window-manager requests and posted events are handled. Only the
    // working dialog's Cancel must be pressable meanwhile: held input would
    // reach it after the operation, when there is nothing left to stop.
    ReleaseCancelInput();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        if (LetCancelThrough())
            loop->YieldFor(wxEVT_CATEGORY_ALL);
        else
            loop->YieldFor(wxEVT_CATEGORY_ALL & ~wxEVT_CATEGORY_USER_INPUT);
    }
    // A filtered yield leaves the toolkit's own posted events alone (they
    // carry the program's messages); the user's input stays held above.
    ProcessPendingEvents();
    // Tasks may post tasks; a bounded number of rounds keeps a task that
    // always posts another from holding the caller forever.
    for (int round = 0; round < 16 && RunIdleWork(); ++round) {
    }
    return m_busy.IsClosePending();
}

bool CCADApp::LetCancelThrough()
{
    CDlgWorking* working = CWorkingProgress::Instance().GetWindow();
    if (!CProgressCancelScope::IsActive() || !working || !working->IsShown())
        return false;
    // Disabled windows drop the user's input, so only the dialog takes it;
    // kept for the whole operation, not toggled at every pump.
    if (!m_cancelDisabler)
        m_cancelDisabler = std::make_unique<wxWindowDisabler>(working);
    return true;
}

void CCADApp::ReleaseCancelInput()
{
    if (m_cancelDisabler && !CProgressCancelScope::IsActive())
        m_cancelDisabler.reset();
}

CLongOperation::CLongOperation() : m_app(dynamic_cast<CCADApp*>(wxApp::GetInstance())), m_disabler(nullptr)
{
    if (!m_app)
        return;
    m_app->m_busy.BeginOperation();
    m_disabler = new wxWindowDisabler(CWorkingProgress::Instance().GetWindow());
}

CLongOperation::~CLongOperation()
{
    if (!m_app)
        return;
    delete m_disabler;
    if (m_app->m_busy.EndOperation()) {
        // Closed from the idle work, after the operation's own stack is gone.
        CCADApp* app = m_app;
        RunOnUIThread([app] { app->OnDeferredClose(); });
    }
}
