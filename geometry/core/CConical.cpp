/*
 * Builds a cone's placement with unit directions and carries it through transforms, re-measuring
 * radius and semi-angle on transformed sample vectors.
 */
#include "geometry/core/CConical.h"

#include "geometry/core/CTransform.h"

#include <cmath>

KS_IMPLEMENT_DYNCREATE(CConical, CGeo)

CConical::CConical(const CVertex& o, const CVektor& a, double r, double angle, const CVektor& reference)
    : origin(o), axis(a), refDirection(reference), radius(r), semiAngle(angle)
{
    axis.Normalize();
    // The squared length is compared, so 1e-6 stands for a length of 1e-3; a zero reference would
    // leave nothing to normalise.
    if (refDirection.SquaredLength() < 1e-6)
        refDirection = PerpendicularVector(axis);
    refDirection.Normalize();
}

void CConical::Transform(const CTransform& t)
{
    TransformPoint(origin, t);
    TransformVector(axis, t);
    axis.Normalize();
    TransformVector(refDirection, t);
    refDirection.Normalize();

    // Radius and angle measured on images of the x axis: only a transform
    // that changes lengths or angles changes them.
    CVertex r(radius, 0.0, 0.0);
    TransformVector(r, t);
    const double newRadius = r.Length();
    // Differences up to 1e-6 are dropped, so rounding in rigid transforms does not creep into the
    // stored radius.
    if (std::fabs(newRadius - radius) > 1e-6)
        radius = newRadius;

    CVertex x(1.0, 0.0, 0.0);
    CVertex slanted(1.0, std::tan(semiAngle), 0.0);
    TransformVector(x, t);
    TransformVector(slanted, t);
    const double newAngle = CVertex::AngleTo(x, slanted);
    if (std::fabs(newAngle - semiAngle) > 1e-6)
        semiAngle = newAngle;
}
