#pragma once
// Common base of the segment curves: Bezier segment chains (CCseg),
// power-basis chains (CCpoly) and NURBS curves (CCnurb).
//
// It holds what the three share (segment and point counts, knots, control
// points as one grid row, the segment start table, the name) and implements
// everything that works the same way for all of them on top of the per-kind
// evaluation (PointAt, DerivativeAt, GetDerivatives, GetSegmentOrder ...):
// validation, comparison, storage, curvature, projection, lengths and
// polylines. A bare CSpline has no geometry type (GetType answers 0).

#include "geometry/core/CGeo.h"
#include "geometry/core/CKnots.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CVertex.h"
#include "platform/CObjectArchive.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CVertexArray;
class CCircle;
class CComposite;
class CVertexMatrix;

class CSpline : public CGeo {
    KS_DECLARE_DYNCREATE(CSpline)

public:
    // A valid curve has 1 to this many segments.
    static constexpr int kMaxSegments = 0x8000;

    std::int32_t segmentCount = 0;
    std::int32_t pointCount = 0;
    CKnots knots;
    CMatrix2D<CVertex> controlPoints;          // one row, pointCount columns
    std::vector<std::uint32_t> segmentStart;   // first control point of each segment; derived
    std::string name = "Spline";

    CSpline();
    // Copies the spline part; the segment start table starts empty and is
    // rebuilt by the subclass once it has copied its own data.
    CSpline(const CSpline& other);
    // Assigns the spline part and drops the cached wireframe.
    CSpline& operator=(const CSpline& other);
    ~CSpline() override;

    // --- operations of CGeo ------------------------------------------------
    void Serialize(CObjectArchive& ar) override;
    std::size_t SaveFlat(std::size_t bufferSize, unsigned char* buffer) const override;
    std::size_t LoadFlat(const unsigned char* buffer, std::size_t bufferSize) override;
    bool IsValid() const override;
    bool IsCurve() const override { return true; }
    bool IsSpline() const override { return true; }
    bool IsClosed(double tolerance) const override;
    CVektor GetStartTangent() const override;
    CVektor GetEndTangent() const override;
    CVertex GetStartPoint() const override;
    CVertex GetEndPoint() const override;
    double GetStartParam() const override;
    double GetEndParam() const override;
    void SetName(const std::string& text) override;
    void GenWireframe() override;
    std::string GetName() const override;
    double ParamOfPoint(const CVertex& point) const override;
    double GetLength() const override;
    CVertexArray* ToPolyline(int mode, double tolerance, double maxLength) const override;
    CVertexMatrix* ToPolylineSet(int mode, double tolerance, double maxLength) const override;

    // --- operations the spline family adds --------------------------------
    virtual bool IsEqual(const CSpline& other, double distance) const;
    virtual int GetSegmentOrder(int segment) const { (void)segment; return 0; }
    virtual int GetOrderAt(double t) const { (void)t; return 0; }
    virtual int GetKnotCount() const { return 0; }
    virtual int GetWeightCount() const { return 0; }
    virtual CVektor SecondDerivativeAt(double t) const { (void)t; return CVektor(); }
    // First and second derivative at t, evaluated on the given span.
    virtual void GetDerivatives(double t, int span, std::array<CVektor, 2>& out) const
    {
        (void)t; (void)span; (void)out;
    }
    // The same on the span that holds t.
    virtual void GetDerivatives(double t, std::array<CVektor, 2>& out) const { (void)t; (void)out; }
    virtual double GetMaxCurvature() const { return 0.0; }
    // Trims the curve to the parameter range [a, b] (reversed when a > b).
    virtual void GetPart(double a, double b) { (void)a; (void)b; }
    virtual void ReparametrizeByLength() {}
    // Inserts a breakpoint without changing the shape; the multiplicity
    // counts only for NURBS curves.
    virtual void SplitAt(double t, int multiplicity) { (void)t; (void)multiplicity; }
    // Keeps the slot order of the operations behind it; no kind uses it.
    virtual void ReservedSplineOperation() {}
    // New one-row grid with the GetSegmentOrder(i) + 1 control points of segment i.
    virtual CMatrix2D<CVertex>* GetSegmentPoints(int segment) const;
    // Copies GetSegmentOrder(i) + 1 points from the grid's first row into segment i.
    virtual void SetSegmentPoints(int segment, const CMatrix2D<CVertex>& points);
    // Diagnostic text of the control points (formatted, emitted nowhere).
    virtual void DumpControlPoints() const {}

    // --- shared members ----------------------------------------------------
    // Keeps the piece from the parameter nearest start to the one nearest
    // end, in the curve's own direction; on a closed curve the piece may
    // run across the seam. Unchanged for a closed curve with start equal to
    // end, for equal parameters and for an open curve on which start lies
    // beyond end (CSplineTrimToPoints.cpp).
    void TrimToPoints(const CVertex& start, const CVertex& end);
    // Replaces the knots by the uniform vector that fits the curve.
    void ResetUniformKnots();

    // Curvature at t (never negative); 0 on a straight segment or where the
    // first derivative vanishes.
    double CurvatureAt(double t) const;
    // Parameter of the curve point nearest q, found by a damped Newton
    // iteration starting at t0.
    double ProjectPoint(double t0, const CVertex& q) const;
    double NearestParamFrom(double t0, const CVertex& q) const { return ProjectPoint(t0, q); }
    // Pieces needed between parameters a and b so that no chord exceeds L
    // (at least 1).
    int ChordSubdivisions(double a, double b, double L) const;
    // Pieces (1 to 30) needed between a and b for the chord tolerance, by
    // the sagitta rule at the middle of the range.
    int CurvatureSubdivisions(double a, double b, double tolerance) const;
    // Length of segment i.
    double SegmentLength(int segment) const;
    // Parameter whose point lies at chord distance |d| from PointAt(t),
    // searched forward for d > 0 and backward for d < 0: steps of a tenth
    // of the current span until the chord reaches |d|, then bisection.
    double ParamAtDistance(double t, double d) const;

    // Parameter value of span boundary i.
    double BoundaryParam(int i) const;

    // ---- analysis and conversion ----------------------------------------------
    // Unit direction perpendicular to the axis towards the curve's farthest
    // point from it.
    CVektor GetRadialDirection(const Line3D& axis) const;
    // New circle of curvature at t (radius 1e6 where the curve is straight).
    CCircle* OsculatingCircle(double t) const;
    // New composite of lines and arcs within tol of the curve (XY).
    CComposite* ToLinesAndArcs(double tol) const;
    // Cuts the curve down to the part between the two points, through the
    // seam of a closed curve.
    void TrimBetweenPoints(const CVertex& q1, const CVertex& q2);
};
