/*
 * Moves a point entity, gives its box and turns it into a line from the point to itself.
 */
#include "geometry/core/CGeoVertex.h"

#include "geometry/core/CTransform.h"
#include "geometry/core/ChainForms.h"

KS_IMPLEMENT_DYNCREATE(CGeoVertex, CGeo)

void CGeoVertex::Transform(const CTransform& t)
{
    DeleteWireframe();
    TransformPoint(static_cast<CVertex&>(*this), t);
}

BoundingBox CGeoVertex::GetBoundingBox() const
{
    return BoundingBox(x, x, y, y, z, z);
}

CGeo* CGeoVertex::ToBezier(double) const
{
    // Null when no line function is set.
    const auto line = GetChainForms().line;
    return line ? line(GetPoint(), GetPoint()) : nullptr;
}
