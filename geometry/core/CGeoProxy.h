#pragma once
// An entity that shows another one, its target, under a placement of its
// own: the roll bodies of every roll position are shown through proxies.
//
// The target is held by UID and looked up each time it is needed, so a
// proxy outlives a target that is deleted elsewhere: it then behaves as a
// proxy without target. An owning proxy deletes its target with itself,
// copies it when it is copied, and its searches descend into it.

#include "geometry/core/CGeo.h"
#include "geometry/core/CTransform.h"

class CGeoProxy : public CGeo {
public:
    // Refers to the target by UID with the identity placement and takes the
    // target's two colour words; with owns the proxy takes the target over.
    CGeoProxy(const CGeo& target, bool owns);
    // A new UID and the placement; an owned target is cloned and the copy
    // owns the clone. A target that is gone or has no clone is referred to
    // by the same UID and not owned.
    CGeoProxy(const CGeoProxy& other);
    CGeoProxy& operator=(const CGeoProxy&) = delete;
    ~CGeoProxy() override;

    UID GetTargetUID() const { return m_target; }
    // The live target, or null.
    CGeo* GetTarget() const;
    bool OwnsTarget() const { return m_owns; }
    const CTransform& GetTransform() const { return m_transform; }
    void SetTransform(const CTransform& t) { m_transform = t; }

    GeoType GetType() const override;
    bool IsProxy() const override;
    void CollectInto(GeoPredicate pred, std::vector<CGeo*>& out) override;
    const CGeo* FindIf(GeoPredicate pred) const override;
    CGeo* FindIf(GeoPredicate pred) override;
    const CGeo* FindIfPostOrder(GeoPredicate pred) const override;
    CGeo* FindIfPostOrder(GeoPredicate pred) override;
    CGeo* FindByIdent(GeoIdent ident) override;
    CGeo* FindByUID(UID uid) override;
    // The placement composes: transform = transform x t. The target does not
    // move.
    void Transform(const CTransform& t) override;
    BoundingBox GetBoundingBox() const override;
    // "Proxy", or the target's name when it has one.
    std::string GetName() const override;

private:
    UID m_target = 0;
    CTransform m_transform;
    bool m_owns = false;
};
