#pragma once
// Bezier patch-network surface: a rectangular net of non-rational
// tensor-product Bezier patches, one patch per pair of parameter spans.
//
// Patch (i, j) belongs to u span i and v span j and is element j * nu + i of
// patchNet (patchNet.columns == nu). knotsU and knotsV hold the span
// boundaries (order 0, nu + 1 and nv + 1 values, mostly uniform 0..nu). Each
// patch has its own orders; a surface built from one control net lets its
// neighbouring patches share their boundary row or column of points.
//
// Only the net constructors throw (CGeoException, patch limit and degree
// mismatch). Every other operation reports nothing: IsValid is the test a
// caller runs on a surface that came from outside.

#include "geometry/core/CMatrix2D.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CPatch.h"
#include "geometry/surfaces/CSurface.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class BlendSectionList;
class CGroupArray;
class COrder;
class CKnots;
class CCseg;
class CVertexArray;
struct CPlane;
struct RevolutionAxis;

class CBezSurf : public CSurface {
    KS_DECLARE_DYNCREATE(CBezSurf)

public:
    // Archive schema (3, versionable).
    static constexpr std::uint32_t kSchema = 0x80000003u;
    // Most patches a surface may have (nu x nv).
    static constexpr std::uint32_t kMaxPatches = 32768;

    CMatrix2D<CPatch> patchNet;

    // Empty: no patches, uniform knots.
    CBezSurf() = default;
    CBezSurf(const CBezSurf& other);
    CGeo* NewCopy(int) const override { return new CBezSurf(*this); }
    CBezSurf& operator=(const CBezSurf& other);
    ~CBezSurf() override = default;

    // From one piecewise Bezier control net (rows run along u): ordersU and
    // ordersV hold one degree per u span and per v span. Uniform knots; loops
    // are (u, v) trim loops or null. Throws CGeoException with text 30503
    // when there are no patches or more than kMaxPatches, 30504 when the net
    // is too small for the degrees (a larger net is accepted, its extra
    // points ignored).
    CBezSurf(const CMatrix2D<CVertex>& net, const COrder& ordersU, const COrder& ordersV, const CVertexMatrix* loops,
             const std::string& surfaceName);
    // The same with given span boundaries and without the checks: the caller
    // guarantees a net large enough for the degrees and nu + 1, nv + 1
    // boundaries.
    CBezSurf(const CMatrix2D<CVertex>& net, const COrder& ordersU, const COrder& ordersV, const CKnots& boundariesU,
             const CKnots& boundariesV, const CVertexMatrix* loops, const std::string& surfaceName);
    // From a ready patch net; neighbouring patches are made to share their
    // borders, the surface is untrimmed.
    CBezSurf(const CMatrix2D<CPatch>& patches, const CKnots& boundariesU, const CKnots& boundariesV,
             const std::string& surfaceName);

    // ---- elementary shapes and sweeps (CBezSurfShapes.cpp) ---------------------
    // None checks its input: degenerate input gives degenerate patches.
    // Triangle: the bilinear patch p1, p2, p3, p2 + p3 - p1, trimmed to the
    // (u, v) triangle (0, 0), (1, 0), (0, 1).
    CBezSurf(const CVertex& p1, const CVertex& p2, const CVertex& p3, const std::string& surfaceName);
    // Parallelogram p, p + a, p + b, p + a + b.
    CBezSurf(const CVertex& p, const CVektor& a, const CVektor& b, const std::string& surfaceName);
    // The width x height rectangle centred at c, parallel to the XY plane.
    static CBezSurf* CBezSurfRect(const CVertex& centre, double width, double height,
                                  const std::string& surfaceName);
    // One flat patch over the polygon's bounding rectangle in its best-fit
    // plane, trimmed by the polygon; u and v are lengths in the plane from
    // the rectangle's corner.
    CBezSurf(const CVertexArray& polygon, const std::string& surfaceName);
    // One patch per chain segment, swept along d; uniform knots.
    CBezSurf(const CCseg& curve, const CVektor& d, const std::string& surfaceName);
    // The curve's start and end points swept along d (one bilinear patch).
    CBezSurf(const CGeo& curve, const CVektor& d, const std::string& surfaceName);
    // Ruled between two chains, one patch per segment pair (the extra
    // segments of the longer chain are dropped); u knots from c1.
    CBezSurf(const CCseg& c1, const CCseg& c2, const std::string& surfaceName);
    // The profile swept about the axis; the rings are polynomial cubic arcs
    // (at most 90 degrees a patch) scaled to each point's radius, so the
    // surface is exact along the profile and approximate around the axis.
    // With layout 1 the u parameter is the angle. An angle range that would
    // need more patches than a surface may have gives an empty surface.
    CBezSurf(const CCseg& profile, const RevolutionAxis& axis, const std::string& surfaceName);
    // Sphere of the radius about the origin, axis Z; both poles are left
    // open by a cap of about 0.001 rad.
    static CBezSurf* CBezSurfRound(double radius, const std::string& surfaceName);

    // ---- transition (TransitionSurface.cpp) -----------------------------------
    // The surface that bridges the v-max border of a to the v-min border of
    // b, patch column i to patch column i, leaving a and entering b in the
    // directions of their control columns; one patch row, uniform knots.
    // Neither surface changes.
    CBezSurf(const CBezSurf& a, const CBezSurf& b, const std::string& surfaceName);

    CPatch& Patch(int i, int j) { return patchNet(std::uint32_t(i), std::uint32_t(j)); }
    const CPatch& Patch(int i, int j) const { return patchNet(std::uint32_t(i), std::uint32_t(j)); }

    // ---- entity operations ---------------------------------------------------
    void Serialize(CObjectArchive& ar) override;
    GeoType GetType() const override { return GT_BEZSURF; }
    bool IsType(GeoType type) const override { return type == GT_SURFACE_FAMILY || type == GT_BEZSURF; }
    bool IsBezSurf() const override { return true; }
    void Transform(const CTransform& t) override;

    // ---- evaluation (spans found from (u, v), or given by the caller) --------
    // Parameters outside the range evaluate the nearest end patch beyond
    // [0, 1]; derivatives are by the global parameters. A surface without
    // patches answers the origin and zero vectors.
    using CSurface::PointAt;
    CVertex PointAt(double u, double v, int spanU, int spanV) const override;
    CVertex PointAt(double u, double v) const override;
    CVektor DerivU(double u, double v, int spanU, int spanV) const override;
    CVektor DerivU(double u, double v) const override;
    CVektor DerivV(double u, double v, int spanU, int spanV) const override;
    CVektor DerivV(double u, double v) const override;
    void FirstDerivsAndNormal(double u, double v, CVektor out[3]) const override;
    void SecondDerivs(double u, double v, CVektor out[5]) const override;
    void DerivsU2(double u, double v, int spanU, int spanV, CVektor out[2]) const override;
    void DerivsU2(double u, double v, CVektor out[2]) const override;
    void DerivsV2(double u, double v, int spanU, int spanV, CVektor out[2]) const override;
    void DerivsV2(double u, double v, CVektor out[2]) const override;
    // The point at the first u and v boundary.
    CVertex GetStartPoint() const override;

    // ---- queries and maintenance -----------------------------------------------
    int GetMaxDegreeU() const override;
    int GetMaxDegreeV() const override;
    int GetPatchDegreeU(int column, int row) const override;
    int GetPatchDegreeV(int column, int row) const override;
    // Sum of the v degrees of the patches of patch column i.
    int ColumnDegreeSum(int i) const;
    // Counts, orders 1..16 (or empty patches), matching borders, span counts
    // and trim loops.
    bool IsValid() const override;
    // The shared-boundary control net of the whole surface.
    CMatrix2D<CVertex> GetControlNet() const override;
    void UpdateClosedU() override;
    void UpdateClosedV() override;
    // Global (u, v, 0) of control point (k, l) of patch (i, j): its chord
    // parameters in the patch mapped onto the spans.
    CVertex ControlPointParams(int i, int j, int k, int l) const;

    // ---- direction changes and degrees -------------------------------------------
    // CPatch::ReduceDegree on every patch.
    void Reduce() override;
    void ReverseU() override;
    void ReverseV() override;
    void SwapUV() override;
    // Per patch column (row): every patch raised to the largest u (v) degree
    // of its column (row), shared borders kept point for point.
    void EqualizeColumnDegreesU();
    void EqualizeRowDegreesV();
    // Every patch raised to GetMaxDegreeU x GetMaxDegreeV.
    void ElevateToMaxDegrees();
    // Control row k (k < 0 counts from the end) of the first patch row as one
    // row of points, neighbouring patches sharing one point.
    CMatrix2D<CVertex> GetBorderRow(int k) const;
    // Writes that row back; the patch row above follows when row k is the
    // last control row.
    void SetBorderRow(int k, const CMatrix2D<CVertex>& points);
    // Control row k of a patch, k < 0 counting from the end; -1 when it has none.
    static int ControlRowIndex(const CPatch& patch, int k);

    // ---- joining surfaces (BezSurfJoin.cpp) -------------------------------------
    // Appends copies of the other surface's patches at a side (1 after the u
    // end, 4 before the u start, 2 after the v end, 5 and any other value
    // before the v start) when the borders meet within the tolerance at
    // every span boundary along them. The joined direction gets uniform
    // knots, the surface is untrimmed afterwards. False, nothing changed, for
    // a null or unfitting surface.
    bool AppendSurface(const CBezSurf* other, int side, double tolerance);
    // Cuts this surface's border patches where they meet the other surface,
    // then appends it with tolerance 0.5. Side 1: the last patch column is
    // cut against other's first, side 5 (and any value but 1, 2, 4): the
    // first patch row against other's last; sides 4 and 2 pair the first
    // column (last row) with other's last column (first row) likewise. The
    // cuts stay when the append fails; false for a null or unfitting surface.
    bool ConnectTo(const CBezSurf* other, int side);
    // Makes the u joints of the first patch row tangent-continuous: its
    // patches are raised to degree 3 in v and control rows 0 to 3 are
    // straightened across every joint between patches of degree 2 or more.
    void SmoothRowJointsG1();

    // ---- tangent and fillet surfaces (TangentSurfaces.cpp, FilletSurfaces.cpp)
    // The tangent surface "Fillet" between this body and the plane x = 0: one
    // patch per pair of neighbouring sections (at least two), in one patch
    // column. Every section ends holding its solved contact. Null for fewer
    // than two sections. The caller owns the surface.
    CBezSurf* MakePlaneFilletSurface(BlendSectionList& sections) const;
    // One 4 x 4 patch of the fillet against the tool profile (see
    // ProfileFilletSection) through the arcs of s0, s1 and the sections at
    // 1/3 and 2/3 between them; s0 and s1 are updated. A section without a
    // solution leaves its row at the origin.
    void MakeProfileFilletPatch(CPatch& out, double a, double b, BlendSection& s0, BlendSection& s1) const;
    // The fillet surface "Fillet" against the tool profile, one patch per
    // pair of neighbouring sections in one patch column; null for fewer
    // than two sections. The caller owns it.
    CBezSurf* MakeProfileFilletSurface(double a, double b, BlendSectionList& sections) const;

    // ---- curves on the surface (BezSurfCurves.cpp); new, owned by the caller
    // The exact curve along the v span boundary i (i < 0 counts as 0; i >= nv
    // is the v end, built from the last control rows) over patch columns
    // 0 .. k - 1.
    CCseg* KnotLineCurveU(int i, int k) const;
    // The same along the u span boundary i over patch rows j0 .. j1 - 1.
    CCseg* KnotLineCurveV(int i, int j0, int j1) const;
    // Group named after the surface with the interior patch boundaries:
    // the u boundaries 1 .. nu - 1, then the v boundaries 1 .. nv - 1.
    CGroupArray* InteriorKnotLineCurves() const;
    // Exact iso curves from a to b at the mean other parameter, running from
    // a to b with exactly the surface points at both ends; null when a and b
    // do not differ by 1e-6 along the curve.
    CCseg* IsoCurveU(const CVertex& a, const CVertex& b) const override;
    CCseg* IsoCurveV(const CVertex& a, const CVertex& b) const override;
    // The closed border of the parameter rectangle, counter-clockwise in
    // parameter space.
    CCseg* BoundaryCurve() const override;
    // A straight line on a planar surface, an iso curve along an iso
    // segment, else the fitted curve along the parameter segment.
    CSpline* CurveBetweenUv(const CVertex& a, const CVertex& b, double tolerance) const override;
    // Traces the section with the plane into the section cache (left filled)
    // and returns the parameter points (u, v, 0) of the section polyline
    // passing nearest to p in (u, v); null when the plane misses the surface.
    CVertexArray* PlaneSectionNearestChain(const CPlane& plane, const CVertex& p);
    // The section contour as one cubic segment per patch column: on-curve
    // points where the nearest section chain crosses the u span boundaries,
    // inner points from the patches' first control rows moved into the plane.
    // Null without a chain or when the chain misses a u span boundary.
    CCseg* PlaneSectionCseg(const CPlane& plane, const CVertex& p);

    // ---- conversions and geometric queries ------------------------------------
    // New copy whose patch nets hold power-basis coefficients (cell (c, r) of
    // s^c t^r); for the writers and the volumes, not for evaluation.
    static CBezSurf* CloneAsPowerBasis(const CBezSurf& surface);
    // On a power-basis surface: coefficient (c, r) times (1/du)^c (1/dv)^r,
    // so that it refers to the offsets from the span starts.
    void ScalePowerCoefficientsToSpans();
    // A plain copy, owned by the caller.
    CGeo* ToBezier(double tolerance) const override;
    // A new NURBS surface through the installed converter; null until the
    // NURBS surface code installs it.
    CGeo* ToNurbs() const override;
    // Section lines of a plane family traced into the cache
    // (SurfaceSectionLines.cpp).
    void GenCutLines(const SectionParams& params) override;
    // GenCutLines calling traced(i) on the thread that traced plane i, as
    // soon as that plane's lines are in the cache: a surface cut through
    // this form finishes its lines plane by plane in the same blocks,
    // instead of waiting for the last block of the whole family.
    void TraceCutLines(const SectionParams& params, const std::function<void(int)>& traced);
    // The section curves with one plane, chained within the tolerance.
    CGroupArray* CutWithPlane(const CPlane& plane, double tolerance) const override;
    // The base box (mesh, wireframe); when that is flat or empty, grown by
    // the control boxes of the patches.
    BoundingBox GetBoundingBox() const override;
    // The mesh's centroid, else the area-weighted corner-quad centroids.
    CVertex GetCentroid() const override;
    // At most one patch, flat and bilinear.
    bool IsPlanar() const override;
    // Corner-quad centroid of the patch nearest to the line.
    CVertex NearestPointToLine(const Line3D& line) const override;
    // Global parameters of the control point nearest to the point: a start
    // value for projections.
    CVertex NearestPatchParam(const CVertex& point) const override;
    // True when all control points of every patch lie on one side of the
    // plane (or on it), that is when the plane does not cut the surface.
    bool PlaneSideTest(const CPlane& plane) const override;

    // ---- cutting, splitting and extending ---------------------------------------
    // Splits the patch column (row) containing the parameter so that it becomes
    // a span boundary; nothing when it already is one (1e-12). The shape and
    // the parameter values stay, so trim loops keep their meaning.
    void SplitAtU(double u);
    void SplitAtV(double v);
    // Cuts the surface down to the spans covering [u0, u1] x [v0, v1] after
    // splitting there; the parameter values of what remains are unchanged.
    void TrimToParamRange(double u0, double v0, double u1, double v1) override;
    void TrimToParamRangeFromStart(double u1, double v1) override;
    void TrimToParamRangeToEnd(double u0, double v0) override;
    // A trimmed surface is cut down to the box of its loops.
    void ShrinkToTrim() override;
    // A closed surface's range starts at the parameter; the loops follow.
    void MoveSeamU(double u) override;
    void MoveSeamV(double v) override;
    // The parts of one transition section the insertion reads: (u, v, 0)
    // points of the section and of its trim line.
    struct STransitionTrim {
        CVertex param;
        CVertex lineStart;
        CVertex lineEnd;
    };
    // Inserts a patch column (row) bridging the trim lines of a fillet: one
    // record per patch-row (column) boundary, at least nv + 1 (nu + 1);
    // fewer throw std::out_of_range. Any record type with param, lineStart
    // and lineEnd will do (the blend sections of the fillet surfaces).
    template <class Section>
    void InsertTransitionColumn(const std::vector<Section>& sections)
    {
        InsertTransitionColumn(ToTransitionTrims(sections));
    }
    template <class Section>
    void InsertTransitionRow(const std::vector<Section>& sections)
    {
        InsertTransitionRow(ToTransitionTrims(sections));
    }
    void InsertTransitionColumn(const std::vector<STransitionTrim>& sections);
    void InsertTransitionRow(const std::vector<STransitionTrim>& sections);
    // Every control row (side 1, 4) or column (2, 5) of the border patches
    // ends on the plane. Derived data is kept: callers rebuild it.
    void ProjectBorderToPlane(const CPlane& plane, int side) override;
    // Adds a patch column (side 1, 4) or row (2, 5, any other value as 5) of
    // linear patches from the border along the direction to the plane, one
    // parameter unit wide. Derived data is kept.
    void ExtendSideToPlane(const CPlane& plane, const CVektor& direction, int side);

    // ---- bending onto a cylinder (SurfaceBend.cpp) ------------------------------
    // Wraps the surface and its trim loops onto the cylinder of radius r
    // (axis along a, arc length along b); drops the derived data.
    void Bend(double radius, AxisCode a, AxisCode b) override;
    // Splits patch columns and rows until none spans more than maxAngle of
    // the cylinder along b, or until there are more than kMaxBendPieces.
    void SubdivideForBending(double radius, double maxAngle, AxisCode b);
    // Patches of lower degree that vary along b become cubic in that direction.
    void ElevateDegreesForBending(AxisCode b);
    // BendPatch on every patch, in parallel.
    void BendPatches(double radius, AxisCode a, AxisCode b);
    // Every loop point moves to where the bent surface holds the wrapped
    // image of its point on the unbent surface.
    void BendTrimLoops(const CBezSurf& unbent, double radius, AxisCode a, AxisCode b);

    // ---- patch matching ------------------------------------------------------
    // Neighbouring patches meet within 1e-4 (mismatches are traced to the
    // debug output).
    bool CheckPatchMatch() const;
    // Neighbouring patches share their boundary points (means where both
    // have the same count, else the corners of the richer side).
    void MatchPatchBoundaries();

private:
    // One patch, uniform knots, untrimmed.
    void SetSinglePatch(const CPatch& patch);
    // No spans, no patches, uniform knots, untrimmed.
    void MakeEmpty();

    template <class Section>
    static std::vector<STransitionTrim> ToTransitionTrims(const std::vector<Section>& sections)
    {
        std::vector<STransitionTrim> trims;
        trims.reserve(sections.size());
        for (const Section& s : sections)
            trims.push_back(STransitionTrim{s.param, s.lineStart, s.lineEnd});
        return trims;
    }
};

// Conversion of a Bezier surface into a NURBS surface, installed by the NURBS
// surface code; ToNurbs answers null until it is installed.
using BezSurfToNurbsFn = CGeo* (*)(const CBezSurf&);
void SetBezSurfToNurbsConverter(BezSurfToNurbsFn fn);
BezSurfToNurbsFn GetBezSurfToNurbsConverter();
