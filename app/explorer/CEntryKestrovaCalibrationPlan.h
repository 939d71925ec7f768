#pragma once
// The "Calibration plan" folder: raw material, process control, one folder
// per pass and the finished product, in rolling order. Rebuilt whenever a
// pass is duplicated, deleted or swapped.

#include "app/explorer/CProjectExplorerEntry.h"

class CPassPartChangedEvent;

class CEntryKestrovaCalibrationPlan : public CProjectExplorerEntry {
public:
    explicit CEntryKestrovaCalibrationPlan(const SSelectionIdent& ident);
    void BuildChildren() override;

private:
    void OnPassPartChanged(CPassPartChangedEvent* event);
    void TakeDownPlanPage() const;
};
