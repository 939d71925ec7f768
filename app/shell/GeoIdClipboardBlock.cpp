/*
 * Packs copied UIDs behind a flag byte into one flat buffer and unpacks such a buffer again.
 */
#include "app/shell/GeoIdClipboardBlock.h"

#include <cstring>

std::vector<std::uint8_t> SGeoIdClipboardBlock::Build(const std::vector<std::uint64_t>& uids, std::uint8_t flag)
{
    if (uids.empty())
        return {};
    std::vector<std::uint8_t> block(1 + sizeof(std::uint64_t) * uids.size());
    block[0] = flag;
    std::memcpy(block.data() + 1, uids.data(), sizeof(std::uint64_t) * uids.size());
    return block;
}

std::optional<SGeoIdClipboardBlock> SGeoIdClipboardBlock::Parse(const void* data, std::size_t size)
{
    // The size is tested before it is reduced by one, so the subtraction cannot wrap; 17 bytes
    // give two UIDs, 16 bytes are refused.
    if (!data || size < 1 + sizeof(std::uint64_t) || (size - 1) % sizeof(std::uint64_t) != 0)
        return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    SGeoIdClipboardBlock block;
    block.flag = bytes[0];
    block.uids.resize((size - 1) / sizeof(std::uint64_t));
    // Copied byte-wise: the UIDs sit at odd offsets.
    std::memcpy(block.uids.data(), bytes + 1, size - 1);
    return block;
}
