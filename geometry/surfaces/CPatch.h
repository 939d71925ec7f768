#pragma once
// One polynomial tensor-product Bezier patch: a rectangular grid of control
// points and nothing else. Patches are the cells of the patch net of a Bezier
// surface and the unit the patch algorithms work on; they are value objects,
// not geometry entities (no identity, attachments or colour).
//
// Control point P(i, j) (u index i, v index j) is net cell (i, j), element
// j * columns + i: a row (fixed j) is a Bezier curve in u, a column (fixed i)
// a Bezier curve in v. Local parameters (s, t) lie in [0, 1]^2, s along u.
// The degree in u is columns - 1, in v rows - 1; evaluation accepts up to 16
// points per direction (the limit of the Bernstein tables).

#include "geometry/core/BoundingBox.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CVertex.h"
#include "geometry/surfaces/SurfaceDerivs.h"
#include "platform/RuntimeClass.h"

#include <cstddef>
#include <cstdint>
#include <utility>

class CCseg;
class CObjectArchive;
struct CPlane;

// Side code of a patch and of a patch surface. In operations on two surfaces
// it tells where the other one goes (after the u end, before the u start, ...).
using PatchSide = int;
inline constexpr PatchSide kPatchSideUMax = 1;  // last column
inline constexpr PatchSide kPatchSideVMax = 2;  // last row
inline constexpr PatchSide kPatchSideUMin = 4;  // first column
inline constexpr PatchSide kPatchSideVMin = 5;  // first row

// Flag word of CPatch::SideControlIndex.
using SideIndexFlags = int;
inline constexpr SideIndexFlags kSideIndexU = 1;       // a u side: the column is fixed
inline constexpr SideIndexFlags kSideIndexV = 2;       // a v side: the row is fixed
inline constexpr SideIndexFlags kSideIndexMin = 8;     // the min side (else the max side)
inline constexpr SideIndexFlags kSideIndexInward = 16; // the line one step inside

class CPatch : public CObject {
    KS_DECLARE_DYNCREATE(CPatch)

public:
    CMatrix2D<CVertex> net;

    // The empty patch: exists only between dynamic creation and loading.
    CPatch() = default;
    // The bilinear patch P(0,0) = p0, P(1,0) = p1, P(0,1) = p2, P(1,1) = p3.
    CPatch(const CVertex& p0, const CVertex& p1, const CVertex& p2, const CVertex& p3);
    // The degreeU + 1 by degreeV + 1 block of a piecewise Bezier control net
    // whose first point is (column, row): P(i, j) = net(column + i, row + j).
    // Neighbouring patches of a net share their boundary line. A block that
    // does not lie inside the net throws std::out_of_range.
    CPatch(CMatrix2D<CVertex> source, std::uint32_t column, std::uint32_t row, std::uint32_t degreeU,
           std::uint32_t degreeV);
    CPatch(const CPatch&) = default;
    CPatch(CPatch&&) noexcept = default;
    CPatch& operator=(const CPatch&) = default;
    CPatch& operator=(CPatch&&) noexcept = default;
    ~CPatch() override = default;

    std::uint32_t GetColumns() const { return net.GetColumns(); }
    std::uint32_t GetRows() const { return net.GetRows(); }
    // Degrees in u and v (-1 for the empty patch).
    int DegreeU() const { return static_cast<int>(net.GetColumns()) - 1; }
    int DegreeV() const { return static_cast<int>(net.GetRows()) - 1; }
    // P(i, j); an index outside the net throws std::out_of_range.
    CVertex& Point(std::uint32_t i, std::uint32_t j) { return net.elements.at(CheckedIndex(i, j)); }
    const CVertex& Point(std::uint32_t i, std::uint32_t j) const { return net.elements.at(CheckedIndex(i, j)); }

    // Archive form: rows and columns as one byte each, then the points row by
    // row as three doubles. A patch with more than 255 points in a direction
    // cannot be stored and throws instead of writing a record that reads back
    // wrong. Loading replaces the net only when the whole record was read.
    virtual void Serialize(CObjectArchive& ar);
    virtual void AssertValid() const {}
    virtual void Dump() const {}

    // Grid position of the k-th control point of a side (or of the line one
    // step inside it): flags of SideIndexFlags. False, writing nothing, for
    // k < 0; otherwise both outputs are written and the answer says whether
    // the position lies in the net.
    bool SideControlIndex(int flags, int k, int& column, int& row) const;
    // Chord-length parameters (s, t, 0) of P(i, j): the share of the control
    // polygon of row j (column i) up to the point.
    CVertex ChordParamsOfControlPoint(std::uint32_t i, std::uint32_t j) const;

    // s := 1 - s (every row reversed), t := 1 - t (row order reversed), and
    // the exchange of s and t with the two degrees (the net transposed).
    void ReverseU();
    void ReverseV();
    void SwapUV();

    // --- evaluation at local parameters (s, t); derivatives by s and t ------
    // A patch without points or with more than 16 in a direction (beyond the
    // Bernstein tables) evaluates to the origin and zero vectors. Parameters
    // outside [0, 1] continue the polynomial. All are safe to call from
    // several threads on one patch.
    CVertex PointAt(double s, double t) const;
    // Point of control row j (a Bezier curve in u) at s; the end points below
    // 1e-6 and above 0.999999.
    CVertex RowPointAt(std::uint32_t j, double s) const;
    // Point of control column i (a Bezier curve in v) at t, likewise.
    CVertex ColumnPointAt(std::uint32_t i, double t) const;
    CVektor DerivU(double s, double t) const;
    CVektor DerivV(double s, double t) const;
    // Unit S_u x S_v; where it vanishes, taken 2 % of the way towards the
    // middle, and left unnormalised when it is still shorter than 1e-20.
    CVektor NormalAt(double s, double t) const;
    SDerivs2 DerivsU2(double s, double t) const;
    SDerivs2 DerivsV2(double s, double t) const;
    SSecondDerivs SecondDerivs(double s, double t) const;
    // Where the normal is shorter than 1e-10 all three come from 10 % of the
    // way towards the middle.
    SFirstDerivsNormal FirstDerivsAndNormal(double s, double t) const;
    // (s, t, 0) of the patch point nearest the target found by a damped
    // Newton iteration from (s0, t0), clamped to the patch.
    CVertex ProjectPoint(const CVertex& target, double s0, double t0) const;

    // --- interpolation --------------------------------------------------------
    // Replaces every column by the Bezier curve in v through its former points
    // at t[0] = 0, t[j] = params[j] (j = 1 .. rows - 2), t[rows - 1] = 1, or at
    // equal steps without params; the first and the last row stay. Nothing
    // changes for fewer than 2 or more than 16 rows, or for parameters that
    // make the system singular.
    void InterpolateThroughRows(const double* params = nullptr);
    // Brings the net to 4 rows (zero rows inserted after row 0, or rows
    // removed from position 1 on), sets rows 1 and 2 to the points (as many
    // as there are columns) and interpolates the columns at 0, t1, t2, 1.
    void FitThroughFourRows(double t1, double t2, const CVertex* row1, const CVertex* row2);

    // --- patches from curves and point grids (PatchFromCurves.cpp) -----------
    // From four single-segment boundary curves of degree 1 to 3 (borrowed):
    // [0] v min and [1] v max, both along u; [2] u min and [3] u max, both
    // along v. Cubic where a curve pair is of higher degree than 1; the
    // corners come from curves 0 and 1, inner points of a bicubic patch by
    // the parallelogram rule (no twist). A null curve contributes nothing.
    explicit CPatch(const CCseg* const curves[4]);
    // Corrects the four inner points of a patch of at least 4 x 4 points
    // from cross-boundary tangent curves in the same side order (borrowed):
    // control point k of a curve is the direction across its side at the
    // k-th boundary point, scaled by the chord of that column (row).
    void AddTwistFromCrossTangents(const CCseg* const curves[4]);
    // Least-squares fit of every column of the grid (C columns, M <= 20
    // rows) by a Bezier curve of the degree through its first and last
    // point at uniform parameters: C columns, degree + 1 rows. The inner
    // rows stay at the origin when the normal equations are singular (fewer
    // rows than the degree asks). A degree beyond 15 gives the empty patch.
    CPatch(const CMatrix2D<CVertex>& grid, std::uint32_t degree);
    // The same with K <= 20 rows of tangent vectors (derivatives by the
    // patch parameter at uniform parameters, at least C columns) as further
    // conditions.
    CPatch(const CMatrix2D<CVertex>& grid, const CMatrix2D<CVertex>& tangents, std::uint32_t degree);

    // --- degree elevation and power basis -------------------------------------
    // Raises the degree in u (v) to degree without changing the surface; false,
    // and nothing changes, when it already is at least that high or the patch
    // is empty.
    bool ElevateDegreeU(int degree);
    bool ElevateDegreeV(int degree);
    // Control points -> power-basis coefficients: afterwards cell (c, r) is the
    // coefficient of s^c t^r. Patches beyond degree 15 in a direction (outside
    // the binomial table) are left as they are.
    void ToPowerBasis();

    // --- subdivision and degree reduction -------------------------------------
    // One control row (a Bezier curve in u) or column (in v) becomes its part
    // [0, t] (After) or [t, 1] (Before), reparametrised to [0, 1]; only that
    // line changes. t == 1 (After) and t == 0 (Before) change nothing. A line
    // outside the net throws std::out_of_range.
    void CutRowAfter(double t, std::uint32_t row);
    void CutRowBefore(double t, std::uint32_t row);
    void CutColumnAfter(double t, std::uint32_t column);
    void CutColumnBefore(double t, std::uint32_t column);
    // The patch restricted to s (t) in [min(a, b), max(a, b)]; bounds within
    // 1e-6 of the ends are taken as the ends.
    void RestrictU(double a, double b);
    void RestrictV(double a, double b);
    // out receives the half s (t) in [0, 1/2], this patch keeps [1/2, 1].
    void SplitUHalf(CPatch& out);
    void SplitVHalf(CPatch& out);
    // Lowers the degree in u as far as every row is of lower degree within
    // 1e-8 of its squared chord, without changing the shape. The degree in v
    // stays.
    void ReduceDegree();

    // --- measures -------------------------------------------------------------
    // For a net of power-basis coefficients: the signed volume between the
    // patch over the parameter region u in [a, d], v between the lines through
    // (a, b), (d, e) and through (a, c), (d, f), and the plane z = 0. Zero for
    // |d - a| < 1e-10 and for degrees beyond 15.
    double PowerBasisVolume(double a, double b, double c, double d, double e, double f) const;
    // Area and area centroid of the two triangles of the corner quadrilateral;
    // the first corner as centroid when the area is below 1e-6.
    void CornerQuadCentroid(CVertex& centroid, double& area) const;
    // Least and greatest z of the control points (DBL_MAX, -DBL_MAX for none).
    std::pair<double, double> ZRange() const;
    // Box of the control points (empty for none).
    BoundingBox ControlBox() const;
    // Bilinear (or lower) patch whose fourth corner lies within 1e-6 of the
    // plane of the other three; false for any higher degree.
    bool IsFlatBilinear() const;


    // --- curves of the patch (PatchCurves.cpp) ----------------------------------
    // New single-segment chains owned by the caller; null for a line of one
    // point. Indices inside the net, parameters in [0, 1].
    // The iso-curve u -> S(u, t) and v -> S(s, v).
    CCseg* IsoCurveAtV(double t) const;
    CCseg* IsoCurveAtU(double s) const;
    // Control row j (column i) as a curve.
    CCseg* RowCurve(std::uint32_t j) const;
    CCseg* ColumnCurve(std::uint32_t i) const;
    // Row j (column i) := the control points of the curve from the start of
    // its first segment on, as many as the row (column) has.
    void SetRowFromCurve(std::uint32_t j, const CCseg& curve);
    void SetColumnFromCurve(std::uint32_t i, const CCseg& curve);
    // The curve whose control points are where the control rows cross the plane.
    CCseg* RowCrossingCurve(const CPlane& plane) const;

    // --- plane and neighbour operations (PatchPlaneOps.cpp) ----------------------
    // Every row (side 1, 4) or column (side 2, 5) ends on the plane at that
    // side: cut where it crosses it, else extended along its end tangent.
    void ProjectBorderToPlane(const CPlane& plane, PatchSide side);
    // New linear patch (owned by the caller) from the side's control points
    // to their projections along the direction onto the plane; null for an
    // unknown side.
    CPatch* ExtrudeSideToPlane(const CPlane& plane, const CVektor& direction, PatchSide side) const;
    // Parameter in [0, 1] where row j (column i) meets the plane; the end
    // nearer to it when the row does not cross it.
    double RowPlaneCrossing(std::uint32_t j, const CPlane& plane) const;
    double ColumnPlaneCrossing(std::uint32_t i, const CPlane& plane) const;
    // Cuts every row (column) where it meets the neighbour's boundary column
    // (row): side 1 (2) keeps the part before it, 4 (5) the part after it.
    void ConnectU(const CPatch& neighbour, PatchSide side);
    void ConnectV(const CPatch& neighbour, PatchSide side);
    // Fills this patch's rows (columns) with the transition between left and
    // right and cuts them back: (a, b) the cut parameters in left and right
    // (the latter shifted by one) at the first row, (c, d) at the last.
    void BuildTransitionRows(const double params[4], CPatch& left, CPatch& right);
    void BuildTransitionColumns(const double params[4], CPatch& left, CPatch& right);

private:
    std::size_t CheckedIndex(std::uint32_t i, std::uint32_t j) const;

public:
    friend bool operator==(const CPatch& a, const CPatch& b)
    {
        return a.net.columns == b.net.columns && a.net.elements == b.net.elements;
    }
};

// Points and first derivatives of one patch that stays as it is while it is
// asked many times (the section tracing asks thousands of times per patch and
// plane): the derivatives' control nets are worked out once, and a point with
// its derivatives shares the Bernstein values. Every value is the one the
// patch's own PointAt and FirstDerivsAndNormal give, to the bit. The patch
// must outlive the evaluator and not change meanwhile.
class CPatchEvaluator {
public:
    explicit CPatchEvaluator(const CPatch& patch);

    const CPatch& Patch() const { return m_patch; }
    CVertex PointAt(double s, double t) const;
    SFirstDerivsNormal FirstDerivsAndNormal(double s, double t) const;
    // Both at (s, t).
    void PointAndFirstDerivs(double s, double t, CVertex& point, SFirstDerivsNormal& derivs) const;
    SSecondDerivs SecondDerivs(double s, double t) const;
    // The same without the mixed derivative (suv zero): the section
    // tracing's step limits read the derivatives along the lines only.
    SSecondDerivs SecondDerivsAlong(double s, double t) const;

private:
    struct SXyz {
        double x, y, z;
    };
    // Room for 16 x 17 differences of up to 16 x 16 points and more.
    static constexpr std::size_t kCells = 17 * 17;

    SFirstDerivsNormal DerivsFrom(double s, double t, const double* bum, const double* bvn) const;

    const CPatch& m_patch;
    bool m_valid = false;
    int m_m = -1, m_n = -1; // degrees
    // S_u's net (m x (n + 1)) and S_v's ((m + 1) x n), row by row.
    SXyz m_du[kCells];
    SXyz m_dv[kCells];
};

// Power-basis coefficients of a patch given over [0, du] x [0, dv] (cell
// (c, r) the coefficient of u^c v^r) -> Bezier control points over the unit
// square. Directions beyond degree 15 are left as they are.
void ReparametrizePolynomialPatch(CPatch& patch, double du, double dv);
