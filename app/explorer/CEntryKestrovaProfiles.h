#pragma once
// "Profiles": the colour-setup, mass-distribution, 2D export and 3D export
// folders, each present when its feature is switched on.

#include "app/explorer/CProjectExplorerEntry.h"

class CEntryKestrovaProfiles : public CProjectExplorerEntry {
public:
    CEntryKestrovaProfiles();
    void BuildChildren() override;
};
