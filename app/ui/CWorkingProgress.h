#pragma once
// The program's progress callbacks: any thread reports into the progress
// model; the UI thread brings the working dialog in line with it. A report
// from another thread never touches a window: it queues one refresh for the
// UI thread (reports coming faster than the UI thread runs are coalesced).

#include "app/shell/CProgressModel.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

class CDlgWorking;

class CWorkingProgress {
public:
    static CWorkingProgress& Instance();

    // The two callbacks; any thread.
    bool OnValue(ProgressMsg code, int value);
    bool OnText(ProgressMsg code, const std::string& text);

    // UI thread: creates, shows, hides, updates or destroys the dialog as
    // the model says.
    void Sync();

    // The dialog's window, null while there is none. UI thread.
    CDlgWorking* GetWindow() const { return m_window; }
    const CProgressModel& GetModel() const { return m_model; }

    // Makes the callbacks the installed progress callbacks, or removes them.
    void Install();
    void Uninstall();
    // Destroys the window and forgets the state (at exit).
    void Reset();

private:
    CWorkingProgress() = default;
    void Changed();
    // Lets the windows paint while work on the UI thread reports progress.
    void PaintWhileBusy();

    CProgressModel m_model;
    std::atomic<bool> m_syncQueued{false};
    CDlgWorking* m_window = nullptr;
    std::uint64_t m_shownGeneration = 0;
    std::chrono::steady_clock::time_point m_lastPaint{};
};
