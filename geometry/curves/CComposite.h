#pragma once
// Composite curve: an owning group of member curves chained in order (lines,
// arcs, spline curves), itself a curve.
//
// Members lie end to start. A CGeoVertex member (a marker) stands for a sharp
// corner or for a member that shrank to a point; null entries may stand in
// the list. Operations skip null members but count every list position, so
// the composite parameter t is a member index plus the local parameter of
// that member in [0, 1].
//
// Pass cross-section outlines are composites whose corners get radii and
// fillets (CCompositeCorners.cpp), whose outlines are offset and cleaned
// (CCompositeOffset.cpp). Arc radii are signed: positive turns left
// (counter-clockwise), negative right. A member that is replaced keeps its
// list position and hands its ident to the new object.
//
// Where an operation is given an index outside the member list it throws
// std::out_of_range; searches answer -1 (or false) when no member answers.

#include "geometry/core/CGroupArray.h"

#include <span>
#include <vector>

class CRoundedPolygon;
class CCircle;
struct BoundingRect;

class CComposite : public CGroupArray {
    KS_DECLARE_DYNCREATE(CComposite)

public:
    CComposite() = default;
    // The outline of a rounded polygon: with fewer than 2 corners empty,
    // with 2 one line, otherwise lines between the fillets' touching points
    // and the inner corners' arcs. Recomputes the polygon's effective radii
    // when they are out of date.
    explicit CComposite(CRoundedPolygon& polygon);
    // Clones of every member of first, then of second; null members stay
    // null.
    CComposite(const CComposite& first, const CComposite& second);
    // CGeo copy (new UID) and copies of the members.
    CComposite(const CComposite& other) = default;
    CGeo* NewCopy(int) const override { return new CComposite(*this); }
    CComposite& operator=(const CComposite& other) = default;
    ~CComposite() override = default;

    // ---- constructions (new composites owned by the caller) ------------------
    // Lines p0-p1 and p1-p2.
    static CComposite* FromCorner(const CVertex& p0, const CVertex& p1, const CVertex& p2);
    // Lines P(i)-P(i+1) for the first n segments; n = 0 takes all of them,
    // a larger n than the points allow is cut to what they allow.
    static CComposite* FromPolyline(std::span<const CVertex> points, int n = 0);
    // A line between every two consecutive points.
    static CComposite* FromPoints(const std::vector<CVertex>& points);
    // The four sides at z = 0 starting at (x0, y1): down, right, up, left;
    // counter-clockwise when x0 < x1 and y0 < y1.
    static CComposite* FromRectangle(double x0, double x1, double y0, double y1);
    static CComposite* FromRectangle(const BoundingRect& rect);
    // Lines and fillet arcs through the points, corner i rounded with |r(i)|
    // as far as the edges allow. A polyline whose ends meet within 1e-6 is
    // closed and rounds its closing corner too (its arc comes last).
    static CComposite* FromRoundedPolyline(std::span<const CVertex> points, std::span<const double> radii);
    static CComposite* FromRoundedPolygon(CRoundedPolygon& polygon);

    // ---- kind --------------------------------------------------------------------
    GeoType GetType() const override { return GT_COMPOSITE; }
    bool IsComposite() const override { return true; }
    // A composite is a group of curves, not a curve of its own: the kind
    // queries keep it out of the single-curve paths.

    // The composite's own words only: members keep theirs.
    void SetColor(std::uint32_t color) override;
    void SetColor2(std::uint32_t color) override;
    void SetVisible(std::uint32_t flags) override;

    // ---- the chain as one curve ------------------------------------------------------
    // Sums over the non-null members with the same arguments.
    double AreaIntegral() const override;
    double AreaIntegral(double a, double b) const override;
    double VolumeIntegral() const override;
    double VolumeIntegral(double a, double b) const override;
    // Of the first / last non-null member; zero vector or origin when empty.
    CVektor GetStartTangent() const override;
    CVektor GetEndTangent() const override;
    CVertex GetStartPoint() const override;
    CVertex GetEndPoint() const override;
    // The member count.
    double GetEndParam() const override;
    // The member at the integer part of t at the fraction; t at or beyond
    // the member count gives the last member at 1. A null member answers
    // the origin (zero vector); an index outside the list throws.
    CVertex PointAt(double t) const override;
    // With respect to the member's local parameter.
    CVektor DerivativeAt(double t) const override;
    // Drops the members before t and trims the one t falls in; nothing for
    // t < 0 or beyond the last member.
    void TrimStart(double t) override;
    // Drops the members after t and trims the one t falls in (a fraction
    // up to 1e-6 keeps that member out); nothing for t < 0.
    void TrimEnd(double t) override;
    // Composite parameter of the member point nearest in XY (z ignored), -1
    // when no member answers.
    double ParamOfPoint(const CVertex& p) const override;
    // Composite parameter of the first hit along the ray, -1 when none.
    double RayIntersectParam(const Line3D& ray) const override;
    // The curve members' polylines one after the other; null when none.
    CVertexArray* ToPolyline(int count, double tolerance, double maxLength) const override;

    // Composite parameter of the plane crossing nearest to the plane's
    // point in out (-1 when none); true when there is one.
    bool FindNearestParameter(const CPlane& plane, double& out) const;

    // ---- corners ----------------------------------------------------------------------
    // The nearest curve member before / the first after index; the member
    // count when there is none.
    int PrevCurveIndex(int index) const;
    int NextCurveIndex(int index) const;
    int NextCurve(int position) const { return NextCurveIndex(position); }
    // +1 left, -1 right, 0 straight or undecided. On one member: an arc's
    // turn, a marker's corner between its neighbouring curves.
    int TurnSign(int first, int last) const;
    // Angle in [0, pi] between the end tangent of the curve at first and
    // the start tangent of the one at last; on one arc its own turn, on one
    // other member the corner at it.
    double CornerAngle(int first, int last) const;
    // The member becomes a marker at the point (a marker just moves).
    void ReplaceByVertex(int position, const CVertex& point);
    // A curve shorter than 1e-6 becomes a marker at its start: true then.
    bool CollapseIfDegenerate(int position);
    // Moves every marker onto the chain: to the end of the member before
    // it, a leading marker to the start of the first curve.
    void SnapVertices();
    // Fillet of signed radius r at the corner given by one member (a marker
    // or an arc between two curves) or between two curves; the index of the
    // new arc, or -1 when the corner cannot take it.
    int InsertFillet(int first, int last, double r);
    // Sets the radius of the corner at index (an arc or a marker); the
    // index of the corner arc, or -1 when the radius does not turn the way
    // the corner turns or does not fit.
    int SetCornerRadius(int index, double r);
    // Rounds every corner turning the way r turns with radius r.
    void RoundCorners(double r);

    // ---- offset and reduction -------------------------------------------------------------
    // Moves the chain of lines and arcs sideways by d (positive: to the
    // right of the direction of travel), keeping it connected; false when
    // the distance could not be completed.
    bool Offset(double d);
    // Merges two collinear (or degenerate) lines, or smooths a kink below
    // 0.01 degrees by an arc; true when the composite changed.
    bool MergeOrSmoothLines(int first, int last);
    // Puts a copy of the arc between the curves at or before first and at
    // or after last, dropping what lay between.
    void ReplaceRangeByArc(int first, int last, const CCircle& arc);
    // Cleans the composite in place: removes markers and degenerate
    // members, merges collinear lines, smooths tiny kinks, replaces members
    // of 0.002 and less by lines, corners and small fillets.
    void Reduce() override;

private:
    // The member at index; throws std::out_of_range outside the list.
    CGeo* MemberAt(int index) const;
    // Puts g at index in place of the member there (deleted), handing over
    // its ident.
    void ReplaceMember(int index, CGeo* g);
    bool IsMarkerAt(int index) const;
    bool IsCurveAt(int index) const;
    // The curve at index, else the nearest before it (count when none).
    int CurveAtOrBefore(int index) const;
    // The curve at index, else the first after it (count when none).
    int CurveAtOrAfter(int index) const;
    // Members strictly between a and b become markers at p.
    void MarkBetween(int a, int b, const CVertex& p);
    // Offset helpers.
    void MoveMembersSideways(double h);
    // One repair pass; true when it met an overlap, failed on an overlap
    // that cannot be repaired.
    bool RepairPass(double d, double h, double remaining, bool last, int& halvings, bool& failed);
    // Reduce helpers.
    // Each handles the short member(s) at p (from L to S) and answers the
    // position after which the walk goes on.
    int ReduceShortLine(int p);
    int ReduceShortArc(int p);
    int ReduceRun(int L, int S);
};
