// The recompute worker: the quiet time on a clock the test moves, the steps
// of a pass, a failing step, closing the project during a pass, and the
// pass-plan curves of long plans.

#include "FakeWorkerClock.h"
#include "PlanTestUtil.h"

#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/host/DocViewUpdate.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/PlanScaleFactor.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Techno/passdesign/CCPUpdateThread.h"
#include "Lumo_Techno/passdesign/IPlanDocument.h"
#include "Lumo_Techno/passdesign/ProductAreaCurve.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexArray.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace plantest;

namespace {

// Runs CCPUpdateThread against a small document, counting services and a clock that moves only
// when a test moves it. A test sets change bits on the plan, starts the worker, waits until it
// sleeps towards a given reading and then advances the clock to it. The worker calls the services,
// whose counters tell which steps ran, while view hints and output lines arrive through callbacks.
// Waiting for the sleeper before each move is what makes the tests repeatable: a worker seen
// asleep has finished its pass and has read the clock. The change bits are shared with the worker
// and are read under the owner's mutex while it runs.
constexpr int32_t kWorkerDocumentId = 4711;

// Hands out its members directly; GetMassDistribution returns null once a test has reset the
// pointer, which is how the passes without a mass distribution are set up.
class WorkerDocument : public IPlanDocument {
public:
    int32_t GetDocumentId() const override { return kWorkerDocumentId; }
    int32_t GetLastChangeStamp() const override { return stamp.load(); }
    CCPOwner& GetPlanOwner() override { return owner; }
    CMassenverteilung* GetMassDistribution() override { return massDistribution.get(); }

    // Atomic because tests move the stamp while the worker thread may be reading it.
    std::atomic<int32_t> stamp{0};
    RecordingOwner owner;
    std::unique_ptr<CMassenverteilung> massDistribution;
};

// Services that count their calls; the product building can be made to
// throw or to hold until the test lets it go on.
class ProbeServices {
public:
    // The functions capture this, so the ProbeServices object must outlive the worker that holds
    // them.
    SPlanRebuildServices Get()
    {
        SPlanRebuildServices s;
        s.buildProducts = [this](CKaliberplan&) { BuildProducts(); };
        s.build3DGroup = [this](CKaliberplan& plan) {
            plan.productBodies = std::make_unique<CGroupArray>("3D-Products");
            Count(groups);
        };
        s.buildMeshes = [this](CGroupArray&) { Count(meshes); };
        s.areaCurve = [this](CWalzprodukt& product) {
            Count(curves);
            // A flat curve whose height tells the products apart: 100 for index 0, 200 for index
            // 1.
            const double area = 100.0 * (product.GetIndexInPlan() + 1);
            return CVertexArray(CVertex(0, area, 0), CVertex(50, area, 0));
        };
        return s;
    }

    // Returns false when kPatience runs out, so a worker that never builds fails the test instead
    // of hanging it. The count rises when a build starts, not when the pass ends; to read results
    // of later steps, wait for the worker's next sleep as well.
    bool WaitForProducts(int n)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, FakeWorkerClock::kPatience, [&] { return products >= n; });
    }
    bool WaitUntilHeld()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, FakeWorkerClock::kPatience, [&] { return held; });
    }
    void LetGo()
    {
        {
            std::lock_guard lock(m_mutex);
            hold = false;
        }
        m_changed.notify_all();
    }
    // Takes the counter by reference so that it is read under the lock; passed by value it would
    // be read by the caller before the lock is taken.
    int Read(const int& counter)
    {
        std::lock_guard lock(m_mutex);
        return counter;
    }

    // Tests set throwsLeft and hold before the worker starts, so those writes need no lock. While
    // the worker runs, the counters are read through Read.
    int products = 0, groups = 0, meshes = 0, curves = 0;
    int throwsLeft = 0;
    bool hold = false;
    bool held = false;

private:
    void Count(int& counter)
    {
        {
            std::lock_guard lock(m_mutex);
            ++counter;
        }
        m_changed.notify_all();
    }
    // Counts first, so a failing build counts as an attempt too. The exception leaves with the
    // lock held by a local object, which releases it on the way out.
    void BuildProducts()
    {
        std::unique_lock lock(m_mutex);
        ++products;
        m_changed.notify_all();
        if (throwsLeft > 0) {
            --throwsLeft;
            throw std::runtime_error("a body does not close");
        }
        if (hold) {
            held = true;
            m_changed.notify_all();
            // The wait gives the mutex back while it blocks; otherwise neither WaitUntilHeld nor
            // LetGo could get in and the test would lock up.
            m_changed.wait(lock, [&] { return !hold; });
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// Shared by the tests, so SetUp empties both lists. The hints have no mutex of their own:
// RecordViewHint must run on the test thread, from within DrainUIThreadTasks.
std::vector<int> g_viewHints;
std::vector<std::string> g_workerOutput;
std::mutex g_outputMutex;

void RecordViewHint(int hint)
{
    g_viewHints.push_back(hint);
}

void CaptureOutput(OutputChannel, const std::string& line)
{
    std::lock_guard lock(g_outputMutex);
    g_workerOutput.push_back(line);
}

class RecomputeWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_viewHints.clear();
        g_workerOutput.clear();
        SetUpdateAllDocViewsCallback(RecordViewHint);
        SetOutputCallback(CaptureOutput);
        MarkUIThread();
        plan = std::make_unique<CKaliberplan>();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use plan
        // without checking it.
        ASSERT_TRUE(plan->BuildDefaultPlan());
        plan->listener = &doc.owner;
        doc.owner.plan = plan.get();
        doc.massDistribution = std::make_unique<CMassenverteilung>(kWorkerDocumentId);
    }
    // The order matters: the worker is stopped first so that it posts nothing more, the tasks
    // already posted run while the callbacks are still set, and only then are the callbacks
    // removed.
    void TearDown() override
    {
        worker.Stop();
        DrainUIThreadTasks();
        SetUpdateAllDocViewsCallback(nullptr);
        SetOutputCallback(nullptr);
    }

    uint32_t ChangeBits()
    {
        std::lock_guard lock(doc.owner.mutex);
        return plan->changeBits;
    }
    std::vector<int> DrainViewHints()
    {
        DrainUIThreadTasks();
        return std::exchange(g_viewHints, {});
    }
    int OutputLinesStartingWith(const std::string& prefix)
    {
        std::lock_guard lock(g_outputMutex);
        int n = 0;
        for (const std::string& line : g_workerOutput)
            n += line.rfind(prefix, 0) == 0;
        return n;
    }

    // Members are built in this order and destroyed in reverse. The worker uses doc, clock and
    // probe and therefore comes last; plan goes before doc, whose owner it names as listener.
    WorkerDocument doc;
    std::unique_ptr<CKaliberplan> plan;
    FakeWorkerClock clock;
    ProbeServices probe;
    CCPUpdateThread worker{doc, clock, probe.Get()};
};

// The quiet time is 1000 ms after the stamp. Across the wrap, 201 ms have passed from INT32_MAX -
// 100 to INT32_MIN + 100, which leaves 799; a signed difference taken without care would overflow.
// A stamp ahead of the clock gives 0 rather than a wait longer than the quiet time.
TEST(RecomputeWorkerQuietTime, RemainingTimeAfterTheStamp)
{
    struct Case {
        int32_t stamp, now, remaining;
    } cases[] = {
        {0, 0, 1000},
        {0, 999, 1},
        {0, 1000, 0},
        {0, 86'400'000, 0},
        {500, 1000, 500},
        {INT32_MAX - 100, INT32_MIN + 100, 799}, // across the 32-bit wrap
        {5000, 0, 0},                            // no stamp lies ahead of the clock
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCPUpdateThread::RemainingQuietTime(c.stamp, c.now), c.remaining) << c.stamp << " " << c.now;
}

TEST_F(RecomputeWorkerTest, RebuildsOneSecondAfterTheEditAndNotBefore)
{
    plan->changeBits = ChangedProducts | ChangedPasses;
    worker.Start();
    ASSERT_TRUE(clock.WaitForSleeperUntil(1000));
    clock.AdvanceTo(999);
    // At 999 one millisecond is left, so the worker has to be asleep towards 1000 again; only
    // after that does a count of 0 prove anything.
    ASSERT_TRUE(clock.WaitForSleeperUntil(1000));
    EXPECT_EQ(probe.Read(probe.products), 0);

    clock.AdvanceTo(1000);
    ASSERT_TRUE(probe.WaitForProducts(1));
    // WaitForProducts returns while the pass is still under way. The sleep towards the next poll
    // shows that it has ended, so the bits and counters below are final.
    ASSERT_TRUE(clock.WaitForSleeperUntil(1000 + CCPUpdateThread::kPollMs));
    EXPECT_EQ(ChangeBits(), 0u);
    EXPECT_EQ(probe.Read(probe.groups), 1);
    EXPECT_EQ(probe.Read(probe.meshes), 1);
    EXPECT_EQ(probe.Read(probe.curves), 2); // billet and finished product
    EXPECT_EQ(OutputLinesStartingWith("Build Product Geometries done: "), 1);
    // A pass sends a single view update with its bits joined, not one update for each step.
    EXPECT_EQ(DrainViewHints(), (std::vector<int>{ViewHintMassDistribution | ViewHintPlan | ViewHintProductBodies}));

    // Quiet from now on: no further pass however long the clock runs.
    clock.AdvanceTo(5000);
    ASSERT_TRUE(clock.WaitForSleeperUntil(5000 + CCPUpdateThread::kPollMs));
    EXPECT_EQ(probe.Read(probe.products), 1);
}

TEST_F(RecomputeWorkerTest, ASecondEditPostponesTheRebuild)
{
    plan->changeBits = ChangedProducts;
    worker.Start();
    ASSERT_TRUE(clock.WaitForSleeperUntil(1000));
    clock.AdvanceTo(500);
    // The stamp moves before the clock reaches 1000, so the worker waking there finds 500 ms left
    // and sleeps on to 1500.
    doc.stamp = 500;
    clock.AdvanceTo(1000);
    ASSERT_TRUE(clock.WaitForSleeperUntil(1500));
    EXPECT_EQ(probe.Read(probe.products), 0);
    clock.AdvanceTo(1500);
    ASSERT_TRUE(probe.WaitForProducts(1));
}

// Calls RunPass directly on the test thread, so the bits and counters can be read without a lock.
TEST_F(RecomputeWorkerTest, StepsOfAPassByChangeBits)
{
    struct Case {
        const char* what;
        uint32_t bits;
        bool massDistribution;
        CCPUpdateThread::PassResult result;
        int products;
        std::vector<int> hints;
    } cases[] = {
        {"no change bits: nothing at all", 0, true, CCPUpdateThread::PassResult::Idle, 0, {}},
        {"passes only: curves without bodies", ChangedPasses, true, CCPUpdateThread::PassResult::Rebuilt, 0,
         {ViewHintMassDistribution | ViewHintPlan}},
        {"no mass distribution: bits cleared, no view update", ChangedPasses | ChangedAny, false,
         CCPUpdateThread::PassResult::Rebuilt, 0, {}},
        {"products without mass distribution", ChangedProducts, false, CCPUpdateThread::PassResult::Rebuilt, 1,
         {ViewHintPlan | ViewHintProductBodies}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeServices local;
        CCPUpdateThread pass(doc, clock, local.Get());
        // The reset is not undone for later cases, so those that need a mass distribution must
        // stand before those without one.
        if (!c.massDistribution)
            doc.massDistribution.reset();
        plan->changeBits = c.bits;
        EXPECT_EQ(pass.RunPass(), c.result);
        EXPECT_EQ(plan->changeBits, 0u);
        EXPECT_EQ(local.products, c.products);
        EXPECT_EQ(DrainViewHints(), c.hints);
    }
}

TEST_F(RecomputeWorkerTest, AFailingRebuildIsReportedKeepsTheBitsAndRetriesAfterTheNextEdit)
{
    // Only the first build throws; the second attempt at the end of the test succeeds and clears
    // the bits.
    probe.throwsLeft = 1;
    plan->changeBits = ChangedProducts;
    worker.Start();
    ASSERT_TRUE(clock.WaitForSleeperUntil(1000));
    clock.AdvanceTo(1000);
    ASSERT_TRUE(probe.WaitForProducts(1));
    ASSERT_TRUE(clock.WaitForSleeperUntil(1010));
    EXPECT_EQ(ChangeBits(), static_cast<uint32_t>(ChangedProducts));
    EXPECT_EQ(OutputLinesStartingWith("Recomputing the calibration plan failed (products): a body does not close"), 1);
    EXPECT_EQ(probe.Read(probe.curves), 2) << "the pass goes on after the failing step";
    // The 3D group depends on the products and is left out after their failure, while the area
    // curves are still computed.
    EXPECT_EQ(probe.Read(probe.groups), 0);

    // The same state would fail again: no retry until the document changes.
    clock.AdvanceTo(1010);
    ASSERT_TRUE(clock.WaitForSleeperUntil(1020));
    EXPECT_EQ(probe.Read(probe.products), 1);

    // The worker is known to sleep until 1020, so on waking it sees the new stamp, and a full
    // quiet time runs from there to 2020.
    doc.stamp = 1020;
    clock.AdvanceTo(1020);
    ASSERT_TRUE(clock.WaitForSleeperUntil(2020));
    clock.AdvanceTo(2020);
    ASSERT_TRUE(probe.WaitForProducts(2));
    ASSERT_TRUE(clock.WaitForSleeperUntil(2030));
    EXPECT_EQ(ChangeBits(), 0u);
    EXPECT_EQ(probe.Read(probe.groups), 1);
}

TEST_F(RecomputeWorkerTest, ClosingTheProjectDuringARebuildStopsAfterTheRunningStep)
{
    probe.hold = true;
    plan->changeBits = ChangedProducts;
    worker.Start();
    ASSERT_TRUE(clock.WaitForSleeperUntil(1000));
    clock.AdvanceTo(1000);
    ASSERT_TRUE(probe.WaitUntilHeld());

    // The document closes as it does: stop request, the plan deleted under
    // the lock (waiting for the pass), then the join.
    std::atomic<bool> stopRequested{false};
    // Closing needs its own thread: the owner lock is not free until the pass ends, and the pass
    // is held until this thread calls LetGo. Done in line, the two would wait for each other.
    std::thread closing([&] {
        worker.RequestStop();
        stopRequested = true;
        {
            CCPOwnerGuard lock(&doc.owner);
            plan.reset();
            doc.owner.plan = nullptr;
        }
        worker.Join();
    });
    // The build may go on only after the stop has been requested; let go earlier, the pass could
    // enter its next step and the counts of 0 below would fail by chance.
    while (!stopRequested)
        std::this_thread::yield();
    probe.LetGo();
    closing.join();

    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(plan, nullptr);
    EXPECT_EQ(probe.Read(probe.groups), 0) << "no step after the stop";
    EXPECT_EQ(probe.Read(probe.curves), 0);
    EXPECT_TRUE(DrainViewHints().empty());
}

// The clock stands still for the whole test, so Stop itself has to wake the sleeper; if it did
// not, the join would never return.
TEST_F(RecomputeWorkerTest, ClosingWhileQuietEndsTheWaitAtOnce)
{
    worker.Start();
    ASSERT_TRUE(clock.WaitForSleeperUntil(1000));
    worker.Stop(); // the clock never reaches 1000
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(probe.Read(probe.products), 0);
}

TEST_F(RecomputeWorkerTest, NoPassWhileSuspended)
{
    plan->changeBits = ChangedProducts;
    worker.Start();
    ASSERT_TRUE(clock.WaitForSleeperUntil(1000));
    worker.Suspend();
    clock.AdvanceTo(1000);
    // The next sleep shows that the worker looked at the plan at 1000 and passed it over; it keeps
    // polling every 10 ms, which is how it notices Resume.
    ASSERT_TRUE(clock.WaitForSleeperUntil(1010));
    EXPECT_EQ(probe.Read(probe.products), 0);
    worker.Resume();
    clock.AdvanceTo(1010);
    ASSERT_TRUE(probe.WaitForProducts(1));
}

TEST_F(RecomputeWorkerTest, TheWorkerEndsWhenThePlanIsGone)
{
    {
        CCPOwnerGuard lock(&doc.owner);
        // Only the owner's pointer is cleared, under the lock as on closing; the plan object
        // itself lives on in the fixture. The worker finds no plan after the quiet time and leaves
        // its loop.
        doc.owner.plan = nullptr;
    }
    worker.Start();
    // Moved on only once the worker sleeps towards the reading: moved before
    // it reads the clock, it would sleep until a reading that never comes.
    ASSERT_TRUE(clock.WaitForSleeperUntil(1000));
    clock.AdvanceTo(1000);
    worker.Join(); // ends by itself
    EXPECT_FALSE(worker.IsRunning());
}

} // namespace
