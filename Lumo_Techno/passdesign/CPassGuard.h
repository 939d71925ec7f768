#pragma once
// Marks a stretch in which the plan distributes or recomputes reductions:
// reduction hints raised meanwhile are deferred. The outermost guard runs
// the deferred pass chains when it ends.

#include "Lumo_Techno/passdesign/CKaliberplan.h"

class CPassGuard {
public:
    explicit CPassGuard(CKaliberplan& plan) : m_plan(plan) { ++m_plan.m_passDepth; }
    CPassGuard(const CPassGuard&) = delete;
    CPassGuard& operator=(const CPassGuard&) = delete;
    ~CPassGuard()
    {
        if (--m_plan.m_passDepth == 0)
            m_plan.RunDeferredPasses();
    }

private:
    CKaliberplan& m_plan;
};
