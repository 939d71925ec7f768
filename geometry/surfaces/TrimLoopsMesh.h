#pragma once
// The classification mesh of trimming by model-space loops: a subdivision
// of a surface's parameter rectangle by the projected loop polylines, which
// decides which side of the loops is the face.
//
// It answers the questions the trimming asks of a mesh (insert a polyline as
// constraint edges, classify the regions between them, keep the largest,
// invert, trace the border of the kept part, find where a seam may move) in
// the mesh's terms, but holds no triangles: the polylines and the rectangle
// border are cut into a planar arrangement of edges whose faces are the
// regions. That is all the classification needs, it is exact along the
// inserted polylines and it needs no surface evaluation.
//
// Conventions shared with the surface mesh:
// - an inserted edge is a trim edge (flag 0x20); MarkTrimEdgesOuter gives
//   every trim edge so far the outer-boundary flag 0x40; the rectangle
//   border carries both when the mesh is made with borderIsOuter;
// - classification starts at the rectangle border: a face along a border
//   edge is kept when that edge is an outer boundary, and dropped otherwise;
//   crossing a trim edge flips kept and dropped. Border edges on the seam of
//   a closed direction start it only when no other border edge can, because
//   the face may continue across the seam;
// - points closer than 1e-4 (in u and v) are one vertex, as the tessellation
//   merges loop points with grid points; this closes loops whose curves
//   meet only within the projection's accuracy;
// - border polylines run with the kept region on their right (an outer
//   border clockwise), closed, and are thinned by 1e-6.

#include "geometry/core/BoundingBox.h"
#include "geometry/core/CVertex.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CKnots;
class CVertexArray;
class CVertexMatrix;

class CTrimLoopsMesh {
public:
    enum EdgeFlag : std::uint16_t {
        EdgeTrim = 0x20,         // inserted loop edge: region fills stop at it
        EdgeOuterBorder = 0x40,  // border of the outer loop (or of the whole rectangle)
    };

    // range: the surface's parameter rectangle; closedU/closedV: whether
    // the surface closes on itself there (its u0 and u1 borders are one
    // seam); knotsU/knotsV (may be null) supply the span boundaries a new
    // seam prefers. borderIsOuter marks the rectangle border as trim edge
    // and outer boundary (a face without outer loop).
    CTrimLoopsMesh(const BoundingRect& range, bool closedU, bool closedV, const CKnots* knotsU,
                   const CKnots* knotsV, bool borderIsOuter);
    ~CTrimLoopsMesh();
    CTrimLoopsMesh(const CTrimLoopsMesh&) = delete;
    CTrimLoopsMesh& operator=(const CTrimLoopsMesh&) = delete;

    // Inserts the polyline's points and segments as trim edges; points
    // outside the rectangle are moved onto it. Ends within 1e-6 close the
    // polyline. Polylines with fewer than two points add nothing.
    void InsertBoundaryPolyline(const CVertexArray& polyline);
    // Every trim edge inserted so far becomes an outer boundary too.
    void MarkTrimEdgesOuter();

    // Decides kept and dropped faces from the border and the trim edges;
    // returns (kept regions, dropped regions), (0, 0) when the mesh is
    // classified already and nothing was inserted since. Before the first
    // classification every face counts as kept.
    std::pair<int, int> ClassifyTrimRegions();
    // Keeps only the kept region of largest (u, v) area; the others are
    // dropped and their trim edges removed, so that later classifications
    // agree. True when any region was dropped.
    bool KeepLargestRegion();
    // Kept and dropped change places; later classifications keep the swap.
    void InvertActiveTriangles();
    // For a direction the surface is closed in (1 u, 2 v): whether the kept
    // faces reach both of its seam borders.
    bool RegionCrossesSeam(int direction);
    // A parameter of the direction (1 u, 2 v) that no trim edge spans: the
    // first span boundary inside a free stretch, else the middle of the
    // widest free stretch. False when the trim edges cover the whole range.
    bool CollectBorderIntervals(int direction, double& parameter);
    // Closed border polylines of the kept region (see above), or null.
    CVertexMatrix* ExtractBorderPolylines();

    // Number of faces of the subdivision (the region outside the rectangle
    // not counted) and of those kept; for tests and diagnostics.
    int CountFaces();
    int CountKeptFaces();

private:
    struct Arrangement;
    struct Segment {
        CVertex a, b;
        std::uint16_t flags = 0;
        int side = 0;  // UvBorderFlag of a border side, 0 for loop segments
        // Pieces whose flags were removed: {t0, t1, removed flags}.
        struct Cleared {
            double t0, t1;
            std::uint16_t mask;
        };
        std::vector<Cleared> cleared;
    };

    void AddSegment(const CVertex& a, const CVertex& b, std::uint16_t flags, int side);
    Arrangement& Built();
    void Classify(Arrangement& ar);
    bool IsSeamSide(int side) const;
    bool RangeUsable() const;

    BoundingRect m_range;
    bool m_closedU, m_closedV;
    const CKnots* m_knotsU;
    const CKnots* m_knotsV;
    std::vector<Segment> m_segments;
    std::unique_ptr<Arrangement> m_arrangement;  // rebuilt after insertions
    bool m_classified = false;
    bool m_inverted = false;
};
