/*
 * Judges whether a curve cut from a geometry can stand for a solid body, and returns an empty
 * string or one sentence on the first problem met. The curve's own volume is tested first, against
 * the bounding box. Only a curve that passes has the open edges of its geometry counted, which may
 * need a meshed copy.
 */
#include "Lumo_Techno/massdis/DerivedGeometryNote.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/util/FormatText.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTridesign.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/FaceGroupMeshes.h"
#include "geometry/mesh/SurfaceTessellation.h"

#include <cmath>
#include <memory>

namespace {

// A volume below this share of the box's counts as none: what sections of
// a sheet or of loose faces leave is noise.
constexpr double kNoVolumeShare = 1e-9;

// The volume under the curve, by the trapezoids between its points.
double CurveVolume(const CVertexArray& points)
{
    double volume = 0.0;
    // Fewer than two points span nothing and give 0. The points (0, 10) and (2, 20) give 0.5 * 2 *
    // 30 = 30.
    for (int i = 1; i < points.GetSize(); ++i)
        volume += 0.5 * (points[i].x - points[i - 1].x) * (points[i].y + points[i - 1].y);
    return volume;
}

SPartClosure ClosureOf(const CGeo& geometry)
{
    SPartClosure closure = MeasurePartClosure(geometry);
    if (closure.meshed)
        return closure;
    // Meshing changes the geometry and the caller's is const, so a clone takes the mesh; without a
    // clone the first measurement stands.
    std::unique_ptr<CGeo> copy(geometry.Clone());
    if (!copy)
        return closure;
    const STridesignValues& v = GetGlobalSettings().tridesign;
    const CTridesign design =
        ModelDesign(CTridesign(v.sektol, v.trisize, v.tanangle, v.submin, TridesignFullMask), *copy);
    if (auto* group = dynamic_cast<CGroupArray*>(copy.get()))
        group->GenTrirepMT(design);
    else
        copy->GenTrirep(design);
    return MeasurePartClosure(*copy);
}

} // namespace

std::string DerivedGeometryNote(const CGeo& geometry, const CVertexArray& points)
{
    const BoundingBox box = geometry.GetBoundingBox();
    const double boxVolume =
        box.IsEmpty() ? 0.0 : (box.xmax - box.xmin) * (box.ymax - box.ymin) * (box.zmax - box.zmin);
    const double volume = CurveVolume(points);
    // The negated comparison also catches a NaN volume, and with an empty box the limit is 0, so
    // the volume must still be positive.
    if (!(volume > kNoVolumeShare * boxVolume) || !std::isfinite(volume))
        return "The geometry encloses no volume: its sections hold no area.";
    const SPartClosure closure = ClosureOf(geometry);
    if (closure.openEdges > 0)
        return FormatText("Open geometry: %d edges are held by one face only, so its sections are not those of a "
                          "solid.",
                          closure.openEdges);
    return {};
}
