#pragma once
// Piecewise polynomial curve in power form, the exchange form of the CAD
// formats that store curves as coefficients: segment i is
//   x(u) = a_0 + a_1 u + ... + a_n u^n,  u = local parameter in [0, 1]
// of its span of the breakpoints (knots of order 0). Every segment owns its
// n + 1 coefficients (a point, then vectors); nothing is shared between
// neighbours, unlike the Bezier chain. Derivatives are taken with respect
// to u, not to the curve parameter.

#include "geometry/curves/COrder.h"
#include "geometry/curves/CSpline.h"

#include <vector>

class CCseg;
class CTransform;

class CCpoly : public CSpline {
    KS_DECLARE_DYNCREATE(CCpoly)

public:
    // Degrees the Bezier conversions (binomial table) can handle.
    static constexpr int kMaxDegree = 15;

    COrder degrees;  // one byte per segment

    CCpoly() = default;
    CCpoly(const CCpoly& other);
    CGeo* NewCopy(int) const override { return new CCpoly(*this); }
    CCpoly& operator=(const CCpoly& other);
    ~CCpoly() override = default;

    // --- constructions; new curves owned by the caller, null for degrees
    // outside 0 .. kMaxDegree or impossible counts -------------------------
    // Segments of the listed degrees with their coefficients one after the
    // other; knots copied (the uniform breakpoints when they are empty).
    // Missing coefficients are zero. Reduced afterwards.
    static CCpoly* FromCoefficients(const std::vector<CVertex>& coefficients, const COrder& degrees,
                                    const CKnots& knots);
    // s segments of one degree, (degree + 1) coefficients each.
    static CCpoly* FromUniformDegree(int s, const std::vector<CVertex>& coefficients, int degree, const CKnots& knots);
    // The power form of a Bezier chain: same segments, degrees and knots.
    static CCpoly* FromBezierSegments(const CCseg& cseg);

    // Coefficients in (t - b_i) become coefficients in the local parameter
    // u, and back.
    void ScaleToLocalParameter();
    void ScaleToGlobalParameter();

    // Rebuilds the segment start table from the degrees.
    void BuildSegmentIndex();

    // --- operations of CGeo ------------------------------------------------
    void Serialize(CObjectArchive& ar) override;
    GeoType GetType() const override { return GT_CPOLY; }
    bool IsType(GeoType type) const override { return type == GT_SPLINE_FAMILY || type == GT_CPOLY; }
    bool IsValid() const override;
    bool IsCpoly() const override { return true; }
    void Transform(const CTransform& t) override;
    void Reverse() override;
    double AreaIntegral(double a, double b) const override;
    double AreaIntegral() const override;
    CVertex PointAt(double t) const override;
    CVektor DerivativeAt(double t) const override;
    void SetStartPoint(const CVertex& p) override;
    void SetEndPoint(const CVertex& p) override;
    // Box of the segment start points only (neither the end point nor the
    // bulges of the segments).
    BoundingBox GetBoundingBox() const override;
    // Lowers degrees whose top coefficients vanish; drops segments that
    // are single points.
    void Reduce() override;
    CGeo* ToNurbs() const override;

    // --- operations of the spline family ---------------------------------
    bool IsEqual(const CSpline& other, double distance) const override;
    int GetSegmentOrder(int segment) const override;
    int GetOrderAt(double t) const override;
    int GetKnotCount() const override { return segmentCount + 1; }
    CVektor SecondDerivativeAt(double t) const override;
    void GetDerivatives(double t, int span, std::array<CVektor, 2>& out) const override;
    void GetDerivatives(double t, std::array<CVektor, 2>& out) const override;
    // Keeps [a, b] (the smaller value first).
    void GetPart(double a, double b) override;
    // Splits the segment holding t into two of the same degree.
    void SplitAt(double t, int multiplicity) override;
    void DumpControlPoints() const override;

private:
    // Segment i exists and its coefficients lie inside the grid.
    bool SegmentOk(int segment) const;
    int SpanOf(double t, double& u) const;
    // Derivative of order d (0 .. 2) of segment i at u.
    CVektor Evaluate(int segment, double u, int d) const;
    double SegmentArea(int segment, double g, double h) const;
    void SplitAt(double t);
    // Coefficient j of segment i times (or divided by) the span length^j.
    void ScaleByParameterLength(bool divide);
};

// In-place conversions between the n + 1 power coefficients and the n + 1
// Bezier points of one polynomial piece of degree n (0 .. 15; other degrees
// are left as they are).
void PowerToBezier(int n, CVertex* points);
void BezierToPower(int n, CVertex* points);
void PowerToBezier(int n, CMatrix2D<CVertex>& points);
void BezierToPower(int n, CMatrix2D<CVertex>& points);
