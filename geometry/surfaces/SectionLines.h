#pragma once
// Layout of the plane-section cache that surfaces and meshes share: one
// entry per cutting plane, each null (no section there) or the owned
// polylines of that plane. A polyline keeps six doubles per point, so the
// traced tangent travels with the parameters; surfaces store
// {u, v, 0, tu, tv, 0} ({u, v, 0, x, y, z} once their points are kept, see
// SectionPlaneLines::pointsKept), meshes their own six values.

#include <memory>
#include <vector>

struct SectionPoint {
    double values[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
};

using SectionPolyline = std::vector<SectionPoint>;

// The section polylines of one plane; null polylines are allowed and skipped
// by every reader.
struct SectionPlaneLines {
    std::vector<std::unique_ptr<SectionPolyline>> polylines;
    // True when a surface's points were refined onto it and each keeps, in
    // place of its tangent, the surface's point of (u, v) as the refinement
    // evaluated it: the surface whose cache holds them reads them rather
    // than evaluating them again (the same point to the bit).
    bool pointsKept = false;
};

// Index = plane number.
using SectionLineCache = std::vector<std::unique_ptr<SectionPlaneLines>>;

// Deletes every plane's polylines and leaves the cache empty; the owner
// frees the cache itself.
void ClearSectionChains(SectionLineCache& cache);
