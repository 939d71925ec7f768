#pragma once
// Where copied or cut geometry ids wait for a paste. The program installs
// the system clipboard's form; without it the ids stay in the process
// (CLocalGeoClipboard).

#include <cstdint>
#include <optional>
#include <vector>

struct SGeoClipboardContent {
    bool cut = false;
    std::vector<std::uint64_t> uids;
};

class IGeoClipboard {
public:
    virtual ~IGeoClipboard() = default;
    virtual void PutGeoIds(const SGeoClipboardContent& content) = 0;
    // Nothing when the clipboard holds no geometry ids.
    virtual std::optional<SGeoClipboardContent> GetGeoIds() = 0;
};
