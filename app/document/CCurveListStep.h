#pragma once
// An undo step of the curve list: a copy of the whole list as it was before
// (undo) or after (redo) a change. Copies, never pointers into the model: the
// curves the step holds live as long as the step.

#include "Lumo_Techno/massdis/CMasListArray.h"
#include "app/document/CUndoStep.h"

class CCurveListStep : public CUndoStep {
public:
    CCurveListStep(std::string name, int32_t documentId, CMasListArray curves)
        : CUndoStep(std::move(name), documentId), m_curves(std::move(curves))
    {
    }
    const CMasListArray& GetCurves() const { return m_curves; }

private:
    CMasListArray m_curves;
};
