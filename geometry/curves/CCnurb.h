#pragma once
// Non-uniform rational B-spline curve: one knot vector, one row of control
// points and, when rational, one weight per control point.
//
// The importers build it for B-spline, circle, conic and line entities;
// every curve answers ToNurbs with one; NURBS surfaces are built from it and
// cut into it. Span i (0 .. segmentCount - 1) runs between span boundaries
// i and i + 1 of the knots and uses control points i .. i + order - 1, so
// zero-length spans (repeated knots) are counted as segments too.
//
// Invariants kept by every constructor and operation:
//   segmentCount = pointCount - order + 1, knots.count = pointCount + order,
//   weights empty (polynomial) or one row of pointCount weights, rational
//   exactly when the weights differ from each other by 1e-6 or more, and
//   segmentStart[i] = i with the last entry pointCount - 1.

#include "geometry/curves/CHomogeneousPoint.h"
#include "geometry/curves/CSpline.h"

#include <array>
#include <cstdint>
#include <vector>

class CCircle;
class CConic;
class CCseg;
class CTransform;

class CCnurb : public CSpline {
    KS_DECLARE_DYNCREATE(CCnurb)

public:
    // Evaluation keeps its basis values in arrays of this many entries.
    static constexpr int kMaxOrder = 16;

    std::int32_t order = 0;  // degree + 1
    bool rational = false;
    // Carried through copies and storage; nothing but loading sets it.
    std::uint8_t spareFlag = 0;
    CMatrix2D<double> weights;  // one row of pointCount weights, or empty

    CCnurb();
    CCnurb(const CCnurb& other);
    CGeo* NewCopy(int) const override { return new CCnurb(*this); }
    CCnurb& operator=(const CCnurb& other);
    ~CCnurb() override;

    // --- constructions; new curves owned by the caller ----------------------
    // Points and knots taken as given; polynomial.
    static CCnurb* FromControlPoints(int order, const CMatrix2D<CVertex>& points, const CKnots& knots);
    // The same with weights; weights that all lie within 1e-6 of the first
    // make a polynomial curve, and so does an empty weight matrix.
    static CCnurb* FromControlPoints(int order, const CMatrix2D<CVertex>& points, const CMatrix2D<double>& weights,
                                     const CKnots& knots);
    // Straight line of order 2 from the entity's start to its end point.
    static CCnurb* FromLineEntity(const CGeo& entity);
    static CCnurb* FromTwoPoints(const CVertex& a, const CVertex& b);
    // The chain as one curve: every segment raised to the chain's highest
    // order, inner breakpoints repeated degree times. Same shape.
    static CCnurb* FromCseg(const CCseg& cseg);
    // The circle or arc through FromArc, about the centre moved to z = 0.
    static CCnurb* FromCircle(const CCircle& circle);
    // Rational quadratic arc of radius r about the centre in the plane
    // z = centre.z, from angle a to angle b (radians from +X), in pieces of
    // at most 90 degrees; the knots are the angles. Null when the angles are
    // not finite or would need more pieces than a curve may hold.
    static CCnurb* FromArc(const CVertex& centre, double a, double b, double r);
    // Rational quadratic form of a conic arc in pieces of at most 120
    // degrees (at most four), knots 0 .. 1.
    static CCnurb* FromConic(const CConic& conic);
    // Two NURBS curves joined into one (either may be null). Ends within the
    // tolerance share one joint point (mode 1: the second curve's end, mode
    // 2: the midpoint, else the first curve's end), b reversed when its end
    // is the nearer one; a larger gap is bridged by a straight span of
    // parameter length 1. Modes 3 and 4 (blends) give an empty curve.
    static CCnurb* FromJoin(const CCnurb* a, const CCnurb* b, int mode, double tolerance);

    // Explicit knot vector of the order from all its values (not checked,
    // not tidied).
    static CKnots FullKnotVector(int order, std::vector<double> values);

    // Re-derives the rational flag; equal weights are dropped.
    void UpdateRationalFlag();
    void RebuildSegmentTable();

    // --- operations of CGeo ------------------------------------------------
    void Serialize(CObjectArchive& ar) override;
    GeoType GetType() const override { return IsWeighted() ? GT_CNURB_RATIONAL : GT_CNURB; }
    bool IsType(GeoType type) const override;
    bool IsValid() const override;
    bool IsNurbsCurve() const override { return true; }
    bool IsRationalNurbsCurve() const override { return IsWeighted(); }
    void Transform(const CTransform& t) override;
    void Reverse() override;
    bool IsWeighted() const override { return rational; }
    CVertex PointAt(double t) const override;
    CVektor DerivativeAt(double t) const override;
    // The end control points (the curve's ends when the ends are clamped).
    void SetStartPoint(const CVertex& p) override;
    void SetEndPoint(const CVertex& p) override;
    BoundingBox GetBoundingBox() const override;
    // A new Bezier chain (CCseg) of the curve; for a rational curve the
    // chain is refined until curve and chain lie within the tolerance of
    // each other (a bounded number of passes and spans). A tolerance of zero
    // or below means 0.01. Null below order 2.
    CGeo* ToBezier(double tolerance) const override;
    CGeo* ToNurbs() const override;

    // --- operations of the spline family ---------------------------------
    bool IsEqual(const CSpline& other, double distance) const override;
    int GetSegmentOrder(int segment) const override;
    int GetOrderAt(double t) const override;
    int GetKnotCount() const override { return segmentCount + 2 * order - 1; }
    int GetWeightCount() const override { return static_cast<int>(weights.GetColumns()); }
    CVektor SecondDerivativeAt(double t) const override;
    void GetDerivatives(double t, int span, std::array<CVektor, 2>& out) const override;
    void GetDerivatives(double t, std::array<CVektor, 2>& out) const override;
    // Keeps the part between a and b (clamped to the range), reversed when
    // a > b; a = b leaves a two-point line of zero length.
    void GetPart(double a, double b) override;
    // Raises the multiplicity of the knot t to m (m < order); same shape.
    void SplitAt(double t, int multiplicity) override;

    // --- NURBS members --------------------------------------------------------
    // Evaluation through the weighted control points, also for a polynomial curve.
    CVertex RationalPointAt(double t) const;
    // The order weighted control points of the span.
    CMatrix2D<CHomogeneousPoint> SpanHomogeneousPoints(int span) const;
    // Weighted derivatives of orders 0 .. min(d, order - 1) at t on the span;
    // entries above stay as they were.
    void HomogeneousDerivatives(double t, int span, int d, CHomogeneousPoint* out) const;
    // Derivatives of orders 0 .. d (d <= 2) of the curve at t on the span.
    void RationalDerivatives(double t, int span, int d, CVertex* out) const;
    // Raises every listed value to multiplicity m (at most the order);
    // values outside the parameter range are skipped. Returns the number of
    // knots inserted.
    int InsertKnots(const std::vector<double>& values, int m);
    // Both ends of the range become knots of full multiplicity; control
    // points outside are dropped. Same shape on the range.
    void ClampEnds();
    // Both ends of the range are knots of full multiplicity, so that the
    // end control points are the curve's end points.
    bool HasClampedEnds() const;
    // Raises the order (at most 16) without changing shape or parameters.
    void ElevateOrder(int newOrder);
    // Appends a copy of another curve at the end: orders made equal, weights
    // of 1 added where only one is rational, the joint shared when the ends
    // are closer than 1e-6, else a straight bridge of parameter length 1.
    // False, with this curve unchanged, when the orders cannot be made equal
    // (an order the elevation refuses) or either curve is inconsistent.
    bool Append(const CCnurb& other);

    // Knots, points and weights agree with each other and with the order,
    // so that evaluation stays inside the arrays.
    bool IsConsistent() const;

private:
    // The weighted control points (weight 1 for a polynomial curve).
    std::vector<CHomogeneousPoint> HomogeneousPoints() const;
    // Takes weighted control points and a full knot vector back; the
    // weights are kept when asRational, else dropped.
    void SetFromHomogeneous(const std::vector<CHomogeneousPoint>& points, const std::vector<double>& knotValues,
                            bool asRational);
    // Gives a polynomial curve unit weights (it becomes rational in form).
    void AddUnitWeights();
    // False where evaluation on the span would give no meaningful value: t
    // not finite, the span's knots not ascending, or the span empty.
    bool CanEvaluateOn(double t, int span) const;
    // Derivative of order d (1 or 2) at t.
    CVektor DerivativeOfOrder(double t, int d) const;
    // Drops the control points outside [lo, hi] after both have become
    // knots of full multiplicity.
    void CropToKnots(double lo, double hi);
};
