#pragma once
// The clock by which the recompute worker measures the quiet time after the
// last edit: monotonic milliseconds in 32 bits (the document's last-change
// stamp is taken from the same clock) and a wait that a stop request cuts
// short. The program uses CSteadyWorkerClock; tests drive a clock of their
// own so that they never sleep.

#include <cstdint>
#include <stop_token>

class CWorkerClock {
public:
    virtual ~CWorkerClock() = default;

    // Milliseconds since the clock's start, wrapping in 32 bits; compare
    // two readings only through MillisecondsBetween.
    virtual int32_t NowMs() const = 0;
    // Blocks until ms milliseconds of this clock have passed or a stop is
    // requested; false when it ended for the stop.
    virtual bool SleepFor(int32_t ms, std::stop_token stop) = 0;

    // later - earlier in 32-bit wrapping arithmetic, right for readings less
    // than 24 days apart.
    static int32_t MillisecondsBetween(int32_t earlier, int32_t later)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
    }
};
