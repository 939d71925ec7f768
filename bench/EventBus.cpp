// Cost of posting and dispatching events, and of the UI-thread task list.
#include "Lumo_Basic/events/CEventManager.h"
#include "Lumo_Basic/events/UIThreadTasks.h"

#include <benchmark/benchmark.h>

#include <vector>

static void PostAndDispatch(benchmark::State& state)
{
    CEventManager bus;
    // Declared after the bus and so destroyed before it: the registrations last through the loop
    // and end while the bus still exists.
    std::vector<SEventRegistration> regs;
    long delivered = 0;
    for (int i = 0; i < state.range(0); ++i)
        regs.push_back(bus.AddScopedHandler<CCADEvent>([&](CCADEvent*) { ++delivered; }));
    regs.push_back(bus.AddScopedHandler<CMDCurveChangedEvent>([&](CMDCurveChangedEvent*) { ++delivered; }));
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            bus.PostEvent(new CGeoChangedEvent(20, 0, static_cast<std::uint64_t>(i)));
        bus.DispatchPendingEvents();
    }
    benchmark::DoNotOptimize(delivered);
    // Counts posted events, not handler calls, so the row with 128 handlers still reports 100
    // items per round.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(PostAndDispatch)->Arg(1)->Arg(16)->Arg(128);

static void QueueAndDrainTasks(benchmark::State& state)
{
    CUIThreadTaskQueue queue;
    long ran = 0;
    for (auto _ : state) {
        // Tasks are queued and drained on the same thread, so the row shows the queue's cost
        // without contention between threads.
        for (int i = 0; i < 100; ++i)
            queue.RunOnUIThread([&ran] { ++ran; });
        queue.Drain();
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(QueueAndDrainTasks);
