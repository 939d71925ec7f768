#pragma once
// The triangle mesh and the display wireframe of a surface belong to the
// tessellation code above the surfaces. The surface reaches them through
// these functions, which that code installs at start-up. Until then no
// surface has a mesh or builds one; a surface that holds a mesh the hooks
// cannot handle treats it as stale derived data (see CSurface).
//
// The wireframe's bounds come from SplineWireframeHooks().bounds, which the
// curves use too.

#include "geometry/core/BoundingBox.h"

#include <utility>

class CGeo;
class CSurface;
class CTransform;
class CTridesign;
class CTrirep;
class CVertexArray;
class CVertexMatrix;
class CWireframe;

struct SSurfaceMeshHooks {
    // Mesh operations.
    void (*transformTrirep)(CTrirep& mesh, const CTransform& t) = nullptr;
    BoundingBox (*trirepBounds)(const CTrirep& mesh) = nullptr;
    int (*countActiveTriangles)(const CTrirep& mesh) = nullptr;
    bool (*trirepHitByChord)(const CTrirep& mesh, const CGeo* chord) = nullptr;
    double (*trirepChordHitParam)(const CTrirep& mesh, const CGeo* chord) = nullptr;
    void (*flipTrirepNormals)(CTrirep& mesh) = nullptr;
    // Whether the mesh was built with a design at least as fine as the one required.
    bool (*trirepMeetsDesign)(const CTrirep& mesh, const CTridesign& required) = nullptr;
    // Area-weighted centroid of the active triangles.
    CVertex (*trirepCentroid)(const CTrirep& mesh) = nullptr;
    // Makes the surface the mesh's owner (after a copy).
    void (*setTrirepOwner)(CTrirep& mesh, CSurface* owner) = nullptr;

    // Transforms every wireframe vertex in place and marks the wireframe as
    // not yet uploaded, so the renderer sends it again.
    void (*transformWireframe)(CWireframe& wire, const CTransform& t) = nullptr;

    // Builders: the surface's trimmed mesh for a design, the mesh with the
    // design derived from the surface's box, and the display wireframe.
    void (*genTrirep)(CSurface& surface, const CTridesign& design) = nullptr;
    void (*genTrirepDefault)(CSurface& surface) = nullptr;
    void (*genWireframe)(CSurface& surface) = nullptr;

    // The side classification of trimming by model-space loops, done on the
    // surface's own mesh (built with genTrirep): loop polylines go in as trim
    // edges, the regions between them are classified from the mesh border,
    // and the border of the kept region comes back as (u,v) polylines.
    // Inserts one polyline; returns the points and edges that could not go in.
    int (*insertTrimPolyline)(CTrirep& mesh, const CVertexArray& polyline) = nullptr;
    // Every trim edge so far becomes an outer boundary too.
    void (*markTrimEdgesOuter)(CTrirep& mesh) = nullptr;
    // (kept regions, dropped regions); (0, 0) when classified already.
    std::pair<int, int> (*classifyTrimRegions)(CTrirep& mesh) = nullptr;
    // Records which side of every trim edge marked outer is kept now.
    void (*recordOuterKeptSides)(CTrirep& mesh) = nullptr;
    // Classifies again after more trim edges went in, keeping the recorded
    // side of the outer trim edges.
    std::pair<int, int> (*classifyTrimRegionsFromOuter)(CTrirep& mesh) = nullptr;
    // Drops every kept region but the largest; true when one was dropped.
    bool (*keepLargestRegion)(CTrirep& mesh) = nullptr;
    // Kept and dropped change places.
    void (*invertActiveTriangles)(CTrirep& mesh) = nullptr;
    // For a direction the surface is closed in (1 u, 2 v): whether the kept
    // region reaches both seam borders.
    bool (*regionCrossesSeam)(const CTrirep& mesh, int direction) = nullptr;
    // A parameter of the direction that no trim edge spans (a span boundary
    // preferred); false when the trim edges cover the whole range.
    bool (*collectBorderIntervals)(const CTrirep& mesh, int direction, double& parameter) = nullptr;
    // New closed (u,v) border polylines of the kept region, kept region on
    // their right; null when nothing is kept.
    CVertexMatrix* (*extractBorderPolylines)(CTrirep& mesh) = nullptr;
};

// The installed hooks (all null until installed).
SSurfaceMeshHooks& SurfaceMeshHooks();
