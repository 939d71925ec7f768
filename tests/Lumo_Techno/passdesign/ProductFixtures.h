#pragma once
// Small products for the geometry, body and template tests: positions of one
// shape along the axis, placed in a plan of their own.

#include "PlanTestUtil.h"

#include "Lumo_Techno/passdesign/CWalzenabmessung.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/SCSData.h"

#include <memory>
#include <vector>

namespace plantest {

inline SCSData SectionRecord(uint32_t type, double area)
{
    SCSData data;
    data.Reset();
    data.type = type;
    data.productArea = area;
    data.widthToHeight = 1.5;
    data.flashRadiusLeft = data.flashRadiusRight = 1.0;
    return data;
}

// A product of one position per area, `step` mm apart, stored at `index` of
// the plan's product list.
inline CWalzprodukt* AddProduct(CKaliberplan& plan, int index, uint32_t type, const std::vector<double>& areas,
                                double step = 20.0, double fillet = 0.0)
{
    auto* product = new CWalzprodukt();
    for (double area : areas) {
        SPositionParams params;
        params.positionLength = step;
        params.filletUser = fillet;
        product->AddPosition(new CWalzposition(params, SectionRecord(type, area)));
    }
    plan.SetProduct(index, product);
    plan.LinkOwners();
    CWalzprodukt* stored = plan.GetProduct(index);
    stored->UpdatePositionStations();
    return stored;
}

// A plan of six passes from a target curve, with tool dimensions of its own
// and every product built.
inline void BuildPlanWithTools(CKaliberplan& plan)
{
    BuildPlanFromCurve(plan, TargetCurve(6), 4, 0.01, false);
    plan.toolDimensions = std::make_unique<CWalzenabmessung>();
    plan.LinkOwners();
    plan.BuildProductsExact();
}

} // namespace plantest
