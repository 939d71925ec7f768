/*
 * Represents an arc of the plane conic A x^2 + B xy + C y^2 + D x + E y + F = 0 between two end
 * points. The constructor scales the equation and sets the kind that later methods branch on. For
 * display, GenWireframe takes its points from ToPolyline, which shoots rays from the same centre
 * that SweptAngle measures about; the two must keep sharing it, or the points leave the arc.
 */
#include "geometry/core/CConic.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/core/CWireframeAttachment.h"
#include "geometry/core/Bezsolve.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <cmath>

KS_IMPLEMENT_DYNCREATE(CConic, CGeo)

namespace {

std::atomic<ConicToNurbsFn> g_conicToNurbs{nullptr};

}  // namespace

void SetConicToNurbsConverter(ConicToNurbsFn fn)
{
    g_conicToNurbs.store(fn);
}

CConic::CConic(const std::array<double, 6>& abcdef, const CVertex& startPoint, const CVertex& endPoint)
    : coefficients(abcdef), start(startPoint), end(endPoint)
{
    start.SnapToIntegers();
    end.SnapToIntegers();
    double g = 0.0;
    for (double c : coefficients)
        g = std::max(g, std::fabs(c));
    // All zero: no equation to scale or classify (the division would only
    // produce NaN).
    if (!(g > 0.0))
        return;
    // Dividing by the largest magnitude changes neither the curve nor the sign of q. For example,
    // x^2 + y^2 - 4 = 0 becomes 0.25, 0, 0.25, 0, 0, -1 with q = 0.0625, an ellipse.
    for (double& c : coefficients)
        c /= g;
    const double q = A() * C() - B() * B() / 4.0;
    kind = q > 0.0 ? kEllipse : (q < 0.0 ? kHyperbola : kParabola);
}

CVektor CConic::TangentAt(double x, double y) const
{
    const double gx = 2.0 * A() * x + B() * y + D();
    const double gy = B() * x + 2.0 * C() * y + E();
    const double h = std::hypot(gx, gy);
    // The gradient turned a quarter counterclockwise: (0, 1) at (2, 0) on the circle of radius 2.
    // Where it vanishes, as at a centre, the chord stands in, not scaled to unit length.
    if (h > 0.0)
        return CVektor(-gy / h, gx / h, 0.0);
    return end - start;
}

CVertex CConic::RayIntersection(const Line3D& line) const
{
    const CVertex& p = line.point;
    const CVektor& d = line.dir;
    const double a = A() * d.x * d.x + B() * d.x * d.y + C() * d.y * d.y;
    const double b = 2.0 * A() * p.x * d.x + B() * (p.y * d.x + p.x * d.y) + 2.0 * C() * p.y * d.y
                     + D() * d.x + E() * d.y;
    const double c = A() * p.x * p.x + B() * p.x * p.y + C() * p.y * p.y + D() * p.x + E() * p.y + F();
    const double larger = QuadraticRootPlus(a, b, c);
    const double smaller = QuadraticRootMinus(a, b, c);
    // Takes the nearest hit ahead of the origin. From (-5, 0) along (1, 0) the circle of radius 2
    // gives 7 and 3, so 3 wins; from its centre, 2 and -2 give 2. With both behind, the larger is
    // the nearer one.
    const double t = (larger >= 0.0 && smaller >= 0.0) ? smaller : larger;
    return p + t * d;
}

CVertex CConic::IntersectRay(const CVertex& origin, const CVektor& direction) const
{
    Line3D line;
    line.point = origin;
    line.dir = direction;
    return RayIntersection(line);
}

CVertex CConic::PointAt(double t) const
{
    if (kind != kEllipse)
        return kOrigin;
    return CVertex(std::sqrt(-F() / A()) * std::cos(t), std::sqrt(-F() / C()) * std::sin(t), 0.0);
}

CVektor CConic::DerivativeAt(double t) const
{
    if (kind != kEllipse)
        return kZeroVector;
    return CVektor(-std::sqrt(-F() / A()) * std::sin(t), std::sqrt(-F() / C()) * std::cos(t), 0.0);
}

CGeo* CConic::ToNurbs() const
{
    // A single load serves both the test and the call, so a converter stored by another thread in
    // between cannot make the called pointer null.
    const ConicToNurbsFn fn = g_conicToNurbs.load();
    return fn ? fn(*this) : nullptr;
}

namespace {

// Centre about which the arc's angle is measured: the origin, except for
// an axis-parallel ellipse, whose centre is known in closed form.
CVertex SweepCentre(const CConic& c)
{
    // Without the xy term the gradient splits by axis, and its zero is the centre: x^2 + y^2 - 2x
    // = 0 gives (1, 0).
    if (c.kind == CConic::kEllipse && std::fabs(c.B()) < 1e-6)
        return CVertex(-c.D() / (2.0 * c.A()), -c.E() / (2.0 * c.C()), 0.0);
    return kOrigin;
}

}  // namespace

double CConic::SweptAngle() const
{
    if (start == end)
        return 2.0 * M_PI;
    const CVertex centre = SweepCentre(*this);
    CVertex p = start - centre;
    CVertex q = end - centre;
    if (std::fabs(p.z) < 1e-6 && std::fabs(q.z) < 1e-6) {
        p.z = 0.0;
        q.z = 0.0;
        double a = CVertex::AngleTo(p, q);
        // A negative cross product puts the end clockwise of the start, so the counterclockwise
        // sweep is the rest of the turn: 270 degrees, not 90, from (1, 0) to (0, -1).
        if (p.x * q.y - p.y * q.x < 0.0)
            a = 2.0 * M_PI - a;
        return a;
    }
    return CVertex::AngleTo(p, q);
}

void CConic::GenWireframe()
{
    DeleteWireframe();
    const std::unique_ptr<CVertexArray> poly(ToPolyline(-1, 0.01, 1000.0));
    if (poly && poly->GetSize() >= 2)
        AddAttachment(BuildPolylineWireframe(poly->Points().data(), poly->GetSize()));
}

CVertexArray* CConic::ToPolyline(int count, double, double) const
{
    double a = SweptAngle();
    if (!std::isfinite(a))
        a = 0.0;
    // One interior point for about every 3 degrees swept, roughly 30 for a quarter turn, unless
    // count asks for more.
    const int n = std::max(count, static_cast<int>(std::fabs(a) / (M_PI / 60.0)));
    auto* out = new CVertexArray();
    out->Reserve(static_cast<std::size_t>(n) + 2);
    out->Add(start);
    // The interior points lie on the arc between start and end: rays from
    // the sweep centre at evenly stepped polar angles meet the conic there
    // (for an ellipse around that centre exactly once ahead of it).
    const CVertex centre = SweepCentre(*this);
    const double phi0 = std::atan2(start.y - centre.y, start.x - centre.x);
    for (int j = 1; j <= n; ++j) {
        // Dividing by n + 1 stops the last ray one step short of the end point, which is added
        // exactly as stored.
        const double phi = phi0 + a * j / (n + 1);
        out->Add(IntersectRay(centre, CVektor(std::cos(phi), std::sin(phi), 0.0)));
    }
    out->Add(end);
    return out;
}
