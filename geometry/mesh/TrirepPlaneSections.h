#pragma once
// Plane sections of a mesh taken on demand, one plane at a time (see
// CPlaneSections): the triangles are listed by plane once, and each plane
// is traced when asked for, as GenCutLines traces it.

class CPlaneSections;
class CTrirep;
struct SectionParams;

// New object owned by the caller, or null for a hidden mesh (which
// GenCutLines leaves uncut). It marks the triangles' plane ranges, so it
// stays valid while the mesh is neither changed nor cut with other planes.
CPlaneSections* NewTrirepPlaneSections(CTrirep& mesh, const SectionParams& params);
