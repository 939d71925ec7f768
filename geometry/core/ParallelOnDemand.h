#pragma once
// A loop over independent items that goes parallel only once its work is
// seen to be worth it.
//
// Starting a parallel region costs little on an idle machine, but the
// region ends only when every thread of the team has run: on a machine
// busy with other work a thread may wait a scheduling period (milliseconds)
// for a processor, and a part of four faces took 20 times longer on eight
// threads than on one. So the items are done on the calling thread until
// kSerialBudget has passed, and only the rest are shared out, one item at
// a time. Small work never starts a team; large work loses at most the
// budget and one item.
//
// The rest is shared with helper threads that join as they get a processor
// (ShareOutIndices), not with an OpenMP team: a team's end waited for
// threads that got a processor only after the last item was done, 5-20 ms
// a loop on a busy machine. A helper that comes too late finds nothing
// left and is not waited for.
//
// The body must give the same result whichever thread runs an item. The
// plain loop's body must not throw; the guarded one raises the first
// exception a body threw once every item has run.

#include "geometry/core/FirstLoopException.h"

#include <chrono>

inline constexpr std::chrono::microseconds kSerialBudget{2000};

// Runs run(context, k) for every k from first to count - 1, each once, on
// the calling thread and on up to threads - 1 helpers (omp_get_max_threads()
// where threads is 0 or less), and returns when all have run. Within an item (and within any parallel region)
// the items run one after another on the calling thread, and OpenMP regions
// that an item starts get one thread, as they do nested in a team.
void ShareOutIndices(long first, long count, void (*run)(void* context, long k), void* context, int threads = 0);

template <class Body>
void ForEachIndexOnDemand(long count, Body body)
{
    const auto start = std::chrono::steady_clock::now();
    long first = 0;
    for (; first < count; ++first) {
        if (first > 0 && std::chrono::steady_clock::now() - start > kSerialBudget)
            break;
        body(first);
    }
    if (count - first > 1) {
        ShareOutIndices(first, count, [](void* context, long k) { (*static_cast<Body*>(context))(k); }, &body);
        return;
    }
    for (long k = first; k < count; ++k)
        body(k);
}

template <class Body>
void ForEachIndexOnDemandGuarded(long count, Body body)
{
    FirstLoopException failure;
    ForEachIndexOnDemand(count, [&](long i) { failure.Guard([&] { body(i); }); });
    failure.Rethrow();
}
