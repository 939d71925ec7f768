#pragma once
// A right circular cone or cylinder (semi-angle 0) given by a placement,
// the radius at the placement's origin and the half opening angle. The CAD
// readers create it; the surface builders turn it into spline surfaces.
// It answers no kind query with true and has no copy.

#include "geometry/core/CGeo.h"

class CNurbsSurf;
struct FaceLoops;

class CConical : public CGeo {
    KS_DECLARE_DYNCREATE(CConical)

public:
    CVertex origin{0.0, 0.0, 0.0};
    CVektor axis{0.0, 0.0, 1.0};          // unit
    CVektor refDirection{1.0, 0.0, 0.0};  // unit; the placement's x direction
    double radius = 1.0;
    double semiAngle = 0.0;  // radians

    CConical() = default;
    // The axis is normalised; a reference shorter than 1e-3 is replaced by a
    // perpendicular of the axis; the reference is then normalised (it is not
    // made perpendicular to the axis).
    CConical(const CVertex& origin, const CVektor& axis, double radius, double semiAngle,
             const CVektor& reference);
    ~CConical() override = default;

    // Moves the placement; a scaling transform also re-measures radius and
    // semi-angle, a rigid one keeps them.
    void Transform(const CTransform& t) override;
    double GetRadius() const override { return radius; }
    // The cone or cylinder between heights 0 and h along the axis as a new
    // NURBS surface of revolution named "Rotsurf", owned by the caller.
    CNurbsSurf* ToRotSurf(double h) const;
    // The surface of revolution bounded along the axis to the face's loops,
    // holes included (10 % beyond them at each end, never past the apex), and trimmed by
    // the loops; a new surface owned by the caller, null without an outer
    // loop.
    CNurbsSurf* BoundToLoops(const FaceLoops& loops) const;
};
