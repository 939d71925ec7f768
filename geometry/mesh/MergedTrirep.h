#pragma once
// One welded mesh of a whole geometry tree, for the STL export and the
// built-in symbols.

#include <memory>
#include <vector>

class CGeo;
class CTridesign;
class CTrirep;

// The surfaces of the tree tessellated in parallel under the design (their
// meshes stay attached to them) and appended into one mesh, or, without
// surfaces, the tree's meshes; then welded (CTrirep::kWeldTolerance),
// cleaned, linked, stitched (at the design's chord tolerance, at most
// CTrirep::kStitchTolerance) and edge-classified. A new mesh owned by the caller (it may hold
// no triangle), null when the tree holds neither surfaces nor meshes.
CTrirep* BuildMergedTrirep(CGeo& tree, const CTridesign& design);

// One welded mesh per solid of the tree, as BuildMergedTrirep makes it and
// turned outward where it closes: a solid is a group that holds faces
// itself (with every face below it) or a B-rep solid. Meshes of the tree
// outside those solids follow as copies, as they are. Faces of one solid
// share their edges in its mesh, so a closed solid gives a closed mesh;
// solids that touch stay apart (one mesh of both would hold edges of four
// faces).
std::vector<std::unique_ptr<CTrirep>> BuildSolidMeshes(CGeo& tree, const CTridesign& design);
