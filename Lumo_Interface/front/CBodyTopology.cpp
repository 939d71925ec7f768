#include "Lumo_Interface/front/CBodyTopology.h"

#include "geometry/core/BoundingBox.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CPlaneSurf.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/surfaces/TrimState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

namespace {

// Bezier segments of loop curves of other kinds keep within this of them.
constexpr double kBezierTolerance = 1e-5;
// Tolerance of the loop curves of trimmed surfaces (their parameter loops
// mapped into model space).
constexpr double kTrimLoopTolerance = 0.1;
// Points per segment when a planar loop is measured.
constexpr int kLoopSamples = 8;

// Six-point Gauss-Legendre rule on [-1, 1]: exact for the integrand of a
// bicubic patch (position times normal, degree 8 per direction).
constexpr std::array<double, 6> kGaussNodes = {-0.9324695142031521, -0.6612093864662645, -0.2386191860831969,
                                               0.2386191860831969,  0.6612093864662645,  0.9324695142031521};
constexpr std::array<double, 6> kGaussWeights = {0.1713244923791704, 0.3607615730481386, 0.4679139345726910,
                                                 0.4679139345726910, 0.3607615730481386, 0.1713244923791704};

// The curve as a Bezier segment chain; null when it has no such form.
std::unique_ptr<CCseg> AsSegmentChain(const CGeo& curve)
{
    if (curve.IsCseg())
        return std::make_unique<CCseg>(static_cast<const CCseg&>(curve));
    std::unique_ptr<CGeo> bezier(curve.ToBezier(kBezierTolerance));
    if (!bezier) {
        const std::unique_ptr<CGeo> nurbs(curve.ToNurbsCurve());
        if (nurbs)
            bezier.reset(nurbs->ToBezier(kBezierTolerance));
    }
    if (!bezier || !bezier->IsCseg())
        return nullptr;
    return std::unique_ptr<CCseg>(static_cast<CCseg*>(bezier.release()));
}

double PolygonLength(const std::vector<CVertex>& points)
{
    double length = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        length += Distance(points[i - 1], points[i]);
    return length;
}

// The untrimmed surface as a patch net, the surface itself when it is one.
const CBezSurf* PatchNetOf(const CSurface& surface, std::unique_ptr<CGeo>& converted)
{
    if (surface.IsBezSurf())
        return static_cast<const CBezSurf*>(&surface);
    converted.reset(surface.ToBezier(kBezierTolerance));
    return converted && converted->IsBezSurf() ? static_cast<const CBezSurf*>(converted.get()) : nullptr;
}

// A third of the flux of the position vector through the surface along its
// normal: summed over a closed body's faces turned outward, its volume.
double PatchNetVolume(const CBezSurf& surface)
{
    double sum = 0.0;
    for (int i = 0; i < surface.nu; ++i) {
        const double u0 = surface.SpanBoundaryU(i), u1 = surface.SpanBoundaryU(i + 1);
        for (int j = 0; j < surface.nv; ++j) {
            const double v0 = surface.SpanBoundaryV(j), v1 = surface.SpanBoundaryV(j + 1);
            double patch = 0.0;
            for (std::size_t a = 0; a < kGaussNodes.size(); ++a) {
                const double u = 0.5 * (u0 + u1) + 0.5 * (u1 - u0) * kGaussNodes[a];
                for (std::size_t b = 0; b < kGaussNodes.size(); ++b) {
                    const double v = 0.5 * (v0 + v1) + 0.5 * (v1 - v0) * kGaussNodes[b];
                    const CVektor normal = Cross(surface.DerivU(u, v, i, j), surface.DerivV(u, v, i, j));
                    patch += kGaussWeights[a] * kGaussWeights[b] * Dot(surface.PointAt(u, v, i, j), normal);
                }
            }
            sum += patch * 0.25 * (u1 - u0) * (v1 - v0);
        }
    }
    return sum / 3.0;
}

} // namespace

CVertex CBodyTopology::BezierPoint(const std::vector<CVertex>& points, double t)
{
    std::vector<CVertex> work = points;
    for (std::size_t level = work.size(); level > 1; --level)
        for (std::size_t i = 0; i + 1 < level; ++i)
            work[i] = work[i] + t * (work[i + 1] - work[i]);
    return work.empty() ? CVertex() : work.front();
}

CBodyTopology::CBodyTopology(const std::vector<const CSurface*>& surfaces, double tolerance)
{
    BoundingBox box;
    for (const CSurface* surface : surfaces)
        if (surface)
            box.Grow(surface->GetBoundingBox());
    if (tolerance > 0.0) {
        m_tolerance = tolerance;
    } else if (!box.IsEmpty()) {
        const double diagonal = std::sqrt((box.xmax - box.xmin) * (box.xmax - box.xmin) +
                                          (box.ymax - box.ymin) * (box.ymax - box.ymin) +
                                          (box.zmax - box.zmin) * (box.zmax - box.zmin));
        if (std::isfinite(diagonal))
            m_tolerance = std::max(1e-4, 1e-6 * diagonal);
    }
    for (const CSurface* surface : surfaces)
        if (surface)
            CutFace(*surface);
    ConnectComponents();
}

void CBodyTopology::CutFace(const CSurface& surface)
{
    SFace face;
    face.surface = &surface;
    CVektor planeNormal;
    bool planar = false;
    if (surface.IsPlaneSurf()) {
        const auto& plane = static_cast<const CPlaneSurf&>(surface);
        for (const std::unique_ptr<CGeo>& curve : plane.boundaryCurves)
            if (curve)
                AddLoop(face, *curve);
        // A plane read from a file may carry its loops in its parameters
        // only, or none at all (then it is its parameter rectangle).
        const int loops = plane.trimLoops ? plane.trimLoops->GetSize() : 0;
        for (int i = 0; face.loops.empty() && i < loops; ++i) {
            // Straight in the parameters is straight on the plane.
            SLoop loop;
            const auto& uv = (*plane.trimLoops)[i];
            for (int k = 0; k + 1 < uv.GetSize(); ++k)
                AddSegment(loop, {plane.PointAt(uv[k].x, uv[k].y), plane.PointAt(uv[k + 1].x, uv[k + 1].y)});
            if (!loop.edges.empty())
                CloseLoop(face, std::move(loop));
        }
        if (face.loops.empty()) {
            const BoundingRect r = plane.GetParamRange();
            std::vector<CVertex> corners = {plane.PointAt(r.xmin, r.ymin), plane.PointAt(r.xmax, r.ymin),
                                            plane.PointAt(r.xmax, r.ymax), plane.PointAt(r.xmin, r.ymax)};
            SLoop loop;
            for (std::size_t k = 0; k < corners.size(); ++k)
                AddSegment(loop, {corners[k], corners[(k + 1) % corners.size()]});
            if (!loop.edges.empty())
                face.loops.push_back(std::move(loop));
        }
        planeNormal = plane.GetMidNormal();
        planar = true;
    } else {
        const TrimState state = surface.ClassifyTrimLoops();
        std::unique_ptr<CGeo> converted;
        const CBezSurf* net = state == TRIM_NONE || state == TRIM_FULL_RECT ? PatchNetOf(surface, converted) : nullptr;
        if (net) {
            // The natural boundary, counter-clockwise in (u, v): about the
            // surface normal.
            if (const std::unique_ptr<CCseg> border(net->BoundaryCurve()); border)
                AddLoop(face, *border);
            face.volume = PatchNetVolume(*net);
            face.volumeKnown = true;
        } else {
            const int loops = surface.trimLoops && surface.trimLoops->GetSize() > 0 ? surface.trimLoops->GetSize() : 1;
            for (int i = 0; i < loops; ++i)
                if (const std::unique_ptr<CGeo> curve(surface.TrimLoopCurve(i, kTrimLoopTolerance)); curve)
                    AddLoop(face, *curve);
            if (surface.IsPlanar()) {
                planeNormal = surface.GetMidNormal();
                planar = true;
            }
        }
    }
    const double normalLength = std::sqrt(Dot(planeNormal, planeNormal));
    if (planar && normalLength > 0.0 && !face.loops.empty()) {
        // A plane: its flux is its distance from the origin times its area;
        // the outer loop's turn about the normal tells how it runs.
        const CVektor n = (1.0 / normalLength) * planeNormal;
        double area = 0.0;
        for (std::size_t k = 0; k < face.loops.size(); ++k) {
            std::vector<CVertex> polygon;
            for (const SOrientedEdge& use : face.loops[k].edges) {
                const SEdge& edge = m_edges[static_cast<std::size_t>(use.edge)];
                for (int s = 0; s < kLoopSamples; ++s) {
                    const double t = double(s) / kLoopSamples;
                    polygon.push_back(BezierPoint(edge.points, use.forward ? t : 1.0 - t));
                }
            }
            CVektor twice;
            for (std::size_t i = 0; i < polygon.size(); ++i)
                twice = twice + Cross(polygon[i], polygon[(i + 1) % polygon.size()]);
            const double signedArea = 0.5 * Dot(twice, n);
            if (k == 0) {
                face.loopSign = signedArea >= 0.0 ? 1 : -1;
                area += std::fabs(signedArea);
            } else {
                area -= std::fabs(signedArea);
            }
        }
        const CVertex& onPlane = m_vertices[static_cast<std::size_t>(m_edges[static_cast<std::size_t>(
                                                                           face.loops[0].edges.front().edge)]
                                                                           .start)];
        face.volume = Dot(onPlane, n) * area / 3.0;
        face.volumeKnown = true;
    }
    m_faces.push_back(std::move(face));
}

void CBodyTopology::AddLoop(SFace& face, const CGeo& curve)
{
    SLoop loop;
    AddCurveSegments(loop, curve);
    if (!loop.edges.empty())
        CloseLoop(face, std::move(loop));
}

void CBodyTopology::AddCurveSegments(SLoop& loop, const CGeo& curve)
{
    // A loop may come as a group of its pieces, one after the other.
    if (const auto* group = dynamic_cast<const CGroupArray*>(&curve)) {
        for (int i = 0; i < group->GetSize(); ++i)
            if (const CGeo* member = group->GetAt(i))
                AddCurveSegments(loop, *member);
        return;
    }
    std::unique_ptr<CCseg> chain = AsSegmentChain(curve);
    if (!chain)
        if (const auto* circle = dynamic_cast<const CCircle*>(&curve))
            chain.reset(CCseg::FromCircle(*circle));
    if (!chain || chain->segmentCount < 1)
        return;
    const std::vector<CVertex>& all = chain->controlPoints.elements;
    std::size_t s = 0;
    for (int i = 0; i < chain->segmentCount; ++i) {
        const std::size_t d = static_cast<std::size_t>(std::max(chain->GetSegmentOrder(i), 1));
        if (s + d >= all.size())
            break;
        AddSegment(loop, std::vector<CVertex>(all.begin() + static_cast<std::ptrdiff_t>(s),
                                              all.begin() + static_cast<std::ptrdiff_t>(s + d + 1)));
        s += d;
    }
}

void CBodyTopology::CloseLoop(SFace& face, SLoop loop)
{
    // A loop whose curve does not close is closed by a straight edge.
    const SOrientedEdge& first = loop.edges.front();
    const SOrientedEdge& last = loop.edges.back();
    const SEdge& a = m_edges[static_cast<std::size_t>(first.edge)];
    const SEdge& b = m_edges[static_cast<std::size_t>(last.edge)];
    const int loopStart = first.forward ? a.start : a.end;
    const int loopEnd = last.forward ? b.end : b.start;
    const CVertex& from = m_vertices[static_cast<std::size_t>(loopEnd)];
    const CVertex& to = m_vertices[static_cast<std::size_t>(loopStart)];
    if (loopStart != loopEnd && std::isfinite(Distance(from, to)))
        AddSegment(loop, {from, to});
    face.loops.push_back(std::move(loop));
}

void CBodyTopology::AddSegment(SLoop& loop, std::vector<CVertex> points)
{
    if (points.size() < 2)
        return;
    const int a = VertexAt(points.front());
    const int b = VertexAt(points.back());
    if (a == b && PolygonLength(points) <= 2.0 * m_tolerance)
        return; // a pole
    // A gap to the previous segment is bridged by a straight edge.
    if (!loop.edges.empty()) {
        const SOrientedEdge& previous = loop.edges.back();
        const SEdge& p = m_edges[static_cast<std::size_t>(previous.edge)];
        const int end = previous.forward ? p.end : p.start;
        const CVertex& from = m_vertices[static_cast<std::size_t>(end)];
        const CVertex& to = m_vertices[static_cast<std::size_t>(a)];
        // (A gap of no finite length, at a point that is not finite, cannot
        // be bridged: its points never fall together.)
        if (end != a && std::isfinite(Distance(from, to)))
            AddSegment(loop, {from, to});
    }
    const CVertex quarter = BezierPoint(points, 0.25);
    const CVertex middle = BezierPoint(points, 0.5);
    const double match = 10.0 * m_tolerance;
    const std::pair<int, int> ends(std::min(a, b), std::max(a, b));
    std::vector<int>& between = m_edgesBetween[ends];
    for (int e : between) {
        SEdge& edge = m_edges[static_cast<std::size_t>(e)];
        if (Distance(BezierPoint(edge.points, 0.5), middle) > match)
            continue;
        bool forward = edge.start == a;
        if (a == b) // a closed edge: its direction from a point along it
            forward = Distance(BezierPoint(edge.points, 0.25), quarter) <= match;
        else if (Distance(BezierPoint(edge.points, forward ? 0.25 : 0.75), quarter) > match)
            continue;
        ++edge.uses;
        loop.edges.push_back({e, forward});
        return;
    }
    SEdge edge;
    // The ends are the vertices' own points, so that edge and vertex agree.
    points.front() = m_vertices[static_cast<std::size_t>(a)];
    points.back() = m_vertices[static_cast<std::size_t>(b)];
    edge.points = std::move(points);
    edge.start = a;
    edge.end = b;
    edge.uses = 1;
    m_edges.push_back(std::move(edge));
    between.push_back(static_cast<int>(m_edges.size() - 1));
    loop.edges.push_back({static_cast<int>(m_edges.size() - 1), true});
}

int CBodyTopology::VertexAt(const CVertex& p)
{
    // Points are binned in cubes of twice the tolerance: a point within the
    // tolerance of p lies in p's cube or one of its neighbours.
    const double cell = 2.0 * m_tolerance;
    // Far out or not finite, a point is a vertex of its own: the file
    // cannot hold it anyway, and no bin index overflows.
    constexpr double kLargestBin = 1e15;
    if (!(std::fabs(p.x / cell) < kLargestBin && std::fabs(p.y / cell) < kLargestBin &&
          std::fabs(p.z / cell) < kLargestBin)) {
        m_vertices.push_back(p);
        return static_cast<int>(m_vertices.size() - 1);
    }
    const auto bin = [cell](double x) { return static_cast<std::int64_t>(std::floor(x / cell)); };
    const auto key = [](std::int64_t i, std::int64_t j, std::int64_t k) {
        return static_cast<std::uint64_t>(i) * 73856093u ^ static_cast<std::uint64_t>(j) * 19349663u ^
               static_cast<std::uint64_t>(k) * 83492791u;
    };
    const std::int64_t i = bin(p.x), j = bin(p.y), k = bin(p.z);
    for (std::int64_t di = -1; di <= 1; ++di)
        for (std::int64_t dj = -1; dj <= 1; ++dj)
            for (std::int64_t dk = -1; dk <= 1; ++dk) {
                const auto found = m_vertexBins.find(key(i + di, j + dj, k + dk));
                if (found == m_vertexBins.end())
                    continue;
                for (int v : found->second)
                    if (Distance(m_vertices[static_cast<std::size_t>(v)], p) <= m_tolerance)
                        return v;
            }
    m_vertices.push_back(p);
    const int v = static_cast<int>(m_vertices.size() - 1);
    m_vertexBins[key(i, j, k)].push_back(v);
    return v;
}

void CBodyTopology::ConnectComponents()
{
    // Which face uses each edge, in which direction.
    struct SUse {
        int face;
        int sign;
    };
    std::vector<std::vector<SUse>> uses(m_edges.size());
    for (std::size_t f = 0; f < m_faces.size(); ++f)
        for (const SLoop& loop : m_faces[f].loops)
            for (const SOrientedEdge& use : loop.edges)
                uses[static_cast<std::size_t>(use.edge)].push_back({static_cast<int>(f), use.forward ? 1 : -1});

    // Faces that share an edge must run it in opposite directions: the turn
    // of each face (+1 its loops as cut, -1 reversed) follows from its
    // neighbour's.
    std::vector<int> turn(m_faces.size(), 0);
    for (std::size_t seed = 0; seed < m_faces.size(); ++seed) {
        if (turn[seed] != 0)
            continue;
        SComponent component;
        bool consistent = true;
        bool everyEdgeTwice = true;
        turn[seed] = 1;
        std::vector<int> queue{static_cast<int>(seed)};
        for (std::size_t next = 0; next < queue.size(); ++next) {
            const int f = queue[next];
            component.faces.push_back(f);
            m_faces[static_cast<std::size_t>(f)].component = static_cast<int>(m_components.size());
            for (const SLoop& loop : m_faces[static_cast<std::size_t>(f)].loops)
                for (const SOrientedEdge& use : loop.edges) {
                    const std::vector<SUse>& all = uses[static_cast<std::size_t>(use.edge)];
                    if (all.size() != 2) {
                        // Open or shared by more than two faces: no solid;
                        // the faces still form one shell.
                        everyEdgeTwice = false;
                        for (const SUse& other : all)
                            if (turn[static_cast<std::size_t>(other.face)] == 0) {
                                turn[static_cast<std::size_t>(other.face)] = 1;
                                queue.push_back(other.face);
                            }
                        continue;
                    }
                    const SUse& one = all[0];
                    const SUse& two = all[1];
                    if (one.face == two.face) {
                        // A seam: the face runs along it and back.
                        consistent &= one.sign == -two.sign;
                        continue;
                    }
                    const SUse& mine = one.face == f ? one : two;
                    const SUse& other = one.face == f ? two : one;
                    const int wanted = -mine.sign * turn[static_cast<std::size_t>(f)] * other.sign;
                    int& t = turn[static_cast<std::size_t>(other.face)];
                    if (t == 0) {
                        t = wanted;
                        queue.push_back(other.face);
                    } else if (t != wanted) {
                        consistent = false;
                    }
                }
        }
        // Faces without any edge bound nothing.
        bool anyEdge = false;
        for (int f : component.faces)
            for (const SLoop& loop : m_faces[static_cast<std::size_t>(f)].loops)
                anyEdge |= !loop.edges.empty();
        component.closed = consistent && everyEdgeTwice && anyEdge;
        for (int f : component.faces) {
            SFace& face = m_faces[static_cast<std::size_t>(f)];
            face.sameSense = turn[static_cast<std::size_t>(f)] * face.loopSign > 0;
            if (turn[static_cast<std::size_t>(f)] < 0) {
                for (SLoop& loop : face.loops) {
                    std::reverse(loop.edges.begin(), loop.edges.end());
                    for (SOrientedEdge& use : loop.edges)
                        use.forward = !use.forward;
                }
            }
        }
        OrientComponent(component);
        m_components.push_back(std::move(component));
    }
}

// Turns the whole component over when its faces enclose a negative volume:
// their normals then point into the body.
void CBodyTopology::OrientComponent(SComponent& component)
{
    double volume = 0.0;
    bool known = true;
    for (int f : component.faces) {
        const SFace& face = m_faces[static_cast<std::size_t>(f)];
        if (face.volumeKnown)
            volume += face.sameSense ? face.volume : -face.volume;
        known &= face.volumeKnown;
    }
    // Faces that close on nothing (a surface written twice, back to back)
    // bound no solid.
    if (known && !(std::fabs(volume) > m_tolerance * m_tolerance * m_tolerance))
        component.closed = false;
    if (volume < 0.0) {
        for (int f : component.faces) {
            SFace& face = m_faces[static_cast<std::size_t>(f)];
            face.sameSense = !face.sameSense;
            for (SLoop& loop : face.loops) {
                std::reverse(loop.edges.begin(), loop.edges.end());
                for (SOrientedEdge& use : loop.edges)
                    use.forward = !use.forward;
            }
        }
        volume = -volume;
    }
    component.volume = volume;
}
