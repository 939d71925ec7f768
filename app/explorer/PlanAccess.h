#pragma once
// Reads of a project's calibration plan for the explorer: each takes the
// plan lock for its own duration and keeps no pointer beyond it.

#include "Lumo_Basic/host/SSelectionIdent.h"

#include <cstdint>
#include <functional>

class CKaliberplan;

// Runs the reader on the plan under the document's plan lock; false (the
// reader not run) without document or plan.
bool WithPlan(std::uint32_t documentId, const std::function<void(CKaliberplan&)>& reader);
// The plan's finished-product index, or `fallback` without document or plan.
int FinishedProductIndex(std::uint32_t documentId, int fallback);
