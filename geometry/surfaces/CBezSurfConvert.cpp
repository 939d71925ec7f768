// Bezier surface conversions (power basis, copies, NURBS) and the geometric
// queries of the entity base: box, centroid, planarity, nearest patch.

#include "geometry/surfaces/CBezSurf.h"

#include "geometry/core/CKnots.h"
#include "geometry/core/Line3D.h"
#include "geometry/surfaces/SurfaceMeshHooks.h"

#include <atomic>
#include <cfloat>

namespace {

// Null until a converter is set, and ToNurbs returns null in that state. The atomic lets one
// thread set it while another loads it.
std::atomic<BezSurfToNurbsFn> g_toNurbs{nullptr};

double SpanLength(const CKnots& knots, int span)
{
    return knots.uniform ? 1.0 : knots.GetBoundary(span + 1) - knots.GetBoundary(span);
}

}  // namespace

void SetBezSurfToNurbsConverter(BezSurfToNurbsFn fn)
{
    g_toNurbs.store(fn);
}

BezSurfToNurbsFn GetBezSurfToNurbsConverter()
{
    return g_toNurbs.load();
}

CBezSurf* CBezSurf::CloneAsPowerBasis(const CBezSurf& surface)
{
    auto* copy = new CBezSurf(surface);
    for (CPatch& patch : copy->patchNet.elements)
        patch.ToPowerBasis();
    return copy;
}

// Turns coefficients of the local parameter, which runs from 0 to 1 over a patch, into
// coefficients of the distance from the span's start. The term of degree c in u and r in v is
// divided by the u length to the power c and the v length to the power r: a u span of length 2
// gives the factors 1, 0.5, 0.25 along row 0. The patches must already be in power basis.
void CBezSurf::ScalePowerCoefficientsToSpans()
{
    const int C = int(patchNet.GetColumns()), R = int(patchNet.GetRows());
    for (int j = 0; j < R; ++j) {
        const double fv = 1.0 / SpanLength(knotsV, j);
        for (int i = 0; i < C; ++i) {
            const double fu = 1.0 / SpanLength(knotsU, i);
            CPatch& patch = Patch(i, j);
            double rowFactor = 1.0;
            for (std::uint32_t r = 0; r < patch.GetRows(); ++r, rowFactor *= fv) {
                double factor = rowFactor;
                for (std::uint32_t c = 0; c < patch.GetColumns(); ++c, factor *= fu)
                    patch.Point(c, r) *= factor;
            }
        }
    }
}

CGeo* CBezSurf::ToBezier(double) const
{
    return new CBezSurf(*this);
}

CGeo* CBezSurf::ToNurbs() const
{
    const BezSurfToNurbsFn fn = g_toNurbs.load();
    return fn ? fn(*this) : nullptr;
}

BoundingBox CBezSurf::GetBoundingBox() const
{
    BoundingBox box = CSurface::GetBoundingBox();
    // A base box without positive size on all three axes is not final: it is grown by the control
    // box of each patch.
    const bool extended = box.xmin < box.xmax && box.ymin < box.ymax && box.zmin < box.zmax;
    if (extended || nv == 0)
        return box;
    // The control points enclose the surface.
    for (const CPatch& patch : patchNet.elements)
        box.Grow(patch.ControlBox());
    return box;
}

CVertex CBezSurf::GetCentroid() const
{
    if (const CTrirep* mesh = GetTrirep())
        if (SurfaceMeshHooks().trirepCentroid)
            return SurfaceMeshHooks().trirepCentroid(*mesh);
    // Without a mesh and its hook, the centroid is the area-weighted mean of the patches' corner
    // quad centroids.
    CVertex sum;
    double total = 0.0;
    for (const CPatch& patch : patchNet.elements) {
        if (patch.net.IsEmpty())
            continue;
        CVertex c;
        double area = 0.0;
        patch.CornerQuadCentroid(c, area);
        sum += area * c;
        total += area;
    }
    return total > 1e-10 ? (1.0 / total) * sum : sum;
}

bool CBezSurf::IsPlanar() const
{
    return CountPatches() < 2 && !patchNet.IsEmpty() && patchNet.elements.front().IsFlatBilinear();
}

CVertex CBezSurf::NearestPointToLine(const Line3D& line) const
{
    CVertex best = kOrigin;
    double bestDistance = DBL_MAX;
    for (const CPatch& patch : patchNet.elements) {
        if (patch.net.IsEmpty())
            continue;
        CVertex c;
        double area = 0.0;
        patch.CornerQuadCentroid(c, area);
        // This length is the distance to the line times the length of line.dir. The factor is the
        // same for each patch, so the comparison works without a unit direction.
        const double d = Cross(c - line.point, line.dir).Length();
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

// Compares control points rather than points on the surface, and returns the parameters of the
// closest one. The first one found wins a tie, and a net without control points gives kOrigin.
CVertex CBezSurf::NearestPatchParam(const CVertex& point) const
{
    double best = DBL_MAX;
    int bi = -1, bj = 0, bk = 0, bl = 0;
    const int C = int(patchNet.GetColumns()), R = int(patchNet.GetRows());
    for (int j = 0; j < R; ++j)
        for (int i = 0; i < C; ++i) {
            const CPatch& patch = Patch(i, j);
            for (std::uint32_t l = 0; l < patch.GetRows(); ++l)
                for (std::uint32_t k = 0; k < patch.GetColumns(); ++k) {
                    const double d = SquaredDistance(patch.Point(k, l), point);
                    if (d < best) {
                        best = d;
                        bi = i;
                        bj = j;
                        bk = int(k);
                        bl = int(l);
                    }
                }
        }
    return bi < 0 ? kOrigin : ControlPointParams(bi, bj, bk, bl);
}

// True when no two control points lie strictly on opposite sides. Points exactly on the plane set
// neither flag, so a surface that only touches the plane passes, as does one without points.
bool CBezSurf::PlaneSideTest(const CPlane& plane) const
{
    bool below = false, above = false;
    for (const CPatch& patch : patchNet.elements)
        for (const CVertex& p : patch.net.elements) {
            const double e = Dot(p - plane.point, plane.normal);
            below = below || e < 0.0;
            above = above || e > 0.0;
        }
    return !(below && above);
}
