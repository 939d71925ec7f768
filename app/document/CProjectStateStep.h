#pragma once
// An undo step of the project: the curve list and the calibration plan as
// they were before (undo) or after (redo) a change. Copies, never pointers
// into the model: the plan is kept in its stored form, the form a reopened
// project is read from, so a step puts back whatever the command changed in
// either, however the command works.

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/massdis/CMasListArray.h"
#include "app/document/CUndoStep.h"

struct SProjectState {
    CMasListArray curves;
    // Holds the plan's node "calibration"; empty without a plan.
    CArchiveNode plan;
};

class CProjectStateStep : public CUndoStep {
public:
    CProjectStateStep(std::string name, int32_t documentId, SProjectState state)
        : CUndoStep(std::move(name), documentId), m_state(std::move(state))
    {
    }
    const SProjectState& GetState() const { return m_state; }

private:
    SProjectState m_state;
};
