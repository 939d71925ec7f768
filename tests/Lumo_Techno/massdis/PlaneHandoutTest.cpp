// The handing out of a pass's planes to the threads: every plane once,
// in blocks no larger than asked, and mostly each right after the one its
// thread took before (a plane traced after the one before is cheap).

#include "Lumo_Techno/massdis/PlaneHandout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PlaneHandout, EveryPlaneOnceAndMostlyAfterItsThreadsLast)
{
    struct SCase {
        const char* name;
        int planes, threads, block;
        // Calls per round of each thread (0: a thread that never comes).
        std::vector<int> pace;
        // At most this many blocks that do not follow on from their
        // thread's block before (a thread's first included); a list of
        // blocks taken in turn starts afresh at nearly every block (128 of
        // 16 planes in 2048).
        int freshStarts;
    };
    const SCase cases[] = {
        {"even pace", 2048, 8, 16, {1, 1, 1, 1, 1, 1, 1, 1}, 16},
        {"one thread four times as fast", 2048, 8, 16, {4, 1, 1, 1, 1, 1, 1, 1}, 40},
        {"one thread never comes", 256, 3, 10, {1, 1, 0}, 12},
        {"uneven stretches", 1000, 7, 16, {3, 1, 2, 1, 5, 1, 1}, 32},
        {"fewer planes than threads", 5, 8, 1, {1, 1, 1, 1, 1, 1, 1, 1}, 5},
        {"one thread", 100, 1, 16, {1}, 1},
        {"no planes", 0, 4, 16, {1, 1, 1, 1}, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPlaneHandout handout(c.planes, c.threads, c.block);
        std::vector<int> taken(std::size_t(c.planes), 0);
        std::vector<int> lastEnd(std::size_t(c.threads), -1);
        std::vector<bool> done(std::size_t(c.threads), false);
        int fresh = 0;
        for (bool any = true; any;) {
            any = false;
            for (int t = 0; t < c.threads; ++t)
                for (int call = 0; call < c.pace[std::size_t(t)] && !done[std::size_t(t)]; ++call) {
                    int first = -1, count = 0;
                    if (!handout.Next(t, first, count)) {
                        done[std::size_t(t)] = true;
                        break;
                    }
                    any = true;
                    ASSERT_GE(count, 1);
                    ASSERT_LE(count, c.block);
                    ASSERT_GE(first, 0);
                    ASSERT_LE(first + count, c.planes);
                    for (int p = first; p < first + count; ++p)
                        ++taken[std::size_t(p)];
                    fresh += first != lastEnd[std::size_t(t)];
                    lastEnd[std::size_t(t)] = first + count;
                }
        }
        for (int p = 0; p < c.planes; ++p)
            EXPECT_EQ(taken[std::size_t(p)], 1) << "plane " << p;
        EXPECT_LE(fresh, c.freshStarts);
        // Once every plane is out, no thread gets any more.
        int first = 0, count = 0;
        for (int t = 0; t < c.threads; ++t)
            EXPECT_FALSE(handout.Next(t, first, count));
    }
}

} // namespace
