#pragma once
// The planes of a pass handed out to the threads in blocks. Each thread
// starts on a stretch of consecutive planes of its own and takes it in
// order, so that a plane follows on from the one before on the same thread
// (its walk replayed, its section often that one's again); a thread whose
// stretch is done takes over the far half of what is left of the longest
// one. (Blocks taken in turn from one list by whichever thread was free
// started afresh at every block: on 8 threads a long-facet part walked a
// twelfth of its planes from scratch, and sorted their points anew.)
// Blocks grow smaller as the planes run out (a block of 16 large sections
// taken last kept the others waiting for it), so that the threads finish
// at about the same time.
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

class CPlaneHandout {
public:
    CPlaneHandout(int planes, int threads, int block)
        : m_stretches(std::size_t(std::max(threads, 1))), m_left(std::max(planes, 0)),
          m_threads(std::max(threads, 1)), m_block(std::max(block, 1))
    {
        for (int t = 0; t < m_threads; ++t)
            m_stretches[std::size_t(t)] = {int(std::int64_t(m_left) * t / m_threads),
                                           int(std::int64_t(m_left) * (t + 1) / m_threads)};
    }

    // The next block of `thread` (below the threads given): planes first ..
    // first + count - 1; false once every plane is handed out.
    bool Next(int thread, int& first, int& count)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        SStretch& own = m_stretches[std::size_t(thread)];
        if (own.next == own.end) {
            SStretch* longest = &own;
            for (SStretch& s : m_stretches)
                if (s.end - s.next > longest->end - longest->next)
                    longest = &s;
            const int left = longest->end - longest->next;
            if (left == 0)
                return false;
            own = {longest->next + left / 2, longest->end};
            longest->end = own.next;
        }
        count = std::min(own.end - own.next,
                         m_threads > 1 ? std::clamp(m_left / (2 * m_threads), 1, m_block) : m_block);
        first = own.next;
        own.next += count;
        m_left -= count;
        return true;
    }

private:
    struct SStretch {
        int next = 0;
        int end = 0;
    };
    std::mutex m_lock;
    std::vector<SStretch> m_stretches;
    int m_left;
    int m_threads;
    int m_block;
};
