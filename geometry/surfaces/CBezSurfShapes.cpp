// Bezier surfaces of elementary shapes and sweeps: flat patches (triangle,
// parallelogram, centred rectangle, planar polygon), extrusions and ruled
// surfaces of segment chains, surfaces of revolution and the sphere.

#include "geometry/surfaces/CBezSurf.h"

#include "geometry/core/CKnots.h"
#include "geometry/core/CPlane.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CNurbsSurf.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// The degree + 1 control points of segment i of the chain; false when the
// chain's tables do not hold them.
bool SegmentPoints(const CCseg& chain, int i, std::vector<CVertex>& out)
{
    out.clear();
    if (i < 0 || i >= chain.segmentCount || std::size_t(i) >= chain.order.GetSize() ||
        std::size_t(i) >= chain.segmentStart.size())
        return false;
    const std::size_t first = chain.segmentStart[std::size_t(i)];
    const std::size_t k = chain.order[std::size_t(i)];
    if (first + k >= chain.controlPoints.elements.size())
        return false;
    out.assign(chain.controlPoints.elements.begin() + std::ptrdiff_t(first),
               chain.controlPoints.elements.begin() + std::ptrdiff_t(first + k + 1));
    return true;
}

// Segments of a chain that its tables really hold.
int UsableSegments(const CCseg& chain)
{
    return std::max(0, std::min<int>(chain.segmentCount, int(chain.order.GetSize())));
}

// Two control rows: the points, and the points of the second row.
CPatch TwoRowPatch(const std::vector<CVertex>& row0, const std::vector<CVertex>& row1)
{
    CPatch patch;
    const auto n = static_cast<std::uint32_t>(std::min(row0.size(), row1.size()));
    patch.net = CMatrix2D<CVertex>(n, 2);
    for (std::uint32_t c = 0; c < n; ++c) {
        patch.net(c, 0) = row0[c];
        patch.net(c, 1) = row1[c];
    }
    return patch;
}

}  // namespace

// ---- flat patches ------------------------------------------------------------------

void CBezSurf::SetSinglePatch(const CPatch& patch)
{
    nu = nv = 1;
    patchNet = CMatrix2D<CPatch>(1, 1);
    patchNet(0, 0) = patch;
    ResetKnotsU();
    ResetKnotsV();
}

CBezSurf::CBezSurf(const CVertex& p1, const CVertex& p2, const CVertex& p3, const std::string& surfaceName)
    : CSurface(surfaceName)
{
    SetSinglePatch(CPatch(p1, p2, p3, p2 + (p3 - p1)));
    // The loop is the uv triangle itself; set as it is, it needs none of the
    // checks of SetTrimLoops.
    trimLoops = std::make_unique<CVertexMatrix>();
    trimLoops->Add(CVertexArray{CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(0, 0, 0)});
}

CBezSurf::CBezSurf(const CVertex& p, const CVektor& a, const CVektor& b, const std::string& surfaceName)
    : CSurface(surfaceName)
{
    SetSinglePatch(CPatch(p, p + a, p + b, p + a + b));
}

CBezSurf* CBezSurf::CBezSurfRect(const CVertex& centre, double width, double height, const std::string& surfaceName)
{
    const double w = width / 2.0, h = height / 2.0;
    const CVektor a(2.0 * w, 0.0, 0.0), b(0.0, 2.0 * h, 0.0);
    return new CBezSurf(centre + CVektor(-w, -h, 0.0), a, b, surfaceName);
}

CBezSurf::CBezSurf(const CVertexArray& polygon, const std::string& surfaceName) : CSurface(surfaceName)
{
    const CPlane plane = polygon.BestFitPlane();
    const CVertex q = plane.point;
    const CVektor n = plane.normal;
    // In-plane reference: the world X axis projected, else Y, else X.
    CVektor a = Cross(n, kAxisX);
    if (a.Length() <= 1e-10) {
        a = Cross(n, kAxisY).Length() < 1e-10 ? kAxisX : kAxisY;
    }
    a = Normalized(a);

    CTransform rotation;
    rotation.ToLocalFrame(n, Cross(a, n));
    CTransform toPlane;
    toPlane.Scale(1.0, 1.0, 0.0);
    toPlane.Multiply(rotation);
    toPlane.Translate(-CVektor(q));

    CVertexArray loop(polygon);
    for (CVertex& p : loop) TransformPoint(p, toPlane);
    double xmin = std::numeric_limits<double>::infinity(), ymin = xmin;
    double xmax = -xmin, ymax = -xmin;
    for (const CVertex& p : loop) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    if (loop.IsEmpty())
        xmin = xmax = ymin = ymax = 0.0;
    // u and v are lengths in the plane from the box corner.
    if (xmin * xmin + ymin * ymin >= 1e-24)
        for (CVertex& p : loop) p += CVertex(-xmin, -ymin, 0.0);

    SetSinglePatch(CPatch(CVertex(xmin, ymin, 0), CVertex(xmax, ymin, 0), CVertex(xmin, ymax, 0),
                          CVertex(xmax, ymax, 0)));
    knotsU.SetRange(0.0, xmax - xmin);
    knotsV.SetRange(0.0, ymax - ymin);
    trimLoops.reset();
    ResetCaches();
    CVertexMatrix loops;
    loops.Add(std::move(loop));
    SetTrimLoops(&loops);

    CTransform inverse;
    rotation.Inverse(inverse);
    CTransform back;
    back.Translate(CVektor(q));
    back.Multiply(inverse);
    Transform(back);
}

// ---- sweeps of segment chains -----------------------------------------------------------

CBezSurf::CBezSurf(const CCseg& curve, const CVektor& d, const std::string& surfaceName) : CSurface(surfaceName)
{
    const int n = std::min<int>(UsableSegments(curve), int(kMaxPatches));
    nu = n;
    nv = 1;
    patchNet = CMatrix2D<CPatch>(std::uint32_t(n), 1);
    std::vector<CVertex> row0, row1;
    for (int i = 0; i < n; ++i) {
        if (!SegmentPoints(curve, i, row0))
            continue;
        row1 = row0;
        for (CVertex& p : row1) p += d;
        Patch(i, 0) = TwoRowPatch(row0, row1);
    }
    ResetKnotsU();
    ResetKnotsV();
    // A closed chain sweeps a tube: trimming needs to know where its seam is
    // (an open flag kept only the part of a face on one side of the seam).
    UpdateClosedU();
}

CBezSurf::CBezSurf(const CGeo& curve, const CVektor& d, const std::string& surfaceName) : CSurface(surfaceName)
{
    const CVertex s = curve.GetStartPoint(), e = curve.GetEndPoint();
    SetSinglePatch(CPatch(s, e, s + d, e + d));
}

CBezSurf::CBezSurf(const CCseg& c1, const CCseg& c2, const std::string& surfaceName) : CSurface(surfaceName)
{
    CCseg a(c1), b(c2);
    const int n = std::min({UsableSegments(a), UsableSegments(b), int(kMaxPatches)});
    nu = n;
    nv = 1;
    patchNet = CMatrix2D<CPatch>(std::uint32_t(n), 1);
    std::vector<CVertex> row0, row1;
    for (int i = 0; i < n; ++i) {
        const int m = std::max(a.GetSegmentOrder(i), b.GetSegmentOrder(i));
        a.ElevateSegmentOrder(i, m);
        b.ElevateSegmentOrder(i, m);
        if (SegmentPoints(a, i, row0) && SegmentPoints(b, i, row1))
            Patch(i, 0) = TwoRowPatch(row0, row1);
    }
    // The u knots are c1's breakpoints, as many as there are patches: the
    // extra segments of a longer c1 are not part of the surface.
    if (c1.segmentCount == n) {
        knotsU = c1.knots;
    } else {
        std::vector<double> bp(std::size_t(n) + 1);
        for (int i = 0; i <= n; ++i) bp[std::size_t(i)] = c1.BoundaryParam(i);
        knotsU = CKnots(bp, std::vector<int>(bp.size(), 1), 0);
    }
    ResetKnotsV();
    UpdateClosedU();
}

// ---- revolution --------------------------------------------------------------------------

CBezSurf::CBezSurf(const CCseg& profile, const RevolutionAxis& axis, const std::string& surfaceName)
    : CSurface(surfaceName)
{
    const CVertex O = axis.origin;
    const CVektor d = axis.direction;
    const CVektor r = profile.GetRadialDirection(Line3D(O, d));
    const std::unique_ptr<CCseg> arc(CCseg::FromArc(axis.startAngle, axis.endAngle, 1.0));
    const int A = arc ? UsableSegments(*arc) : 0;
    const int Pn = UsableSegments(profile);
    // An angle range that needs more arc pieces than a surface may hold
    // patches makes no surface.
    if (A < 1 || Pn < 1 || std::int64_t(A) * Pn > std::int64_t(kMaxPatches)) {
        ResetKnotsU();
        ResetKnotsV();
        return;
    }
    const int layout = axis.layout;
    nu = layout == 2 ? Pn : A;
    nv = layout == 2 ? A : Pn;
    patchNet = CMatrix2D<CPatch>(std::uint32_t(nu), std::uint32_t(nv));

    std::vector<CVertex> arcPoints, profilePoints;
    for (int p = 0; p < Pn; ++p) {
        if (!SegmentPoints(profile, p, profilePoints))
            continue;
        // Height, signed radius and turn of every profile control point.
        struct Ring {
            double H, rho;
            CTransform turn;
        };
        std::vector<Ring> rings;
        for (const CVertex& Q : profilePoints) {
            const double H = Dot(Q - O, d);
            const CVektor I = Q - (O + H * d);
            double K = I.Length();
            double alpha = 0.0;
            if (K > 1e-6) {
                alpha = CVertex::AngleTo(I, r);
                if (alpha < 1e-6)
                    alpha = 0.0;
                if (Dot(d, Cross(I, r)) < 0.0)
                    alpha = -alpha;
            } else {
                // A point on the axis is placed on a ring of radius 1e-6.
                K = 1e-6;
            }
            Ring ring{H, Dot(r, I) < 0.0 ? -K : K, CTransform()};
            ring.turn.SetRotation(kAxisZ, alpha);
            rings.push_back(ring);
        }
        for (int k = 0; k < A; ++k) {
            if (!SegmentPoints(*arc, k, arcPoints))
                continue;
            const auto columns = static_cast<std::uint32_t>(arcPoints.size());
            const auto rows = static_cast<std::uint32_t>(rings.size());
            CPatch patch;
            patch.net = CMatrix2D<CVertex>(columns, rows);
            for (std::uint32_t l = 0; l < rows; ++l)
                for (std::uint32_t c = 0; c < columns; ++c) {
                    CVertex x = arcPoints[c];
                    TransformPoint(x, rings[l].turn);
                    patch.net(c, l) = CVertex(rings[l].rho * x.x, rings[l].rho * x.y, rings[l].H);
                }
            if (layout == 1) {
                Patch(k, p) = std::move(patch);
            } else if (layout == 5) {
                patch.net.Reverse(0);
                Patch(A - 1 - k, p) = std::move(patch);
            } else if (layout == 2) {
                patch.net.Transpose();
                Patch(p, k) = std::move(patch);
            }
        }
    }
    knotsU = layout == 2 ? profile.knots : arc->knots;
    knotsV = layout == 2 ? arc->knots : profile.knots;
    UpdateClosedU();
    UpdateClosedV();
    Transform(CTransform::FromPlacement(O, d, r));
}

CBezSurf* CBezSurf::CBezSurfRound(double radius, const std::string& surfaceName)
{
    // A half circle that stops about 0.001 rad short of the x axis at both
    // ends, so that the poles stay open by a small cap.
    CCircle meridian(kOrigin, radius);
    meridian.SetStartDirection(CVektor(radius, 0.001 * radius, 0.0));
    meridian.SetEndDirection(CVektor(-radius, 0.001 * radius, 0.0));
    const std::unique_ptr<CCseg> profile(CCseg::FromCircle(meridian));
    if (!profile)
        return new CBezSurf();
    CTransform t;
    t.RotateAboutAxis(kAxisY, -std::numbers::pi / 2.0);
    profile->Transform(t);
    const RevolutionAxis axis{kOrigin, kAxisZ, 0.0, 2.0 * std::numbers::pi, 5};
    return new CBezSurf(*profile, axis, surfaceName);
}
