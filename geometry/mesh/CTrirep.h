#pragma once
// The triangle mesh entity.
//
// A surface builds its mesh in its (u,v) parameter domain and keeps it in a
// CTrirepAttachment; meshes without a parameter domain come from the STL
// reader and from merging many meshes into one for export. Meshes are
// derived data and are never stored.
//
// Derived parts (3D vertices, ranges, normals, edge classes, texture layers,
// GPU buffers) are computed lazily: `flags` (TrirepFlag) records which are
// current, every change clears the affected bits and the next reader
// recomputes them.
//
// Invariants: every triangle's owner is this mesh, its index is its
// position in `triangles`, and every index it holds is a valid position in
// the list it addresses (or -1 where the field allows it). IsConsistent
// checks them for meshes built from outside data.
//
// Walks over the mesh (point location, fans, border following) are bounded
// by the triangle count, so a broken neighbour cycle ends the walk instead
// of looping forever.

#include "geometry/core/CGeo.h"
#include "geometry/core/CTridesign.h"
#include "geometry/mesh/CTripel.h"
#include "geometry/mesh/TrirepFlags.h"

#include <cfloat>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CSparseMatrix;
class CSurface;
class CVertexArray;
class CVertexMatrix;
template <class T>
class CMatrix2D;
struct SpanCountGrid;
struct SectionChainList;
struct SectionParams;
struct SectionPlaneLines;
using SectionLineCache = std::vector<std::unique_ptr<SectionPlaneLines>>;

// A closed interval of one coordinate; empty as (+DBL_MAX, -DBL_MAX).
struct STrirepRange {
    double min = DBL_MAX;
    double max = -DBL_MAX;
    void Grow(double value)
    {
        if (value < min) min = value;
        if (value > max) max = value;
    }
    bool IsEmpty() const { return min > max; }
};

class CTrirep : public CGeo {
    KS_DECLARE_DYNCREATE(CTrirep)

public:
    std::string name;
    CSurface* surface = nullptr;  // borrowed: the surface owns the mesh
    CTridesign design;
    STrirepRange xRange, yRange, zRange, uRange, vRange;
    std::int32_t flags = InitialTrirepFlags;
    std::vector<CVertex> uvPoints;   // (u, v, carried value)
    std::vector<CVertex> vertices;
    std::vector<CVektor> normals;
    std::vector<CTripel> triangles;
    std::unique_ptr<SectionLineCache> sections;
    // Section lines of the last GenCutLines whose ends do not meet (an open
    // mesh, a gap); they are kept open, never joined to another line.
    int openSectionLines = 0;
    int isoMode = 0;  // the iso mode the texture tiles were filled for

    CTrirep();
    explicit CTrirep(const std::string& meshName);
    // The reserving constructor: room for each count above 0.
    CTrirep(const CTridesign& meshDesign, int triangleCount, int vertexCount, int normalCount);
    static std::unique_ptr<CTrirep> CTrirepReserve(const CTridesign& meshDesign, int triangleCount, int vertexCount,
                                                   int normalCount);
    // New UID, neither selected nor highlighted; the lists, ranges and
    // design are copied, the flags without TilesAssigned and
    // GpuBuffersValid, the section cache is not.
    CTrirep(const CTrirep& other);
    CTrirep& operator=(const CTrirep&) = delete;
    // Returns the texture layers first.
    ~CTrirep() override;

    // Design to the defaults (through the clamp), initial flags, no surface.
    void Reset();
    // A null surface leaves the (u,v) ranges invalid.
    void SetSurface(CSurface* source);
    // Owners and indices of every triangle set again (after bulk changes).
    void RelinkTriangles();

    // ---- entity operations -------------------------------------------------------
    CGeo* NewCopy(int) const override { return new CTrirep(*this); }
    // One closed strip of four points per kept triangle.
    void GenWireframe() override;
    // Storing writes the int 1 and nothing else; loading reads one int.
    void Serialize(CObjectArchive& ar) override;
    GeoType GetType() const override { return GT_TRIREP; }
    bool IsTrirep() const override { return true; }
    // Moves vertices, turns and renormalises normals, drops the wireframe;
    // (u,v) points and the design stay.
    void Transform(const CTransform& t) override;
    int CountElements() const override { return static_cast<int>(triangles.size()); }
    void SetName(const std::string& meshName) override { name = meshName; }
    std::string GetName() const override { return name; }
    BoundingBox GetBoundingBox() const override;
    int CountActiveTriangles() const override;
    bool IsTrirepCurrent(const CTridesign& required) const override;
    // Area-weighted centroid of the kept triangles; the origin when none has
    // an area.
    CVertex GetCentroid() const override;
    void Reverse() override;
    // The surface turned over: orientation and normals reversed (Reverse).
    void FlipNormals() override;
    // Wraps the vertices onto the cylinder and turns every corner's normal
    // with it (one normal per corner, duplicates merged again).
    void Bend(double radius, AxisCode a, AxisCode b) override;

    // ---- plane sections ----------------------------------------------------------------
    // The section lines at every plane of the family, in parallel over the
    // planes; nothing for a hidden mesh.
    void GenCutLines(const SectionParams& params) override;
    // GenCutLines with progress reports (thread 0 only); 2 for a hidden mesh.
    int GenCutLinesMT(const SectionParams& params) override;
    // One point row per chain of the plane; null without lines there.
    CVertexMatrix* GetCutLines(int plane) const override;
    void ClearCutLines() override;
    // Fills the cache entry of one plane (the cache must exist); visited is
    // the caller's per-thread scratch, resized as needed.
    void SectionAtPlane(const SectionParams& params, int plane, std::vector<int>& visited);
    // This mesh being a trimmed surface's (u,v) mesh: the pieces of the
    // surface's (u,v) section chains that run through kept triangles, with
    // the crossings of trim borders as new points; null when none is left.
    // Records each node's triangle in it.
    SectionPlaneLines* ClipSectionChains(SectionChainList& chains) const;

    // ---- evaluation ------------------------------------------------------------------
    // 3D vertices from the source surface at the (u,v) corners of kept
    // triangles, welded at 1e-6.
    void EvaluateVertices();
    // x, y, z ranges of the kept triangles' vertices.
    void UpdateBounds();

    // ---- trim regions and refinement ------------------------------------------------
    // Sets kept across the trim edges from a seed on the mesh border;
    // (kept regions, dropped regions), (0, 0) when classified already or
    // without seed.
    std::pair<int, int> ClassifyTrimRegions();
    // Records on every trim edge marked outer which of its sides is kept
    // now (left flag kept, right flag dropped).
    void RecordOuterKeptSides();
    // Classifies again after more trim edges went in, seeded beside a trim
    // edge marked outer inside the mesh on its recorded side, so that the
    // outer loop keeps its side; from the mesh border when there is none.
    std::pair<int, int> ClassifyTrimRegionsFromOuter();
    // Regions separated by trim edges; scratch[0] := region number.
    int CountRegions();
    // Drops every kept region but the one of largest (u,v) area.
    bool KeepLargestRegion();
    // For a closed direction (1 u, 2 v): domain-border edges on both sides.
    bool HasBorderOnBothSides(int direction) const;
    // A parameter of the direction that no trim edge spans.
    bool FindUncutParameter(int direction, double& parameter) const;
    void FlipToDelaunayUV();
    void FlipToDelaunay3D();
    // Moves free (u,v) points towards their neighbours' mean; returns the
    // number moved in the last pass.
    int SmoothUVVertices();

    // ---- trim loops in the (u,v) triangulation ----------------------------------------
    // A boundary edge of a cavity: the triangle across it outside the
    // cavity (-1 for none), the vertex it ends at and its flags.
    struct SCavityRecord {
        int neighbour;
        int vertex;
        std::uint16_t flags;
    };
    // Inserts the polyline's points and its segments as trim edges (ends
    // within 1e-6 close it). Returns the number of points and edges that
    // could not be inserted (outside the triangulation, unrecoverable).
    int InsertBoundaryPolyline(const CVertexArray& polyline);
    // Every trim edge inserted so far becomes an outer boundary too (the
    // edges of an outer loop).
    void MarkTrimEdgesOuter();
    // The (u,v) index of a corner within 1e-4 of P, else -1; triangle: where
    // the walk ended, edge: the edge P lies on (or -1).
    int LocateUVPoint(const CVertex& P, int start, int& triangle, int& edge) const;
    // Index of the vertex at P (existing or new), -1 when P lies outside.
    int InsertUVPoint(CVertex P, int start);
    int FindEdgeTriangle(int a, int b, int start) const;
    int MarkTrimEdge(int a, int b, int start);
    int FindTriangleTowards(int a, int b, int start) const;
    // Forces the edge a-b in; the last triangle touched, or -1.
    int RecoverTrimEdge(int a, int b, int start);
    int RetriangulateCavity(int a, int b, std::vector<int> crossed);
    int EarClipPolygon(std::vector<SCavityRecord>& polygon, std::vector<int>& slots);

    // ---- borders and point arrays -----------------------------------------------------
    int GroupCoplanarTriangles(double tolerance);
    CVertexArray* RegionOutline(int region);
    CVertexMatrix* ExtractBorderPolylines();
    CVertexArray* TraceBorderLoop(int triangle);
    CVertexArray* NextBorderLoopInRegion(int triangle);

    // ---- the tessellation of a surface -------------------------------------------------
    // A mesh of the surface's (u,v) domain for the design (clamped): the
    // knot-line cells triangulated with shared side points.
    static std::unique_ptr<CTrirep> TessellateSurface(const CTridesign& meshDesign, CSurface& source);

    // ---- normals and edge classes ----------------------------------------------------
    void ComputeNormals();
    void ClassifyEdges();
    void FlagIsoEdges();
    void InvertActiveTriangles();
    // One triangle with three new vertices and one new normal (recomputed
    // when shorter than 1e-3, (0, 0, 1) when degenerate).
    void AddFacet(const CVertex& p0, const CVertex& p1, const CVertex& p2, CVektor n);

    // ---- iso-texture layers of the patch cells ----------------------------------------
    // Cell, column and row (scratch 0 and 1) of every triangle from the
    // knot spans of its (u,v) centroid; nothing once tiles are assigned or
    // without source surface.
    void AssignPatchCells();
    // Fills the grid (column + columns x row per cell) with the mesh's
    // layers, taking new ones from the texture map when none are assigned,
    // and gives the triangles their layers and texture coordinates. False
    // for an empty grid, or without assigned layers when there is no source
    // surface or no texture map.
    bool AssignTextureTiles(CMatrix2D<int>& grid);

    // ---- small queries -------------------------------------------------------------
    int FindFirstUnmarked() const;
    int FindFirstBorderTriangle() const;
    // Empty when the invariants hold, else what is broken (first fault).
    std::string CheckConsistency() const;
    bool IsConsistent() const { return CheckConsistency().empty(); }

    // ---- topology ----------------------------------------------------------------
    CSparseMatrix* BuildVertexIncidence() const;
    CSparseMatrix* BuildUVIncidence() const;
    CSparseMatrix* BuildUVEdgeMatrix() const;
    void BuildNeighbours();
    void BuildUVNeighbours();
    std::vector<std::pair<int, int>> GetAdjacentPairs() const;
    int ComputeFreedomMasks();
    void SplitTriangleAtUVPoint(int t, int p);
    void SplitEdgeAtUVPoint(int t, int e, int p);
    void SplitEdgeAtVertex(int t, int e, int v);
    // The triangle reached by walking from start towards (u,v) point p.
    int WalkToUVPoint(int p, int start) const;

    // ---- clean-up, merging and welding ----------------------------------------------
    void MergeVertices(double tolerance);
    void MergeNormals();
    void RemoveMarkedTriangles();
    void RemoveDegenerateTriangles();
    void RemoveDuplicateTriangles();
    void CompactUVPoints();
    void CompactVertices();
    void AppendMesh(const CTrirep* source);
    int CountOpenEdges() const;
    // Closes open edges whose ends lie within the tolerance of another open
    // edge; a small part needs a tolerance below the default. linkedAfresh:
    // the caller has just removed the degenerate triangles and built the
    // neighbours (and changed nothing since), so the first pass need not.
    void StitchBoundaryEdges(double tolerance = kStitchTolerance, bool linkedAfresh = false);
    void Clear();
    void ReleaseTextureLayers();

    static constexpr double kStitchTolerance = 0.2;
    // Welding the meshes of a solid's faces: neighbouring faces meet at the
    // same loop points, and what lies farther apart is stitched, not welded.
    // A coarser weld folds every feature smaller than itself (0.1 took 2.6 %
    // of the volume of a 5 mm part with 0.125 fillets) and pinches slivers
    // into edges of four triangles, which split a solid's mesh into pieces.
    static constexpr double kWeldTolerance = 0.001;

private:
    void CutAllPlanes(const SectionParams& params, bool reportProgress);
    CSparseMatrix* BuildIncidence(std::array<int, 3> CTripel::*triple) const;
    void BuildNeighboursBy(std::array<int, 3> CTripel::*triple, bool skipCollapsedEdges);
    void SplitEdge(int t, int e, int point, std::array<int, 3> CTripel::*triple);
    int AppendCopyOf(int t);
    template <class Test>
    void FlipPass(Test shouldFlip);
    void TriangulateCells(const CMatrix2D<CVertex>& grid, SpanCountGrid counts);
    void BringMarksToNotKept();
    // Fills the regions from the seed, whose kept value stands, flipping
    // kept across every trim edge.
    std::pair<int, int> FloodTrimRegions(int seed);
    template <class Point>
    void CompactPointList(std::vector<Point>& points, std::array<int, 3> CTripel::*triple);
};
