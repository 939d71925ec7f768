/*
 * Finds a document by id and holds its plan lock from construction until Release or destruction.
 */
#include "app/pages/CLockedPlan.h"

#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/lookup/DocumentLookup.h"

CLockedPlan::CLockedPlan(std::int32_t documentId)
{
    if (documentId == 0)
        return;
    m_document = dynamic_cast<CCADDocEx*>(FindDocumentById(documentId));
    if (!m_document)
        return;
    m_document->LockPlan();
    // Set even when the document has no plan, so the lock is still given back.
    m_locked = true;
    m_plan = m_document->GetPlan();
}

CLockedPlan::~CLockedPlan()
{
    Release();
}

void CLockedPlan::Release()
{
    // Makes a second call harmless: after an early Release the destructor does not unlock again.
    if (m_locked)
        m_document->UnlockPlan();
    m_locked = false;
    m_plan = nullptr;
    m_document = nullptr;
}
