#pragma once
// The folder of one open project: curves, calibration plan, 2D drawing, CAD
// geometry and spine line, always in this order.

#include "app/explorer/CProjectExplorerEntry.h"

class CEntryDocument : public CProjectExplorerEntry {
public:
    explicit CEntryDocument(std::uint32_t documentId);
    void BuildChildren() override;
};
