#pragma once
// A worker clock that moves only when the test moves it, so that the quiet
// time of the recompute worker is tested without sleeping. The test can wait
// until the worker sleeps towards a given reading, which shows what the
// worker decided at the reading before.

#include "Lumo_Techno/passdesign/CWorkerClock.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

class FakeWorkerClock : public CWorkerClock {
public:
    // Real time a test waits for the worker before it gives up: a designed
    // plan of a real part (several passes of two hundred stations) takes a
    // minute to build under the sanitizers on a busy machine.
    static constexpr std::chrono::seconds kPatience{120};

    int32_t NowMs() const override
    {
        std::lock_guard lock(m_mutex);
        return m_now;
    }

    bool SleepFor(int32_t ms, std::stop_token stop) override
    {
        std::unique_lock lock(m_mutex);
        const int32_t until = m_now + ms;
        ++m_sleepers[until];
        m_changed.notify_all();
        m_changed.wait(lock, stop, [&] { return MillisecondsBetween(until, m_now) >= 0; });
        if (--m_sleepers[until] == 0)
            m_sleepers.erase(until);
        return !stop.stop_requested();
    }

    void AdvanceTo(int32_t now)
    {
        {
            std::lock_guard lock(m_mutex);
            m_now = now;
        }
        m_changed.notify_all();
    }

    // True once some thread sleeps until that reading.
    bool WaitForSleeperUntil(int32_t until)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [&] { return m_sleepers.count(until) != 0; });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    int32_t m_now = 0;
    std::map<int32_t, int> m_sleepers;
};
