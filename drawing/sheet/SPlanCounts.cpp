/*
 * Copies two numbers out of the plan while its lock is held, so the result can be used afterwards
 * without the lock.
 */
#include "drawing/sheet/SPlanCounts.h"

#include "Lumo_Techno/passdesign/CCPOwner.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"

#include <algorithm>

SPlanCounts SPlanCounts::Read(CCPOwner* owner)
{
    SPlanCounts counts;
    if (!owner)
        return counts;
    CCPOwnerGuard lock(owner);
    const CKaliberplan* plan = owner->GetPlan();
    if (!plan)
        return counts;
    counts.passCount = plan->lastProduct;
    // A negative count is cut to 0, since the unsigned cast would turn it into a huge number.
    if (const CWalzprodukt* finished = plan->GetFinishedProduct())
        counts.lastProductPositions = static_cast<uint32_t>(std::max(finished->GetCount(), 0));
    return counts;
}
