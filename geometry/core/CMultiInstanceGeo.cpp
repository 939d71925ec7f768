// Multi-instances: one owned target drawn several times.

#include "geometry/core/CMultiInstanceGeo.h"

// Stores the pointer itself, without cloning, so the caller must not delete the target afterwards.
CMultiInstanceGeo::CMultiInstanceGeo(CGeo* target, std::uint64_t instanceCount, const CVektor& instanceVector,
                                     const CTransform& transform)
    : m_target(target), m_instanceCount(instanceCount), m_instanceVector(instanceVector), m_transform(transform)
{
}

// The target is cloned because each destructor deletes its own; sharing the pointer would delete
// it twice. A null target stays null.
CMultiInstanceGeo::CMultiInstanceGeo(const CMultiInstanceGeo& other)
    : CGeo(other), m_target(other.m_target ? other.m_target->Clone() : nullptr), m_instanceCount(other.m_instanceCount),
      m_instanceVector(other.m_instanceVector), m_transform(other.m_transform)
{
}

CMultiInstanceGeo::~CMultiInstanceGeo() { delete m_target; }

void CMultiInstanceGeo::SetTarget(CGeo* target)
{
    // Setting the present target again must do nothing: the delete below would free it and leave
    // m_target pointing at dead memory.
    if (target == m_target)
        return;
    delete m_target;
    m_target = target;
}

GeoType CMultiInstanceGeo::GetType() const { return GT_MULTIINSTANCE; }
bool CMultiInstanceGeo::IsMultiInstance() const { return true; }

// Passes the search to the target alone; this entity is not tested against pred itself.
void CMultiInstanceGeo::CollectInto(GeoPredicate pred, std::vector<CGeo*>& out)
{
    if (m_target)
        m_target->CollectInto(pred, out);
}

// Tests this entity first, then the target's own search; null when neither matches or there is no
// target.
const CGeo* CMultiInstanceGeo::FindIf(GeoPredicate pred) const
{
    if (pred(this))
        return this;
    return m_target ? m_target->FindIf(pred) : nullptr;
}

CGeo* CMultiInstanceGeo::FindIf(GeoPredicate pred)
{
    if (pred(this))
        return this;
    return m_target ? m_target->FindIf(pred) : nullptr;
}

const CGeo* CMultiInstanceGeo::FindIfPostOrder(GeoPredicate pred) const
{
    if (pred(this))
        return this;
    return m_target ? m_target->FindIfPostOrder(pred) : nullptr;
}

CGeo* CMultiInstanceGeo::FindIfPostOrder(GeoPredicate pred)
{
    if (pred(this))
        return this;
    return m_target ? m_target->FindIfPostOrder(pred) : nullptr;
}
