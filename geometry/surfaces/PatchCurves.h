#pragma once
// Curves taken from one Bezier patch beyond its own members: the approximate
// section curve with a plane. The iso-curves and control-line curves are
// members of CPatch.

class CCseg;
class CPatch;
class CVertex;
struct CPlane;

// Approximate section curve of the patch and the plane between the local
// parameter points uv0 and uv1 (u, v in x, y): its control points are the
// crossings of the control lines of the patch restricted to that range,
// the curve projected into the plane. New single-segment chain owned by the
// caller, or null.
CCseg* PatchPlaneSectionCurve(const CPatch& patch, const CPlane& plane, const CVertex& uv0, const CVertex& uv1);
