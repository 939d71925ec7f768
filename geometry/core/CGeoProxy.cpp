// Proxies: a placed stand-in for an entity held by UID.

#include "geometry/core/CGeoProxy.h"

// The base part gets its own UID, and only the UID of the target is kept. With owns set, the
// target must not be deleted by anyone else while this proxy still counts on it, though a target
// that has gone is tolerated.
CGeoProxy::CGeoProxy(const CGeo& target, bool owns) : m_target(target.GetUID()), m_owns(owns)
{
    m_color = target.GetColor();
    m_color2 = target.GetColor2();
}

CGeoProxy::CGeoProxy(const CGeoProxy& other) : CGeo(other), m_target(other.m_target), m_transform(other.m_transform)
{
    // m_owns is still false here from its default in the class, so a copy of a borrowing proxy
    // refers to the same target and never deletes it.
    if (!other.m_owns)
        return;
    const CGeo* target = other.GetTarget();
    // UID and ownership change together, and only once a clone exists. Taking ownership without a
    // clone would give one target two owners, each deleting it.
    if (CGeo* clone = target ? target->Clone() : nullptr) {
        m_target = clone->GetUID();
        m_owns = true;
    }
}

CGeoProxy::~CGeoProxy()
{
    // The lookup gives null once the target has been deleted elsewhere, and deleting null does
    // nothing, so the target is not freed twice.
    if (m_owns)
        delete GetTarget();
}

CGeo* CGeoProxy::GetTarget() const { return FindByUIDGlobal(m_target); }

GeoType CGeoProxy::GetType() const { return GT_PROXY; }
bool CGeoProxy::IsProxy() const { return true; }

void CGeoProxy::CollectInto(GeoPredicate pred, std::vector<CGeo*>& out)
{
    // A borrowed target is not collected, so a tree holding both the target and a proxy to it does
    // not list the target twice on account of the proxy.
    if (!m_owns)
        return;
    if (CGeo* t = GetTarget())
        t->CollectInto(pred, out);
}

const CGeo* CGeoProxy::FindIf(GeoPredicate pred) const
{
    if (pred(this))
        return this;
    const CGeo* t = m_owns ? GetTarget() : nullptr;
    return t ? t->FindIf(pred) : nullptr;
}

CGeo* CGeoProxy::FindIf(GeoPredicate pred)
{
    if (pred(this))
        return this;
    CGeo* t = m_owns ? GetTarget() : nullptr;
    return t ? t->FindIf(pred) : nullptr;
}

const CGeo* CGeoProxy::FindIfPostOrder(GeoPredicate pred) const
{
    if (m_owns) {
        const CGeo* t = GetTarget();
        if (!t)
            return nullptr;
        if (const CGeo* found = t->FindIf(pred))
            return found;
    }
    return pred(this) ? this : nullptr;
}

CGeo* CGeoProxy::FindIfPostOrder(GeoPredicate pred)
{
    if (m_owns) {
        CGeo* t = GetTarget();
        if (!t)
            return nullptr;
        if (CGeo* found = t->FindIf(pred))
            return found;
    }
    return pred(this) ? this : nullptr;
}

CGeo* CGeoProxy::FindByIdent(GeoIdent ident)
{
    if (m_ident == ident)
        return this;
    CGeo* t = GetTarget();
    return t ? t->FindByIdent(ident) : nullptr;
}

CGeo* CGeoProxy::FindByUID(UID uid)
{
    if (m_uid == uid)
        return this;
    CGeo* t = GetTarget();
    return t ? t->FindByUID(uid) : nullptr;
}

void CGeoProxy::Transform(const CTransform& t) { m_transform.Multiply(t); }

BoundingBox CGeoProxy::GetBoundingBox() const
{
    const CGeo* t = GetTarget();
    if (!t)
        return BoundingBox();
    // The target's box is taken in its own coordinates and then placed.
    BoundingBox box = t->GetBoundingBox();
    // Transforming the corners of the empty box (+-DBL_MAX) would give
    // infinities, not an empty box.
    if (!box.IsEmpty())
        box.Transformed(m_transform);
    return box;
}

std::string CGeoProxy::GetName() const
{
    if (const CGeo* t = GetTarget()) {
        std::string name = t->GetName();
        if (!name.empty())
            return name;
    }
    return "Proxy";
}
