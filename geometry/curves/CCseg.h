#pragma once
// Bezier segment chain: segments of individual order (1 straight ... 15),
// joined end to start. Segment i uses the control points from
// segmentStart[i] to segmentStart[i + 1] inclusive, so neighbouring
// segments share their joint point and the point count is the sum of the
// orders plus 1. The knots (order byte 0) are the breakpoints t0 < .. < tn;
// segment i covers [t_i, t_i+1] and is evaluated at the local parameter
// (t - t_i) / (t_i+1 - t_i).

#include "geometry/curves/COrder.h"
#include "geometry/curves/CSpline.h"

#include <vector>

class CCircle;
class CConic;
class CCpoly;
class CTransform;
struct CPlane;

class CCseg : public CSpline {
    KS_DECLARE_DYNCREATE(CCseg)

public:
    COrder order;

    CCseg() = default;
    CCseg(const CCseg& other);
    CGeo* NewCopy(int) const override { return new CCseg(*this); }
    CCseg& operator=(const CCseg& other);
    ~CCseg() override = default;

    // A chain from a point list and one order per segment; the points are
    // taken from the front of the list, which must hold SumOfOrders + 1 of
    // them. Uniform knots. Null when the list is too short.
    static CCseg* FromPointsAndOrders(const std::vector<CVertex>& points, const COrder& orders);
    // The same with the given knots (uniform when they hold no values). With
    // too few points the chain gets its orders but no control points (it is
    // then not valid).
    static CCseg* CCsegFromKnots(const std::vector<CVertex>& points, const COrder& orders, const CKnots& knots);

    // --- constructions (CCsegConstruct.cpp); new chains owned by the caller,
    // null where the input cannot make a chain -----------------------------
    static CCseg* FromLine(const CVertex& a, const CVertex& b);
    static CCseg* FromLinePoints(const CVertex& a, const CVertex& b);
    static CCseg* FromPolyline(const CVertexArray& points);
    static CCseg* FromRectangle(double xmin, double xmax, double ymin, double ymax);
    static CCseg* FromPointArray(const CVertex* points, int k);
    static CCseg* FromBezierPoints(const std::vector<CVertex>& points, int k);
    static CCseg* FromGridSegment(const CMatrix2D<CVertex>& grid, int k);
    static CCseg* FromControlGrid(const CMatrix2D<CVertex>& grid, int n, int k);
    static CCseg* FromControlGridAndKnots(const CMatrix2D<CVertex>& grid, int n, int k, const CKnots& knots);
    static CCseg* FromEndTangents(const CVertex& p0, const CVertex& p3, const CVektor& t0, const CVektor& t3);
    static CCseg* FromArc(double a, double b, double r);
    static CCseg* FromCircle(const CCircle& circle);
    // The conic quarter on its parameters 0 .. pi/2 in cubic pieces, within
    // 0.001 where 12 pieces suffice; null when the conic has no real points
    // there.
    static CCseg* FromConic(const CConic& conic);
    // The Bezier form of a power-basis curve: same orders, knots and colour
    // word; null for a broken curve.
    static CCseg* FromCpoly(const CCpoly& poly);
    static CCseg* FromRoundedPolyline(const CMatrix2D<CVertex>& grid, const std::vector<double>& radii);
    static CCseg* FromFilletedPolyline(const CMatrix2D<CVertex>& grid, double r);
    static int ArcToGrid(CMatrix2D<CVertex>& grid, double r, double a, double b);

    // --- planar integrals (CCsegIntegrals.cpp) -----------------------------
    double AreaIntegral(double a, double b) const override;
    double AreaIntegral() const override;
    double VolumeIntegral(double a, double b) const override;
    double VolumeIntegral() const override;
    double ParamAtVolume(double volume) const override;
    double SegmentArea(int segment, double u0, double u1) const;
    double SegmentVolume(int segment) const;
    double SegmentVolumePart(int segment, double u0, double u1) const;

    // Rebuilds the segment start table from the orders.
    void BuildSegmentIndex();

    // --- operations of CGeo ------------------------------------------------
    void Serialize(CObjectArchive& ar) override;
    std::size_t SaveFlat(std::size_t bufferSize, unsigned char* buffer) const override;
    std::size_t LoadFlat(const unsigned char* buffer, std::size_t bufferSize) override;
    GeoType GetType() const override { return GT_CSEG; }
    bool IsType(GeoType type) const override { return type == GT_SPLINE_FAMILY || type == GT_CSEG; }
    bool IsValid() const override;
    bool IsCseg() const override { return true; }
    void Transform(const CTransform& t) override;
    void Reverse() override;
    CVertex PointAt(double t) const override;
    CVektor DerivativeAt(double t) const override;
    void SetStartPoint(const CVertex& p) override;
    void SetEndPoint(const CVertex& p) override;
    BoundingBox GetBoundingBox() const override;
    CGeo* ToBezier(double tolerance) const override;
    CGeo* ToNurbs() const override;

    // --- operations of the spline family ---------------------------------
    bool IsEqual(const CSpline& other, double distance) const override;
    int GetSegmentOrder(int segment) const override;
    int GetOrderAt(double t) const override;
    int GetKnotCount() const override { return segmentCount + 1; }
    CVektor SecondDerivativeAt(double t) const override;
    void GetDerivatives(double t, int span, std::array<CVektor, 2>& out) const override;
    void GetDerivatives(double t, std::array<CVektor, 2>& out) const override;
    double GetMaxCurvature() const override;
    void GetPart(double a, double b) override;
    void ReparametrizeByLength() override;
    void SplitAt(double t, int multiplicity) override;
    void DumpControlPoints() const override;

    // --- chain members -------------------------------------------------------
    // First derivative at t; on a joint taken from the segment on the side
    // of segment k (smaller k: arriving, larger k: leaving).
    CVektor DerivativeAtSide(double t, int k) const;
    // Raises segment i to order m without changing the shape; false when i
    // is no segment or m is not above its order.
    bool ElevateSegmentOrder(int segment, int m);
    // Appends a straight segment back to the start unless the ends are
    // closer than the tolerance.
    void CloseWithLine(double tolerance);
    // A straight segment from p to the start, unless p is within 1e-6 of it.
    void PrependLineFrom(const CVertex& p);
    // A straight segment from the end to p, unless p is within 1e-6 of it.
    void AppendLineTo(const CVertex& p);

    // ---- bending onto a cylinder (CCsegBend.cpp) ----------------------------------
    // Wraps the chain onto the cylinder of radius r (axis along a, arc
    // length along b), in pieces of at most 20 degrees.
    void Bend(double radius, AxisCode a, AxisCode b) override;
    // Splits segments at their middle until none spans more than maxAngle
    // of the cylinder along b, or until there are more than 2000.
    void SubdivideForBending(double radius, double maxAngle, AxisCode b);
    // Raises the segments that vary along b to cubic, wraps every control
    // point and corrects the inner ones towards the wrapped curve at the
    // thirds of each segment.
    void BendSegments(double radius, AxisCode a, AxisCode b);

    // ---- reduction, corner rounding, mirroring, plane crossings ---------------
    // Lowers segment orders the geometry does not need and merges collinear
    // straight segments; the shape stays.
    void Reduce() override;
    // Replaces the neighbourhood of t by one cubic approximating a fillet of
    // radius R; true when it converged or nothing was needed.
    bool RoundCornerAt(double t, double R);
    // Parameter whose point lies at straight distance |s| from C(t0),
    // forward for s > 0, backward for s < 0.
    double ParamAtChordDistance(double t0, double s) const;
    // The chain becomes its join with its own mirror image at the plane.
    void AppendMirrored(const CPlane& plane);
    // From the segment containing t on, the first crossing of the plane,
    // written into t; false (t unchanged) when there is none.
    bool FindPlaneCrossing(const CPlane& plane, double& t) const;

    // --- joins, appends and blends --------------------------------------------
    // Ends closer than 1e-6 coincide: no connecting segment is made there.
    // A new chain: a straight segment from q to c's start (parameters
    // [t0 - 1, t0]), then c; a plain copy of c when q is at its start.
    static CCseg* FromPointAndCseg(const CVertex& q, const CCseg& c);
    // A new chain: c, then a straight segment from its end to q (parameters
    // [tn, tn + 1]); a plain copy of c when q is at its end.
    static CCseg* FromCsegAndPoint(const CCseg& c, const CVertex& q);
    // A straight segment from the end to q, unless q is at the end.
    void AppendPoint(const CVertex& q);
    // Appends a copy of the other chain; the joint is shared when the gap is
    // below 1e-6 (this chain's end point stays), else a straight segment
    // with a parameter span of 1 connects the two.
    void Append(const CCseg& other);
    // A new chain joining a and b at their nearest ends (b, or a, reversed on
    // a copy where needed). Ends closer than the tolerance share one joint
    // point: mode 0 the first curve's end, 1 the second's start, 2 their
    // midpoint; a larger gap gets a straight segment. Modes 3 and 4 blend
    // (Blend with the tolerance, or 0, as distance). With one chain given, a
    // copy of it; with none, null.
    static CCseg* FromJoin(const CCseg* a, const CCseg* b, int mode, double tolerance);
    // A new chain: a trimmed (or extended) to the blend start, a cubic blend
    // that reduces to a circular fillet of radius x between two lines, b
    // trimmed (or extended) from the blend end.
    static CCseg* Blend(const CCseg& a, const CCseg& b, double x);

private:
    // Span and local parameter of t, with the span clamped to the chain.
    int LocalParam(double t, double& u, double& h) const;
    CVektor FirstDerivativeOn(int segment, double u, double h) const;
    CVektor SecondDerivativeOn(int segment, double u, double h) const;
    // Grid reading guarded against a chain whose table and points disagree.
    bool SegmentInGrid(int segment) const;
    // The readable segment of t with its local parameter and span width;
    // false for an empty chain or one whose table and points disagree.
    bool LocateSegment(double t, int& segment, double& u, double& h) const;
};

// Conversion of a chain into a NURBS curve, installed by the NURBS curve
// code; ToNurbs answers null until it is installed.
using CsegToNurbsFn = CGeo* (*)(const CCseg&);
void SetCsegToNurbsConverter(CsegToNurbsFn fn);
