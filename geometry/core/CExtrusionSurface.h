#pragma once
// A profile curve swept along a direction, as the CAD readers find it; the
// surface builders turn it into a spline surface. It owns its profile and
// has no copy.

#include "geometry/core/CGeo.h"

class CExtrusionSurface : public CGeo {
    KS_DECLARE_DYNCREATE(CExtrusionSurface)

public:
    CGeo* profile = nullptr;  // owned
    CVektor direction;        // not necessarily of unit length

    CExtrusionSurface() = default;
    // Keeps a clone of the profile (null when it has none) and the direction
    // as given.
    CExtrusionSurface(const CGeo* profileCurve, const CVektor& dir);
    CExtrusionSurface(const CExtrusionSurface&) = delete;
    CExtrusionSurface& operator=(const CExtrusionSurface&) = delete;
    ~CExtrusionSurface() override;

    // The profile's own Transform; the direction turned and normalised.
    void Transform(const CTransform& t) override;
};
