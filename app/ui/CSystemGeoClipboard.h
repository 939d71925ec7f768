#pragma once
// The explorer's geometry ids on the desktop's clipboard, in the program's
// private format: a copy in one project window (or one running program)
// pastes in another, and whatever is copied afterwards, in any program,
// replaces it. The flag byte of the block says whether the ids were cut.

#include "app/explorer/IGeoClipboard.h"

class CSystemGeoClipboard : public IGeoClipboard {
public:
    // Registers the two private formats with the toolkit.
    CSystemGeoClipboard();

    void PutGeoIds(const SGeoClipboardContent& content) override;
    std::optional<SGeoClipboardContent> GetGeoIds() override;

    // The flag byte of a copy and of a cut.
    static constexpr std::uint8_t kFlagCopy = 0;
    static constexpr std::uint8_t kFlagCut = 1;
};
