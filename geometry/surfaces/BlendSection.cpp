// Blend sections: interpolation, arc error, and the trim-line preparation
// on a section list.

#include "geometry/surfaces/BlendSection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

// Estimates the arc error of a section, blends two sections into one between them, and turns
// contacts into trim lines on the base surface. Both Prepare methods run the same chain: each line
// collapses to its param, grows by 0.02 at both ends, is widened in the head and tail of the list,
// and is then smoothed over the index range between them. The params must therefore be solved
// beforehand, and the list order matters. ArcError depends on pieceAngle, which a blended section
// holds as 0 until it is set.
double BlendSection::ArcError() const
{
    const double theta = pieceAngle, r = std::fabs(radius);
    if (order == 3) return std::pow(std::cos(theta / 4.0), 4) * (r * 0.0741) * std::pow(std::tan(theta / 4.0), 6);
    if (order == 4) return std::pow(theta / 2.0, 8) * (r * 0.0008665517772215026 * 0.00390625);
    return 1.0;
}

namespace {

// The (x, y) search direction of a section as a unit 2D vector.
CVektor SearchDirection2D(const BlendSection& s)
{
    const CVektor d = s.axis != 0 ? AxisCodeToVector(s.axis) : CVektor(s.direction);
    CVektor v(d.x, d.y, 0.0);
    v.Normalize();
    return v;
}

}  // namespace

BlendSection BlendSection::Interpolate(const BlendSection& a, const BlendSection& b, double x)
{
    BlendSection s;
    if (x < 1e-6) {
        s = a;
    } else if (x > 0.999999) {
        s = b;
    } else {
        const CVektor da = SearchDirection2D(a), db = SearchDirection2D(b);
        // Halfway between a section along u and one along v this gives (0.5, 0.5), which
        // normalizes to about (0.707, 0.707).
        CVektor d(std::lerp(da.x, db.x, x), std::lerp(da.y, db.y, x), 0.0);
        d.Normalize();
        s.direction = d;
        s.radius = std::lerp(a.radius, b.radius, x);
        s.param = LerpPoint(a.param, b.param, x);
        s.spare = LerpPoint(a.spare, b.spare, x);
        s.lineStart = s.lineEnd = CVertex();
        // Differing axes leave no common code, so 0 makes the blended direction count.
        s.axis = a.axis == b.axis ? a.axis : 0;
        s.pieceAngle = 0.0;
    }
    // Also overrides the copied ends, so all sections interpolated from one pair agree in order
    // and piece count.
    s.order = a.order;
    s.pieceCount = std::max(a.pieceCount, b.pieceCount);
    return s;
}

int BlendSectionList::NearestByU(double u) const
{
    if (empty()) return -1;
    int best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < size(); ++i) {
        const double d = std::fabs((*this)[i].param.x - u);
        // The strict comparison keeps the earlier section on a tie.
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

void BlendSectionList::ExtendLines(double before, double after)
{
    for (BlendSection& s : *this) {
        if (s.axis == 1) {
            s.lineStart.x -= before;
            s.lineEnd.x += after;
        } else if (s.axis == 2) {
            s.lineStart.y -= before;
            s.lineEnd.y += after;
        } else {
            s.lineStart -= before * s.direction;
            s.lineEnd += after * s.direction;
        }
    }
}

CVertexArray BlendSectionList::CollectLineEnds(int side) const
{
    CVertexArray ends;
    ends.Reserve(size());
    // Point i belongs to section i, so list indices also fit this array.
    for (const BlendSection& s : *this)
        ends.Add(side == 1 || side == 2 ? s.lineEnd : (side == 4 || side == 5 ? s.lineStart : CVertex()));
    return ends;
}

void BlendSectionList::SmoothLineEnds(int first, int last)
{
    if (empty()) return;
    const int n = int(size());
    // A negative first or last opens that end of the range: with 10 sections, -1 and -1 give 0 to
    // 9. If from ends up above to, no line is changed.
    const int from = std::clamp(first < 0 ? 0 : first, 0, n - 1);
    const int to = std::min(last < 0 ? n - 1 : last, n - 1);
    const int A = (*this)[std::size_t(from)].axis;
    // Both envelopes are built before the loop writes any line, so moved ends do not feed back
    // into them. They come from the line ends of the whole list, including those widened earlier.
    const std::unique_ptr<CVertexArray> starts(ConvexEnvelope(CollectLineEnds(5), A == 2 ? 2 : 1, first, last));
    const std::unique_ptr<CVertexArray> ends(ConvexEnvelope(CollectLineEnds(2), A == 2 ? 1 : 2, first, last));
    for (int i = from; i <= to; ++i) {
        BlendSection& s = (*this)[std::size_t(i)];
        // A line along u has a fixed v, so its end is looked up at the section's v; other lines
        // are looked up at their u.
        const bool alongU = s.axis == 1 || s.axis == 4;
        auto lookUp = [&](const CVertexArray* envelope) {
            CVertex p;
            if (envelope) {
                if (alongU)
                    envelope->PointAtY(s.param.y, p);
                else
                    envelope->PointAtX(s.param.x, p);
            }
            return p;
        };
        s.lineStart = lookUp(starts.get());
        s.lineEnd = lookUp(ends.get());
    }
}

namespace {

// Every trim line starts as the point param; the least and greatest param
// coordinate of the axis come back.
std::pair<double, double> ResetLinesToParams(BlendSectionList& list, int axis)
{
    // The infinities make the first section set both limits; for an empty list lo would stay above
    // hi, so callers return before that.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (BlendSection& s : list) {
        s.lineStart = s.lineEnd = s.param;
        lo = std::min(lo, s.param[axis]);
        hi = std::max(hi, s.param[axis]);
    }
    return {lo, hi};
}

// The last index among 0 .. n - 2 up to which every section has param.y <=
// limit; -1 when the first one is above it.
int LastIndexWithVAtMost(const BlendSectionList& list, double limit)
{
    const int n = int(list.size());
    if (n <= 1) return 0;
    int k = -1;
    for (int i = 0; i + 1 < n; ++i) {
        // Stopping at the first larger v assumes v ascends along the list. For v = 0, 1, 2, 3 a
        // limit of 1.5 gives 1, and a limit of 9 gives 2 because the last section is not tested.
        if (list[std::size_t(i)].param.y > limit) break;
        k = i;
    }
    return k;
}

}  // namespace

void BlendSectionList::PrepareProfileFilletTrim(double a, double b, double c)
{
    if (empty()) return;
    const auto [uMin, uMax] = ResetLinesToParams(*this, 0);
    ExtendLines(0.02, 0.02);
    const int n = int(size());
    const int k1 = LastIndexWithVAtMost(*this, b), k2 = LastIndexWithVAtMost(*this, c);
    // With no section at or below b, the whole list counts as head, matching how SmoothLineEnds
    // reads a negative first index.
    const int headEnd = k1 < 0 ? n - 1 : k1;
    for (int i = 0; i <= headEnd; ++i) {
        BlendSection& s = (*this)[std::size_t(i)];
        s.lineEnd.x = std::max(a, s.lineEnd.x);
        s.lineStart.x = std::min(uMin - 0.02, s.lineStart.x);
    }
    // The tail is widened the other way round: starts reach to a, ends pass the greatest contact
    // u. Sections in both ranges get both widenings.
    for (int i = std::max(k2, 0); i < n; ++i) {
        BlendSection& s = (*this)[std::size_t(i)];
        s.lineEnd.x = std::max(uMax + 0.02, s.lineEnd.x);
        s.lineStart.x = std::min(a, s.lineStart.x);
    }
    SmoothLineEnds(k1, k2);
}

void BlendSectionList::PreparePlaneFilletTrim(double a, double b, double c)
{
    if (empty()) return;
    const auto [vMin, vMax] = ResetLinesToParams(*this, 1);
    ExtendLines(0.02, 0.02);
    const int n = int(size());
    // Here the range limits are the sections nearest in u, not a threshold: for u = 0, 1, 2, 3 and
    // b = 1.2 the head is sections 0 and 1.
    const int h = NearestByU(b), l = NearestByU(c);
    const int m = h < 0 ? n - 1 : h, tail = std::max(l, 0);
    for (int i = 0; i <= m; ++i) {
        BlendSection& s = (*this)[std::size_t(i)];
        // Opposite to the profile variant, the head's starts reach to a and its ends pass the
        // greatest contact v.
        s.lineStart.y = std::min(a, s.lineStart.y);
        s.lineEnd.y = std::max(vMax + 0.02, s.lineEnd.y);
    }
    for (int i = tail; i < n; ++i) {
        BlendSection& s = (*this)[std::size_t(i)];
        s.lineStart.y = std::min(vMin - 0.02, s.lineStart.y);
        s.lineEnd.y = std::max(a, s.lineEnd.y);
    }
    SmoothLineEnds(h, l);
}
