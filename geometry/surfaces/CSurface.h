#pragma once
// Base of every parametric surface (plane, Bezier patch net, NURBS).
//
// The base holds what all surfaces share: the parameter domain (two knot
// vectors with the span counts nu x nv), the closed and rational flags, the
// name, the trim loops in parameter space and the plane-section cache. It
// has no geometry of its own: every evaluation answers a neutral value
// (origin, zero vector, false, null, empty grid) until a subclass overrides
// it, so any code may ask any surface anything.
//
// Parameters: a global (u, v) inside [boundary 0, boundary nu] x
// [boundary 0, boundary nv] of knotsU and knotsV; span by CKnots::FindSpan,
// local parameter by CKnots::ToLocal. Derivatives are always taken with
// respect to the global parameters. Parameter points travel as (u, v, 0).
//
// Derived data (mesh, wireframe, section cache) is never stored and is
// dropped by ResetCaches whenever the geometry changes in place; Transform
// transforms mesh and wireframe instead.

#include "geometry/core/BoundingBox.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CKnots.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CVertex.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/surfaces/SectionLines.h"
#include "geometry/surfaces/TrimState.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CCseg;
class CSpline;
class CGroupArray;
class CObjectArchive;
class CTransform;
class CTridesign;
class CUvProjectionGrid;
class CVertexArray;
struct BlendSection;
struct CPlane;
struct FaceLoops;

class CSurface : public CGeo {
    KS_DECLARE_DYNCREATE(CSurface)

public:
    // Schema of the archive record (3, versionable).
    static constexpr std::uint32_t kSchema = 0x80000003u;
    // First document version that stores the trim state as the code itself.
    static constexpr std::uint16_t kTrimStateAsCodeVersion = 282;

    // ---- fields -------------------------------------------------------------
    std::int32_t nu = 0;         // spans (patch columns) in u
    std::int32_t nv = 0;         // spans (patch rows) in v
    std::uint16_t closedU = 0;   // first and last column coincide
    std::uint16_t closedV = 0;   // first and last row coincide
    bool rational = false;       // the surface carries weights
    std::string name;
    CKnots knotsU;
    CKnots knotsV;
    // Loops in parameter space: row 0 the outer loop, then the holes; null =
    // untrimmed.
    std::unique_ptr<CVertexMatrix> trimLoops;
    // Section polylines per cutting plane; null when none were generated.
    std::unique_ptr<SectionLineCache> cutLineCache;

    CSurface();
    // As the default constructor; the name is taken when not empty.
    explicit CSurface(const std::string& surfaceName);
    // A new UID, the copyable attachments (the mesh among them, owned by the
    // copy afterwards), the fields and a deep copy of the trim loops; no
    // section cache.
    CSurface(const CSurface& other);
    // Drops this surface's derived data and loops first; self-assignment
    // changes nothing.
    CSurface& operator=(const CSurface& other);
    ~CSurface() override;

    // Drops the section cache, the mesh and the wireframe.
    void ResetCaches();

    // The document version the loading record maps the trim state by; set by
    // the document reader before it loads surfaces (process-wide, defaults
    // to the current form).
    static void SetLoadingDocumentVersion(std::uint16_t version);
    static std::uint16_t GetLoadingDocumentVersion();

    // ---- entity operations shared by all surfaces ---------------------------
    void Serialize(CObjectArchive& ar) override;
    GeoType GetType() const override;
    bool IsType(GeoType type) const override;
    bool IsSurface() const override { return true; }
    void DeleteTrirep() override;
    void Transform(const CTransform& t) override;
    bool IsWeighted() const override { return rational; }
    void SetName(const std::string& text) override { name = text; }
    std::string GetName() const override { return name; }
    void GenWireframe() override;
    void GenTrirep(const CTridesign& design) override;
    void GenTrirepDefault() override;
    // The mesh's box, else the wireframe's bounds, else the empty box.
    BoundingBox GetBoundingBox() const override;
    // The box of the face's points taken from the surface itself, mesh or
    // not: a few points a span over the trimmed region and the loops'
    // points, then each extreme followed to the surface's own extreme
    // nearby. A few thousand evaluations, where the knot lines alone miss a
    // face that bulges between them (a half cylinder or a cushion of one
    // span) and a mesh misses the chord between its points.
    BoundingBox PointsBox() const;
    int CountPatches() const override { return nu * nv; }
    int CountActiveTriangles() const override;
    bool IsTrirepCurrent(const CTridesign& design) const override;
    bool IsHitByChord(const CGeo* chord) const override;
    double ChordHitParam(const CGeo* chord) const override;
    // ReverseV, then the mesh's normals.
    void FlipNormals() override;
    // The parameter rectangle as the only (outer) loop.
    void ResetTrim() override;
    // Model-space polylines of one plane's section, or null.
    CVertexMatrix* GetCutLines(int plane) const override;
    // The plane's lines, dropped from the cache.
    CVertexMatrix* TakeCutLines(int plane) override;
    // Group "Cutlines" with one chain per joined section polyline, the last
    // plane's first.
    CGroupArray* CollectCutLines(double tolerance) const override;
    void ClearCutLines() override;

    // ---- surface operations (neutral here) -----------------------------------
    using CGeo::PointAt;

    // Uniform knots over the span count: the domain becomes [0, nu] x [0, nv].
    virtual void ResetKnotsU();
    virtual void ResetKnotsV();
    virtual int GetKnotCountU() const { return nu + 1; }
    virtual int GetKnotCountV() const { return nv + 1; }
    virtual int GetMaxDegreeU() const { return 0; }
    virtual int GetMaxDegreeV() const { return 0; }
    virtual int GetPatchDegreeU(int column, int row) const;
    virtual int GetPatchDegreeV(int column, int row) const;
    virtual bool IsPlanar() const { return false; }
    virtual bool PlaneSideTest(const CPlane& plane) const;
    // Evaluation inside the given spans, and with the spans found from (u, v).
    virtual CVertex PointAt(double u, double v, int spanU, int spanV) const;
    virtual CVertex PointAt(double u, double v) const;
    // PointAt(us[i], vs[j]) for every pair, u-major: the point of us[i] and
    // vs[j] lands at i * vs.size() + j of out (which is replaced). A surface
    // that finds spans and basis values per point finds them once per
    // parameter here; the points are the same, bit for bit.
    virtual void PointsAtGrid(const std::vector<double>& us, const std::vector<double>& vs, CVertexArray& out) const;
    // At the reference parameter (GetReferenceParam).
    virtual CVertex GetMidPoint() const;
    virtual CVektor GetMidNormal() const;
    virtual CVektor DerivU(double u, double v, int spanU, int spanV) const;
    virtual CVektor DerivU(double u, double v) const;
    virtual CVektor GetMidDerivU() const;
    virtual CVektor DerivV(double u, double v, int spanU, int spanV) const;
    virtual CVektor DerivV(double u, double v) const;
    virtual CVektor GetMidDerivV() const;
    // out = S_u, S_v, unit normal.
    virtual void FirstDerivsAndNormal(double u, double v, CVektor out[3]) const;
    // out = S_u, S_uu, S_v, S_vv, S_uv.
    virtual void SecondDerivs(double u, double v, CVektor out[5]) const;
    // out = S_u, S_uu.
    virtual void DerivsU2(double u, double v, int spanU, int spanV, CVektor out[2]) const;
    virtual void DerivsU2(double u, double v, CVektor out[2]) const;
    // out = S_v, S_vv.
    virtual void DerivsV2(double u, double v, int spanU, int spanV, CVektor out[2]) const;
    virtual void DerivsV2(double u, double v, CVektor out[2]) const;
    virtual CMatrix2D<CVertex> GetControlNet() const;
    virtual void UpdateClosedU() {}
    virtual void UpdateClosedV() {}
    // Moves one border onto the plane; sides 1 u max, 4 u min, 2 v max, 5 v min.
    virtual void ProjectBorderToPlane(const CPlane& plane, int side);
    // New group of section curves, or null.
    virtual CGroupArray* CutWithPlane(const CPlane& plane, double tolerance) const;
    virtual void MoveSeamU(double u);
    virtual void MoveSeamV(double v);
    virtual void TrimToParamRange(double u0, double v0, double u1, double v1);
    virtual void TrimToParamRangeFromStart(double u1, double v1);
    virtual void TrimToParamRangeToEnd(double u0, double v0);
    virtual void SwapUV() {}
    // New curves owned by the caller, or null. a and b are parameter points.
    // Spline curves, since a NURBS surface hands out NURBS curves and a
    // Bezier surface segment chains.
    virtual CSpline* IsoCurveU(const CVertex& a, const CVertex& b) const;
    virtual CSpline* IsoCurveV(const CVertex& a, const CVertex& b) const;
    virtual CSpline* BoundaryCurve() const;
    virtual CSpline* CurveBetweenUv(const CVertex& a, const CVertex& b, double tolerance) const;
    virtual CGeo* TrimLoopCurve(int loop, double tolerance) const;
    // A start value (u, v, 0) for projections.
    virtual CVertex NearestPatchParam(const CVertex& point) const;

    // ---- parameter domain and evaluation frame --------------------------------
    // {u0, u1, v0, v1} as xmin, xmax, ymin, ymax; each pair ascending.
    BoundingRect GetParamRange() const;
    // Value of span boundary i in u (i in 0..nu) and in v.
    double SpanBoundaryU(int i) const;
    double SpanBoundaryV(int i) const;
    // End of the v range read straight from knotsV.
    double GetKnotRangeEnd() const;
    // First point of the last trim loop, else (u0, GetKnotRangeEnd(), 0).
    CVertex GetReferenceParam() const;
    CVertex PointAtUv(const CVertex& uv) const { return PointAt(uv.x, uv.y); }
    // DerivU x DerivV scaled to length 1 (unchanged below 1e-20).
    CVektor UnitNormal(double u, double v) const;
    // Unit normal in the given spans; at degenerate points taken a little
    // inside the spans.
    CVektor NormalAt(double u, double v, int spanU, int spanV) const;
    // Derivative along a parameter-space direction (its x, y), taken on the
    // side the direction points to when (u, v) lies on a knot line.
    CVektor DirectionalDerivative(double u, double v, const CVektor& direction) const;
    CVektor DirectionalDerivativeInSpans(double u, double v, int spanU, int spanV, const CVektor& direction) const;
    // UvBorderFlag bits of a parameter point (0 inside).
    int BorderFlags(const CVertex& uv) const;
    // nu x pieces + 1 points (u, v, 0) along u at v; span boundaries exact.
    CVertexArray* UvPolylineAlongU(double v, int piecesPerSpan) const;
    CVertexArray* UvPolylineAlongV(double u, int piecesPerSpan) const;
    // (nu x m + 1) rows of (nv x n + 1) points: row i runs along v at u_i.
    CVertexMatrix* UvSampleGrid(int piecesPerSpanU, int piecesPerSpanV) const;

    // ---- point projection and crossings in parameter space -----------------
    // Newton projection of a point onto the surface, at most one span per
    // step, wrapping across closed seams. result receives the last estimate
    // in every case; true when converged. start and result may be one object.
    bool ProjectPoint(const CVertex& point, const CVertex& start, CVertex& result) const;
    // Pattern search in the span cell of start; writes result only on success.
    bool GridSearchProjection(const CVertex& point, const CVertex& start, CVertex& result) const;
    // Damped projection used by the bending: (u, v, 0).
    CVertex ProjectPointDamped(const CVertex& point, const CVertex& start) const;
    // The seam point crossed by the surface path from p to q; p itself on a
    // surface closed in neither direction.
    CVertex SeamPointBetween(const CVertex& p, const CVertex& q) const;
    // Snaps u and v onto nearby span boundaries; true when one changed.
    bool SnapUvToKnotLines(CVertex& uv) const;
    // Where the surface curve along the straight segment p-q crosses the
    // plane: (u, v, 0); (0, 0, 1) when both ends lie on one side.
    CVertex PlaneCrossingOnUvSegment(const CPlane& plane, const CVertex& p, const CVertex& q) const;

    // ---- surface builders (SurfaceBuilders.cpp) ------------------------------
    // For a plane of one bilinear patch spanned along d1 (u) and d2 (v): all
    // four borders onto planes just beyond the outer loop's extent along the
    // two directions (10 %, at most 1), then trimmed by the loops.
    void BoundPlaneToLoops(const FaceLoops& loops, const CVektor& d1, const CVektor& d2);

    // ---- iso quantities (IsoQuantities.cpp) ----------------------------------
    // Raw iso value (a, b) of the mode at (u, v); (0, 0) for modes without a
    // surface quantity.
    std::pair<double, double> EvalIsoQuantity(int mode, double u, double v) const;
    // Frame e1, e2, e3 the curvatures and draft angles are measured in: the
    // world axes, or for the roll-body idents 6 and 10 a frame turned about
    // Z towards the point from the centre of the body's profile circle.
    void IsoFrameAt(double u, double v, CVektor e[3]) const;
    // A mode, a mesh with vertices that holds another mode, and an ident the
    // iso display accepts (IsIsoIdentAllowed).
    bool CanShowIsoValues(int mode) const;
    // Fills the mesh's iso texture for the mode and records the mode in it.
    void ComputeIsoValues(int mode);
    // The 32 x 32 displayed values of patch (column, row) for the mode.
    void FillIsoPatch(int column, int row, int mode, float* tile) const;
    // Every patch whose entry of layers (nu x nv) is >= 0, in parallel; each
    // finished tile goes to sink(context, layer, tile) on a worker thread.
    using IsoTileSink = void (*)(void* context, int layer, const float* tile);
    void FillIsoTiles(int mode, const std::vector<int>& layers, IsoTileSink sink, void* context) const;

    // ---- trim loops (defined with the trimming code) -------------------------
    // TrimState from the loops and the parameter rectangle.
    TrimState ClassifyTrimLoops() const;
    bool SetOuterTrimLoop(const CVertexArray* loop);
    bool AddTrimLoop(const CVertexArray* loop);
    void SetTrimLoops(const CVertexMatrix* loops);
    void NormalizeTrimLoops();
    bool CheckTrimLoops() const;
    void TrimByUvLoops(const FaceLoops& loops);
    void TrimByModelLoops(const FaceLoops& loops);
    BoundingRect GetTrimmedParamRange() const;
    BoundingRect GetTrimmedKnotRange() const;

    // ---- parameter-space polylines and subdivision (UvPolylines.cpp) ----------
    // Grid of the distinct span boundaries inside the range: u values as
    // columns, v values as rows, points (u, v, 0).
    CMatrix2D<CVertex> KnotGridInRange(const BoundingRect& range) const;
    // 1 when the segment lies on a v knot line (v = boundary), 2 on a u knot
    // line, 0 otherwise (tolerance 1e-6).
    int KnotLineOfUvSegment(const CVertex& p, const CVertex& q) const;
    // Inserts the crossings with the knot lines, in place.
    void SplitUvPolylineAtKnots(CVertexArray& polyline, const CTridesign& design) const;
    // Every segment into SegmentSubdivisionCount equal pieces, in place.
    void RefineUvPolyline(CVertexArray& polyline, const CTridesign& design) const;
    // Points within 1e-4 of a knot line are moved onto it, in place.
    void SnapUvPolylineToKnotLines(CVertexArray& polyline) const;
    // Pieces the segment needs under the design, 1 .. 30.
    int SegmentSubdivisionCount(const CVertex& p, const CVertex& q, const CTridesign& design) const;
    // Pieces that keep the sag of the surface curve along p-q within tol, >= 1.
    int SagSubdivisionCount(const CVertex& p, const CVertex& q, double tolerance) const;
    // Knot-line edge id of the segment, -1 when it lies on no knot line.
    int KnotLineEdgeId(const CVertex& p, const CVertex& q) const;
    // Writes the knot-line edge id of every segment of every polyline into
    // ids from index first on (growing ids as needed) and -1 after each
    // polyline; a segment without id gets -2, or polyline index + base when
    // base is not -1. Returns the index after the last entry written.
    int CollectKnotBreaks(const CVertexMatrix& loops, std::vector<int>& ids, int first, int base) const;
    // Trim loops in patch-index parameters; both knot vectors become uniform.
    void TrimLoopsToPatchParams();
    // Maps the angle-linear v of loops read for a surface of revolution onto
    // the arc parameter of the spans.
    void MapTrimLoopsToArcParams();
    // New 3D curve along the straight parameter segment, or null when the
    // segment collapses to a point on the surface.
    CCseg* FitCurveAlongUvSegment(const CVertex& p, const CVertex& q, double tolerance) const;
    // New 3D curve along the whole parameter polyline, or null.
    CGeo* UvPolylineToCurve(const CVertexArray& polyline, double tolerance) const;
    // Length in space along the parameter segment, from 10 chords.
    // With ends given, ends[0] and ends[1] take the points at p and q.
    double UvSegmentLength(const CVertex& p, const CVertex& q, CVertex* ends = nullptr) const;

    // ---- rolling-ball blends (TangentSurfaces.cpp, FilletSurfaces.cpp) -------
    // The ball of the section's radius touching this surface and the plane
    // x = 0: searches the contact along the section, writes the arc from
    // the surface contact to the plane contact as pieceCount pieces of the
    // section's order (points resized to pieceCount x order + 1), stores the
    // contact and the piece angle in the section and returns the contact
    // (u, v, 0). A search that does not settle keeps the section's param.
    CVertex PlaneFilletArc(BlendSection& s, std::vector<CVertex>& points) const;
    // The same search; 11 points on the true arc (the section is not changed).
    void PlaneFilletPolyline(const BlendSection& s, std::vector<CVertex>& points) const;
    // The ball of the section's radius touching this surface and the tool
    // profile (x = 0 up to y = a - b, the quarter circle of radius b, y = a
    // from x = b on): the cubic arc from the body contact P to the tool
    // contact T in points (4 points), contact and turn angle stored in the
    // section. A section starting on x = 0 (below 0.001) takes the corner
    // fallback. False, nothing changed, when no ball position is found.
    bool ProfileFilletSection(double a, double b, BlendSection& s, std::vector<CVertex>& points) const;
    // For a section on x = 0: the segment of a small rounded corner at the
    // end of the body curve from the u boundary below the crossing with the
    // plane y = a - b. False, nothing changed, when there is no body curve
    // or no fillet fits the corner (the body curve runs straight up into it).
    bool ProfileFilletCornerFallback(double a, double b, BlendSection& s, std::vector<CVertex>& points) const;

    // ---- curves along parameter polylines (BezSurfCurves.cpp) ----------------
    // One piece per run of the polyline: iso curves where u or v stays
    // constant, fitted cubic chains elsewhere, appended into one chain; null
    // when no piece was made.
    CCseg* CurveFromUvPolyline(const CVertexArray& polyline, double tolerance) const;
    // Where the normal turns away from +z along the iso line at u: the first
    // v span boundary whose normal points downward closes the bracket, which
    // is then bisected to 1e-6. (u, v, 0).
    CVertex SilhouetteParamAt(double u) const;
    // The silhouette seen along z as a curve on the surface (11 samples per
    // u span, tolerance 0.1); null when no piece was made.
    CCseg* SilhouetteCurve() const;

    // ---- trimming by model-space loops (TrimByModelLoops.cpp) ----------------
    // The grid given to the projections below holds this surface's samples
    // (built on first use, reset by the caller whenever the parameters
    // change); without one each call samples the surface afresh.
    //
    // Projects the curve (groups and composites descended into) into the
    // surface's classification mesh as trim edges; markOuter then makes
    // every trim edge so far an outer boundary. Returns the parameter
    // polylines inserted (0 without a mesh).
    int InsertLoopCurvesIntoMesh(const CGeo* curve, bool markOuter, CUvProjectionGrid* grid = nullptr);
    // New parameter polylines of a 3D curve, cut where they cross a seam;
    // null for a null curve.
    CVertexMatrix* ProjectCurveToUv(const CGeo* curve, CUvProjectionGrid* grid = nullptr) const;
    // New list of (u, v, 0), one per point of the 3D polyline.
    CVertexArray* ProjectPolylineToUv(const CVertexArray& polyline, CUvProjectionGrid* grid = nullptr) const;
    // New matrix of the polyline cut where it jumps across a seam; null when
    // the surface is closed in neither direction.
    CVertexMatrix* SplitUvLoopAtSeams(const CVertexArray& polyline) const;
    // Moves a border point to the other side of the seam (directions: 1 u,
    // 2 v, 3 both); true when it moved.
    bool SnapToOtherSeamSide(CVertex& uv, int directions) const;
    // Whether the surface path along the parameter segment is no longer than
    // twice the chord in space (a jump across a seam runs the long way round).
    bool IsShortUvSegment(const CVertex& p, const CVertex& q) const;
    // Moves q to the other side of a seam it lies on when that makes p-q short.
    bool MoveAcrossSeam(const CVertex& p, CVertex& q) const;
};
