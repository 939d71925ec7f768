#pragma once
// Plane sections of a mesh taken on demand, one plane at a time (see
// CPlaneSections): the triangles are listed by plane once, and each plane
// is traced when asked for, as GenCutLines traces it.

#include <array>
#include <cstddef>
#include <vector>

class CPlaneSections;
class CTrirep;
struct SectionParams;

// New object owned by the caller, or null for a hidden mesh (which
// GenCutLines leaves uncut). It only reads the mesh, so several may trace
// one mesh at once; each stays valid while the mesh is not changed.
//
// With `chordEnds`, where the planes are normal to a coordinate axis, a
// line crossing a flat stretch of the mesh at right angles (all corners of
// one other coordinate, as an end face's fan) keeps only the ends of its
// chord through it: the points between lie on the straight chord, and
// walking the stretch's triangles to find them costs most of a plane's time
// where its facets are long. Only stretches whose every border edge has a
// triangle across are taken so. Likewise a line that enters a triangle and
// goes on across its diagonal into a triangle of the same plane on the
// diagonal's other side, leaving it by the side opposite the one it came in
// by, keeps no point on the diagonal where the line stays straight across
// both within 2^-40 of the largest coordinate across the axis: a shaft's
// long facets put half of a plane's points there.
CPlaneSections* NewTrirepPlaneSections(const CTrirep& mesh, const SectionParams& params, bool chordEnds = false);

// How many planes such an object traced by replaying the walk of the plane
// before (planes asked for in ascending order through one object, whose
// lines cross the same triangles in the same way) instead of walking the
// mesh; 0 for any other object. Lets tests and benchmarks see the replays.
std::size_t ReplayedTrirepPlanes(const CPlaneSections& sections);

// Whether a replay may work out four crossings at once where the processor
// has 256-bit vectors (the default); every point is the same either way.
// Lets tests take the other way on such a processor too.
void AllowWideTrirepReplays(bool allowed);

// The flat stretches such an object took (with `chordEnds`): per triangle
// its stretch (-1 for none), per stretch the axis along its chords (0 to 2
// for x to z), the border edges (lower and higher corner, the triangle
// inside and the one across, the stretch) and the border edges each plane
// can cross (borderIndex[borderStart[p] .. borderStart[p + 1])). All empty
// for any other object, or where no stretch was taken. Lets tests compare
// the stretches with a plain search.
struct STrirepFlatStretches {
    std::vector<int> region;
    std::vector<int> along;
    std::vector<std::array<int, 5>> borders;
    std::vector<std::size_t> borderStart;
    std::vector<int> borderIndex;
};
STrirepFlatStretches TrirepFlatStretches(const CPlaneSections& sections);
