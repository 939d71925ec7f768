#pragma once
// A straight line segment as a geometry entity: the most used simple entity
// (sketcher and template contours, line entities of the importers, members
// of composite curves). Its parameter runs from 0 at start to 1 at end; the
// planar integrals treat it as the trapezoid under a contour piece.

#include "geometry/core/CGeo.h"

class CCircle;

class CEdge : public CGeo {
    KS_DECLARE_DYNCREATE(CEdge)

public:
    CVertex start{0.0, 0.0, 0.0};
    CVertex end{1.0, 0.0, 0.0};

    // From the origin to (1, 0, 0).
    CEdge() = default;
    CEdge(const CVertex& s, const CVertex& e) : start(s), end(e) {}
    // CGeo copy (new UID, copyable attachments cloned) and both points.
    CEdge(const CEdge& other) = default;
    CGeo* NewCopy(int) const override { return new CEdge(*this); }
    // One strip from the start to the end point.
    void GenWireframe() override;
    CEdge& operator=(const CEdge& other) = default;
    // The common tangent of two circles in XY; the signs of the radii pick
    // one of the up to four tangents. It starts on the first circle. Defined
    // with the circles (geometry/curves/CircleTangentEdge.cpp).
    CEdge(const CCircle& c1, const CCircle& c2);
    ~CEdge() override = default;

    GeoType GetType() const override { return GT_EDGE; }
    bool IsEdge() const override { return true; }
    bool IsCurve() const override { return true; }

    // Drops the wireframe, then moves both points.
    void Transform(const CTransform& t) override;
    void Reverse() override;
    // Trapezoid under the segment between two x limits.
    double AreaIntegral(double a, double b) const override;
    double AreaIntegral() const override;
    // Volume of revolution about the x axis between two x limits.
    double VolumeIntegral(double a, double b) const override;
    double VolumeIntegral() const override;
    // end - start, not normalised.
    CVektor GetStartTangent() const override { return end - start; }
    CVektor GetEndTangent() const override { return end - start; }
    CVektor DerivativeAt(double) const override { return end - start; }
    CVertex GetStartPoint() const override { return start; }
    CVertex GetEndPoint() const override { return end; }
    CVertex GetCenter() const override;
    // start for t == 0 and end for t == 1 exactly, else interpolated.
    CVertex PointAt(double t) const override;
    void SetStartPoint(const CVertex& p) override { start = p; }
    void SetEndPoint(const CVertex& p) override { end = p; }
    void TrimStart(double t) override;
    void TrimEnd(double t) override;
    BoundingBox GetBoundingBox() const override;
    // Whether the other entity's chord and this segment cross: the chord
    // meets the segment's XY box and each one's ray along its start
    // direction meets the other.
    bool IsHitByChord(const CGeo* curve) const override;
    // A new straight chain from start to end with the edge's colour.
    CGeo* ToBezier(double tolerance) const override;
    CGeo* ToNurbs() const override;
    // Projection parameter, not clamped; 0 for a segment of zero length.
    double ParamOfPoint(const CVertex& p) const override;
    double GetLength() const override;
    double GetMinY() const override;
    double GetMaxY() const override;
    double MaxDistanceToLine(const Line3D& line) const override;
    // Distance from the infinite line through the segment.
    double DistanceTo(const CVertex& p) const override;
    // Parameter of the crossing with the plane; -1 when both ends lie
    // strictly on one side, 0 or 1 when an end lies on it.
    double PlaneIntersectParam(const CPlane& plane) const override;
    // Parameter where the ray (unit direction) meets the segment in XY,
    // or -1.
    double RayIntersectParam(const Line3D& ray) const override;
    // Dissimilarity of direction and length against another line (or the
    // circle's own measure); never negative.
    double MatchCost(const CGeo* curve) const override;
    // n + 1 evenly spaced points, n = count (at least 1) and at least one
    // step per max length when that is below 1000. The tolerance plays no
    // part for lines.
    CVertexArray* ToPolyline(int count, double tolerance, double maxLength) const override;
};

// The NURBS form of a line entity (an order 2 curve from its start to its
// end point) belongs to the NURBS curve code, which installs it here;
// CEdge::ToNurbs answers null until then.
using LineToNurbsFn = CGeo* (*)(const CGeo& line);
void SetLineToNurbsConverter(LineToNurbsFn fn);
