#pragma once
// The welded meshes of an imported real part, one per solid, measured at
// tolerances in proportion to the part, so that the mesh volume is well
// inside the reference tolerance on small and large parts alike.

#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTridesign.h"
#include "geometry/mesh/FaceGroupMeshes.h"

#include <algorithm>
#include <vector>

namespace importtest {

struct SRealPartMeshes {
    std::vector<SFaceGroupMeshes> solids;
    SFaceGroupsMeasures measured;
};

// diagonal: of the part's reference box.
inline SRealPartMeshes MeasureRealPart(CGroupArray& part, double diagonal)
{
    const CTridesign design(std::max(0.001, 5e-5 * diagonal), 1000.0, 0.3, 1, TridesignFullMask);
    // Faces meet at shared loop points, so a fine weld suffices; the gaps
    // between the loop chords of neighbouring faces are stitched. Both in
    // proportion to the part (a 5 mm part has fillets of 0.125).
    const double weld = std::min(0.1, 1e-4 * diagonal);
    const double stitch = std::min(CTrirep::kStitchTolerance, 4e-3 * diagonal);
    SRealPartMeshes result;
    result.solids = TessellateFaceGroups(part, design);
    result.measured = MeasureFaceGroups(result.solids, weld, stitch);
    return result;
}

} // namespace importtest
