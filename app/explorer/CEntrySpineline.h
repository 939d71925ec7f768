#pragma once
// The spine line of a project: one entry that answers every spine-line
// selection of its document (its identity is a wildcard) and brings the
// document's view to the 3D CAD page, where the spine line is drawn.

#include "app/explorer/CProjectExplorerEntrySelectedObject.h"

class CEntrySpineline : public CProjectExplorerEntrySelectedObject {
public:
    explicit CEntrySpineline(std::uint32_t documentId);
    void Activate() override;
};
