/*
 * Derives the vertex of an angle and from it the arc radius, both worked out afresh from the five
 * points on each call.
 */
#include "drawing/dimension/CBemAngular.h"

#include "geometry/core/CTransform.h"
#include "geometry/core/Line3D.h"

KS_IMPLEMENT_DYNCREATE(CBemAngular, CBem)

CVertex CBemAngular::GetVertex() const
{
    const CVektor u1 = Normalized(p2 - p1);
    const CVektor u2 = Normalized(p4 - p3);
    const double cosine = Dot(u1, u2);
    // This is the squared sine of the angle between the lines, so lines within about 0.00001
    // radians count as parallel.
    if (1.0 - cosine * cosine > 1e-10)
        return ClosestPointOfTwoLines(Line3D(p1, u1), Line3D(p3, u2), 0);
    return 0.5 * (p1 + p3);
}

double CBemAngular::GetArcRadius() const
{
    return Distance(arcPoint, GetVertex()) + style.textHeight * style.textOffset;
}

void CBemAngular::Transform(const CTransform& t)
{
    for (CVertex* p : {&p1, &p2, &p3, &p4, &arcPoint})
        TransformPoint(*p, t);
}

void CBemAngular::Scale(double factor, bool scaleValue)
{
    for (CVertex* p : {&p1, &p2, &p3, &p4, &arcPoint})
        *p *= factor;
    if (scaleValue)
        value *= factor;
}
