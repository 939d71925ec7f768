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
#include "geometry/core/CGeoVertex.h"

namespace {

template <class T>
CGeo* CopyAs(const CGeo& src)
{
    const T* typed = dynamic_cast<const T*>(&src);
    return typed ? new T(*typed) : nullptr;
}

}  // namespace

CGeo* CGeo::Clone(int /*flags*/) const
{
    if (IsVertex())
        return CopyAs<CGeoVertex>(*this);
    if (IsEdge())
        return CopyAs<CEdge>(*this);
    if (IsPlane())
        return CopyAs<CGeoPlane>(*this);
    if (IsConic())
        return CopyAs<CConic>(*this);
    return nullptr;
}

bool HasTypeAboveVertex(const CGeo* entity)
{
    return entity && entity->GetType() > 2;
}
