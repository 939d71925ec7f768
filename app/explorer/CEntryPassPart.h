#pragma once
// The folder of one pass (index 1 = pass number) with its stations.

#include "app/explorer/CProjectExplorerEntry.h"

class CEntryPassPart : public CProjectExplorerEntry {
public:
    void Activate() override;
    explicit CEntryPassPart(const SSelectionIdent& ident);
    void BuildChildren() override;
};
