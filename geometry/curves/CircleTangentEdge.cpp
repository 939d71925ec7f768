// The edge along a common tangent of two circles. It is built from circles,
// so it lives with them: the kernel core knows the circle class by name only.

#include "geometry/core/CEdge.h"

#include "geometry/core/ConstructionPoints.h"
#include "geometry/curves/CCircle.h"

#include <cmath>

CEdge::CEdge(const CCircle& c1, const CCircle& c2)
{
    const double r1 = c1.GetRadius();
    const double r2 = c2.GetRadius();
    const CVertex m1 = c1.GetCenter();
    // The tangent of the two circles is parallel to the tangent from the
    // first centre to a circle about the second centre of the radius
    // difference; moving that line sideways by r1 gives it.
    CVertex baseEnd = c2.GetCenter();
    if (std::fabs(r2 - r1) > 1e-12) {
        const CCircle difference(c2.GetCenter(), r2 - r1);
        baseEnd = TangentPointOnCircle(m1, &difference);
    }
    const CVektor d = baseEnd - m1;
    const CVektor n = Normalized(CVektor(-d.y, d.x, 0.0));
    const CVektor shift(-r1 * n.x, -r1 * n.y, 0.0);
    start = m1 + shift;
    end = baseEnd + shift;
}
