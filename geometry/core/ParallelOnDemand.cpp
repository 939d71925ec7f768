#include "geometry/core/ParallelOnDemand.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Items of a shared loop being run on this thread: a loop started within
// one runs on this thread alone, as a nested OpenMP loop would.
thread_local int t_onDemandDepth = 0;

class COnDemandDepth {
public:
    COnDemandDepth() { ++t_onDemandDepth; }
    ~COnDemandDepth() { --t_onDemandDepth; }
    COnDemandDepth(const COnDemandDepth&) = delete;
    COnDemandDepth& operator=(const COnDemandDepth&) = delete;
};

// OpenMP regions an item starts get one thread while it runs on a thread
// that shares a loop out (a team member's nested regions got one).
class COnDemandOneOmpThread {
public:
    COnDemandOneOmpThread() : m_threads(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~COnDemandOneOmpThread() { omp_set_num_threads(m_threads); }
    COnDemandOneOmpThread(const COnDemandOneOmpThread&) = delete;
    COnDemandOneOmpThread& operator=(const COnDemandOneOmpThread&) = delete;

private:
    int m_threads;
};

using OnDemandRun = void (*)(void*, long);

// Threads that wait for a loop to share out: one loop at a time. A loop is
// open while its caller takes items; helpers that wake while it is open
// join it, and the caller waits for those that joined once no item is left
// to take, not for the others.
class COnDemandHelpers {
public:
    static COnDemandHelpers& Instance()
    {
        static COnDemandHelpers helpers;
        return helpers;
    }

    ~COnDemandHelpers()
    {
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }

    // False when another thread's loop holds the helpers.
    bool Run(long first, long count, int helpers, OnDemandRun run, void* context)
    {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            if (m_busy)
                return false;
            m_busy = true;
            m_next.store(first, std::memory_order_relaxed);
            m_end = count;
            m_run = run;
            m_context = context;
            m_wanted = helpers;
            m_open = true;
            ++m_generation;
            // A helper started now joins this loop. One the system refuses
            // leaves the items to the helpers there are: thrown from here,
            // the loop would stay open to them with this frame's context gone.
            try {
                while (static_cast<int>(m_threads.size()) < helpers)
                    m_threads.emplace_back([this, seen = m_generation - 1] { Help(seen); });
            } catch (const std::exception&) {
            }
        }
        m_wake.notify_all();
        // Closed however the items end, so that the helpers serve the next
        // loop even after an item threw here.
        const SClose close{*this};
        const COnDemandDepth depth;
        const COnDemandOneOmpThread one;
        Take();
        return true;
    }

private:
    COnDemandHelpers() = default;

    struct SClose {
        COnDemandHelpers& helpers;
        ~SClose() { helpers.Close(); }
    };

    void Close()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_open = false;
        m_wanted = 0;
        // Those that joined are running their last items.
        m_idle.wait(lock, [this] { return m_active == 0; });
        m_busy = false;
    }

    void Take()
    {
        for (;;) {
            const long k = m_next.fetch_add(1, std::memory_order_relaxed);
            if (k >= m_end)
                return;
            m_run(m_context, k);
        }
    }

    void Help(std::uint64_t seen)
    {
        omp_set_num_threads(1);
        const COnDemandDepth depth;
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || (m_open && m_wanted > 0 && m_generation != seen); });
            if (m_stop)
                return;
            seen = m_generation;
            --m_wanted;
            ++m_active;
            lock.unlock();
            Take();
            lock.lock();
            if (--m_active == 0 && !m_open)
                m_idle.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::vector<std::thread> m_threads;
    std::uint64_t m_generation = 0;
    bool m_busy = false;
    bool m_open = false;
    bool m_stop = false;
    int m_wanted = 0;
    int m_active = 0;
    std::atomic<long> m_next{0};
    long m_end = 0;
    OnDemandRun m_run = nullptr;
    void* m_context = nullptr;
};

} // namespace

void ShareOutIndices(long first, long count, void (*run)(void* context, long k), void* context, int threads)
{
    const long items = count - first;
    if (threads <= 0)
        threads = omp_get_max_threads();
    const int helpers = static_cast<int>(std::min<long>(threads, items)) - 1;
    if (items <= 0)
        return;
    if (helpers > 0 && t_onDemandDepth == 0 && !omp_in_parallel() &&
        COnDemandHelpers::Instance().Run(first, count, helpers, run, context))
        return;
    if (helpers > 0 && t_onDemandDepth == 0 && !omp_in_parallel()) {
        // Another thread's loop has the helpers: a team of this thread's own.
#pragma omp parallel for schedule(dynamic, 1) num_threads(helpers + 1)
        for (long k = first; k < count; ++k)
            run(context, k);
        return;
    }
    for (long k = first; k < count; ++k)
        run(context, k);
}
