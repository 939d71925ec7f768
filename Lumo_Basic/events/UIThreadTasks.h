#pragma once
// Function objects that any thread hands to the UI thread.
//
// The UI thread drains the list at idle, before it dispatches the posted
// events. A task handed over by the UI thread while it drains runs at once,
// inside the call; every other task (also one from the UI thread outside the
// drain) waits for the next drain. A queued task calls the wake-up callback
// the application installed, so the next drain comes at once; the
// application's idle timer keeps drains coming without one.

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CUIThreadTaskQueue {
public:
    using Task = std::function<void()>;

    CUIThreadTaskQueue() = default;
    CUIThreadTaskQueue(const CUIThreadTaskQueue&) = delete;
    CUIThreadTaskQueue& operator=(const CUIThreadTaskQueue&) = delete;

    // The one queue of the process; never destroyed.
    static CUIThreadTaskQueue& GetInstance();

    void RunOnUIThread(Task task);
    // UI thread, at idle: records the calling thread as the UI thread and
    // runs every task queued so far, in posting order.
    void Drain();

    // Records the calling thread as the UI thread before the first drain, so
    // that start-up can already be told apart from worker threads.
    void MarkUIThread();
    // True on the thread that drained last or was marked (false before).
    bool IsUIThread() const;
    bool IsDraining() const { return m_draining.load(); }
    std::size_t GetPendingCount() const;

    // Called (outside the lock, on the posting thread) after a task was
    // queued; empty by default. Installed at start-up.
    void SetWakeUpCallback(std::function<void()> callback);

private:
    std::vector<Task> m_tasks;
    mutable std::mutex m_lock; // held only to append or to take the list out
    std::atomic<bool> m_draining{false};
    std::atomic<std::thread::id> m_uiThread{};
    std::function<void()> m_wakeUp; // guarded by m_lock
};

// The process-wide queue.
void RunOnUIThread(std::function<void()> task);
void DrainUIThreadTasks();
bool IsUIThread();
void MarkUIThread();

// One idle call's worth of work, in the application's order: the task list
// first, then the posted events.
void ProcessIdleQueues();
