#pragma once
// Shared by the tool view and front view tests: the generated plan of four
// products with tool dimensions, and the annotations of a template by kind.

#include "tests/Lumo_Techno/passdesign/PlanTestUtil.h"

#include "Lumo_Techno/passdesign/CWalzenabmessung.h"
#include "drawing/dimension/CBem.h"
#include "drawing/templates/CSchablone.h"

#include <memory>
#include <vector>

inline std::vector<const CBem*> AnnotationsOfKind(const CSchablone& t, int kind)
{
    std::vector<const CBem*> out;
    for (const auto& a : t.annotations)
        if (a->kind == kind)
            out.push_back(a.get());
    return out;
}

// A generated plan of four products with default tools and exact products.
inline CKaliberplan* NewPlanWithTools()
{
    auto* plan = new CKaliberplan;
    plantest::BuildPlanFromCurve(*plan, plantest::TargetCurve(6), 4, 0.01, false);
    plan->toolDimensions = std::make_unique<CWalzenabmessung>();
    plan->LinkOwners();
    plan->BuildProductsExact();
    return plan;
}
