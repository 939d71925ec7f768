#include "Lumo_Basic/events/UIThreadTasks.h"

#include "Lumo_Basic/events/CEventManager.h"
#include "Lumo_Basic/log/Log.h"

#include <exception>
#include <string>

CUIThreadTaskQueue& CUIThreadTaskQueue::GetInstance()
{
    static CUIThreadTaskQueue* instance = new CUIThreadTaskQueue;
    return *instance;
}

void CUIThreadTaskQueue::MarkUIThread()
{
    m_uiThread.store(std::this_thread::get_id());
}

bool CUIThreadTaskQueue::IsUIThread() const
{
    return m_uiThread.load() == std::this_thread::get_id();
}

std::size_t CUIThreadTaskQueue::GetPendingCount() const
{
    std::lock_guard lock(m_lock);
    return m_tasks.size();
}

namespace {

// An exception leaving a task must neither skip the tasks after it nor reach
// the toolkit's idle loop.
void RunGuarded(const CUIThreadTaskQueue::Task& task)
{
    try {
        task();
    } catch (const std::exception& e) {
        WriteLog(LOG_SEVERE, std::string("UI thread task failed: ") + e.what());
    } catch (...) {
        WriteLog(LOG_SEVERE, "UI thread task failed.");
    }
}

} // namespace

void CUIThreadTaskQueue::RunOnUIThread(Task task)
{
    if (!task)
        return;
    // Only the UI thread sets and clears the flag, so on the UI thread the
    // test cannot change under us; other threads fail the thread test.
    if (m_draining.load() && IsUIThread()) {
        RunGuarded(task);
        return;
    }
    std::function<void()> wakeUp;
    {
        std::lock_guard lock(m_lock);
        m_tasks.push_back(std::move(task));
        wakeUp = m_wakeUp;
    }
    if (wakeUp)
        wakeUp();
}

void CUIThreadTaskQueue::SetWakeUpCallback(std::function<void()> callback)
{
    std::lock_guard lock(m_lock);
    m_wakeUp = std::move(callback);
}

void CUIThreadTaskQueue::Drain()
{
    m_uiThread.store(std::this_thread::get_id());
    std::vector<Task> taken;
    bool outerDrain;
    {
        std::lock_guard lock(m_lock);
        outerDrain = m_draining.exchange(true);
        taken.swap(m_tasks);
    }
    // Restored however the drain ends, or tasks from the UI thread would run
    // at once forever after. A task may open a modal loop whose idle calls
    // drain again; the outer drain goes on as a drain when that one ends.
    struct RestoreFlag {
        std::atomic<bool>& flag;
        bool value;
        ~RestoreFlag() { flag.store(value); }
    } restore{m_draining, outerDrain};
    for (const Task& task : taken)
        RunGuarded(task);
}

void RunOnUIThread(std::function<void()> task)
{
    CUIThreadTaskQueue::GetInstance().RunOnUIThread(std::move(task));
}

void DrainUIThreadTasks()
{
    CUIThreadTaskQueue::GetInstance().Drain();
}

void MarkUIThread()
{
    CUIThreadTaskQueue::GetInstance().MarkUIThread();
}

bool IsUIThread()
{
    return CUIThreadTaskQueue::GetInstance().IsUIThread();
}

void ProcessIdleQueues()
{
    DrainUIThreadTasks();
    CEventManager::GetInstance().DispatchPendingEvents();
}
