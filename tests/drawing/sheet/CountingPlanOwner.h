#pragma once
// A plan owner for the sheet tests that counts how its lock is taken and
// checks that the plan is read only under it.

#include "Lumo_Techno/passdesign/CCPOwner.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"

#include <gtest/gtest.h>

#include <memory>

class CountingPlanOwner : public CCPOwner {
public:
    CKaliberplan* GetPlan() override
    {
        EXPECT_GT(depth, 0) << "the plan is read under its lock";
        return plan.get();
    }
    void LockPlan() override
    {
        ++depth;
        ++locks;
    }
    void UnlockPlan() override { --depth; }
    void OnPlanChanged(int, int, int) override {}

    std::unique_ptr<CKaliberplan> plan;
    int depth = 0;
    int locks = 0;
};
