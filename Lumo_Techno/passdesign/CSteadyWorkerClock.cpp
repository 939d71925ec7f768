/*
 * Gives milliseconds since construction and a sleep that a stop request cuts short.
 */
#include "Lumo_Techno/passdesign/CSteadyWorkerClock.h"

CSteadyWorkerClock::CSteadyWorkerClock() : m_start(std::chrono::steady_clock::now()) {}

CSteadyWorkerClock& CSteadyWorkerClock::Instance()
{
    static CSteadyWorkerClock clock;
    return clock;
}

int32_t CSteadyWorkerClock::NowMs() const
{
    const auto elapsed = std::chrono::steady_clock::now() - m_start;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    // The count wraps to negative after 2^31 ms, about 24.8 days.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ms)));
}

bool CSteadyWorkerClock::SleepFor(int32_t ms, std::stop_token stop)
{
    if (ms > 0) {
        std::unique_lock lock(m_mutex);
        // The predicate stays false, so a spurious wake-up does not end the wait early.
        m_wake.wait_for(lock, stop, std::chrono::milliseconds(ms), [] { return false; });
    }
    return !stop.stop_requested();
}
