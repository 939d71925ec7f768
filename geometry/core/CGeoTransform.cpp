// Transform helpers of the entity base: each builds one transform and hands
// it to the entity's own Transform, so every kind moves the same way.

#include "geometry/core/CGeo.h"

#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexMatrix.h"

#include <cmath>
#include <memory>

void CGeo::Scale(const CVertex& factors)
{
    // Factors (1, 1, 1) still go through Transform: callers rely on it to
    // drop derived data (wireframes, meshes).
    CTransform t;
    t.Scale(CVektor(factors));
    Transform(t);
}

void CGeo::Translate(const CVektor& v)
{
    if (v.SquaredLength() < 1e-24)
        return;
    CTransform t;
    t.Translate(v);
    Transform(t);
}

void CGeo::Rotate(const CVektor& axis, double angle)
{
    if (std::fabs(angle) < 1e-12)
        return;
    CTransform t;
    t.RotateAboutAxis(axis, angle);
    Transform(t);
}

void CGeo::RotateAboutYAxis(double angle)
{
    Rotate(kAxisY, angle);
}

void CGeo::Mirror(const CPlane& plane)
{
    CTransform t;
    t.MirrorAtPlane(plane);
    Transform(t);
}

void CGeo::ProjectOntoPlane(const CPlane& plane)
{
    const CVektor& n = plane.normal;
    // v -> v - n (n . (v - p0)): first the projection onto the parallel plane
    // through the origin, then the shift back out to the plane.
    CTransform t;
    t.Translate(Dot(n, plane.point) * n);
    if (n.SquaredLength() >= 1e-24) {
        CTransform p;
        p.SetProjection(n);
        t.Multiply(p);
    }
    Transform(t);
}

void CGeo::ToLocalFrame(const CVektor& x, const CVektor& y, const CVektor& z)
{
    const CVektor rows[3] = {Normalized(x), Normalized(y), Normalized(z)};
    CTransform t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t(i, j) = rows[i][j];
    Transform(t);
}

std::array<CVertex, 2> CGeo::ExtentAlongDirection(const CVektor& direction, double margin) const
{
    std::unique_ptr<CVertexMatrix> polylines(ToPolylineSet(0, 0.1, 1000));
    if (!polylines)
        return CVertexMatrix().ExtentAlongDirection(direction, margin);
    return polylines->ExtentAlongDirection(direction, margin);
}
