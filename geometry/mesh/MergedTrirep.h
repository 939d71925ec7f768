#pragma once
// One welded mesh of a whole geometry tree, for the STL export and the
// built-in symbols.

class CGeo;
class CTridesign;
class CTrirep;

// The surfaces of the tree tessellated in parallel under the design (their
// meshes stay attached to them) and appended into one mesh, or, without
// surfaces, the tree's meshes; then welded at 0.1, cleaned, linked,
// stitched and edge-classified. A new mesh owned by the caller (it may hold
// no triangle), null when the tree holds neither surfaces nor meshes.
CTrirep* BuildMergedTrirep(CGeo& tree, const CTridesign& design);
