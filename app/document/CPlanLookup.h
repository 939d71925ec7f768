#pragma once
// The calibration plan as the foundation's lookups see it (selection of
// plan items by the explorer and the views). Borrows the plan; used only
// under the document's plan lock.

#include "Lumo_Basic/lookup/DocumentLookup.h"

class CKaliberplan;

class CPlanLookup : public CLookupPlan {
public:
    explicit CPlanLookup(CKaliberplan& plan) : m_plan(plan) {}

    // The finished product's index.
    int32_t GetCurrentProductIndex() const override;
    int32_t GetProductCount() const override;
    CWalzprodukt* GetProduct(int32_t index) override;
    bool SelectPosition(int32_t product, int32_t position) override;

private:
    CKaliberplan& m_plan;
};
