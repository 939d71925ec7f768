#pragma once
// Small helpers shared by the composite curve tests.

#include "geometry/core/CGeo.h"
#include "geometry/curves/CComposite.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <string>

namespace compositetest {

// Every non-null member starts where the one before ended.
inline void ExpectChained(const CComposite& c, double tol = 1e-9)
{
    const CGeo* prev = nullptr;
    for (const CGeo* m : c.GetMembers()) {
        if (!m)
            continue;
        if (prev)
            ExpectNear(prev->GetEndPoint(), m->GetStartPoint(), tol);
        prev = m;
    }
}

// One letter per member: L line, A arc, V marker, 0 null, ? other.
inline std::string Kinds(const CComposite& c)
{
    std::string s;
    for (const CGeo* m : c.GetMembers())
        s += !m ? '0' : m->IsEdge() ? 'L' : m->IsCircle() ? 'A' : m->IsVertex() ? 'V' : '?';
    return s;
}

} // namespace compositetest
