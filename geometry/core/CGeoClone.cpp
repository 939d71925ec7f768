// Polymorphic copies, collections by predicate and selection lists of the
// entity base.
//
// Clone decides by the kind queries, in a fixed order, which copy to make:
// an entity may answer several of them (a composite is also a group), and
// the first that answers true wins.

#include "geometry/core/CGeo.h"

#include "geometry/core/CConic.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoPlane.h"
#include "geometry/core/CGeoProxy.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CMultiInstanceGeo.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CPlaneSurf.h"

#include <memory>

namespace {

template <class T>
CGeo* CopyAs(const CGeo& src)
{
    const T* typed = dynamic_cast<const T*>(&src);
    return typed ? new T(*typed) : nullptr;
}

}  // namespace

CGeo* CGeo::Clone(int flags) const
{
    if (IsVertex())
        return CopyAs<CGeoVertex>(*this);
    if (IsEdge())
        return CopyAs<CEdge>(*this);
    if (IsPlane())
        return CopyAs<CGeoPlane>(*this);
    if (IsCircle())
        return CopyAs<CCircle>(*this);
    if (IsConic())
        return CopyAs<CConic>(*this);
    if (IsCseg())
        return CopyAs<CCseg>(*this);
    if (IsCpoly())
        return CopyAs<CCpoly>(*this);
    if (IsNurbsCurve())
        return CopyAs<CCnurb>(*this);
    // Meshes copy themselves here once their class exists.
    if (IsBezSurf())
        return CopyAs<CBezSurf>(*this);
    if (IsNurbsSurf())
        return CopyAs<CNurbsSurf>(*this);
    if (IsPlaneSurf())
        return CopyAs<CPlaneSurf>(*this);
    // A composite stays a composite (a curve), not a plain group.
    if (const auto* composite = dynamic_cast<const CComposite*>(this))
        return new CComposite(*composite);
    if (const auto* group = dynamic_cast<const CGroupArray*>(this))
        return new CGroupArray(*group, flags);
    if (IsMultiInstance())
        return CopyAs<CMultiInstanceGeo>(*this);
    if (IsProxy())
        return CopyAs<CGeoProxy>(*this);
    return nullptr;
}

CGroupArray* CGeo::CollectIf(GeoPredicate pred)
{
    if (!FindIf(pred))
        return nullptr;
    auto* group = new CGroupArray();
    CollectInto(std::move(pred), group->GetMembers());
    return group;
}

CGroupArray* CGeo::CollectByClass(const CRuntimeClass* cls)
{
    if (!cls || Count(cls) == 0)
        return nullptr;
    return CollectIf([cls](const CGeo* g) { return g && g->GetRuntimeClass()->IsDerivedFrom(cls); });
}

namespace {

void AppendSelectedUIDs(const CGeo& g, std::vector<UID>& out)
{
    if (g.IsSelected()) {
        out.push_back(g.GetUID());
        return;
    }
    if (const auto* group = dynamic_cast<const CGroupArray*>(&g))
        for (const CGeo* m : group->GetMembers())
            if (m)
                AppendSelectedUIDs(*m, out);
}

}  // namespace

std::vector<UID> CGeo::GetSelectedUIDs() const
{
    std::vector<UID> out;
    AppendSelectedUIDs(*this, out);
    return out;
}

CGroupArray* FindOwnerGroup(const CGeo* entity, CGeo* root, int* position)
{
    auto* group = dynamic_cast<CGroupArray*>(root);
    if (!group)
        return nullptr;
    const CGroupArray::MemberList& members = group->GetMembers();
    for (std::size_t i = 0; i < members.size(); ++i) {
        CGeo* m = members[i];
        if (m == entity) {
            if (position)
                *position = static_cast<int>(i);
            return group;
        }
        if (CGroupArray* found = FindOwnerGroup(entity, m, position))
            return found;
    }
    return nullptr;
}

bool HasTypeAboveVertex(const CGeo* entity)
{
    return entity && entity->GetType() > 2;
}
