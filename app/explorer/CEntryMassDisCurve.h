#pragma once
// The "Mass distribution" folder of a project: one item per curve, in the
// curve list's order, following the list's change events.

#include "app/explorer/CProjectExplorerEntry.h"

class CMDCurveChangedEvent;

class CEntryMassDisCurve : public CProjectExplorerEntry {
public:
    void Activate() override;
    explicit CEntryMassDisCurve(std::uint32_t documentId);
    void BuildChildren() override;

private:
    void OnCurveChanged(CMDCurveChangedEvent* event);
};
