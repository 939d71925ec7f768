#pragma once
// An undo step of the project: the curve list, and for a command that
// changes the calibration plan the plan too, as they were before (undo) or
// after (redo) the change. Copies, never pointers into the model: the plan
// is kept in its stored form, the form a reopened project is read from, so
// a step puts back whatever the command changed, however the command works.
// A step of the curves alone leaves the plan as it stands (a page may have
// changed it since), and the plan's curves follow it.

#include <optional>

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/massdis/CMasListArray.h"
#include "app/document/CUndoStep.h"

struct SProjectState {
    CMasListArray curves;
    // Holds the plan's node "calibration"; none for a step of the curves alone.
    std::optional<CArchiveNode> plan;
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
