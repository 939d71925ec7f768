#include "Lumo_Techno/massdis/SSliceEnvelope.h"

#include "geometry/core/CVertexMatrix.h"
#include "geometry/core/RadixSortInPlace.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace {

constexpr double kMergeDistance = 1e-6;
// Envelope points closer than this in x and in y to the last one add nothing.
constexpr double kRecordDistance = 0.001;

bool PointLess(const CVertex& a, const CVertex& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// Segments in (start, end) order: counted out by start (a vertex index),
// then the few segments of each start by end. Linear in the segments and
// vertices, where a comparison sort of a large section costs most of its
// envelope.
void SortByStartThenEnd(std::vector<SEnvelopeSegment>& segments, std::size_t vertexCount)
{
    std::vector<std::size_t> first(vertexCount + 1, 0);
    for (const SEnvelopeSegment& s : segments)
        ++first[std::size_t(s.start) + 1];
    for (std::size_t v = 0; v < vertexCount; ++v)
        first[v + 1] += first[v];
    std::vector<SEnvelopeSegment> sorted(segments.size());
    std::vector<std::size_t> next(first.begin(), first.end() - 1);
    for (const SEnvelopeSegment& s : segments)
        sorted[next[std::size_t(s.start)]++] = s;
    const auto byEnd = [](const SEnvelopeSegment& a, const SEnvelopeSegment& b) { return a.end < b.end; };
    for (std::size_t v = 0; v < vertexCount; ++v)
        if (first[v + 1] - first[v] > 1)
            std::sort(sorted.begin() + std::ptrdiff_t(first[v]), sorted.begin() + std::ptrdiff_t(first[v + 1]),
                      byEnd);
    segments.swap(sorted);
}

// One linear piece of an envelope over [x0, x1], x0 < x1; src names the
// segment it lies on, so that neighbouring pieces of one segment coalesce.
struct Piece {
    double x0, y0, x1, y1;
    int src;
};
using Envelope = std::vector<Piece>;

double ValueAt(const Piece& p, double x)
{
    if (x <= p.x0)
        return p.y0;
    if (x >= p.x1)
        return p.y1;
    return p.y0 + (p.y1 - p.y0) * ((x - p.x0) / (p.x1 - p.x0));
}

void Emit(Envelope& out, const Piece& from, double a, double b)
{
    if (!(a < b))
        return;
    if (!out.empty() && out.back().src == from.src && out.back().x1 == a) {
        out.back().x1 = b;
        out.back().y1 = ValueAt(from, b);
        return;
    }
    out.push_back(Piece{a, ValueAt(from, a), b, ValueAt(from, b), from.src});
}

// The pointwise minimum (sign 1) or maximum (sign -1) of two envelopes,
// defined wherever either is; crossings inside an interval become breakpoints.
void Merge(const Envelope& a, const Envelope& b, double sign, Envelope& out)
{
    out.clear();
    out.reserve(a.size() + b.size());
    std::size_t i = 0, j = 0;
    const double inf = std::numeric_limits<double>::infinity();
    double x = std::min(a.empty() ? inf : a.front().x0, b.empty() ? inf : b.front().x0);
    while (i < a.size() || j < b.size()) {
        const Piece* pa = i < a.size() ? &a[i] : nullptr;
        const Piece* pb = j < b.size() ? &b[j] : nullptr;
        const bool onA = pa && pa->x0 <= x;
        const bool onB = pb && pb->x0 <= x;
        const double next = std::min(pa ? (onA ? pa->x1 : pa->x0) : inf, pb ? (onB ? pb->x1 : pb->x0) : inf);
        if (onA && onB) {
            const double d0 = sign * (ValueAt(*pa, x) - ValueAt(*pb, x));
            const double d1 = sign * (ValueAt(*pa, next) - ValueAt(*pb, next));
            if (d0 <= 0.0 && d1 <= 0.0)
                Emit(out, *pa, x, next);
            else if (d0 >= 0.0 && d1 >= 0.0)
                Emit(out, *pb, x, next);
            else {
                const double xc = std::clamp(x + (next - x) * (d0 / (d0 - d1)), x, next);
                const Piece* first = d0 < 0.0 ? pa : pb;
                const Piece* second = d0 < 0.0 ? pb : pa;
                Emit(out, *first, x, xc);
                Emit(out, *second, xc, next);
            }
        } else if (onA) {
            Emit(out, *pa, x, next);
        } else if (onB) {
            Emit(out, *pb, x, next);
        }
        x = next;
        if (pa && onA && pa->x1 <= x)
            ++i;
        if (pb && onB && pb->x1 <= x)
            ++j;
    }
}

// Pieces in ascending x0: their starts are sorted with the pieces' places
// and the pieces gathered after, which moves far less than sorting pieces.
void SortByStart(std::vector<Piece>& pieces)
{
    // x0 as unsigned bits in the same order (x0 is finite; -0 and 0 alike).
    struct Entry {
        uint64_t key;
        std::size_t place;
    };
    const auto bitsOf = [](double x) {
        const uint64_t bits = std::bit_cast<uint64_t>(x == 0.0 ? 0.0 : x);
        return (bits >> 63) != 0 ? ~bits : bits | (uint64_t(1) << 63);
    };
    std::vector<Entry> order(pieces.size());
    for (std::size_t k = 0; k < pieces.size(); ++k)
        order[k] = Entry{bitsOf(pieces[k].x0), k};
    const auto byPlace = [](const Entry& a, const Entry& b) { return a.place < b.place; };
    kest::RadixSortInPlace(
        order.data(), order.size(), kest::RadixTopShift(64), [](const Entry& e) { return e.key; },
        [](const Entry& a, const Entry& b) { return a.key < b.key || (a.key == b.key && a.place < b.place); },
        [&byPlace](Entry* first, std::size_t count) { std::sort(first, first + count, byPlace); });
    std::vector<Piece> sorted;
    sorted.reserve(pieces.size());
    for (const Entry& e : order)
        sorted.push_back(pieces[e.place]);
    pieces.swap(sorted);
}

// Splits x-sorted pieces into the fewest runs whose pieces do not overlap
// in x: each run is an envelope of its own. A piece joins the run that ended
// first, when that one ends before the piece starts. The pieces of one
// contour fall into few runs (two for a convex one), so merging the runs
// costs little more than reading the pieces.
void SplitIntoRuns(const std::vector<Piece>& pieces, std::vector<Envelope>& runs)
{
    using RunEnd = std::pair<double, std::size_t>; // where a run ends, its index
    std::priority_queue<RunEnd, std::vector<RunEnd>, std::greater<>> ends;
    runs.clear();
    for (const Piece& p : pieces) {
        if (!ends.empty() && ends.top().first <= p.x0) {
            const std::size_t r = ends.top().second;
            ends.pop();
            runs[r].push_back(p);
            ends.emplace(p.x1, r);
        } else {
            runs.emplace_back(1, p);
            ends.emplace(p.x1, runs.size() - 1);
        }
    }
}

// Envelope of all runs, merged pairwise in rounds.
Envelope EnvelopeOf(std::vector<Envelope> runs, double sign)
{
    std::vector<Envelope> next;
    while (runs.size() > 1) {
        next.resize((runs.size() + 1) / 2);
        for (std::size_t k = 0; k + 1 < runs.size(); k += 2)
            Merge(runs[k], runs[k + 1], sign, next[k / 2]);
        if (runs.size() % 2 == 1)
            next.back().swap(runs.back());
        runs.swap(next);
    }
    return runs.empty() ? Envelope{} : std::move(runs.front());
}

// Appends (x, y) unless it repeats the last point; a point that returns to
// the one before the last takes the last one back instead.
void Record(std::vector<CVertex>& env, double x, double y)
{
    const auto near = [x, y](const CVertex& p) {
        return std::fabs(p.x - x) < kRecordDistance && std::fabs(p.y - y) < kRecordDistance;
    };
    if (!env.empty() && near(env.back()))
        return;
    if (env.size() >= 2 && near(env[env.size() - 2])) {
        env.pop_back();
        return;
    }
    env.emplace_back(x, y, 0.0);
}

// The polyline of an envelope: from 0 up at the start of every run of
// touching pieces, along the pieces (jumps between them vertical), and down
// to 0 at the end of the run.
void ToPolyline(const Envelope& pieces, CVertexArray& out)
{
    std::vector<CVertex>& pts = out.Points();
    pts.clear();
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const Piece& p = pieces[k];
        if (k == 0 || pieces[k - 1].x1 < p.x0) {
            if (k > 0)
                Record(pts, pieces[k - 1].x1, 0.0);
            Record(pts, p.x0, 0.0);
        }
        Record(pts, p.x0, p.y0);
        Record(pts, p.x1, p.y1);
    }
    if (!pieces.empty())
        Record(pts, pieces.back().x1, 0.0);
}

} // namespace

void SSliceEnvelope::Build(const CVertexMatrix& polylines, const std::vector<std::pair<int, int>>& rowFlags)
{
    vertices.RemoveAll();
    segments.clear();
    lowerEnvelope.RemoveAll();
    upperEnvelope.RemoveAll();

    std::vector<int> flags;
    flags.reserve(polylines.size());
    for (const auto& [count, flag] : rowFlags)
        for (int k = 0; k < count && flags.size() < polylines.size(); ++k)
            flags.push_back(flag);
    flags.resize(polylines.size(), kDefaultRowFlag);

    std::size_t total = 0;
    for (const CVertexArray& row : polylines)
        total += row.size();
    std::vector<CVertex>& pts = vertices.Points();
    pts.reserve(total);
    // A point that is not finite is left out and breaks its polyline there.
    for (std::size_t r = 0; r < polylines.size(); ++r) {
        const bool skip = flags[r] == kSkipRow;
        bool previous = false;
        for (const CVertex& p : polylines[int(r)]) {
            const bool finite = std::isfinite(p.x) && std::isfinite(p.y);
            if (finite) {
                pts.emplace_back(p.x, p.y, 0.0);
                if (previous && !skip) {
                    SEnvelopeSegment s;
                    s.start = int(pts.size()) - 2;
                    s.end = int(pts.size()) - 1;
                    s.flags = flags[r];
                    segments.push_back(s);
                }
            }
            previous = finite;
        }
    }
    vertices.SnapNearlyEqualCoordinates(kMergeDistance);
    m_normalised = false;
}

void SSliceEnvelope::Normalise()
{
    std::vector<int> map;
    if (vertices.MergeClosePoints(map, kMergeDistance) > 0) {
        vertices.CompactByMap(map);
        for (SEnvelopeSegment& s : segments) {
            s.start = map[std::size_t(s.start)];
            s.end = map[std::size_t(s.end)];
        }
    }
    const std::vector<CVertex>& pts = vertices.Points();
    for (SEnvelopeSegment& s : segments) {
        s.dropped = s.start == s.end;
        if (PointLess(pts[std::size_t(s.end)], pts[std::size_t(s.start)]))
            std::swap(s.start, s.end);
    }
    std::erase_if(segments, [](const SEnvelopeSegment& s) { return s.dropped; });
    SortByStartThenEnd(segments, pts.size());
    // A segment shared by two polylines (a common face border) counts once.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        if (kept > 0 && segments[kept - 1].start == segments[k].start && segments[kept - 1].end == segments[k].end) {
            segments[kept - 1].flags |= segments[k].flags;
            continue;
        }
        segments[kept++] = segments[k];
    }
    segments.resize(kept);
    for (std::size_t k = 0; k < segments.size(); ++k)
        segments[k].serial = int(k);
    OrientSegments();
    m_normalised = true;
}

void SSliceEnvelope::OrientSegments()
{
    const std::vector<CVertex>& pts = vertices.Points();
    for (SEnvelopeSegment& s : segments) {
        if (PointLess(pts[std::size_t(s.end)], pts[std::size_t(s.start)]))
            std::swap(s.start, s.end);
        const CVertex& a = pts[std::size_t(s.start)];
        const CVertex& b = pts[std::size_t(s.end)];
        if (a.x == b.x) {
            s.kind = 2;
            s.sine = 1.0;
        } else if (a.y == b.y) {
            s.kind = 1;
            s.sine = 0.0;
        } else {
            s.kind = 0;
            s.sine = (b.y - a.y) / Distance(a, b);
        }
    }
}

void SSliceEnvelope::SwapAxes()
{
    for (CVertex& p : vertices.Points())
        std::swap(p.x, p.y);
    lowerEnvelope.RemoveAll();
    upperEnvelope.RemoveAll();
    if (m_normalised)
        OrientSegments();
}

void SSliceEnvelope::Run()
{
    lowerEnvelope.RemoveAll();
    upperEnvelope.RemoveAll();
    if (!m_normalised)
        Normalise();

    const std::vector<CVertex>& pts = vertices.Points();
    std::vector<Piece> pieces;
    pieces.reserve(segments.size());
    for (const SEnvelopeSegment& s : segments) {
        if (s.kind == 2)
            continue;
        const CVertex& a = pts[std::size_t(s.start)];
        const CVertex& b = pts[std::size_t(s.end)];
        pieces.push_back(Piece{a.x, a.y, b.x, b.y, s.serial});
    }
    if (pieces.empty())
        return;
    SortByStart(pieces);
    std::vector<Envelope> runs;
    SplitIntoRuns(pieces, runs);
    ToPolyline(EnvelopeOf(runs, 1.0), lowerEnvelope);
    ToPolyline(EnvelopeOf(std::move(runs), -1.0), upperEnvelope);
}
