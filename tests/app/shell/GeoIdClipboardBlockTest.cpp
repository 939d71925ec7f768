#include "app/shell/GeoIdClipboardBlock.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GeoIdClipboardBlock, TwoUidsMakeSeventeenBytesThatReadBack)
{
    const std::vector<std::uint64_t> uids = {0x0102030405060708ull, 0xFFFFFFFF00000001ull};
    const std::vector<std::uint8_t> block = SGeoIdClipboardBlock::Build(uids, 1);
    ASSERT_EQ(block.size(), 17u);
    EXPECT_EQ(block[0], 1);
    std::uint64_t first = 0;
    std::memcpy(&first, block.data() + 1, 8);
    EXPECT_EQ(first, uids[0]) << "machine byte order right after the flag";

    const auto parsed = SGeoIdClipboardBlock::Parse(block.data(), block.size());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->flag, 1);
    EXPECT_EQ(parsed->uids, uids);
    EXPECT_TRUE(SGeoIdClipboardBlock::Build({}, 1).empty());
}

TEST(GeoIdClipboardBlock, ForeignOrCutBlocksAreRefused)
{
    const std::vector<std::uint8_t> good = SGeoIdClipboardBlock::Build({1, 2, 3}, 1);
    // Every size short of the whole block, and one byte more: a cut or a
    // foreign block. Copies keep ASan watching the exact end.
    for (size_t size = 0; size <= good.size() + 1; ++size) {
        if (size == good.size() || (size >= 9 && (size - 1) % 8 == 0))
            continue;
        std::vector<std::uint8_t> bytes(good.begin(), good.begin() + std::min(size, good.size()));
        bytes.resize(size, 0xAB);
        EXPECT_FALSE(SGeoIdClipboardBlock::Parse(bytes.data(), bytes.size())) << size;
    }
    EXPECT_FALSE(SGeoIdClipboardBlock::Parse(nullptr, 17));
    // A shorter whole block reads as fewer UIDs, never past its end.
    std::vector<std::uint8_t> two(good.begin(), good.begin() + 17);
    const auto parsed = SGeoIdClipboardBlock::Parse(two.data(), two.size());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->uids, (std::vector<std::uint64_t>{1, 2}));
}

} // namespace
