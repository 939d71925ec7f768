/*
 * Keeps two separately locked lists, handlers and queued events, and brings them together in
 * Deliver. A post appends to the queue and calls the wake-up callback; a dispatch takes the whole
 * queue and runs it against a copy of the handler list. A send skips the queue but uses the same
 * copy and delivery. Handlers and callbacks run with neither lock held, so they may post, register
 * or remove freely.
 */
#include "Lumo_Basic/events/CEventManager.h"

#include "Lumo_Basic/log/Log.h"

#include <algorithm>
#include <exception>

SEventRegistration& SEventRegistration::operator=(SEventRegistration&& other) noexcept
{
    // Without this test a self-move would remove the handler that the record is meant to keep.
    if (this != &other) {
        Reset();
        m_manager = std::exchange(other.m_manager, nullptr);
        m_id = other.m_id;
    }
    return *this;
}

void SEventRegistration::Reset()
{
    // The record is emptied before the removal, so a second Reset, or the destructor after it,
    // finds null and does nothing.
    if (CEventManager* manager = std::exchange(m_manager, nullptr))
        manager->RemoveHandler(m_id);
}

CEventManager::~CEventManager() = default;

CEventManager& CEventManager::GetInstance()
{
    static CEventManager* instance = new CEventManager;
    return *instance;
}

std::uint32_t CEventManager::AddEntry(const CRuntimeClass* eventClass,
                                      std::function<void(CCADEvent*)> handler)
{
    auto entry = std::make_shared<SEventHandlerEntry>();
    entry->eventClass = eventClass;
    entry->handler = std::move(handler);
    std::lock_guard lock(m_handlerLock);
    entry->id = m_nextId++;
    m_handlers.push_back(std::move(entry));
    return m_handlers.back()->id;
}

void CEventManager::RemoveHandler(std::uint32_t id)
{
    EntryPtr removed;
    {
        std::lock_guard lock(m_handlerLock);
        auto it = std::find_if(m_handlers.begin(), m_handlers.end(),
                               [id](const EntryPtr& e) { return e->id == id; });
        if (it == m_handlers.end())
            return;
        (*it)->removed = true;
        // Running deliveries may still hold this entry in their copy of the list, which is why it
        // is flagged as well as erased.
        removed = std::move(*it);
        m_handlers.erase(it);
    }
    // `removed` may hold the last reference to the handler and with it to
    // captured state; let it go outside the lock.
}

void CEventManager::RemoveHandler(const SEventRegistration& registration)
{
    if (registration.GetManager() == this)
        RemoveHandler(registration.GetId());
}

void CEventManager::Enqueue(const CRuntimeClass* eventClass, std::unique_ptr<CCADEvent> event)
{
    if (!event)
        return;
    std::function<void()> wakeUp;
    {
        std::lock_guard lock(m_queueLock);
        m_queue.push_back({eventClass, std::move(event)});
        // Copied under the lock but called after it is released: the mutex is not recursive, so a
        // callback that posts or asks for the pending count would otherwise deadlock.
        wakeUp = m_wakeUp;
    }
    if (wakeUp)
        wakeUp();
}

std::vector<CEventManager::EntryPtr> CEventManager::Snapshot() const
{
    std::lock_guard lock(m_handlerLock);
    // Copies the shared pointers, not the entries: a handler that removes itself stays alive until
    // its call returns, and the removed flag is seen through every copy.
    return m_handlers;
}

void CEventManager::Deliver(const CRuntimeClass* eventClass, CCADEvent* event,
                            const std::vector<EntryPtr>& handlers)
{
    for (const EntryPtr& entry : handlers) {
        // The flag is read just before each call, so a handler removed by an earlier one in this
        // loop is skipped.
        if (entry->removed || !eventClass->IsDerivedFrom(entry->eventClass))
            continue;
        // An exception must not cut the delivery short for the other
        // handlers, nor escape into the idle loop of the toolkit.
        try {
            entry->handler(event);
        } catch (const std::exception& e) {
            WriteLog(LOG_SEVERE, std::string("Event handler failed: ") + e.what());
        } catch (...) {
            WriteLog(LOG_SEVERE, "Event handler failed.");
        }
    }
}

void CEventManager::DispatchPendingEvents()
{
    std::vector<SQueued> taken;
    std::vector<EntryPtr> handlers;
    {
        std::lock_guard lock(m_queueLock);
        // Takes m_handlerLock while holding m_queueLock; code that needs both must keep this order
        // to avoid a deadlock.
        handlers = Snapshot();
        // Events posted by handlers land in the emptied queue and wait for the next dispatch, so
        // handlers that post again cannot keep this loop running forever.
        taken.swap(m_queue);
    }
    for (SQueued& queued : taken) {
        Deliver(queued.eventClass, queued.event.get(), handlers);
        // Frees each event before the next is delivered; a handler must not keep the pointer.
        queued.event.reset();
    }
}

void CEventManager::SetWakeUpCallback(std::function<void()> callback)
{
    std::lock_guard lock(m_queueLock);
    m_wakeUp = std::move(callback);
}

std::size_t CEventManager::GetHandlerCount() const
{
    std::lock_guard lock(m_handlerLock);
    return m_handlers.size();
}

std::size_t CEventManager::GetPendingCount() const
{
    std::lock_guard lock(m_queueLock);
    return m_queue.size();
}
