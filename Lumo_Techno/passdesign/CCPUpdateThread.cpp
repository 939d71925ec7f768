/*
 * Polls a document's change stamp on a worker thread and, once the edits have settled, brings the
 * products and the mass distribution up to date with the plan. Control runs from Start through Run
 * and Loop to RunPass, which holds the plan lock for the whole pass. The rebuild methods wrap
 * their work in RunStep, which turns exceptions into reports and a failed flag, and they collect
 * the view bits that RunPass hands to the UI thread. The suspend count and the pass flag are
 * shared with other threads under m_gate.
 */
#include "Lumo_Techno/passdesign/CCPUpdateThread.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/events/CEventManager.h"
#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/host/DocViewUpdate.h"
#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/util/FormatText.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/passdesign/CCPOwner.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CSteadyWorkerClock.h"
#include "Lumo_Techno/passdesign/IPlanDocument.h"
#include "Lumo_Techno/passdesign/RecomputeTexts.h"
#include "geometry/core/CGroupArray.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace {

constexpr int kCurveObjectKind = 37;
constexpr int kCurveRemovedKind = 38;

// Atomic because the workers of several documents count into it at once.
std::atomic<int> g_completedBuilds{0};

void ReportFailure(const char* step, const std::string& what)
{
    const std::string text = fmt::format("Recomputing the calibration plan failed ({}): {}", step, what);
    WriteOutput(OUTPUT_PROJECT, text);
    WriteLog(LOG_SEVERE, text);
}

// Runs one step of a pass: false when a stop came first or the step threw
// (reported, and `failed` set).
template <class Fn>
bool RunStep(const char* step, Fn&& fn, bool& failed, const std::stop_token& stop)
{
    // A stop leaves the failed flag alone, so callers can tell it from a step that threw.
    if (stop.stop_requested())
        return false;
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        ReportFailure(step, e.what());
    } catch (...) {
        ReportFailure(step, "unknown exception");
    }
    failed = true;
    return false;
}

} // namespace

CCPUpdateThread::CCPUpdateThread(IPlanDocument& document)
    : CCPUpdateThread(document, CSteadyWorkerClock::Instance(), SPlanRebuildServices::Default())
{
}

CCPUpdateThread::CCPUpdateThread(IPlanDocument& document, CWorkerClock& clock, SPlanRebuildServices services)
    : m_document(document), m_clock(clock), m_services(std::move(services))
{
}

CCPUpdateThread::~CCPUpdateThread()
{
    Stop();
}

// A thread that ended by itself stays joinable, so Start does nothing until Join has been called.
void CCPUpdateThread::Start()
{
    if (!m_thread.joinable())
        m_thread = std::jthread([this](std::stop_token stop) { Run(stop); });
}

void CCPUpdateThread::RequestStop()
{
    m_thread.request_stop();
}

// The caller must not hold the plan lock: a pass waiting for that lock could never end, and the
// join would hang.
void CCPUpdateThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CCPUpdateThread::Stop()
{
    RequestStop();
    Join();
}

// The count goes up before the wait, so no new pass can slip in. The wait releases the gate, which
// EndPass needs to clear the flag.
void CCPUpdateThread::Suspend()
{
    std::unique_lock lock(m_gate);
    ++m_suspended;
    m_passEnded.wait(lock, [this] { return !m_inPass; });
}

// A surplus call is ignored. The worker needs no wake-up, as its loop asks again after each poll
// interval.
void CCPUpdateThread::Resume()
{
    std::lock_guard lock(m_gate);
    if (m_suspended > 0)
        --m_suspended;
}

// An edit 300 ms ago leaves -300 + 1000 = 700; one 1500 ms ago gives -500 and so 0. A stamp 200 ms
// ahead gives 1200, more than the quiet time, and also counts as 0.
int32_t CCPUpdateThread::RemainingQuietTime(int32_t stamp, int32_t now)
{
    const int32_t remaining = CWorkerClock::MillisecondsBetween(now, stamp) + kQuietTimeMs;
    return remaining > 0 && remaining <= kQuietTimeMs ? remaining : 0;
}

int CCPUpdateThread::GetCompletedBuildCount()
{
    return g_completedBuilds.load();
}

void CCPUpdateThread::Run(std::stop_token stop)
{
    // Nothing may leave the thread: a failure outside the passes (the clock,
    // the lock) ends the worker with a report instead of the program.
    try {
        Loop(stop);
    } catch (const std::exception& e) {
        ReportFailure("worker", e.what());
    } catch (...) {
        ReportFailure("worker", "unknown exception");
    }
}

void CCPUpdateThread::Loop(std::stop_token stop)
{
    // The stamp whose pass failed; the loop makes no further pass until the stamp changes.
    std::optional<int32_t> failedStamp;
    while (!stop.stop_requested()) {
        // Read before the pass, so an edit made after this point carries another stamp and is not
        // mistaken for the failed state.
        const int32_t stamp = m_document.GetLastChangeStamp();
        const int32_t remaining = RemainingQuietTime(stamp, m_clock.NowMs());
        if (remaining > 0) {
            m_clock.SleepFor(remaining, stop);
            continue;
        }
        // An empty failedStamp differs from every stamp. The order matters: BeginPass sets the
        // pass flag, so it may be called only when a pass and its EndPass follow.
        if (failedStamp != stamp && BeginPass()) {
            // Starts as Failed so that an exception from RunPass itself, such as from taking the
            // lock, counts as a failure and still reaches EndPass.
            PassResult result = PassResult::Failed;
            try {
                result = RunPass(stop);
            } catch (const std::exception& e) {
                ReportFailure("plan lock", e.what());
            } catch (...) {
                ReportFailure("plan lock", "unknown exception");
            }
            EndPass();
            if (result == PassResult::NoPlan)
                return;
            if (result == PassResult::Failed)
                failedStamp = stamp;
            else if (result != PassResult::Stopped)
                failedStamp.reset();
        }
        m_clock.SleepFor(kPollMs, stop);
    }
}

// Testing the count and setting the flag under one lock leaves Suspend no gap in which it could
// miss a starting pass.
bool CCPUpdateThread::BeginPass()
{
    std::lock_guard lock(m_gate);
    if (m_suspended > 0)
        return false;
    m_inPass = true;
    return true;
}

// The flag changes under the gate so that a waiter cannot miss the notification between its test
// and its sleep. Notifying after the release spares the woken thread a wait for the gate.
void CCPUpdateThread::EndPass()
{
    {
        std::lock_guard lock(m_gate);
        m_inPass = false;
    }
    m_passEnded.notify_all();
}

CCPUpdateThread::PassResult CCPUpdateThread::RunPass(std::stop_token stop)
{
    CCPOwner& owner = m_document.GetPlanOwner();
    CCPOwnerGuard lock(&owner);
    CKaliberplan* plan = owner.GetPlan();
    if (!plan)
        return PassResult::NoPlan;
    if (plan->changeBits == 0)
        return PassResult::Idle;

    const uint32_t changeBits = plan->changeBits;
    int viewBits = 0;
    bool failed = false;
    if (changeBits & ChangedProducts)
        RebuildProducts(*plan, viewBits, failed, stop);
    // Runs even when the product rebuild failed, since its steps do not depend on that result.
    RefreshMassDistribution(*plan, changeBits, viewBits, failed, stop);

    if (stop.stop_requested())
        return PassResult::Stopped; // the document is closing: nothing to announce
    // Writers of the plan hold the lock, so no edit can have set a bit since the pass began. After
    // a failure all bits stay, and the next pass repeats the steps that succeeded too.
    if (!failed)
        plan->changeBits = 0;
    // A failed pass also announces what it did finish.
    if (viewBits != 0) {
        // Pages that show values following from the products read them again.
        CEventManager::GetInstance().PostEvent(new CPlanRecomputedEvent(0, m_document.GetDocumentId()));
        // The bits are captured by value, so the task needs nothing from this pass when it runs.
        RunOnUIThread([bits = viewBits | ViewHintPlan] { UpdateAllDocViews(bits); });
    }
    return failed ? PassResult::Failed : PassResult::Rebuilt;
}

// Each step needs the one before it, so the first failure or stop ends the chain. The bodies' view
// bit is set before meshing and therefore survives a meshing failure.
void CCPUpdateThread::RebuildProducts(CKaliberplan& plan, int& viewBits, bool& failed, const std::stop_token& stop)
{
    const bool built = RunStep("products", [&] { m_services.buildProducts(plan); }, failed, stop) &&
                       RunStep("3D-Products", [&] { m_services.build3DGroup(plan); }, failed, stop);
    if (!built)
        return;
    viewBits |= ViewHintProductBodies;
    const bool meshed = RunStep(
        "meshes and wireframes",
        [&] {
            if (plan.productBodies)
                m_services.buildMeshes(*plan.productBodies);
        },
        failed, stop);
    if (!meshed)
        return;
    // The number comes from the increment itself, so two workers finishing together still report
    // different counts.
    const std::string text = FormatText(RecomputeText(recompute_text::kBuildDone), ++g_completedBuilds);
    WriteOutput(OUTPUT_PROJECT, text);
    WriteDebugOutput(text + "\n");
}

// The steps are independent: a failure is noted and the next one still runs. After a stop, each
// remaining RunStep returns at once.
void CCPUpdateThread::RefreshMassDistribution(CKaliberplan& plan, uint32_t changeBits, int& viewBits, bool& failed,
                                              const std::stop_token& stop)
{
    CMassenverteilung* m = m_document.GetMassDistribution();
    if (!m)
        return;
    RunStep("stations", [&] { plan.UpdateMassDisPositions(m); }, failed, stop);
    if (changeBits & ChangedMassCurves)
        RunStep(
            "target curve",
            [&] {
                // Without a target curve, -1 is passed as its id.
                const int target = m->GetCurves().IndexOfType(MCT_TARGET);
                if (m->AlignInitialX(target >= 0 ? m->GetCurve(target).GetId() : -1))
                    viewBits |= ViewHintMassDistribution;
            },
            failed, stop);
    // Stays empty when the step throws, so no removal is announced then.
    std::vector<int> removed;
    RunStep("curves of deleted passes", [&] { removed = plan.RemoveMassDisCurvesOfMissingPasses(m); }, failed, stop);
    if (!removed.empty()) {
        viewBits |= ViewHintMassDistribution;
        RunStep(
            "curve removed events",
            [&] {
                for (const int id : removed)
                    CEventManager::GetInstance().PostEvent(
                        new CMDCurveChangedEvent(kCurveRemovedKind, m_document.GetDocumentId(), id));
            },
            failed, stop);
    }
    // Taken after the removals and before the sync, so the difference is what the sync added: ids
    // 1, 2 before and 1, 2, 5, 6 after announce 5 and 6.
    std::vector<int> listed;
    for (const CMasListItem& curve : m->GetCurves())
        listed.push_back(curve.GetId());
    int curveId = 0;
    RunStep("pass-plan curves", [&] { curveId = plan.SyncMassDisCurves(m, m_services.areaCurve); }, failed, stop);
    // Zero means that no curve was reported or the step did not finish; either way no curve event
    // is posted.
    if (curveId == 0)
        return;
    viewBits |= ViewHintMassDistribution;
    // Every curve made is announced, in list order: a pass may bring several
    // (a copied pass and the passes behind it), and the explorer lists a curve
    // only when told of it.
    RunStep(
        "curve event",
        [&] {
            for (const CMasListItem& curve : m->GetCurves())
                if (std::find(listed.begin(), listed.end(), curve.GetId()) == listed.end())
                    CEventManager::GetInstance().PostEvent(
                        new CMDCurveChangedEvent(kCurveObjectKind, m_document.GetDocumentId(), curve.GetId()));
        },
        failed, stop);
}
