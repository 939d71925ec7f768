#pragma once
// An entity that owns one target and has it drawn several times in one
// call: the renderer draws instance i with the transform to the power i and
// hands it the instance count and the instance vector (its x and y are the
// texture step per instance).

#include "geometry/core/CGeo.h"
#include "geometry/core/CTransform.h"

#include <cstdint>

class CMultiInstanceGeo : public CGeo {
public:
    CMultiInstanceGeo() = default;
    // Takes ownership of the target (may be null).
    CMultiInstanceGeo(CGeo* target, std::uint64_t instanceCount, const CVektor& instanceVector,
                      const CTransform& transform);
    // A new UID, the count, vector and transform, and a clone of the target.
    CMultiInstanceGeo(const CMultiInstanceGeo& other);
    CMultiInstanceGeo& operator=(const CMultiInstanceGeo&) = delete;
    ~CMultiInstanceGeo() override;

    CGeo* GetTarget() const { return m_target; }
    // Replaces (and deletes) the target; takes ownership of the new one.
    void SetTarget(CGeo* target);
    std::uint64_t GetInstanceCount() const { return m_instanceCount; }
    void SetInstanceCount(std::uint64_t n) { m_instanceCount = n; }
    const CVektor& GetInstanceVector() const { return m_instanceVector; }
    void SetInstanceVector(const CVektor& v) { m_instanceVector = v; }
    const CTransform& GetTransform() const { return m_transform; }
    void SetTransform(const CTransform& t) { m_transform = t; }

    GeoType GetType() const override;
    bool IsMultiInstance() const override;
    void CollectInto(GeoPredicate pred, std::vector<CGeo*>& out) override;
    const CGeo* FindIf(GeoPredicate pred) const override;
    CGeo* FindIf(GeoPredicate pred) override;
    const CGeo* FindIfPostOrder(GeoPredicate pred) const override;
    CGeo* FindIfPostOrder(GeoPredicate pred) override;

private:
    CGeo* m_target = nullptr;
    std::uint64_t m_instanceCount = 0;
    CVektor m_instanceVector;
    CTransform m_transform;
};
