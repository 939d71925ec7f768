#pragma once
// The welded mesh of each solid of an imported part, measured: whether it
// is closed, the volume it encloses and its box.
//
// Solids are measured apart, since solids that touch (flanges bolted face
// to face) share edges of four faces in one welded mesh. A solid is a group
// that holds faces itself; a file of one solid hands its faces straight to
// the part.

#include "geometry/core/BoundingBox.h"
#include "geometry/mesh/CTrirep.h"

#include <memory>
#include <vector>

class CGeo;
class CGroupArray;
class CTridesign;

// The groups of the tree that hold faces themselves, in tree order.
void CollectFaceGroups(CGroupArray& group, std::vector<CGroupArray*>& out);

// The face meshes of one group, their 3D vertices evaluated; faces counts
// every face of the group, meshed or not. The meshes stay the faces'.
struct SFaceGroupMeshes {
    CGroupArray* group = nullptr;  // null for a mesh taken as it is
    int faces = 0;
    std::vector<CTrirep*> meshes;
};

// Tessellates every surface of the tree under the design (in parallel) and
// returns the meshes of each face group.
std::vector<SFaceGroupMeshes> TessellateFaceGroups(CGroupArray& tree, const CTridesign& design);

// Chord tolerances within which the faces of a large model are joined.
// Such a model's faces miss each other by the inaccuracy of its file, which
// grows with the model: a part 54 m across meshed at a chord of 6.8 mm
// (kModelChord of its size) closed only at a stitch of 20 to 30 mm, with
// six open sides left at 15 mm.
inline constexpr double kJoinChords = 5.0;

// The meshes appended into one, welded at the tolerance, cleaned, linked,
// and their open edges stitched at the stitch tolerance (a small part needs
// tolerances below the defaults), or at kJoinChords times the largest chord
// tolerance above the default stitch that a surface's mesh among them was
// made with. Each triangle's cell holds the index of the mesh it came from.
// The sources are not changed.
std::unique_ptr<CTrirep> WeldMeshes(const std::vector<CTrirep*>& meshes, double weld = CTrirep::kWeldTolerance,
                                    double stitch = CTrirep::kStitchTolerance);

// Turns the faces of each face group outward where they close into a
// solid: the group's face meshes are welded as WeldMeshes welds them and
// oriented (OutwardTurns), and a face most of whose area that turns is
// turned over (FlipNormals) and meshed again under the design, its
// vertices evaluated. A file may write a face of a solid the wrong way
// round: its mesh faced into the part (drawn as back faces) and an open
// mesh of it lost its share of the volume. A group whose welded mesh has
// more than kOpenShare of its sides open is a set of sheets, not a solid,
// and keeps its faces as they are. Returns the number of faces turned.
int TurnFacesOutward(CGroupArray& tree, const CTridesign& design);

// Share of a welded mesh's sides that may stay open (cracks the stitching
// missed) for its faces still to count as a solid's.
inline constexpr double kOpenShare = 0.02;

// Share of a solid's size within which the edges of its faces meet. Files
// of large models state resolutions of a millimetre and more, and their
// faces miss each other by as much: a model 30 m across came out as an open
// mesh with a fifth of its volume missing at a stitch of 0.2. Below models of
// 10 m the share stays under the default stitch and changes nothing.
inline constexpr double kJoinShare = 2e-5;

// The stitch tolerance of a merged mesh: the stitch asked for, at least
// kJoinShare x the diagonal of the mesh's box.
double JoinTolerance(const CTrirep& merged, double stitch);

// The welding steps on a mesh that holds appended triangles: neighbours
// forgotten, vertices welded, degenerate and duplicate triangles removed,
// neighbours linked, open edges stitched at JoinTolerance.
void WeldAppendedTriangles(CTrirep& merged, double weld, double stitch);

struct SWeldedMeshMeasures {
    int openEdges = 0;
    // Pieces joined by shared edges that have no open edge.
    int closedPieces = 0;
    // Closed (every edge held by two triangles) and turned outward.
    bool oriented = false;
    // Enclosed volume: of the oriented mesh when it closes, else the size
    // of the signed sum over the triangles as they stand.
    double volume = 0.0;
    BoundingBox box;
};

// Measures a welded mesh; with orient, a closed mesh is oriented first.
SWeldedMeshMeasures MeasureWeldedMesh(CTrirep& mesh, bool orient);

// Every group welded and measured on its own, then summed. The meshes of a
// face group are oriented when they close, since faces that do not come as
// a solid face whichever way their surfaces run; a mesh taken as it is (an
// imported triangle file) keeps the orientation of its facets.
struct SFaceGroupsMeasures {
    std::vector<SWeldedMeshMeasures> groups;
    // Every group has triangles and no open edge (false without groups).
    bool closed = false;
    int closedPieces = 0;
    double volume = 0.0;
    BoundingBox box;
};

SFaceGroupsMeasures MeasureFaceGroups(const std::vector<SFaceGroupMeshes>& groups,
                                      double weld = CTrirep::kWeldTolerance,
                                      double stitch = CTrirep::kStitchTolerance);

// How a part closes into solids, judged by the meshes it holds: every group
// that holds faces welded as WeldMeshes welds them, and every mesh of its own
// (a triangle file) welded alone. meshed is false when a face has no mesh,
// which leaves nothing to judge it by.
struct SPartClosure {
    int pieces = 0;    // face groups and meshes with triangles
    int openEdges = 0; // sides held by one triangle, over all pieces
    bool meshed = true;
};
SPartClosure MeasurePartClosure(const CGeo& part);
