/*
 * Forwards the lookups to the plan and keeps no copy, so an answer reflects the plan as it stands
 * at the call.
 */
#include "app/document/CPlanLookup.h"

#include "Lumo_Techno/passdesign/CKaliberplan.h"

int32_t CPlanLookup::GetCurrentProductIndex() const
{
    return m_plan.lastProduct;
}

int32_t CPlanLookup::GetProductCount() const
{
    return m_plan.GetProductCount();
}

CWalzprodukt* CPlanLookup::GetProduct(int32_t index)
{
    return m_plan.GetProduct(index);
}

bool CPlanLookup::SelectPosition(int32_t product, int32_t position)
{
    return m_plan.SelectPosition(product, position);
}
