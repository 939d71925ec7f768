/*
 * Gives readers the plan only while its document's lock is held.
 */
#include "app/explorer/PlanAccess.h"

#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "app/document/CCADDocEx.h"
#include "app/explorer/ProjectLookup.h"

bool WithPlan(std::uint32_t documentId, const std::function<void(CKaliberplan&)>& reader)
{
    CCADDocEx* doc = FindProject(documentId);
    if (!doc)
        return false;
    // Taken before the plan is fetched and held until return, so the reader runs under it.
    CCPOwnerGuard lock(doc);
    CKaliberplan* plan = doc->GetPlan();
    if (!plan)
        return false;
    reader(*plan);
    return true;
}

int FinishedProductIndex(std::uint32_t documentId, int fallback)
{
    int f = fallback;
    // Without a plan the lambda never runs and f keeps the fallback.
    WithPlan(documentId, [&](CKaliberplan& plan) { f = plan.lastProduct; });
    return f;
}
