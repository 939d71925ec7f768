/*
 * Exercises the queue that brings tasks from any thread to the thread that drains it. A task
 * posted outside a drain waits for the next one, in posting order; during a drain, the UI thread's
 * own posts run at once while those of other threads wait. The last test uses the process-wide
 * functions to check the order of tasks and events; the others each build their own queue.
 */
#include "Lumo_Basic/events/UIThreadTasks.h"

#include "Lumo_Basic/events/CEventManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(UIThreadTasks, QueuedTasksRunAtTheNextDrainInPostingOrder)
{
    CUIThreadTaskQueue queue;
    std::vector<std::string> log;
    // A new queue knows no UI thread yet; the first Drain makes the calling thread the UI thread.
    EXPECT_FALSE(queue.IsUIThread());
    // Outside a drain even the UI thread queues.
    queue.RunOnUIThread([&] { log.push_back("a"); });
    queue.RunOnUIThread([&] { log.push_back("b"); });
    EXPECT_TRUE(log.empty());
    queue.Drain();
    EXPECT_TRUE(queue.IsUIThread());
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));

    queue.RunOnUIThread([&] { log.push_back("c"); });
    EXPECT_EQ(log.size(), 2u);
    queue.Drain();
    EXPECT_EQ(log.back(), "c");
    queue.RunOnUIThread({}); // an empty task is no task
    EXPECT_EQ(queue.GetPendingCount(), 0u);
}

TEST(UIThreadTasks, AQueuedTaskWakesTheUIThreadARunOneDoesNot)
{
    CUIThreadTaskQueue queue;
    std::atomic<int> wakes{0};
    queue.SetWakeUpCallback([&wakes] { ++wakes; });
    std::thread([&queue] { queue.RunOnUIThread([] {}); }).join();
    EXPECT_EQ(wakes, 1);
    // A task the UI thread posts while draining runs at once: nothing to wake.
    queue.RunOnUIThread([&queue] { queue.RunOnUIThread([] {}); });
    // The second wake-up comes from the outer task, queued outside a drain. The inner one runs
    // inside the drain and adds none.
    EXPECT_EQ(wakes, 2);
    queue.Drain();
    EXPECT_EQ(wakes, 2);
    queue.SetWakeUpCallback({});
    queue.RunOnUIThread([] {});
    EXPECT_EQ(wakes, 2);
}

TEST(UIThreadTasks, DuringTheDrainTheUIThreadRunsAtOnceOtherThreadsQueue)
{
    CUIThreadTaskQueue queue;
    std::vector<std::string> log;
    queue.RunOnUIThread([&] {
        log.push_back("outer begin");
        queue.RunOnUIThread([&] { log.push_back("inner"); });
        std::thread worker([&] { queue.RunOnUIThread([&] { log.push_back("from worker"); }); });
        // Joining inside the task works only because a worker's post returns without waiting for
        // the UI thread.
        worker.join();
        log.push_back("outer end");
    });
    queue.RunOnUIThread([&] { log.push_back("second"); });
    queue.Drain();
    // The worker's task was queued before this drain ended and is still left out: a drain runs
    // only what was queued when it began.
    EXPECT_EQ(log, (std::vector<std::string>{"outer begin", "inner", "outer end", "second"}));
    EXPECT_FALSE(queue.IsDraining());

    queue.Drain();
    EXPECT_EQ(log.back(), "from worker");
}

TEST(UIThreadTasks, AThrowingTaskNeitherSkipsTheRestNorLeavesTheDrainOpen)
{
    CUIThreadTaskQueue queue;
    std::vector<std::string> log;
    queue.RunOnUIThread([] { throw std::runtime_error("boom"); });
    queue.RunOnUIThread([&] { log.push_back("after"); });
    queue.Drain();
    EXPECT_EQ(log, (std::vector<std::string>{"after"}));
    EXPECT_FALSE(queue.IsDraining());
    // If the exception had left the drain open, this task would run at once and the log would hold
    // two entries.
    queue.RunOnUIThread([&] { log.push_back("next idle"); });
    EXPECT_EQ(log.size(), 1u);
}

TEST(UIThreadTasks, ANestedDrainLeavesTheOuterDrainGoing)
{
    // A task may run a modal loop whose idle calls drain again.
    CUIThreadTaskQueue queue;
    std::vector<std::string> log;
    queue.RunOnUIThread([&] {
        // The inner drain must not end the draining state on return, or the next post would be
        // queued and missing from the log.
        queue.Drain();
        queue.RunOnUIThread([&] { log.push_back("still at once"); });
        log.push_back("after");
    });
    queue.Drain();
    EXPECT_EQ(log, (std::vector<std::string>{"still at once", "after"}));
}

TEST(UIThreadTasks, ManyThreadsPostWhileTheUIThreadDrains)
{
    constexpr int threads = 8, perThread = 2000;
    CUIThreadTaskQueue queue;
    queue.MarkUIThread();
    std::vector<std::vector<int>> seen(threads); // touched by the UI thread only
    std::atomic<int> running{threads};
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                queue.RunOnUIThread([&seen, t, i] { seen[t].push_back(i); });
            --running;
        });
    while (running > 0)
        queue.Drain();
    for (auto& p : posters)
        p.join();
    // Picks up tasks posted between the loop's last drain and the moment running reached 0.
    queue.Drain();
    for (int t = 0; t < threads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(perThread));
        for (int i = 0; i < perThread; ++i)
            ASSERT_EQ(seen[t][i], i);
    }
}

TEST(UIThreadTasks, IdleRunsTheTasksBeforeTheEvents)
{
    std::vector<std::string> log;
    CEventManager& bus = CEventManager::GetInstance();
    // The manager is process-wide, so the scoped registration is needed to remove this handler
    // before log, which it captures, goes away.
    SEventRegistration reg = bus.AddScopedHandler<CRawMaterialChangedEvent>(
        [&](CRawMaterialChangedEvent*) { log.push_back("event"); });
    bus.PostEvent(new CRawMaterialChangedEvent);
    // Posted after the event, so the expected order can only come from ProcessIdleQueues draining
    // tasks first.
    RunOnUIThread([&] { log.push_back("task"); });
    ProcessIdleQueues();
    EXPECT_TRUE(IsUIThread());
    EXPECT_EQ(log, (std::vector<std::string>{"task", "event"}));
}

} // namespace
