// The display wireframes that the tessellation code builds for the layers
// below it (curves, surfaces) and for meshes, and the hooks through which
// those layers reach them.
//
// A surface shows its iso lines at the knots (cut to the trimmed region)
// and its trim loops, refined under a fixed design and mapped onto the
// surface; every point carries the identifier of the patch edge or trim
// loop its segment lies on.

#include "geometry/mesh/WireframeBuilders.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/core/CWireframeAttachment.h"
#include "geometry/curves/SplineWireframeHooks.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/CWireframe.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/surfaces/SurfaceMeshHooks.h"
#include "geometry/surfaces/TrimState.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kOnKnotLine = 1e-6;

// The fixed design of wireframe refinement: 0.02 chord, 15 degrees.
CTridesign WireframeDesign()
{
    return CTridesign(0.02, 1000.0, 0.2617993877991494, 1, 0x3FDF);
}

// The boundary index whose value lies within 1e-6 of x, or -1.
int BoundaryIndex(const CSurface& s, bool alongU, double x)
{
    const int n = alongU ? s.nu : s.nv;
    for (int i = 0; i <= n; ++i)
        if (std::fabs((alongU ? s.SpanBoundaryU(i) : s.SpanBoundaryV(i)) - x) < kOnKnotLine)
            return i;
    return -1;
}

// The span holding x (the last for the far end), clamped to the spans.
int SpanIndex(const CSurface& s, bool alongU, double x)
{
    const int n = alongU ? s.nu : s.nv;
    int span = 0;
    for (int i = 1; i < n; ++i)
        if ((alongU ? s.SpanBoundaryU(i) : s.SpanBoundaryV(i)) <= x)
            span = i;
    return span;
}

} // namespace

void AssignPatchEdgeIds(const CSurface& s, const CVertexMatrix* rows, std::vector<int>& ids, std::size_t start,
                        int loopOffset)
{
    if (!rows)
        return;
    const int nu = std::max(s.nu, 1), nv = std::max(s.nv, 1);
    for (int r = 0; r < rows->GetSize(); ++r) {
        const CVertexArray& row = (*rows)[r];
        for (int k = 0; k < row.GetSize(); ++k) {
            int id = -1;
            if (k + 1 < row.GetSize()) {
                const CVertex& a = row[k];
                const CVertex& b = row[k + 1];
                const bool alongU = std::fabs(b.x - a.x) >= std::fabs(b.y - a.y);
                const int vLine = BoundaryIndex(s, false, a.y);
                const int uLine = BoundaryIndex(s, true, a.x);
                if (alongU && vLine >= 0 && BoundaryIndex(s, false, b.y) == vLine)
                    id = SpanIndex(s, true, std::min(a.x, b.x)) + nu * vLine;
                else if (!alongU && uLine >= 0 && BoundaryIndex(s, true, b.x) == uLine)
                    id = (nv + 1) * nu + SpanIndex(s, false, std::min(a.y, b.y)) + nv * uLine;
                else
                    id = loopOffset >= 0 ? r + loopOffset : -2;
            }
            if (start >= ids.size())
                ids.resize(start + 1, -1);
            ids[start++] = id;
        }
    }
}

namespace {

// The iso segments at the knot values of one direction (1: lines u = const,
// 2: v = const) inside the range.
void AddIsoSegments(const CSurface& s, int direction, const BoundingRect& range, bool trimmed, CVertexMatrix& out)
{
    const bool alongU = direction == 1;
    const int n = alongU ? s.nu : s.nv;
    const double lo = alongU ? range.xmin : range.ymin;
    const double hi = alongU ? range.xmax : range.ymax;
    const double otherLo = alongU ? range.ymin : range.xmin;
    const double otherHi = alongU ? range.ymax : range.xmax;
    double last = trimmed ? lo : -std::numeric_limits<double>::infinity();
    std::vector<double> chords;
    for (int i = 0; i <= n; ++i) {
        const double x = alongU ? s.SpanBoundaryU(i) : s.SpanBoundaryV(i);
        if (!(x > last + kOnKnotLine) || (trimmed && !(x < hi)))
            continue;
        last = x;
        const auto point = [alongU, x](double t) { return alongU ? CVertex(x, t, 0.0) : CVertex(t, x, 0.0); };
        if (!trimmed) {
            CVertexArray segment;
            segment.Add(point(otherLo));
            segment.Add(point(otherHi));
            out.Add(std::move(segment));
            continue;
        }
        chords.clear();
        s.trimLoops->EvaluateAllRows(direction, x, chords);
        for (std::size_t k = 0; k + 1 < chords.size(); k += 2) {
            CVertexArray segment;
            segment.Add(point(chords[k]));
            segment.Add(point(chords[k + 1]));
            out.Add(std::move(segment));
        }
    }
}

void SplitAndRefine(const CSurface& s, CVertexMatrix& rows)
{
    const CTridesign design = WireframeDesign();
    for (CVertexArray& row : rows) {
        s.SplitUvPolylineAtKnots(row, design);
        s.RefineUvPolyline(row, design);
    }
}

} // namespace

void GenSurfaceWireframe(CSurface& s)
{
    s.DeleteWireframe();
    const TrimState state = s.ClassifyTrimLoops();
    const bool trimmed = s.trimLoops && s.trimLoops->GetSize() > 0 && state != TRIM_NONE;
    const BoundingRect range = trimmed ? s.GetTrimmedParamRange() : s.GetParamRange();

    CVertexMatrix iso;
    AddIsoSegments(s, 1, range, trimmed, iso);
    AddIsoSegments(s, 2, range, trimmed, iso);
    SplitAndRefine(s, iso);
    CVertexMatrix loops;
    if (trimmed) {
        loops = *s.trimLoops;
        SplitAndRefine(s, loops);
    }

    std::vector<int> ids;
    std::size_t at = 0;
    AssignPatchEdgeIds(s, &iso, ids, at, -1);
    for (const CVertexArray& row : iso)
        at += static_cast<std::size_t>(row.GetSize());
    const int nu = std::max(s.nu, 1), nv = std::max(s.nv, 1);
    AssignPatchEdgeIds(s, trimmed ? &loops : nullptr, ids, at, nu * (nv + 1) + nv * (nu + 1));

    CVertexMatrix rows;
    for (CVertexArray& row : iso)
        rows.Add(std::move(row));
    for (CVertexArray& row : loops)
        rows.Add(std::move(row));
    // Short rows are left out of the strips: their identifiers go with them.
    std::vector<int> kept;
    std::size_t k = 0;
    for (CVertexArray& row : rows) {
        const std::size_t n = static_cast<std::size_t>(row.GetSize());
        if (n >= 2)
            kept.insert(kept.end(), ids.begin() + static_cast<std::ptrdiff_t>(k),
                        ids.begin() + static_cast<std::ptrdiff_t>(std::min(k + n, ids.size())));
        k += n;
        for (CVertex& p : row.Points())
            p = s.PointAt(p.x, p.y);
    }
    s.AddAttachment(WireframeAttachmentFromMatrix(rows, kept));
}

void CTrirep::GenWireframe()
{
    DeleteWireframe();
    AddAttachment(MakeWireframeAttachment(CWireframe::FromTrirep(*this)));
}

void InstallWireframeServices()
{
    SSplineWireframeHooks& curves = SplineWireframeHooks();
    curves.fromPolyline = [](const CVertexArray& polyline) {
        CWireframe wire;
        wire.AddPolyline(polyline);
        return MakeWireframeAttachment(std::move(wire));
    };
    curves.bounds = [](const CWireframe& wire) { return wire.GetBounds(); };
    SSurfaceMeshHooks& surfaces = SurfaceMeshHooks();
    surfaces.genWireframe = &GenSurfaceWireframe;
    surfaces.transformWireframe = [](CWireframe& wire, const CTransform& t) { wire.Transform(t); };
    SetPolylineWireframeBuilder([](const CVertex* points, int count) {
        return MakeWireframeAttachment(CWireframe::FromPolyline(points, count));
    });
}
