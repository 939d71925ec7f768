#pragma once
// The raw material (billet) of the plan, with a state picture of its section.

#include "app/explorer/CProjectExplorerEntrySelectedObject.h"

class CEntryRawMaterial : public CProjectExplorerEntrySelectedObject {
public:
    void Activate() override;
    explicit CEntryRawMaterial(std::uint32_t documentId);
    std::vector<std::int32_t> GetStateImages() const override;
};
