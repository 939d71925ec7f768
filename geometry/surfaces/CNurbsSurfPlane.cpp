// The bounded plane that the readers build for a planar face.

#include "geometry/surfaces/CNurbsSurf.h"

#include "geometry/core/Line3D.h"
#include "geometry/surfaces/FaceLoops.h"

CNurbsSurf::CNurbsSurf(const CPlane& plane, const FaceLoops& loops)
{
    // A zero hint lets the frame builder pick a perpendicular of the
    // normal's dominant axis.
    const Frame3D f = BuildFrameFromAxis(Line3D{plane.point, plane.normal}, kZeroVector);
    const CVertex& o = plane.point;
    SetBilinear(o, o + f.x, o + f.y, o + f.x + f.y);
    BoundPlaneToLoops(loops, f.x, f.y);
}
