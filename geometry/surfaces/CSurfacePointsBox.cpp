// The box of a face's points found on the surface itself.
#include "geometry/surfaces/CSurface.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/surfaces/TrimState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// Points a direction is sampled with before the extremes are followed: a
// few per span, enough that the extreme of a span lies next to a sample.
constexpr int kSamplesPerDirection = 48;
// Limits for the pieces per span, whatever the share of kSamplesPerDirection comes to.
constexpr int kMinPiecesPerSpan = 2;
constexpr int kMaxPiecesPerSpan = 8;
// The search stops once its step is this share of the sampled range.
constexpr double kStepShare = 1e-10;
// Counts moves and halvings together. From a step of 1/8 of the range, 31 halvings reach
// kStepShare, which leaves the rest for moves.
constexpr int kMaxSearchSteps = 200;
// Each step keeps about 0.618 of the interval, so 60 steps leave roughly 3e-13 of a segment.
constexpr int kGoldenSteps = 60;

// The span boundaries inside [lo, hi], the range's ends and `pieces` equal
// steps inside every interval between them.
std::vector<double> SampleParams(const std::vector<double>& bounds, double lo, double hi, int pieces)
{
    // Bounds equal to lo or hi are dropped, as both ends are added explicitly. Bounds 0, 1, 2, 3
    // with lo = 0.5, hi = 2 and two pieces give 0.5, 0.75, 1, 1.5, 2.
    std::vector<double> knots{lo};
    for (const double b : bounds)
        if (b > lo && b < hi)
            knots.push_back(b);
    knots.push_back(hi);
    std::vector<double> out;
    // Each interval leaves out its end, which the next one writes as its start; hi closes the list
    // exactly.
    for (std::size_t i = 0; i + 1 < knots.size(); ++i)
        for (int k = 0; k < pieces; ++k)
            out.push_back(knots[i] + (knots[i + 1] - knots[i]) * k / pieces);
    out.push_back(hi);
    return out;
}

// Even-odd test with a ray towards larger x. All loops toggle the same flag, so a point in a hole
// crosses both the hole and the outer loop and ends up outside. The direction of a loop doesn't
// matter.
bool InsideLoops(const CVertex& p, const CVertexMatrix& loops)
{
    bool inside = false;
    for (const CVertexArray& loop : loops.Rows()) {
        const int n = loop.GetSize();
        // j trails i and starts at the last point, so the closing edge is tested too. Loops of
        // fewer than two points are skipped.
        for (int i = 0, j = n - 1; n >= 2 && i < n; j = i++) {
            const CVertex& a = loop[i];
            const CVertex& b = loop[j];
            // Comparing both ends with the same strict > counts a vertex at the ray's height once
            // for a ray passing through. It also rules out horizontal edges before the division by
            // b.y - a.y.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
    }
    return inside;
}

bool IsFinite(const CVertex& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The best sample of one extreme (an axis and a side): a parameter point
// inside the face, or a point of a trim loop.
struct SExtreme {
    // Lower than any finite coordinate, so the first finite sample replaces it.
    double value = -HUGE_VAL;
    CVertex uv;
    // Selects the search: along the loop's segments if set, otherwise in the parameter plane. Only
    // then do loop and index refer to a point.
    bool onLoop = false;
    int loop = -1;
    int index = -1;
};

// Refines a sampled extreme by moving its parameter point. Multiplying by the side turns smallest
// into largest, so both searches only ever climb. The surface and the loops are held by reference
// and pointer and must outlive the search; null loops mean that the range alone limits it.
class CExtremeSearch {
public:
    CExtremeSearch(const CSurface& surface, const BoundingRect& range, const CVertexMatrix* loops)
        : m_surface(surface), m_range(range), m_loops(loops)
    {
    }

    bool Admits(const CVertex& uv) const
    {
        return uv.x >= m_range.xmin && uv.x <= m_range.xmax && uv.y >= m_range.ymin && uv.y <= m_range.ymax &&
               (!m_loops || InsideLoops(uv, *m_loops));
    }

    // Signed coordinate of the surface point: the side 1 looks for the
    // largest, -1 for the smallest.
    double Value(const CVertex& uv, int axis, double side) const
    {
        const CVertex p = m_surface.PointAt(uv.x, uv.y);
        // A point that can't be evaluated to finite numbers ranks lowest and so never wins a
        // comparison.
        return IsFinite(p) ? side * p[axis] : -HUGE_VAL;
    }

    // Pattern search from an inner sample: steps to the best of the eight
    // neighbours while one is higher, else halves the steps.
    CVertex FollowInside(const SExtreme& start, int axis, double side, double stepU, double stepV, double& best) const
    {
        CVertex at = start.uv;
        best = start.value;
        const double endU = kStepShare * std::max(m_range.xmax - m_range.xmin, 1e-300);
        const double endV = kStepShare * std::max(m_range.ymax - m_range.ymin, 1e-300);
        // Runs while either step is still above its limit, and both are halved together. A range
        // of zero width starts with a step of 0, so the other direction alone keeps the loop
        // going.
        for (int step = 0; step < kMaxSearchSteps && (stepU > endU || stepV > endV); ++step) {
            CVertex next = at;
            double nextValue = best;
            for (int du = -1; du <= 1; ++du)
                for (int dv = -1; dv <= 1; ++dv) {
                    if (du == 0 && dv == 0)
                        continue;
                    const CVertex uv(at.x + du * stepU, at.y + dv * stepV, 0.0);
                    // Neighbours outside the face are passed over; as the steps halve, the search
                    // can still creep up to a border.
                    if (!Admits(uv))
                        continue;
                    const double value = Value(uv, axis, side);
                    if (value > nextValue) {
                        nextValue = value;
                        next = uv;
                    }
                }
            // Only a strict gain moves the point, so on a flat stretch the steps shrink instead of
            // the search wandering.
            if (nextValue > best) {
                best = nextValue;
                at = next;
            } else {
                stepU *= 0.5;
                stepV *= 0.5;
            }
        }
        return at;
    }

    // Golden-section search along the loop's two segments at the sample.
    CVertex FollowLoop(const SExtreme& start, int axis, double side, double& best) const
    {
        const CVertexArray& loop = (*m_loops)[start.loop];
        CVertex at = start.uv;
        best = start.value;
        for (const int other : {start.index - 1, start.index + 1}) {
            if (other < 0 || other >= loop.GetSize())
                continue;
            // Both segments start at the sampled vertex, even if the first one already gave a
            // better point. Since best is shared, the second replaces that point only with a
            // higher value.
            const CVertex a = loop[start.index];
            const CVertex b = loop[other];
            const auto along = [&](double t) { return CVertex(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0.0); };
            double lo = 0.0, hi = 1.0;
            // Because g * g = 1 - g, one of the two probes can be reused after each cut, which
            // costs one evaluation per step. Probes start at 0.382 and 0.618; if the right one is
            // higher, the interval becomes 0.382 to 1 with probes at 0.618 and 0.764.
            const double g = 0.5 * (std::sqrt(5.0) - 1.0);
            double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
            double f1 = Value(along(x1), axis, side), f2 = Value(along(x2), axis, side);
            for (int k = 0; k < kGoldenSteps; ++k) {
                if (f1 < f2) {
                    lo = x1;
                    x1 = x2;
                    f1 = f2;
                    x2 = lo + g * (hi - lo);
                    f2 = Value(along(x2), axis, side);
                } else {
                    hi = x2;
                    x2 = x1;
                    f2 = f1;
                    x1 = hi - g * (hi - lo);
                    f1 = Value(along(x1), axis, side);
                }
            }
            const double t = 0.5 * (lo + hi);
            const double value = Value(along(t), axis, side);
            // The search assumes a single peak. Where a segment has several, it may end below the
            // vertex, and then the vertex is kept.
            if (value > best) {
                best = value;
                at = along(t);
            }
        }
        return at;
    }

private:
    const CSurface& m_surface;
    BoundingRect m_range;
    const CVertexMatrix* m_loops;
};

} // namespace

// Samples the face on a grid and at its trim loop points, then follows each of the six extremes
// and grows the box by what it finds. Only evaluated surface points enter the box, not control
// points.
BoundingBox CSurface::PointsBox() const
{
    BoundingBox box;
    if (nu < 1 || nv < 1)
        return box;
    // In any other trim state the loops are ignored and the full parameter range is used.
    const bool trimmed = ClassifyTrimLoops() == TRIM_TRIMMED;
    const BoundingRect range = trimmed ? GetTrimmedParamRange() : GetParamRange();
    // Written as negated comparisons so that NaN limits are caught along with inverted ones.
    if (!(range.xmax >= range.xmin) || !(range.ymax >= range.ymin))
        return box;
    std::vector<double> boundsU, boundsV;
    for (int i = 0; i <= nu; ++i)
        boundsU.push_back(SpanBoundaryU(i));
    for (int i = 0; i <= nv; ++i)
        boundsV.push_back(SpanBoundaryV(i));
    // 4 spans give 12, cut to 8 pieces; 10 spans give 4; 100 spans give 0, raised to 2.
    const auto pieces = [](int spans) {
        return std::clamp(kSamplesPerDirection / std::max(spans, 1), kMinPiecesPerSpan, kMaxPiecesPerSpan);
    };
    const std::vector<double> us = SampleParams(boundsU, range.xmin, range.xmax, pieces(nu));
    const std::vector<double> vs = SampleParams(boundsV, range.ymin, range.ymax, pieces(nv));
    CVertexArray grid;
    PointsAtGrid(us, vs, grid);

    // Six extremes: x, y, z, each at its largest (side 1) and smallest (-1).
    std::array<SExtreme, 6> extremes;
    const auto offer = [&](const CVertex& p, const CVertex& uv, int loop, int index) {
        if (!IsFinite(p))
            return;
        box.Grow(p);
        for (int k = 0; k < 6; ++k) {
            // k / 2 is the axis and an odd k the smallest side, so k = 3 stands for the smallest
            // y, stored negated.
            const double value = (k % 2 == 0 ? 1.0 : -1.0) * p[k / 2];
            // Equal values keep the earlier sample, so a grid point wins a tie with a loop point,
            // which is offered later.
            if (value > extremes[std::size_t(k)].value)
                extremes[std::size_t(k)] = SExtreme{value, uv, loop >= 0, loop, index};
        }
    };
    const CVertexMatrix* loops = trimmed ? trimLoops.get() : nullptr;
    for (std::size_t i = 0; i < us.size(); ++i)
        for (std::size_t j = 0; j < vs.size(); ++j) {
            const CVertex uv(us[i], vs[j], 0.0);
            // Surface points in trimmed-away areas must not widen the box. The grid is read with v
            // running fastest.
            if (!loops || InsideLoops(uv, *loops))
                offer(grid[int(i * vs.size() + j)], uv, -1, -1);
        }
    // Loop points mark the face's edge, which the grid can miss, and a narrow face may have no
    // grid sample inside it at all.
    if (loops)
        for (int l = 0; l < loops->GetSize(); ++l)
            for (int k = 0; k < (*loops)[l].GetSize(); ++k)
                offer(PointAtUv((*loops)[l][k]), (*loops)[l][k], l, k);
    if (box.IsEmpty())
        return box;

    const CExtremeSearch search(*this, range, loops);
    // The average sample spacing, so the first moves reach about as far as the neighbouring
    // samples: 9 samples over a width of 4 give 0.5.
    const double stepU = (range.xmax - range.xmin) / double(std::max<std::size_t>(us.size() - 1, 1));
    const double stepV = (range.ymax - range.ymin) / double(std::max<std::size_t>(vs.size() - 1, 1));
    for (int k = 0; k < 6; ++k) {
        const SExtreme& start = extremes[std::size_t(k)];
        if (start.value == -HUGE_VAL)
            continue;
        const double side = k % 2 == 0 ? 1.0 : -1.0;
        double best = start.value;
        const CVertex uv = start.onLoop ? search.FollowLoop(start, k / 2, side, best)
                                        : search.FollowInside(start, k / 2, side, stepU, stepV, best);
        // The search returns parameters, so the point is evaluated again and all three of its
        // coordinates grow the box.
        const CVertex p = PointAt(uv.x, uv.y);
        if (IsFinite(p))
            box.Grow(p);
    }
    return box;
}
