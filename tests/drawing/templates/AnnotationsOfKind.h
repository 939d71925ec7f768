#pragma once
// The annotations of a template that have one kind, in their order.

#include "drawing/dimension/CBem.h"
#include "drawing/templates/CSchablone.h"

#include <vector>

inline std::vector<const CBem*> AnnotationsOfKind(const CSchablone& t, int kind)
{
    std::vector<const CBem*> out;
    for (const auto& a : t.annotations)
        if (a->kind == kind)
            out.push_back(a.get());
    return out;
}
