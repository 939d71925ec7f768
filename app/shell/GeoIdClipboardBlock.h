#pragma once
// The program's private clipboard block of copied geometry: one flag byte
// (the explorer's copy writes 1), then the 64-bit UIDs in list order, in the
// machine's byte order. Size 1 + 8 x count.
//
// A block read from the clipboard may come from another program or be cut
// short: it is taken only when its size is exactly that of a flag and whole
// UIDs, and never read past its end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct SGeoIdClipboardBlock {
    std::uint8_t flag = 0;
    std::vector<std::uint64_t> uids;

    // Empty for an empty list (nothing to copy).
    static std::vector<std::uint8_t> Build(const std::vector<std::uint64_t>& uids, std::uint8_t flag);
    // None for a block that is empty, holds no UID or a partial one.
    static std::optional<SGeoIdClipboardBlock> Parse(const void* data, std::size_t size);
};

// The registered names of the two private formats ("talmo_geometry" is
// registered, never written).
inline constexpr const char* kGeometryPrivateFormat = "talmo_geometry_private";
inline constexpr const char* kGeometryFormat = "talmo_geometry";
