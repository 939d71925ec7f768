/*
 * Exercises the event manager's queue and its handler registrations. Posted events wait for
 * DispatchPendingEvents while sent ones are delivered at once, and in both cases the handlers of
 * the event's class and of its bases run in registration order. Handlers log into the fixture's
 * call list, whose exact content the tests compare, and a counting event shows when queued events
 * are destroyed. Later tests remove handlers during delivery, let one throw, hand registrations on
 * and post from several threads.
 */
#include "Lumo_Basic/events/CEventManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts its destructions, to see that posted events are deleted once.
class CCountedEvent : public CGeoChangedEvent {
    KS_DECLARE_DYNAMIC(CCountedEvent)
public:
    explicit CCountedEvent(std::atomic<int>* deleted, int value = 0)
        : CGeoChangedEvent(0, 0, static_cast<std::uint64_t>(value)), m_deleted(deleted)
    {
    }
    ~CCountedEvent() override { ++*m_deleted; }
    std::atomic<int>* m_deleted;
};
// The runtime class is what makes the log show CCountedEvent and lets handlers registered for
// CGeoChangedEvent receive it.
KS_IMPLEMENT_DYNAMIC(CCountedEvent, CGeoChangedEvent)

class EventBus : public ::testing::Test {
protected:
    CEventManager bus;
    std::vector<std::string> calls;

    template <class E>
    std::uint32_t Record(const std::string& name)
    {
        // The log entry joins the handler's name with the runtime class of the event, so one
        // string shows both who was called and with what.
        return bus.AddHandler<E>([this, name](E* ev) {
            calls.push_back(name + ":" + ev->GetRuntimeClass()->m_lpszClassName);
        });
    }
};

TEST_F(EventBus, DeliversToHandlersOfTheClassAndItsBasesInRegistrationOrder)
{
    // Base and subclass handlers are interleaved on purpose: a bus that grouped handlers by class
    // would call A, C, B for the first event instead of A, B, C. B and D take sibling classes, so
    // B must stay silent for the curve event.
    Record<CCADEvent>("A");
    Record<CGeoChangedEvent>("B");
    Record<CCADEvent>("C");
    Record<CMDCurveChangedEvent>("D");

    bus.PostEvent(new CGeoChangedEvent(20, 0, 7));
    bus.PostEvent(new CCADEvent);
    bus.PostEvent(new CMDCurveChangedEvent(35, 1, 0));
    EXPECT_TRUE(calls.empty()) << "posting must not deliver";
    bus.DispatchPendingEvents();

    EXPECT_EQ(calls, (std::vector<std::string>{
                         "A:CGeoChangedEvent", "B:CGeoChangedEvent", "C:CGeoChangedEvent",
                         "A:CCADEvent", "C:CCADEvent",
                         "A:CMDCurveChangedEvent", "C:CMDCurveChangedEvent", "D:CMDCurveChangedEvent"}));
    EXPECT_EQ(bus.GetPendingCount(), 0u);
}

TEST_F(EventBus, MatchesTheClassNamedByThePosterAndDeletesEveryEvent)
{
    std::atomic<int> deleted{0};
    Record<CGeoChangedEvent>("geo");
    Record<CCountedEvent>("counted");

    // Posted as a plain CCADEvent: handlers of the subclasses do not see it.
    bus.PostEvent<CCADEvent>(new CCountedEvent(&deleted));
    // Posted as its own class: its base's handler sees it too.
    bus.PostEvent(new CCountedEvent(&deleted));
    // No handler at all for the manager's class: deleted without effect.
    CEventManager idle;
    idle.PostEvent(new CCountedEvent(&deleted));
    idle.DispatchPendingEvents();
    // Only the idle manager has dispatched so far; the two events posted to the fixture's bus are
    // still queued and alive.
    EXPECT_EQ(deleted, 1);

    bus.DispatchPendingEvents();
    // One entry per handler although two events were queued: the one posted as CCADEvent reached
    // neither handler, yet it is counted as deleted below.
    EXPECT_EQ(calls, (std::vector<std::string>{"geo:CCountedEvent", "counted:CCountedEvent"}));
    EXPECT_EQ(deleted, 3);

    // Events still queued when a manager goes are deleted with it.
    {
        CEventManager doomed;
        // Hands the event over as a unique_ptr, the other way to post; it too must be destroyed
        // exactly once.
        doomed.PostEvent(std::make_unique<CCountedEvent>(&deleted));
    }
    EXPECT_EQ(deleted, 4);
}

TEST_F(EventBus, SendDeliversAtOnceAndLeavesTheEventToTheCaller)
{
    Record<CCADEvent>("all");
    SSelectionIdent seen;
    int kind = -1, objectKind = -1, documentId = -1;
    // The fields are copied out because the bus builds this event itself from the ident, so the
    // test has no event of its own to look at afterwards.
    bus.AddHandler<CSelectionEvent>([&](CSelectionEvent* ev) {
        seen = ev->m_ident;
        kind = ev->GetEventKind();
        objectKind = ev->GetObjectKind();
        documentId = ev->GetDocumentId();
    });

    SSelectionIdent ident;
    ident.kind = SELKIND_MASSDIS_CURVE;
    ident.documentId = 3;
    ident.objectId = 42;
    bus.SendEvent<CSelectionEvent>(ident);
    EXPECT_EQ(seen.objectId, 42);
    EXPECT_EQ(seen.documentId, 3u);
    EXPECT_EQ(kind, 8);
    EXPECT_EQ(objectKind, 0);
    // The event's own document id is separate from the one in its ident: it stays 0 here while the
    // ident carries 3.
    EXPECT_EQ(documentId, 0);

    // This event lives on the stack, so a bus that deleted sent events would corrupt memory here.
    CMDCurveChangedEvent curve(38, 5, 9);
    bus.SendEvent(curve);
    curve.m_curveId = 10; // still the caller's and alive
    EXPECT_EQ(calls, (std::vector<std::string>{"all:CSelectionEvent", "all:CMDCurveChangedEvent"}));
    EXPECT_EQ(bus.GetPendingCount(), 0u);
}

TEST_F(EventBus, IdsCountOnAcrossRemovalsAndRemovalKeepsOrder)
{
    EXPECT_EQ(Record<CCADEvent>("first"), 0u);
    EXPECT_EQ(Record<CCADEvent>("second"), 1u);
    bus.RemoveHandler(0u);
    // Id 0 is free again but is not reused, so a stale id can't remove a handler that was added
    // later.
    EXPECT_EQ(Record<CCADEvent>("third"), 2u);
    bus.RemoveHandler(99u);                   // unknown id: nothing
    bus.RemoveHandler(SEventRegistration{});  // empty registration: nothing
    bus.SendEvent<CCADEvent>();
    EXPECT_EQ(calls, (std::vector<std::string>{"second:CCADEvent", "third:CCADEvent"}));
}

TEST_F(EventBus, ChangesDuringADispatchFollowTheSnapshotRules)
{
    std::uint32_t late = 0;
    bool added = false;
    // The added flag limits this to the first call; otherwise each event would register another
    // handler and post another event.
    bus.AddHandler<CCADEvent>([&](CCADEvent*) {
        calls.push_back("adder");
        if (!added) {
            added = true;
            late = Record<CCADEvent>("late");
            bus.PostEvent(new CCADEvent); // waits for the next dispatch
        }
    });
    bus.PostEvent(new CCADEvent);
    bus.PostEvent(new CCADEvent);
    bus.DispatchPendingEvents();
    // The late handler was added during the first event but misses the second one as well: the
    // handler list is fixed for the whole dispatch, not per event. The event posted by the handler
    // stays pending for the same reason.
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "adder"}));
    EXPECT_EQ(bus.GetPendingCount(), 1u);

    calls.clear();
    bus.DispatchPendingEvents();
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "late:CCADEvent"}));
    (void)late;
}

// A receiver of the kind the views and pages are.
struct CView : CEventReceiver<CView> {
    // The log is held by reference, so it must outlive the view; in these tests it is the
    // fixture's call list.
    CView(CEventManager& bus, std::vector<std::string>& log, std::string name)
        : CEventReceiver<CView>(bus), m_log(log), m_name(std::move(name))
    {
        // A CGeoChangedEvent matches both handlers, and this order makes OnGeo run before OnAny.
        AddManagedHandler(&CView::OnGeo);
        AddManagedHandler(&CView::OnAny);
    }
    void OnGeo(CGeoChangedEvent* ev) { m_log.push_back(m_name + " geo " + std::to_string(ev->m_uid)); }
    void OnAny(CCADEvent*) { m_log.push_back(m_name + " any"); }
    std::vector<std::string>& m_log;
    std::string m_name;
};

TEST_F(EventBus, ADyingReceiverTakesItsHandlersAlong)
{
    auto view = std::make_unique<CView>(bus, calls, "v");
    EXPECT_EQ(bus.GetHandlerCount(), 2u);
    bus.PostEvent(new CGeoChangedEvent(20, 0, 5));
    view.reset();
    EXPECT_EQ(bus.GetHandlerCount(), 0u);
    bus.DispatchPendingEvents(); // posted before, dispatched after: no call
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventBus, AReceiverDestroyedDuringADispatchIsNotCalledAgain)
{
    // Declared before killer, so killer is destroyed first and its handler is gone before the
    // pointer it captures by reference.
    std::unique_ptr<CView> victim;
    // Registered before the victim: it destroys the victim while the
    // snapshot of this dispatch still lists the victim's handlers.
    auto killer = bus.AddScopedHandler<CGeoChangedEvent>([&](CGeoChangedEvent*) {
        calls.push_back("killer");
        victim.reset();
    });
    victim = std::make_unique<CView>(bus, calls, "victim");
    bus.PostEvent(new CGeoChangedEvent(20, 0, 1));
    // The second event checks that the victim stays uncalled for the rest of the dispatch, not
    // just for the event that destroyed it; resetting the empty pointer again does nothing.
    bus.PostEvent(new CGeoChangedEvent(20, 0, 2));
    bus.DispatchPendingEvents();
    // Calling the victim's handlers now would touch freed memory.
    EXPECT_EQ(calls, (std::vector<std::string>{"killer", "killer"}));

    // Same with a send, and a handler that removes itself.
    calls.clear();
    SEventRegistration self;
    // The lambda captures self by reference, so it sees the registration assigned here and can
    // drop it while its own call is still running.
    self = bus.AddScopedHandler<CCADEvent>([&](CCADEvent*) {
        calls.push_back("once");
        self.Reset();
    });
    bus.SendEvent<CCADEvent>();
    bus.SendEvent<CCADEvent>();
    EXPECT_EQ(calls, (std::vector<std::string>{"once"}));
}

TEST_F(EventBus, RegistrationRecordsHandOnAndRemoveOnce)
{
    SEventRegistration a = bus.AddScopedHandler<CCADEvent>([&](CCADEvent*) { calls.push_back("a"); });
    // Moving transfers the duty to remove the handler. The source becomes empty, so its destructor
    // leaves the handler registered.
    SEventRegistration b = std::move(a);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_FALSE(b.IsEmpty());
    bus.SendEvent<CCADEvent>();
    {
        // The inner scope ends c, the last owner, and with it the handler; a and b are empty by
        // then and remove nothing later.
        SEventRegistration c = std::move(b);
    }
    EXPECT_EQ(bus.GetHandlerCount(), 0u);
    bus.SendEvent<CCADEvent>();
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));

    // A registration of another manager leaves this one's handler alone.
    CEventManager other;
    SEventRegistration foreign = other.AddScopedHandler<CCADEvent>([](CCADEvent*) {});
    std::uint32_t mine = Record<CCADEvent>("mine");
    ASSERT_EQ(foreign.GetId(), 0u);
    ASSERT_NE(mine, 0u);
    // The id is valid on this bus but the registration names the other manager, so matching by id
    // alone would remove the wrong handler. Ids count per manager: foreign has 0 there, while mine
    // is 1 here.
    bus.RemoveHandler(SEventRegistration(&other, mine));
    EXPECT_EQ(bus.GetHandlerCount(), 1u);
}

TEST_F(EventBus, AThrowingHandlerDoesNotStopTheOthers)
{
    std::atomic<int> deleted{0};
    // Registered first, so that the recording handler can only run if the bus goes on after the
    // exception, for each of the two events.
    bus.AddHandler<CCADEvent>([](CCADEvent*) { throw std::runtime_error("boom"); });
    Record<CCADEvent>("after");
    bus.PostEvent(new CCountedEvent(&deleted));
    bus.PostEvent(new CCountedEvent(&deleted));
    bus.DispatchPendingEvents();
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(deleted, 2);
}

TEST_F(EventBus, WakeUpCallbackRunsOnEveryPost)
{
    int wakeUps = 0;
    // The callback captures a local by reference, so nothing may post to the bus once this test
    // body has returned.
    bus.SetWakeUpCallback([&] { ++wakeUps; });
    bus.PostEvent(new CCADEvent);
    bus.PostEvent(new CGlobalSettingChangedEvent);
    EXPECT_EQ(wakeUps, 2);
    bus.DispatchPendingEvents();
}

// Several threads post while the UI thread dispatches: every event arrives
// once, and the events of one thread arrive in their posting order.
TEST(EventBusThreads, PostingFromManyThreadsLosesAndDuplicatesNothing)
{
    constexpr int threads = 8, perThread = 2000;
    CEventManager bus;
    std::vector<std::vector<int>> seen(threads);
    std::atomic<int> deleted{0};
    // The event carries the thread number as object kind and the loop counter as index. Handlers
    // run only on the dispatching thread, so seen needs no lock.
    bus.AddHandler<CFinishedPartChangedEvent>([&](CFinishedPartChangedEvent* ev) {
        seen[ev->m_objectKind].push_back(ev->m_index);
    });

    std::atomic<int> running{threads};
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                bus.PostEvent(new CFinishedPartChangedEvent(t, 0, i));
                if (i % 3 == 0)
                    bus.PostEvent(new CCountedEvent(&deleted, i));
            }
            --running;
        });
    while (running > 0)
        bus.DispatchPendingEvents();
    for (auto& p : posters)
        p.join();
    // Events posted after the loop's last dispatch but before running reached 0 are still queued,
    // so one more dispatch is needed after the joins.
    bus.DispatchPendingEvents();

    for (int t = 0; t < threads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(perThread)) << t;
        for (int i = 0; i < perThread; ++i)
            ASSERT_EQ(seen[t][i], i) << t;
    }
    // Counted events go out for i = 0, 3, ... 1998, that is (2000 + 2) / 3 = 667 per thread and
    // 5336 in all. They have no handler here and must still be deleted.
    EXPECT_EQ(deleted, threads * ((perThread + 2) / 3));
}

} // namespace
