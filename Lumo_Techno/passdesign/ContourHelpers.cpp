/*
 * Computes arc end points from angles and builds clockwise arcs, cleaning rounding noise out of
 * sines and cosines so that points level with the centre come out exact.
 */
#include "Lumo_Techno/passdesign/ContourHelpers.h"

#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"

#include <cmath>

namespace {

double Snapped(double v)
{
    return std::fabs(v) < 1e-12 ? 0.0 : v;
}

} // namespace

void SetArcStartAtTangentAngle(CCircle& arc, double a)
{
    // At a = pi/2 the cosine comes out near 6e-17; snapped to 0, it leaves start.y exactly equal
    // to center.y.
    const double c = Snapped(std::cos(a)), s = Snapped(std::sin(a));
    arc.start = CVertex(arc.center.x + arc.radius * s, arc.center.y - arc.radius * c, arc.center.z);
}

void SetArcEndAtAngle(CCircle& arc, double a)
{
    arc.SetEndDirection(CVektor(Snapped(std::cos(a)), Snapped(std::sin(a)), 0.0));
}

CCircle* NewClockwiseArc(const CVertex& centre, double radius, const CVertex& start, const CVertex& end)
{
    // The forced minus sign makes the arc clockwise whichever sign the caller's radius has.
    return CCircle::NewExact(centre, start, end, -std::fabs(radius));
}

CGeo* LastMember(const CComposite& c)
{
    for (int i = c.GetSize() - 1; i >= 0; --i)
        if (CGeo* g = c.GetAt(i))
            return g;
    return nullptr;
}
