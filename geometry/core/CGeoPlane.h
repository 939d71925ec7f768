#pragma once
// An infinite plane as a geometry entity: created by the CAD readers for
// plane faces and used as a cutting and mirror reference.

#include "geometry/core/CGeo.h"

class CGeoPlane : public CGeo, public CPlane {
    KS_DECLARE_DYNCREATE(CGeoPlane)

public:
    // Point at the origin, zero normal.
    CGeoPlane() = default;
    // Point and normal taken over as given (readers pass unit normals).
    explicit CGeoPlane(const CPlane& plane) : CPlane(plane) {}
    CGeoPlane(const CVertex& p, const CVektor& n) : CPlane(p, n) {}
    CGeoPlane(const CGeoPlane& other) = default;
    CGeo* NewCopy(int) const override { return new CGeoPlane(*this); }
    // The plane's symbol: a circle of radius 0.2 about its point turned into
    // the plane, a line to the centre and one along 6 x the normal.
    void GenWireframe() override;
    CGeoPlane& operator=(const CGeoPlane& other) = default;
    ~CGeoPlane() override = default;

    const CPlane& GetPlane() const { return *this; }

    GeoType GetType() const override { return GT_PLANE; }
    bool IsPlane() const override { return true; }
    // Drops the wireframe, then moves the point with the translation and
    // turns the normal with the rotation part only (not normalised again).
    // Hides CPlane::Transform as well.
    void Transform(const CTransform& t) override;
    CVertex GetStartPoint() const override { return point; }
    CVertex GetEndPoint() const override { return point; }
    void SetStartPoint(const CVertex& p) override { point = p; }
    void SetEndPoint(const CVertex& p) override { point = p; }
};
