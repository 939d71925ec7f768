#include "app/ui/CWorkingProgress.h"

#include "app/ui/CDlgWorking.h"

#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/log/Progress.h"

#include <wx/evtloop.h>
#include <wx/thread.h>

CWorkingProgress& CWorkingProgress::Instance()
{
    static CWorkingProgress* instance = new CWorkingProgress;
    return *instance;
}

bool CWorkingProgress::OnValue(ProgressMsg code, int value)
{
    const bool handled = m_model.OnValue(code, value);
    if (handled)
        Changed();
    return handled;
}

bool CWorkingProgress::OnText(ProgressMsg code, const std::string& text)
{
    const bool handled = m_model.OnText(code, text);
    if (handled)
        Changed();
    return handled;
}

void CWorkingProgress::Changed()
{
    if (wxIsMainThread()) {
        Sync();
        PaintWhileBusy();
        return;
    }
    // One refresh in the queue is enough: it shows the newest state.
    if (!m_syncQueued.exchange(true))
        RunOnUIThread([this] { Sync(); });
}

void CWorkingProgress::PaintWhileBusy()
{
    // Work that runs on the UI thread without pumping (the derivation of a
    // mass distribution) would leave the dialog unpainted and the window
    // frozen until its end. Paints and window-manager requests only, a few
    // times a second: no input, no timers, no queued tasks run in between.
    if (!m_window || !m_window->IsShown())
        return;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop || loop->IsYielding())
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastPaint < std::chrono::milliseconds(100))
        return;
    m_lastPaint = now;
    loop->YieldFor(wxEVT_CATEGORY_UI);
}

void CWorkingProgress::Sync()
{
    m_syncQueued = false;
    const CProgressModel::SSnapshot s = m_model.GetSnapshot();
    if (s.generation == m_shownGeneration && (m_window != nullptr) == (s.window != CProgressModel::EWindow::None))
        return;
    m_shownGeneration = s.generation;
    if (s.window == CProgressModel::EWindow::None) {
        if (m_window) {
            m_window->Destroy();
            m_window = nullptr;
        }
        return;
    }
    if (!m_window)
        m_window = new CDlgWorking(nullptr); // no parent: it outlives any frame
    m_window->ShowSnapshot(s);
    const bool shown = s.window == CProgressModel::EWindow::Shown;
    if (m_window->IsShown() != shown)
        m_window->Show(shown);
}

void CWorkingProgress::Install()
{
    SetProgressValueCallback([this](ProgressMsg code, int value) { return OnValue(code, value); });
    SetProgressTextCallback([this](ProgressMsg code, const std::string& text) { return OnText(code, text); });
}

void CWorkingProgress::Uninstall()
{
    SetProgressValueCallback({});
    SetProgressTextCallback({});
}

void CWorkingProgress::Reset()
{
    OnValue(PROGRESS_END, 0);
    Sync();
}
