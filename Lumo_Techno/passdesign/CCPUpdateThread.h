#pragma once
// The recompute worker of one document: once the document has been quiet
// for a second after its last edit, it takes the plan lock and rebuilds
// what the plan's change bits ask for (product bodies, the group
// "3D-Products" with its meshes and wireframes, the stations and pass-plan
// curves of the mass distribution), announces the curves it created, clears
// the change bits and asks the views to update.
//
// A step that throws is reported and the pass goes on with the next steps,
// but the change bits stay: the next edit retries (the same state would only
// fail again). The document starts the worker when it creates its plan and
// stops it before the plan goes; a stop cuts a wait short and ends a pass
// between its steps.

#include "Lumo_Techno/passdesign/SPlanRebuildServices.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <thread>

class CKaliberplan;
class CWorkerClock;
class IPlanDocument;

// View-update bits a pass hands to the views.
enum RecomputeViewHint : int {
    ViewHintMassDistribution = 1,
    ViewHintPlan = 4,
    ViewHintProductBodies = 16,
};

class CCPUpdateThread {
public:
    static constexpr int32_t kQuietTimeMs = 1000;
    static constexpr int32_t kPollMs = 10;

    enum class PassResult {
        NoPlan,  // the document has no plan (any more): the worker ends
        Idle,    // nothing changed
        Rebuilt, // every step done, change bits cleared
        Failed,  // a step threw; the change bits stay
        Stopped, // a stop request ended the pass between steps
    };

    // The clock defaults to the program's steady clock; the document stamps
    // its edits with the same clock.
    explicit CCPUpdateThread(IPlanDocument& document);
    CCPUpdateThread(IPlanDocument& document, CWorkerClock& clock, SPlanRebuildServices services);
    CCPUpdateThread(const CCPUpdateThread&) = delete;
    CCPUpdateThread& operator=(const CCPUpdateThread&) = delete;
    // Stops and joins.
    ~CCPUpdateThread();

    // Starts the thread; nothing when it runs.
    void Start();
    // Asks the thread to end; returns at once.
    void RequestStop();
    // Waits for the thread to end (after RequestStop, or after the plan went).
    void Join();
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

    // While suspended no pass starts. Suspend returns once a running pass has
    // ended; the caller must not hold the plan lock. Calls nest.
    void Suspend();
    void Resume();

    // Milliseconds to wait before a pass may start: the quiet time after the
    // stamp that is left at now, 0 when it is over. A stamp that seems to lie
    // further ahead than the quiet time can only be stale: it counts as over.
    static int32_t RemainingQuietTime(int32_t stamp, int32_t now);

    // One pass under the plan lock, as the thread runs it.
    PassResult RunPass(std::stop_token stop = {});

    // Completed product rebuilds of all documents since start.
    static int GetCompletedBuildCount();

private:
    void Run(std::stop_token stop);
    void Loop(std::stop_token stop);
    bool BeginPass();
    void EndPass();
    void RebuildProducts(CKaliberplan& plan, int& viewBits, bool& failed, const std::stop_token& stop);
    void RefreshMassDistribution(CKaliberplan& plan, uint32_t changeBits, int& viewBits, bool& failed,
                                 const std::stop_token& stop);

    IPlanDocument& m_document;
    CWorkerClock& m_clock;
    SPlanRebuildServices m_services;

    std::mutex m_gate;
    std::condition_variable m_passEnded;
    int m_suspended = 0;
    bool m_inPass = false;

    std::jthread m_thread; // last: it ends before the members it uses
};
