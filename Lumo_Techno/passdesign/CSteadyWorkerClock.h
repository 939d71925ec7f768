#pragma once
// The worker clock of the program: std::chrono::steady_clock, counted from
// the first use in the process (clock() would count processor time here).

#include "Lumo_Techno/passdesign/CWorkerClock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

class CSteadyWorkerClock : public CWorkerClock {
public:
    CSteadyWorkerClock();

    // The clock shared by every document and its worker.
    static CSteadyWorkerClock& Instance();

    int32_t NowMs() const override;
    bool SleepFor(int32_t ms, std::stop_token stop) override;

private:
    std::chrono::steady_clock::time_point m_start;
    std::mutex m_mutex;                // only for the wait; nothing is guarded
    std::condition_variable_any m_wake; // woken by stop requests alone
};
