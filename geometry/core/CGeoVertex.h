#pragma once
// A single point as a geometry entity: mostly a construction reference
// (construction points accept it) and, inside a composite curve, a corner
// that is later replaced by a fillet.

#include "geometry/core/CGeo.h"

class CGeoVertex : public CGeo, public CVertex {
    KS_DECLARE_DYNCREATE(CGeoVertex)

public:
    // At the origin.
    CGeoVertex() = default;
    explicit CGeoVertex(const CVertex& p) : CVertex(p) {}
    CGeoVertex(double px, double py, double pz) : CVertex(px, py, pz) {}
    // CGeo copy (new UID, copyable attachments cloned) and the point.
    CGeoVertex(const CGeoVertex& other) = default;
    CGeo* NewCopy(int) const override { return new CGeoVertex(*this); }
    CGeoVertex& operator=(const CGeoVertex& other) = default;
    ~CGeoVertex() override = default;

    const CVertex& GetPoint() const { return *this; }
    void SetPoint(const CVertex& p) { static_cast<CVertex&>(*this) = p; }

    GeoType GetType() const override { return GT_VERTEX; }
    bool IsVertex() const override { return true; }
    // Drops the wireframe, then moves the point.
    void Transform(const CTransform& t) override;
    CVertex GetStartPoint() const override { return GetPoint(); }
    CVertex GetEndPoint() const override { return GetPoint(); }
    CVertex PointAt(double) const override { return GetPoint(); }
    void SetStartPoint(const CVertex& p) override { SetPoint(p); }
    void SetEndPoint(const CVertex& p) override { SetPoint(p); }
    // The degenerate box of the point.
    BoundingBox GetBoundingBox() const override;
    // A chain of one straight segment from the point to itself.
    CGeo* ToBezier(double tolerance) const override;
};
