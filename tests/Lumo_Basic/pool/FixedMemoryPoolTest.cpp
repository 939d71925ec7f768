#include "Lumo_Basic/pool/CFixedMemoryPool.h"

#include "Lumo_Basic/exception/CMemoryAllocateException.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using Ranges = std::vector<CFixedMemoryPool::SRange>;

namespace {
// A pool of `total` slots with every slot taken.
CFixedMemoryPool FullPool(int64_t total)
{
    CFixedMemoryPool pool(total);
    for (int64_t i = 0; i < total; ++i)
        pool.Allocate();
    return pool;
}
} // namespace

TEST(FixedMemoryPool, HandsOutLowestFirstThenThrows)
{
    CFixedMemoryPool pool(4);
    for (int64_t expected = 0; expected < 4; ++expected)
        EXPECT_EQ(pool.Allocate(), expected);
    EXPECT_TRUE(pool.GetRanges().empty());
    try {
        pool.Allocate();
        FAIL() << "an exhausted pool must throw";
    } catch (const CMemoryAllocateException& e) {
        EXPECT_STREQ(e.what(), "");
        EXPECT_STREQ(e.GetSourceFile(), "FixedMemoryPool");
    }
    EXPECT_THROW(CFixedMemoryPool(0).Allocate(), CMemoryAllocateException);
}

TEST(FixedMemoryPool, ReleaseMergesNeighbours)
{
    CFixedMemoryPool pool = FullPool(4);
    EXPECT_TRUE(pool.Release(2));
    EXPECT_TRUE(pool.Release(1));
    EXPECT_EQ(pool.GetRanges(), (Ranges{{1, 2}}));
    EXPECT_EQ(pool.Allocate(), 1);

    CFixedMemoryPool fresh(4);
    EXPECT_EQ(fresh.Allocate(), 0);
    EXPECT_EQ(fresh.GetRanges(), (Ranges{{1, 3}}));
    EXPECT_TRUE(fresh.Release(0));
    EXPECT_EQ(fresh.GetRanges(), (Ranges{{0, 4}}));
}

TEST(FixedMemoryPool, RefusesSlotReleasedTwiceOrOutside)
{
    CFixedMemoryPool pool = FullPool(6);
    EXPECT_TRUE(pool.Release(3));
    EXPECT_FALSE(pool.Release(3)); // already free: would be handed out twice
    EXPECT_TRUE(pool.Release(4));
    EXPECT_FALSE(pool.Release(3)); // inside a merged range
    EXPECT_FALSE(pool.Release(4));
    EXPECT_FALSE(pool.Release(-1));
    EXPECT_FALSE(pool.Release(6));
    EXPECT_EQ(pool.GetRanges(), (Ranges{{3, 2}}));

    // Every slot comes out exactly once.
    std::set<int64_t> given;
    given.insert(pool.Allocate());
    given.insert(pool.Allocate());
    EXPECT_EQ(given, (std::set<int64_t>{3, 4}));
    EXPECT_THROW(pool.Allocate(), CMemoryAllocateException);
}

TEST(FixedMemoryPool, DefragmentFoldsARunIntoOneRange)
{
    // Release in an order that leaves ranges side by side only after each step's merge.
    CFixedMemoryPool pool = FullPool(10);
    for (int64_t s : {7, 5, 9, 6, 8, 2})
        EXPECT_TRUE(pool.Release(s));
    EXPECT_EQ(pool.GetRanges(), (Ranges{{2, 1}, {5, 5}}));
    EXPECT_EQ(pool.GetFreeCount(), 6);
    EXPECT_EQ(pool.Allocate(), 2);
    EXPECT_EQ(pool.Allocate(), 5);
}

TEST(FixedMemoryPool, Resize)
{
    struct Case {
        const char* what;
        Ranges before;
        int64_t total;
        Ranges after;
    };
    // The free ranges are produced by releasing into a full pool of 10.
    const Case cases[] = {
        {"shrink cuts last range", {{2, 1}, {5, 5}}, 7, {{2, 1}, {5, 2}}},
        {"shrink drops ranges beyond", {{2, 1}, {5, 5}}, 4, {{2, 1}}},
        {"shrink to exact end of range", {{2, 1}, {5, 5}}, 5, {{2, 1}}},
        {"grow merges with free tail", {{2, 1}, {5, 5}}, 12, {{2, 1}, {5, 7}}},
        {"grow after taken tail", {{2, 1}}, 12, {{2, 1}, {10, 2}}},
        {"shrink to zero", {{2, 1}}, 0, {}},
    };
    for (const Case& c : cases) {
        CFixedMemoryPool pool = FullPool(10);
        for (const auto& r : c.before)
            for (int64_t s = r.start; s < r.start + r.count; ++s)
                pool.Release(s);
        ASSERT_EQ(pool.GetRanges(), c.before) << c.what;
        pool.Resize(c.total);
        EXPECT_EQ(pool.GetRanges(), c.after) << c.what;
        EXPECT_EQ(pool.GetTotal(), c.total) << c.what;
    }

    // After shrinking, a slot beyond the end is no longer the pool's to take back.
    CFixedMemoryPool pool = FullPool(8);
    pool.Resize(4);
    EXPECT_FALSE(pool.Release(6));
    EXPECT_TRUE(pool.Release(3));
}

TEST(FixedMemoryPool, RandomReleaseAndAllocateKeepsInvariants)
{
    // Deterministic pseudo-random churn: ranges stay sorted, disjoint, non-empty
    // and merged, and no slot is ever handed out while it is held.
    CFixedMemoryPool pool(64);
    std::set<int64_t> held;
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int step = 0; step < 4000; ++step) {
        if ((next() >> 8) % 3 != 0 && pool.GetFreeCount() > 0) {
            const int64_t s = pool.Allocate();
            EXPECT_TRUE(held.insert(s).second) << "slot " << s << " handed out twice";
        } else if (!held.empty()) {
            auto it = held.begin();
            std::advance(it, (next() >> 8) % held.size());
            EXPECT_TRUE(pool.Release(*it));
            EXPECT_FALSE(pool.Release(*it));
            held.erase(it);
        }
        const auto& r = pool.GetRanges();
        for (size_t i = 0; i < r.size(); ++i) {
            ASSERT_GE(r[i].count, 1);
            if (i > 0) {
                ASSERT_GT(r[i].start, r[i - 1].start + r[i - 1].count); // disjoint and merged
            }
        }
        ASSERT_EQ(pool.GetFreeCount() + static_cast<int64_t>(held.size()), 64);
    }
}
