#pragma once
// A conic section arc (ellipse, parabola or hyperbola) given by the six
// coefficients of its implicit equation
//   A x^2 + B x y + C y^2 + D x + E y + F = 0
// in its own XY plane, and the arc's end points. The CAD readers create it;
// the curve builders turn it into a rational NURBS curve. Its Transform is
// the base's: coefficients and points stay in the conic's own plane.

#include "geometry/core/CGeo.h"

#include <array>
#include <cstdint>

class CConic : public CGeo {
    KS_DECLARE_DYNCREATE(CConic)

public:
    enum Kind : std::int32_t { kNone = 0, kEllipse = 1, kParabola = 2, kHyperbola = 3 };

    std::int32_t kind = kNone;
    // A, B, C, D, E, F, scaled so that the largest magnitude is 1.
    std::array<double, 6> coefficients{};
    CVertex start;
    CVertex end;

    CConic() = default;
    // Cleans the end points (coordinates within 1e-12 of an integer snap to
    // it), scales the coefficients by the largest magnitude and classifies
    // the conic by A C - B^2 / 4. Six zero coefficients describe no conic:
    // they stay 0 and the kind is kNone.
    CConic(const std::array<double, 6>& abcdef, const CVertex& startPoint, const CVertex& endPoint);
    CConic(const CConic& other) = default;
    CGeo* NewCopy(int) const override { return new CConic(*this); }
    // One strip along ToPolyline(-1, 0.01, 1000); none without a polyline.
    void GenWireframe() override;
    CConic& operator=(const CConic& other) = default;
    ~CConic() override = default;

    double A() const { return coefficients[0]; }
    double B() const { return coefficients[1]; }
    double C() const { return coefficients[2]; }
    double D() const { return coefficients[3]; }
    double E() const { return coefficients[4]; }
    double F() const { return coefficients[5]; }

    // Unit tangent at a point of the conic from the gradient of the implicit
    // function; end - start (not normalised) where the gradient vanishes.
    CVektor TangentAt(double x, double y) const;
    // Where the line (point P, direction d) meets the conic: P + t d with
    // the smaller root when both are >= 0, else the larger. z is P's plus
    // t d's.
    CVertex RayIntersection(const Line3D& line) const;
    // The same for a direction of any length.
    CVertex IntersectRay(const CVertex& origin, const CVektor& direction) const;

    GeoType GetType() const override { return GT_CONIC; }
    bool IsConic() const override { return true; }
    bool IsCurve() const override { return true; }
    CVektor GetStartTangent() const override { return TangentAt(start.x, start.y); }
    CVektor GetEndTangent() const override { return TangentAt(end.x, end.y); }
    CVertex GetStartPoint() const override { return start; }
    CVertex GetEndPoint() const override { return end; }
    // Ellipses: the point at the angle t of (sqrt(-F/A) cos t,
    // sqrt(-F/C) sin t); other kinds: the origin.
    CVertex PointAt(double t) const override;
    CVektor DerivativeAt(double t) const override;
    void SetStartPoint(const CVertex& p) override { start = p; }
    void SetEndPoint(const CVertex& p) override { end = p; }
    CGeo* ToNurbs() const override;
    // start, at least one point per 3 degrees of the swept angle (and at
    // least count points) on the arc, end. Tolerance and max length play no
    // part.
    CVertexArray* ToPolyline(int count, double tolerance, double maxLength) const override;

    // Swept angle of the arc (2 pi for a closed one), counter-clockwise in
    // the conic's plane.
    double SweptAngle() const;
};

// The rational NURBS form of a conic belongs to the NURBS curve code, which
// installs it here; CConic::ToNurbs answers null until then.
using ConicToNurbsFn = CGeo* (*)(const CConic& conic);
void SetConicToNurbsConverter(ConicToNurbsFn fn);
