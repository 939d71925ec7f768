#pragma once
// Circle and circular arc entity (geometry type 6).
//
// Stored as centre, start point, end point and a signed radius r whose sign
// is the sense of rotation seen from +z: r > 0 runs counter-clockwise from
// start to end, r < 0 clockwise. Start equal to end (exactly) is the full
// circle. Arcs are plane curves parallel to XY: points are generated at the
// centre's height and tangents have z = 0. The parameter runs from 0 at the
// start to 1 at the end, linear in the angle.
//
// The planar integrals take x positions as bounds (not parameters), like the
// line entity's, and treat the arc as the graph over x of the half circle
// it runs on.

#include "geometry/core/CGeo.h"

struct Line3D;
struct QPoint;

class CCircle : public CGeo {
    KS_DECLARE_DYNCREATE(CCircle)

public:
    CVertex center;
    CVertex start;
    CVertex end;
    double radius = 0.0;

    // Centre, start and end at the origin, radius 0.
    CCircle() = default;
    // Full circle of the signed radius (SetFullCircle).
    CCircle(const CVertex& centre, double r);
    // Arc from the start angle to the end angle (radians from +x).
    CCircle(const CVertex& centre, double r, double startAngle, double endAngle);
    // The four values as given, then SnapCoordinates.
    CCircle(const CVertex& centre, const CVertex& startPoint, const CVertex& endPoint, double r);
    // Concentric to K with radius r; start and end in the directions of K's.
    CCircle(const CCircle& K, double r);
    // CGeo copy (new UID) and the geometry.
    CCircle(const CCircle& other) = default;
    CGeo* NewCopy(int) const override { return new CCircle(*this); }
    // Assigns the CGeo part (the UID stays), centre, start, end and radius.
    CCircle& operator=(const CCircle& other) = default;
    ~CCircle() override = default;

    static CCircle FromCentreRadius(const CVertex& centre, double r) { return CCircle(centre, r); }
    static CCircle FromCentreRadiusAngles(const CVertex& centre, double r, double a, double b)
    {
        return CCircle(centre, r, a, b);
    }
    static CCircle FromCentreStartEnd(const CVertex& centre, const CVertex& s, const CVertex& e, double r)
    {
        return CCircle(centre, s, e, r);
    }
    static CCircle Concentric(const CCircle& K, double r) { return CCircle(K, r); }
    // A new arc holding exactly these values, with no snapping of the end points:
    // the constructions snap only where they say so. Owned by the caller.
    static CCircle* NewExact(const CVertex& centre, const CVertex& s, const CVertex& e, double r);

    // ---- constructions from geometric constraints ---------------------------
    // New arcs owned by the caller. Lines are (point, unit direction); a
    // circle argument is any entity answering GetCenter and the signed
    // GetRadius; a fillet radius is signed like a circle's and its sign
    // chooses the solution. Null where no finite arc exists (collinear
    // points, a chord along the tangent); a dispatching form meeting an
    // element that is no vertex, line or circle gives the default circle,
    // which IsValid rejects.
    static CCircle* FromThreePoints(const CVertex& p1, const CVertex& p2, const CVertex& p3);
    static CCircle* FromPointTangentToPoint(const CVertex& p, const CVektor& d, const CVertex& q);
    static CCircle* FromPointToPointTangent(const CVertex& p, const CVertex& q, const CVektor& d);
    static CCircle* FromPointTangentToLine(const CVertex& p, const CVektor& d, const Line3D& l);
    static CCircle* FromLineToPointTangent(const Line3D& l, const CVertex& q, const CVektor& d);
    static CCircle* FromPointTangentToCircle(const CVertex& p, const CVektor& d, const CGeo& k);
    static CCircle* FromPointTangentCircle(const CGeo& k, const CVertex& q, const CVektor& d);
    static CCircle* FromPointTangentTo(const CVertex& p, const CVektor& d, const CGeo& e);
    static CCircle* FromTargetToPointTangent(const CGeo& e, const CVertex& q, const CVektor& d);

    static CCircle* FromPointPointFillet(const CVertex& p1, const CVertex& p2, double rho);
    static CCircle* FromPointLineFillet(const CVertex& p, const Line3D& l, double rho);
    static CCircle* FromPointCircleFillet(const CVertex& p, const CGeo& k, double rho);
    static CCircle* FromLinePointFillet(const Line3D& l, const CVertex& q, double rho);
    static CCircle* FromLineLineFillet(const Line3D& l1, const Line3D& l2, double rho);
    static CCircle* FromLineCircleFillet(const Line3D& l, const CGeo& k, double rho);
    static CCircle* FromCirclePointFillet(const CGeo& k, const CVertex& q, double rho);
    static CCircle* FromCircleLineFillet(const CGeo& k, const Line3D& l, double rho);
    static CCircle* FromTwoCirclesFillet(const CGeo& k1, const CGeo& k2, double rho);
    // Fillet of corner b of a rounded polygon with b's effective radius.
    static CCircle* FromCornerFillet(const QPoint& a, const QPoint& b, const QPoint& c);
    static CCircle* FromPointAndTangentTo(const CVertex& p, const CGeo& e, double rho);
    static CCircle* FromLineAndTangentTo(const Line3D& l, const CGeo& e, double rho);
    static CCircle* FromEdgeAndTangentTo(const CGeo& g, const CGeo& e, double rho);
    static CCircle* FromTwoLinesFillet(const CGeo& g1, const CGeo& g2, double rho);
    static CCircle* FromCircleAndTangentTo(const CGeo& k, const CGeo& e, double rho);
    static CCircle* FromTangentToBoth(const CGeo& e1, const CGeo& e2, double rho);

    // Names other subsystems use for some of the same constructions.
    static CCircle* FromEndPointsRadius(const CVertex& p1, const CVertex& p2, double r)
    {
        return FromPointPointFillet(p1, p2, r);
    }
    static CCircle* FromPointsEndTangent(const CVertex& start, const CVertex& end, const CVektor& tangent)
    {
        return FromPointToPointTangent(start, end, tangent);
    }
    static CCircle* FromStartTangentEnd(const CVertex& start, const CVektor& tangent, const CVertex& end)
    {
        return FromPointTangentToPoint(start, tangent, end);
    }
    static CCircle* FromTangentToPointTangent(const CGeo& e, const CVertex& q, const CVektor& d)
    {
        return FromTargetToPointTangent(e, q, d);
    }
    static CCircle* FilletBetween(const CGeo& a, const CGeo& b, double r) { return FromTangentToBoth(a, b, r); }

    // --- own queries and edits ----------------------------------------------
    // Signed swept angle from start to end: +-2 pi for a full circle.
    double GetSweepAngle() const;
    // Angle of the start point about the centre in XY, in [0, 2 pi).
    double GetStartAngle() const;
    // Radius r; start and end move radially to the new |r|.
    void SetRadius(double r);
    // Start = end = centre + (|r|, 0, 0).
    void SetFullCircle();
    bool IsFullCircle() const { return start == end; }
    // Start (end) = centre + |r| d / |d|; a zero direction takes +x.
    void SetStartDirection(const CVektor& d);
    void SetEndDirection(const CVektor& d);
    // Snaps centre x, y within 1e-6 of 0 to 0, and start and end x, y within
    // 1e-6 of the centre's (then end's of start's) to them.
    void SnapCoordinates();
    // Where the tangents at start and end meet.
    CVertex GetTangentApex() const;

    // Antiderivatives over x of the half circle an arc piece runs on: half
    // +1 is the upper half, -1 the lower. x is clamped to the circle.
    double AreaAntiderivative(double x, double half) const;
    double VolumeAntiderivative(double x, double half) const;
    // The half an arc running towards larger x lies on (lower for r > 0).
    double AreaAntiderivative(double x) const { return AreaAntiderivative(x, -Sign()); }
    double VolumeAntiderivative(double x) const { return VolumeAntiderivative(x, -Sign()); }

    // --- operations of CGeo ------------------------------------------------
    GeoType GetType() const override { return GT_CIRCLE; }
    bool IsValid() const override;
    bool IsCircle() const override { return true; }
    bool IsCurve() const override { return true; }
    // Drops the wireframe; a mirroring transform turns the sense of rotation.
    void Transform(const CTransform& t) override;
    // The same arc travelled the other way.
    void Reverse() override;
    // Bounds are x positions; reversed bounds give the negated amount.
    double AreaIntegral(double a, double b) const override;
    // Signed by the direction of travel; exact for any arc.
    double AreaIntegral() const override;
    double VolumeIntegral(double a, double b) const override;
    double VolumeIntegral() const override;
    CVektor GetStartTangent() const override;
    CVektor GetEndTangent() const override;
    CVertex GetStartPoint() const override { return start; }
    CVertex GetEndPoint() const override { return end; }
    CVertex GetCenter() const override { return center; }
    CVertex PointAt(double t) const override;
    // Tangent direction of length |r| (not scaled by the sweep).
    CVektor DerivativeAt(double t) const override;
    // Radial projections of the point.
    void SetStartPoint(const CVertex& p) override;
    void SetEndPoint(const CVertex& p) override;
    void TrimStart(double t) override;
    void TrimEnd(double t) override;
    void MoveStartTo(const CVertex& p) override;
    void MoveEndTo(const CVertex& p) override;
    // Polyline of the arc as the display wireframe (through the hook the
    // tessellation code installs).
    void GenWireframe() override;
    BoundingBox GetBoundingBox() const override;
    // Cubic pieces of at most 90 degrees (a CCseg); the tolerance is unused.
    CGeo* ToBezier(double tolerance) const override;
    CGeo* ToNurbs() const override;
    // 0..1 on the arc, negative before its start and above 1 after its end.
    double ParamOfPoint(const CVertex& p) const override;
    double GetLength() const override;
    double GetRadius() const override { return radius; }
    double GetMinY() const override;
    double GetMaxY() const override;
    double MaxDistanceToLine(const Line3D& line) const override;
    // |p - centre| - |r|: negative inside.
    double DistanceTo(const CVertex& p) const override;
    double PlaneIntersectParam(const CPlane& plane) const override;
    double RayIntersectParam(const Line3D& ray) const override;
    double MatchCost(const CGeo* curve) const override;
    // Start, equal-angle inner points (at least one per 3 degrees) and end.
    CVertexArray* ToPolyline(int count, double chordTolerance, double maxLength) const override;

private:
    double Sign() const { return radius < 0.0 ? -1.0 : 1.0; }
    // Angle of a point about the centre from +x (z difference kept).
    double AngleOf(const CVertex& p) const;
    // Splits the arc at the leftmost and rightmost points of the circle and
    // calls f(x0, x1, half) for every x-monotone piece in travel order.
    template <class F>
    void ForEachMonotonePiece(F&& f) const;
    // Whether the integrals have an arc to integrate: a finite radius that
    // is not zero, and start and end on the circle (to 1e-4 of the radius).
    bool HasIntegrableArc() const;
};

// The NURBS form of a circle belongs to the NURBS curve code, which installs
// it here; CCircle::ToNurbs answers null until then.
using CircleToNurbsFn = CGeo* (*)(const CCircle& circle);
void SetCircleToNurbsConverter(CircleToNurbsFn fn);
