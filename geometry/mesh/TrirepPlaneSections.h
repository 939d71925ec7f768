#pragma once
// Plane sections of a mesh taken on demand, one plane at a time (see
// CPlaneSections): the triangles are listed by plane once, and each plane
// is traced when asked for, as GenCutLines traces it.

#include <cstddef>

class CPlaneSections;
class CTrirep;
struct SectionParams;

// New object owned by the caller, or null for a hidden mesh (which
// GenCutLines leaves uncut). It only reads the mesh, so several may trace
// one mesh at once; each stays valid while the mesh is not changed.
CPlaneSections* NewTrirepPlaneSections(const CTrirep& mesh, const SectionParams& params);

// How many planes such an object traced by replaying the walk of the plane
// before (planes asked for in ascending order through one object, whose
// lines cross the same triangles in the same way) instead of walking the
// mesh; 0 for any other object. Lets tests and benchmarks see the replays.
std::size_t ReplayedTrirepPlanes(const CPlaneSections& sections);
