#pragma once
// "Global settings": language, printer, isolines, image creation and draft
// options, each present when its feature is switched on.

#include "app/explorer/CProjectExplorerEntry.h"

class CEntryGlobalSettings : public CProjectExplorerEntry {
public:
    CEntryGlobalSettings();
    void BuildChildren() override;
};
