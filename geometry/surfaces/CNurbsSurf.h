#pragma once
// Tensor-product NURBS surface: a rectangular grid of control points (columns
// along u, rows along v), an optional weight per point and one knot vector
// per direction (the knotsU / knotsV of the surface base).
//
// Control points are stored Euclidean, never premultiplied by their weights.
// A polynomial surface keeps an empty weight grid; weights that all agree
// within 1e-6 are dropped, since they do not change the shape.
//
// Evaluation (CNurbsSurfEval.cpp) keeps at most 16 basis values per direction
// on the stack, which is why orders stay within 1 .. 16. Knot and net edits
// are in CNurbsSurfKnots.cpp, curves on the surface and surfaces from
// curves in CNurbsSurfCurves.cpp, revolutions in CNurbsSurfRevolution.cpp,
// the Bezier forms both ways in CNurbsSurfBezier.cpp.

#include "geometry/core/CKnots.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CVertex.h"
// Complete, so that the curve operations can return NURBS curves.
#include "geometry/curves/CCnurb.h"
#include "geometry/surfaces/CSurface.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CBezSurf;
struct FaceLoops;
class CTransform;
struct CPlane;

// Axis and sweep of a surface of revolution; angles in radians, measured
// about the axis from the profile's radial direction r towards d x r.
struct RevolutionAxis {
    CVertex origin;
    CVektor direction;  // unit vector
    double startAngle = 0.0;
    // The arc runs from startAngle to endAngle, also when that is smaller.
    double endAngle = 0.0;
    // 2: the profile runs along u and the arc along v; any other value: the
    // arc along u and the profile along v.
    std::int32_t layout = 1;
};

class CNurbsSurf : public CSurface {
    KS_DECLARE_DYNCREATE(CNurbsSurf)

public:
    // Schema of the archive record.
    static constexpr std::uint32_t kSchema = 0x80000000u;
    // Orders above this cannot be evaluated (basis scratch arrays).
    static constexpr int kMaxOrder = CKnots::kMaxOrder;

    std::uint16_t orderU = 0;
    std::uint16_t orderV = 0;
    // Kept for the exchange formats only; no operation of the surface sets them.
    std::uint8_t periodicU = 0;
    std::uint8_t periodicV = 0;
    CMatrix2D<double> weights;         // empty, or the shape of controlPoints
    CMatrix2D<CVertex> controlPoints;  // nu + orderU - 1 columns, nv + orderV - 1 rows

    // Point and weight sum of a control line's curve (RowPointAt, ColumnPointAt).
    struct WeightedPoint {
        CVertex point;
        double weight = 1.0;
    };

    CNurbsSurf();
    CNurbsSurf(const CNurbsSurf& other);
    CGeo* NewCopy(int) const override { return new CNurbsSurf(*this); }
    // Assignment of the surface part, then orders, flags, net and weights.
    CNurbsSurf& operator=(const CNurbsSurf& other);
    ~CNurbsSurf() override;

    // Exact form of a Bezier surface: every patch raised to the largest
    // degrees, the shared-border net, piecewise-Bezier knots on its span
    // boundaries; the loops are taken over. An empty surface stays empty.
    explicit CNurbsSurf(const CBezSurf& surface);

    // From B-spline data as the readers deliver it: polynomial (weights come
    // later through SetWeights), the knots taken as given, trimmed by the
    // face's loops by their curve space. A net that does not fit the orders
    // and knots is left untrimmed.
    CNurbsSurf(std::uint16_t orderU, std::uint16_t orderV, const CKnots& knotsU, const CKnots& knotsV,
               const CMatrix2D<CVertex>& net, const FaceLoops& loops, const std::string& name);

    // Bilinear surface: p00 -> p10 along u, p00 -> p01 along v, domain [0,1]^2.
    CNurbsSurf(const CVertex& p00, const CVertex& p10, const CVertex& p01, const CVertex& p11,
               const std::string& name);

    // Bounded plane of a planar face: a unit bilinear patch in the plane's
    // frame, stretched to the extent of the face loops and trimmed by them.
    CNurbsSurf(const CPlane& plane, const FaceLoops& loops);

    // Makes this the polynomial bilinear patch through the four corners.
    void SetBilinear(const CVertex& p00, const CVertex& p10, const CVertex& p01, const CVertex& p11);

    // Revolution of a profile about an axis; always rational, the arc
    // direction parameterised by the angle in radians.
    CNurbsSurf(const CCnurb& profile, const RevolutionAxis& axis, const std::string& name);
    // Ruled surface between two compatible curves: row 0 from a, row 1 from b.
    CNurbsSurf(const CCnurb& a, const CCnurb& b, const std::string& name);
    // Extrusion of a curve along a vector: row 0 the curve, row 1 moved by d.
    CNurbsSurf(const CCnurb& curve, const CVektor& d, const std::string& name);
    // Sphere: orders 3 x 3, u around the z axis, v from pole to pole, with a
    // hole of about 0.001 r at each pole that keeps the rows apart.
    CNurbsSurf(const CVertex& centre, double radius, const std::string& name);
    // Torus about the z axis through the origin, owned by the caller.
    static CNurbsSurf* MakeTorus(double majorRadius, double minorRadius, const std::string& name);

    // --- data model and storage ------------------------------------------------
    // Sizes net (and weights when rational) to the invariant shape; without
    // weights the surface becomes polynomial.
    void ResizeNet();
    // Takes a weight grid of the net's shape; any other shape is ignored.
    void SetWeights(const CMatrix2D<double>& w);
    // Drops weights that all agree within 1e-6 of the first.
    void UpdateRationalFlag();
    // Moves coincident neighbour points of the net apart (IGES entity 128);
    // false when the net collapsed to a curve or a point or does not settle.
    bool RepairCoincidentControlPoints();
    int GetNetColumns() const { return static_cast<int>(controlPoints.GetColumns()); }
    int GetNetRows() const { return static_cast<int>(controlPoints.GetRows()); }

    GeoType GetType() const override { return rational ? GT_NURBSSURF_RATIONAL : GT_NURBSSURF; }
    bool IsType(GeoType type) const override
    {
        return type == GT_SURFACE_FAMILY || type == GT_NURBSSURF || type == GT_NURBSSURF_RATIONAL;
    }
    bool IsNurbsSurf() const override { return true; }
    bool IsValid() const override;
    void Serialize(CObjectArchive& ar) override;

    void UpdateClosedU() override;
    void UpdateClosedV() override;
    CMatrix2D<CVertex> GetControlNet() const override { return controlPoints; }
    int GetKnotCountU() const override { return nu + 2 * orderU - 1; }
    int GetKnotCountV() const override { return nv + 2 * orderV - 1; }
    void ResetKnotsU() override;
    void ResetKnotsV() override;
    bool IsPlanar() const override;

    // --- evaluation (CNurbsSurfEval.cpp) ---------------------------------------
    CVertex PointAt(double u, double v) const override;
    void PointsAtGrid(const std::vector<double>& us, const std::vector<double>& vs, CVertexArray& out) const override;
    CVektor DerivU(double u, double v) const override;
    CVektor DerivV(double u, double v) const override;
    CVektor DerivU(double u, double v, int su, int sv) const override;
    CVektor DerivV(double u, double v, int su, int sv) const override;
    // {S_u, S_uu} and {S_v, S_vv}.
    void DerivsU2(double u, double v, int su, int sv, CVektor out[2]) const override;
    void DerivsU2(double u, double v, CVektor out[2]) const override;
    void DerivsV2(double u, double v, int su, int sv, CVektor out[2]) const override;
    void DerivsV2(double u, double v, CVektor out[2]) const override;
    // {S_u, S_uu, S_v, S_vv, S_uv}.
    void SecondDerivs(double u, double v, CVektor out[5]) const override;
    // {S_u, S_v, unit normal}; a degenerate point moves 10 % towards its span middles.
    void FirstDerivsAndNormal(double u, double v, CVektor out[3]) const override;
    BoundingBox GetBoundingBox() const override;
    bool IsHitByChord(const CGeo* curve) const override;
    CVertex GetCentroid() const override;
    // Traces its Bezier form and keeps a copy of that cache
    // (SurfaceSectionLines.cpp).
    void GenCutLines(const SectionParams& params) override;

    CVertex PointAtPolynomial(double u, double v) const;
    CVertex PointAtRational(double u, double v) const;
    // For many points of one unchanged surface whose Evaluable() the caller
    // has seen true (the check was a tenth of a point's cost): PointAt
    // without it, and the point with its first derivatives from one search
    // of the spans, the point from the derivatives' own sums, PointAt's to
    // the bit. False, writing nothing, where FirstDerivsFast is and for a
    // rational surface without weights.
    bool Evaluable() const { return CanEvaluate(); }
    CVertex PointAtEvaluable(double u, double v) const;
    bool PointAndFirstDerivsEvaluable(double u, double v, CVertex& S, CVektor& Su, CVektor& Sv) const;
    WeightedPoint RowPointAt(int row, double u) const;
    WeightedPoint ColumnPointAt(int column, double v) const;
    // Homogeneous derivatives A^(k) and W^(k), k = 0 .. n (n <= 2), in u or v
    // inside the given spans; W stays zero for a polynomial surface.
    void HomogeneousDerivsU(double u, double v, int su, int sv, int n, std::array<CVektor, 3>& A,
                            std::array<double, 3>& W) const;
    void HomogeneousDerivsV(double u, double v, int su, int sv, int n, std::array<CVektor, 3>& A,
                            std::array<double, 3>& W) const;
    // A^(k,l) and W^(k,l) for k, l = 0 .. 2, indexed [k][l]; those of
    // k + l > maxTotalOrder are left zero.
    void HomogeneousMixedDerivs(double u, double v, int su, int sv, std::array<std::array<CVektor, 3>, 3>& A,
                                std::array<std::array<double, 3>, 3>& W, int maxTotalOrder = 4) const;

    // --- knot and net operations (CNurbsSurfKnots.cpp) -------------------------
    void InsertKnotU(double t, int m);
    void InsertKnotV(double t, int m);
    // Returns the number of knots inserted (counted before inserting).
    int InsertKnotsU(std::vector<double> values, int m);
    int InsertKnotsV(std::vector<double> values, int m);
    void ClampToDomain();
    void MoveSeamU(double t) override;
    void MoveSeamV(double t) override;
    void TrimToParamRange(double u0, double v0, double u1, double v1) override;
    // Side 1 last column, 4 first column, 2 last row, anything else first row.
    void ProjectBorderToPlane(const CPlane& plane, int side) override;
    void Transform(const CTransform& t) override;
    void ReverseU() override;
    void ReverseV() override;
    void SwapUV() override;

    // --- curves on the surface (CNurbsSurfCurves.cpp) ----------------------------
    // Exact iso curves: along u at v = (a.y + b.y) / 2 from a.x to b.x
    // (reversed when b.x < a.x), along v likewise.
    CCnurb* IsoCurveU(const CVertex& a, const CVertex& b) const override;
    CCnurb* IsoCurveV(const CVertex& a, const CVertex& b) const override;
    // The closed boundary of the parameter domain, counter-clockwise in (u, v).
    CCnurb* BoundaryCurve() const override;
    // From the point at a to the point at b: straight on a flat bilinear
    // surface, an iso curve when a and b share u or v, otherwise a segment
    // chain along the straight parameter segment.
    CSpline* CurveBetweenUv(const CVertex& a, const CVertex& b, double tolerance) const override;

    // --- Bezier form (CNurbsSurfBezier.cpp) ------------------------------------
    // New patch surface over the non-empty spans, owned by the caller; exact
    // for a polynomial surface. A rational one is refined (at most five
    // passes per direction) until the polynomial net keeps within the
    // tolerance of the surface at the knot grid points. Null when the data
    // cannot be evaluated.
    CGeo* ToBezier(double tolerance) const override;
    // A copy of this surface: it is its own NURBS form.
    CGeo* ToNurbs() const override { return new CNurbsSurf(*this); }

    // Knot vector of the given order whose counts agree and whose explicit
    // values are all present. Inline: every point and derivative checks both
    // directions.
    static bool KnotsFitOrder(const CKnots& k, int order)
    {
        if (k.order != order || k.spans < 1 || k.count != k.spans + 2 * order - 1) return false;
        return k.uniform || k.values.size() == static_cast<std::size_t>(k.count);
    }

private:
    // True when orders, knots and net agree so that every span can be
    // evaluated; inconsistent data evaluates to neutral values instead.
    bool CanEvaluate() const;
    // Knot insertion in one direction (0 u, 1 v) without touching derived data.
    // True when the net, the weights and the knots of the direction agree exactly.
    bool DirectionFits(int direction) const;
    int InsertKnotsDir(int direction, const std::vector<double>& values, int m);
    void ClampDirection(int direction);
    void MoveSeam(int direction, double t);
    void ReverseLoops(int direction, double a, double b);
    CCnurb* IsoCurve(int direction, const CVertex& a, const CVertex& b) const;
    // {first, second} derivative in u (direction 0) or v inside the spans.
    void Derivs2(int direction, double u, double v, int su, int sv, CVektor out[2]) const;
    // The first derivative alone, the same value as Derivs2's first: the
    // second one's basis and sums do not enter it.
    CVektor Deriv1(int direction, double u, double v, int su, int sv) const;
    void HomogeneousDerivs(int direction, double u, double v, int su, int sv, int n, std::array<CVektor, 3>& A,
                           std::array<double, 3>& W) const;
    // S_u and S_v at (u, v) from one basis pass per direction; false,
    // writing nothing, where only Deriv1 gives the same values (order 1, a
    // knot difference of the basis table that is not positive).
    bool FirstDerivsFast(double u, double v, CVektor& Su, CVektor& Sv) const;
    // FirstDerivsFast past its checks, with the point when S is given.
    bool FirstDerivSums(double u, double v, CVertex* S, CVektor& Su, CVektor& Sv) const;
    // PointAtPolynomial and PointAtRational past CanEvaluate.
    CVertex PolynomialPointOf(double u, double v) const;
    CVertex RationalPointOf(double u, double v) const;
    // Grows the box by surface points on the trim loops and inside them;
    // false when there are no loop points.
    bool GrowByTrimmedRegion(BoundingBox& box) const;
};
