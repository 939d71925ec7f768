// Polymorphic copies, collections by predicate and selection lists of the
// entity base.
//
// Clone decides by the kind queries, in a fixed order, which copy to make:
// an entity may answer several of them (a composite is also a group), and
// the first that answers true wins. Most kinds belong to classes of the
// curve, surface and mesh code, which the kernel core knows only by name:
// the run-time class registry turns the name into the class record, and the
// entity copies itself (NewCopy) once it is of that class.

#include "geometry/core/CGeo.h"

#include "geometry/core/CGeoProxy.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CMultiInstanceGeo.h"

#include <memory>

namespace {

template <class T>
CGeo* CopyAs(const CGeo& src)
{
    const T* typed = dynamic_cast<const T*>(&src);
    return typed ? new T(*typed) : nullptr;
}

struct CopyKind {
    bool (CGeo::*answers)() const;
    const char* className;
};

// The kinds in the order in which they decide. A class that is not
// registered (yet) copies nothing.
constexpr CopyKind kCopyKinds[] = {
    {&CGeo::IsVertex, "CGeoVertex"},
    {&CGeo::IsEdge, "CEdge"},
    {&CGeo::IsPlane, "CGeoPlane"},
    {&CGeo::IsCircle, "CCircle"},
    {&CGeo::IsConic, "CConic"},
    {&CGeo::IsCseg, "CCseg"},
    {&CGeo::IsCpoly, "CCpoly"},
    {&CGeo::IsNurbsCurve, "CCnurb"},
    {&CGeo::IsTrirep, "CTrirep"},
    {&CGeo::IsBezSurf, "CBezSurf"},
    {&CGeo::IsNurbsSurf, "CNurbsSurf"},
    {&CGeo::IsPlaneSurf, "CPlaneSurf"},
};

}  // namespace

CGeo* CGeo::NewCopy(int) const
{
    return nullptr;
}

CGeo* CGeo::Clone(int flags) const
{
    for (const CopyKind& kind : kCopyKinds)
        if ((this->*kind.answers)())
            return IsKindOf(CRuntimeClass::FromName(kind.className)) ? NewCopy(flags) : nullptr;
    // Groups copy as their own class: a composite stays a composite (a
    // curve), not a plain group.
    if (IsKindOf(KS_RUNTIME_CLASS(CGroupArray)))
        return NewCopy(flags);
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
