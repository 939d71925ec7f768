#include "geometry/core/CGeoPlane.h"

KS_IMPLEMENT_DYNCREATE(CGeoPlane, CGeo)

void CGeoPlane::Transform(const CTransform& t)
{
    DeleteWireframe();
    CPlane::Transform(t);
}
