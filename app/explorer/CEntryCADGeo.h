#pragma once
// The "CAD Geometry" folder: one root item for the project's geometry group,
// built again when geometry is imported and emptied when the project closes.

#include "app/explorer/CProjectExplorerEntry.h"

class CCADDocExChangedEvent;

class CEntryCADGeo : public CProjectExplorerEntry {
public:
    explicit CEntryCADGeo(const SSelectionIdent& ident);
    void BuildChildren() override;

private:
    void OnDocumentChanged(CCADDocExChangedEvent* event);
};
