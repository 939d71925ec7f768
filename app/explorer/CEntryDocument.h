#pragma once
// The folder of one open project: curves, calibration plan, 2D drawing, CAD
// geometry and spine line, always in this order. Its row carries the colour
// of the project's window tab, so that folder and window are seen to belong
// together.

#include "app/explorer/CProjectExplorerEntry.h"

class CEntryDocument : public CProjectExplorerEntry {
public:
    explicit CEntryDocument(std::uint32_t documentId);
    void BuildChildren() override;
    // The colour of the project's window tab; none while it has no window.
    std::uint32_t GetItemColor() const override;
};
