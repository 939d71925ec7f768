// Trim loops of a surface: setting, adding, normalising and checking them,
// trimming by loops given in parameter space, and the trimmed ranges.
//
// Orientation rule: the outer loop (row 0) runs counter-clockwise in (u, v),
// the holes clockwise.

#include "geometry/core/CGroupArray.h"
#include "geometry/core/CPoint2DArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/surfaces/FaceLoops.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

BoundingRect RectOf(const CVertexArray& loop)
{
    BoundingRect r;
    for (const CVertex& p : loop) r.Grow(p);
    return r;
}

bool IsSplineFamily(const CGeo* g) { return g && g->IsType(GT_SPLINE_FAMILY); }

// Loop curves in parameter space are drawn as finely as those the
// model-space trimming projects: at least five chords a span, each sagging
// at most 2e-4 of the curve's extent. The chords are the face's border
// wherever a plane cuts it; with a sag of 1e-3 of the extent and a single
// chord per straight span, the sections of a file whose faces are trimmed in
// parameter space (IGES) came out tenths of a percent smaller than those of
// the same part trimmed in model space (STEP). Chords along straight spans
// fall out again as collinear points.
constexpr int kUvLoopChordsPerSpan = 5;
constexpr double kUvLoopRelativeSag = 2e-4;

std::unique_ptr<CVertexArray> UvLoopChords(const CGeo& curve)
{
    const BoundingBox box = curve.GetBoundingBox();
    const double extent = box.IsEmpty() ? 0.0 : std::max({box.xmax - box.xmin, box.ymax - box.ymin, box.zmax - box.zmin});
    if (!(extent > 0.0) || !std::isfinite(extent))
        return std::unique_ptr<CVertexArray>(curve.ToPolyline(-1, 0.1, 1000.0));
    return std::unique_ptr<CVertexArray>(curve.ToPolyline(kUvLoopChordsPerSpan, kUvLoopRelativeSag * extent, 1000.0));
}

// The polyline of a parameter-space loop curve with its ends made to
// coincide when they nearly do; a wider gap stays open.
std::unique_ptr<CVertexArray> LoopPolyline(const CGeo& curve)
{
    std::unique_ptr<CVertexArray> p = UvLoopChords(curve);
    if (p && p->EndGap() < 1e-6) p->CloseEndGap(GapCoincident);
    return p;
}

} // namespace

bool CSurface::SetOuterTrimLoop(const CVertexArray* loop)
{
    // The loop may be a row of the loops about to be dropped.
    std::unique_ptr<CVertexArray> copy(loop ? new CVertexArray(*loop) : nullptr);
    trimLoops.reset();
    ResetCaches();
    if (!copy || copy->GetSize() <= 3) return false;
    const double area = copy->SignedAreaXY();
    if (std::fabs(area) < 1e-6) return false;
    const double turning = copy->TotalTurning();
    if (area < 0.0 || turning < 1e-6) copy->Reverse();
    trimLoops = std::make_unique<CVertexMatrix>();
    trimLoops->Add(std::move(*copy));
    return true;
}

bool CSurface::AddTrimLoop(const CVertexArray* loop)
{
    if (!loop || loop->GetSize() <= 3) return false;
    CVertexArray copy(*loop);
    if (!trimLoops || trimLoops->IsEmpty()) ResetTrim();
    const BoundingRect b = RectOf(copy);
    const BoundingRect o = RectOf((*trimLoops)[0]);
    // Boxes that touch or are equal count as enclosing.
    const bool encloses = b.xmin <= o.xmin && b.xmax >= o.xmax && b.ymin <= o.ymin && b.ymax >= o.ymax;
    ResetCaches();
    const double turning = copy.TotalTurning();
    if (encloses) {
        if (turning < 0.0) copy.Reverse();
        (*trimLoops)[0].Reverse();
        auto& rows = trimLoops->Rows();
        rows.insert(rows.begin(), std::move(copy));
    } else {
        if (turning > 0.0) copy.Reverse();
        trimLoops->Add(std::move(copy));
    }
    return true;
}

void CSurface::SetTrimLoops(const CVertexMatrix* loops)
{
    // The matrix may be this surface's own loops.
    std::unique_ptr<CVertexMatrix> copy(loops ? new CVertexMatrix(*loops) : nullptr);
    trimLoops.reset();
    ResetCaches();
    if (!copy || copy->IsEmpty()) return;
    SetOuterTrimLoop(&(*copy)[0]);
    for (int i = 1; i < copy->GetSize(); ++i) AddTrimLoop(&(*copy)[i]);
    NormalizeTrimLoops();
}

void CSurface::NormalizeTrimLoops()
{
    if (!trimLoops || trimLoops->IsEmpty()) return;
    const BoundingRect r = GetParamRange();
    for (CVertexArray& loop : *trimLoops) {
        for (CVertex& p : loop) {
            p.z = 0.0;
            p.x = std::max(r.xmin, std::min(p.x, r.xmax));
            p.y = std::max(r.ymin, std::min(p.y, r.ymax));
        }
        loop.RemoveClosePoints(1e-6);
        loop.RemoveCollinear(1e-6);
        if (loop.IsEmpty()) continue;
        if (loop.EndGap() < 1e-6)
            loop.CloseEndGap(GapCoincident);
        else
            loop.CloseContour();
    }
    for (int i = 0; i < trimLoops->GetSize(); ++i) {
        CVertexArray& loop = (*trimLoops)[i];
        const double area = loop.SignedAreaXY();
        if (i == 0 ? area < 0.0 : area > 0.0) loop.Reverse();
    }
}

bool CSurface::CheckTrimLoops() const
{
    if (!trimLoops) return true;
    const BoundingRect r = GetParamRange();
    for (int i = 0; i < trimLoops->GetSize(); ++i) {
        const CVertexArray& loop = (*trimLoops)[i];
        if (loop.GetSize() < 4 || loop.GetSize() > 20000) return false;
        if (loop.EndGap() >= 1e-6) return false;
        for (const CVertex& p : loop)
            if (!(std::fabs(p.z) <= 1e-6) || !(p.x >= r.xmin && p.x <= r.xmax && p.y >= r.ymin && p.y <= r.ymax))
                return false;
        const double area = loop.SignedAreaXY();
        if (i == 0 ? !(area >= 0.0) : !(area <= 0.0)) return false;
    }
    return true;
}

void CSurface::TrimByUvLoops(const FaceLoops& loops)
{
    if (loops.trimState == TRIM_NONE || loops.trimState == TRIM_FULL_RECT) return;
    const BoundingRect r = GetParamRange();
    const double tol = 1e-5 * std::hypot(r.xmax - r.xmin, r.ymax - r.ymin);
    if (loops.trimState == TRIM_TRIMMED) {
        if (!loops.outerLoop) return;
        // Only the first spline of the outer loop bounds the face.
        if (const CGeo* c = loops.outerLoop->FindIf(IsSplineFamily)) {
            if (std::unique_ptr<CVertexArray> p = UvLoopChords(*c)) {
                for (CVertex& q : *p) {
                    const int flags = BorderFlags(q);
                    if (flags & UV_BORDER_U0)
                        q.x = r.xmin;
                    else if (flags & UV_BORDER_U1)
                        q.x = r.xmax;
                    if (flags & UV_BORDER_V0)
                        q.y = r.ymin;
                    else if (flags & UV_BORDER_V1)
                        q.y = r.ymax;
                }
                ClipPolygonToRect(r, *p);
                if (p->EndGap() < 1e-6) p->CloseEndGap(GapCoincident);
                p->RemoveClosePoints(tol);
                p->RemoveCollinear(tol);
                SetOuterTrimLoop(p.get());
            }
        }
    }
    if ((loops.trimState == TRIM_TRIMMED || loops.trimState == TRIM_FULL_RECT_HOLES) && loops.innerLoops) {
        for (const CGeo* m : loops.innerLoops->GetMembers()) {
            if (!IsSplineFamily(m)) continue;
            std::unique_ptr<CVertexArray> p = LoopPolyline(*m);
            if (!p) continue;
            p->RemoveClosePoints(tol);
            p->RemoveCollinear(tol);
            AddTrimLoop(p.get());
        }
    }
}

BoundingRect CSurface::GetTrimmedParamRange() const
{
    if (ClassifyTrimLoops() != TRIM_TRIMMED) return GetParamRange();
    const BoundingBox box = trimLoops->GetBoundingBox();
    if (box.IsEmpty()) return BoundingRect(0.0, 0.0, 0.0, 0.0);
    return BoundingRect(box.xmin, box.xmax, box.ymin, box.ymax);
}

BoundingRect CSurface::GetTrimmedKnotRange() const
{
    const BoundingRect t = GetTrimmedParamRange();
    return BoundingRect(knotsU.KnotAtOrBelow(t.xmin), knotsU.GetBoundary(knotsU.BoundaryAtOrAbove(t.xmax)),
                        knotsV.KnotAtOrBelow(t.ymin), knotsV.GetBoundary(knotsV.BoundaryAtOrAbove(t.ymax)));
}
