#pragma once
// The undo step of one command: the project's state is kept when the scope
// begins; the step gets the command's name when the command reports its
// change done, and is dropped when it leaves without (nothing changed, or it
// was refused or cancelled halfway).

#include <string>

#include "app/document/CCADDocEx.h"

class CUndoStepScope {
public:
    CUndoStepScope(CCADDocEx& doc, std::string name)
        : m_doc(doc), m_name(std::move(name)), m_pending(doc.BeginPendingStep())
    {
    }
    ~CUndoStepScope()
    {
        if (m_done)
            m_doc.EndPendingStep(m_pending, m_name);
        else
            m_doc.DropPendingStep(m_pending);
    }
    CUndoStepScope(const CUndoStepScope&) = delete;
    CUndoStepScope& operator=(const CUndoStepScope&) = delete;

    // The command changed the project: the step stays, named after it.
    void Done() { m_done = true; }

private:
    CCADDocEx& m_doc;
    std::string m_name;
    const CUndoStep* m_pending;
    bool m_done = false;
};
