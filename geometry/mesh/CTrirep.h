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

    // ---- evaluation ------------------------------------------------------------------
    // 3D vertices from the source surface at the (u,v) corners of kept
    // triangles, welded at 1e-6.
    void EvaluateVertices();
    // x, y, z ranges of the kept triangles' vertices.
    void UpdateBounds();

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
    void StitchBoundaryEdges();
    void Clear();
    void ReleaseTextureLayers();

    static constexpr double kStitchTolerance = 0.2;

private:
    CSparseMatrix* BuildIncidence(std::array<int, 3> CTripel::*triple) const;
    void BuildNeighboursBy(std::array<int, 3> CTripel::*triple, bool skipCollapsedEdges);
    void SplitEdge(int t, int e, int point, std::array<int, 3> CTripel::*triple);
    int AppendCopyOf(int t);
    template <class Point>
    void CompactPointList(std::vector<Point>& points, std::array<int, 3> CTripel::*triple);
};
