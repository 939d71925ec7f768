#pragma once
// The process-wide event bus.
//
// Handlers register per event class and receive every event whose class is
// that class or derives from it, in registration order. Events are posted
// (queued from any thread, delivered on the UI thread at idle by
// DispatchPendingEvents, then deleted) or sent (delivered at once on the
// calling thread). Matching uses the class the poster names (E), not the
// dynamic class of the object.
//
// A handler removed while a dispatch or a send is running is not called
// again, not even for the remaining events of that run: its owner may be
// gone. A handler added meanwhile waits for the next run.

#include "Lumo_Basic/events/CCADEvent.h"

#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

class CEventManager;

struct SEventHandlerEntry {
    std::uint32_t id;
    const CRuntimeClass* eventClass;
    std::function<void(CCADEvent*)> handler;
    // Set by RemoveHandler; a running dispatch skips the entry from then on.
    std::atomic<bool> removed{false};
};

// One registration {manager, handler id}. Move-only: moving hands the
// registration on; destroying a record that still holds one removes the
// handler.
class SEventRegistration {
public:
    SEventRegistration() = default;
    SEventRegistration(CEventManager* manager, std::uint32_t id) : m_manager(manager), m_id(id) {}
    SEventRegistration(SEventRegistration&& other) noexcept
        : m_manager(std::exchange(other.m_manager, nullptr)), m_id(other.m_id)
    {
    }
    SEventRegistration& operator=(SEventRegistration&& other) noexcept;
    SEventRegistration(const SEventRegistration&) = delete;
    SEventRegistration& operator=(const SEventRegistration&) = delete;
    ~SEventRegistration() { Reset(); }

    // Removes the handler now; the record is empty afterwards.
    void Reset();
    bool IsEmpty() const { return m_manager == nullptr; }
    CEventManager* GetManager() const { return m_manager; }
    std::uint32_t GetId() const { return m_id; }

private:
    CEventManager* m_manager = nullptr;
    std::uint32_t m_id = 0;
};

template <class E>
concept CADEventClass = std::derived_from<E, CCADEvent>;

class CEventManager {
public:
    CEventManager() = default;
    // Deletes the events still queued.
    ~CEventManager();
    CEventManager(const CEventManager&) = delete;
    CEventManager& operator=(const CEventManager&) = delete;

    // The one instance of the process. It is never destroyed, so receivers
    // that outlive main can still unregister.
    static CEventManager& GetInstance();

    // Registers a handler for E (a callable taking E*); returns its id.
    // Ids count from 0 and are never reused. UI thread.
    template <CADEventClass E, class F>
    std::uint32_t AddHandler(F&& callable)
    {
        return AddEntry(E::GetThisClass(),
                        [f = std::forward<F>(callable)](CCADEvent* ev) mutable {
                            std::invoke(f, static_cast<E*>(ev));
                        });
    }
    // As AddHandler, the registration handed back as a record that removes
    // the handler when it is destroyed.
    template <CADEventClass E, class F>
    [[nodiscard]] SEventRegistration AddScopedHandler(F&& callable)
    {
        return SEventRegistration(this, AddHandler<E>(std::forward<F>(callable)));
    }

    // Removes the handler with that id, keeping the order of the others;
    // nothing when the id is unknown.
    void RemoveHandler(std::uint32_t id);
    // Nothing for an empty registration or one of another manager.
    void RemoveHandler(const SEventRegistration& registration);

    // Takes ownership of an event allocated with new; any thread.
    template <CADEventClass E>
    void PostEvent(E* event)
    {
        Enqueue(E::GetThisClass(), std::unique_ptr<CCADEvent>(event));
    }
    template <CADEventClass E>
    void PostEvent(std::unique_ptr<E> event)
    {
        Enqueue(E::GetThisClass(), std::unique_ptr<CCADEvent>(std::move(event)));
    }

    // Delivers the event at once on the calling thread; it stays the caller's.
    template <CADEventClass E>
    void SendEvent(E& event)
    {
        Deliver(E::GetThisClass(), &event, Snapshot());
    }
    template <CADEventClass E>
    void SendEvent(E&& event)
    {
        SendEvent<E>(static_cast<E&>(event));
    }
    // Builds an E from the arguments and sends it, e.g.
    // SendEvent<CSelectionEvent>(ident).
    template <CADEventClass E, class... Args>
        requires(!(sizeof...(Args) == 1 && (std::derived_from<std::remove_cvref_t<Args>, E> && ...)))
    void SendEvent(Args&&... args)
    {
        E event(std::forward<Args>(args)...);
        SendEvent<E>(event);
    }

    // UI thread, at idle: delivers and deletes every queued event.
    void DispatchPendingEvents();

    // Called (outside the lock) after every post, when set; the application
    // may use it to wake its idle processing. Empty by default.
    void SetWakeUpCallback(std::function<void()> callback);

    // Numbers, for tests and diagnostics.
    std::size_t GetHandlerCount() const;
    std::size_t GetPendingCount() const;

private:
    using EntryPtr = std::shared_ptr<SEventHandlerEntry>;
    struct SQueued {
        const CRuntimeClass* eventClass;
        std::unique_ptr<CCADEvent> event;
    };

    std::uint32_t AddEntry(const CRuntimeClass* eventClass, std::function<void(CCADEvent*)> handler);
    void Enqueue(const CRuntimeClass* eventClass, std::unique_ptr<CCADEvent> event);
    std::vector<EntryPtr> Snapshot() const;
    static void Deliver(const CRuntimeClass* eventClass, CCADEvent* event,
                        const std::vector<EntryPtr>& handlers);

    // Handler list, in registration order. Registered and removed on the UI
    // thread; the lock only keeps a copy taken elsewhere consistent.
    std::vector<EntryPtr> m_handlers;
    std::uint32_t m_nextId = 0;
    mutable std::mutex m_handlerLock;

    std::vector<SQueued> m_queue;
    mutable std::mutex m_queueLock;
    std::function<void()> m_wakeUp;
};

// A base for receivers of type T: keeps the registrations of T's member
// handlers and removes them all when the receiver is destroyed.
template <class T>
class CEventReceiver {
public:
    explicit CEventReceiver(CEventManager& manager = CEventManager::GetInstance()) : m_manager(&manager) {}
    CEventReceiver(const CEventReceiver&) = delete;
    CEventReceiver& operator=(const CEventReceiver&) = delete;
    ~CEventReceiver() = default; // the records remove the handlers

    // Registers member function `handler` of the owner for events of class E.
    template <CADEventClass E>
    std::uint32_t AddManagedHandler(void (T::*handler)(E*))
    {
        T* owner = static_cast<T*>(this);
        std::uint32_t id = m_manager->AddHandler<E>([owner, handler](E* ev) { (owner->*handler)(ev); });
        m_registrations.emplace_back(m_manager, id);
        return id;
    }
    // Removes every handler of this receiver now.
    void RemoveManagedHandlers() { m_registrations.clear(); }

    CEventManager& GetEventManager() const { return *m_manager; }

private:
    CEventManager* m_manager;
    std::vector<SEventRegistration> m_registrations;
};
