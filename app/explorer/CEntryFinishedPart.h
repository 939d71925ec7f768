#pragma once
// The "Finished product" folder (index 1 = the finished product's index)
// with its stations; it stays across station events and edits its children.

#include "app/explorer/CProjectExplorerEntry.h"

class CFinishedPartChangedEvent;

class CEntryFinishedPart : public CProjectExplorerEntry {
public:
    void Activate() override;
    explicit CEntryFinishedPart(std::uint32_t documentId);
    void BuildChildren() override;

private:
    void OnFinishedPartChanged(CFinishedPartChangedEvent* event);
    void PostStationSelection(int station) const;
};
