/*
 * Owns a cloned profile curve and transforms it together with the sweep direction.
 */
#include "geometry/core/CExtrusionSurface.h"

#include "geometry/core/CTransform.h"

KS_IMPLEMENT_DYNCREATE(CExtrusionSurface, CGeo)

CExtrusionSurface::CExtrusionSurface(const CGeo* profileCurve, const CVektor& dir)
    : profile(profileCurve ? profileCurve->Clone() : nullptr), direction(dir)
{
}

CExtrusionSurface::~CExtrusionSurface()
{
    delete profile;
}

void CExtrusionSurface::Transform(const CTransform& t)
{
    if (profile)
        profile->Transform(t);
    TransformVector(direction, t);
    // A length carried in the direction is lost here; only its orientation survives.
    direction.Normalize();
}
