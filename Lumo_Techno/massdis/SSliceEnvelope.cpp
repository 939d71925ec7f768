#include "Lumo_Techno/massdis/SSliceEnvelope.h"

#include "Lumo_Techno/massdis/ChordThinning.h"

#include "geometry/core/CVertexMatrix.h"
#include "geometry/core/PointWelding.h"
#include "geometry/core/RadixSortInPlace.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <utility>

namespace {

constexpr double kMergeDistance = 1e-6;
// Envelope points closer than this in x and in y to the last one add nothing.
constexpr double kRecordDistance = SSliceEnvelope::kPointSpacing;

bool PointLess(const CVertex& a, const CVertex& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// One linear piece of an envelope over [x0, x1], x0 < x1; src names the
// segment it lies on, so that neighbouring pieces of one segment coalesce.
struct Piece {
    double x0, y0, x1, y1;
    int src;
};

double ValueAt(const Piece& p, double x)
{
    if (x <= p.x0)
        return p.y0;
    if (x >= p.x1)
        return p.y1;
    return p.y0 + (p.y1 - p.y0) * ((x - p.x0) / (p.x1 - p.x0));
}

// An envelope being written at the end of a list of envelopes: its pieces
// start at `first`. The end value of the last piece is taken only when the
// piece is closed (Close), from the piece it was last lengthened with:
// most pieces are lengthened many times.
struct Output {
    std::vector<Piece>& pieces;
    std::size_t first;
    const Piece* open = nullptr;
};

void Close(Output& out)
{
    if (out.open) {
        out.pieces.back().y1 = ValueAt(*out.open, out.pieces.back().x1);
        out.open = nullptr;
    }
}

// Inlined: it runs for most pieces of every merge.
[[gnu::always_inline]] inline void Begin(Output& out, const Piece& from, double a, double b)
{
    Close(out);
    out.pieces.push_back(Piece{a, ValueAt(from, a), b, 0.0, from.src});
    out.open = &from;
}

// Appends `from` over [a, b]; a piece that goes on from the last one of the
// same segment lengthens it (the common case, kept small to be inlined).
inline void Emit(Output& out, const Piece& from, double a, double b)
{
    if (!(a < b))
        return;
    std::vector<Piece>& pieces = out.pieces;
    if (pieces.size() > out.first && pieces.back().src == from.src && pieces.back().x1 == a) {
        pieces.back().x1 = b;
        out.open = &from;
        return;
    }
    Begin(out, from, a, b);
}

// Where two pieces compare. A value of a piece between its ends lies
// within a few units of the last place of its end values, so a piece whose
// end values lie below the other's by more than `margin` is below it
// everywhere, and the values need not be computed.
struct Separation {
    double margin;

    bool SurelyBelow(const Piece& p, const Piece& q) const
    {
        return std::max(p.y0, p.y1) + margin < std::min(q.y0, q.y1);
    }
};

// The lower (sign 1) or upper (sign -1) of two pieces over [x, next].
void EmitExtreme(Output& out, double sign, const Piece& pa, const Piece& pb, double x, double next, double a0,
                 double b0, double a1, double b1)
{
    const double d0 = sign * (a0 - b0);
    const double d1 = sign * (a1 - b1);
    if (d0 <= 0.0 && d1 <= 0.0) {
        Emit(out, pa, x, next);
    } else if (d0 >= 0.0 && d1 >= 0.0) {
        Emit(out, pb, x, next);
    } else {
        const double xc = std::clamp(x + (next - x) * (d0 / (d0 - d1)), x, next);
        const Piece& first = d0 < 0.0 ? pa : pb;
        const Piece& second = d0 < 0.0 ? pb : pa;
        Emit(out, first, x, xc);
        Emit(out, second, xc, next);
    }
}

// Walks two envelopes together from left to right over the intervals
// between their breakpoints: sink.Both gets the two pieces of an interval
// where both are defined, sink.One the one piece where one is.
template <class Sink>
void SweepTwo(std::span<const Piece> a, std::span<const Piece> b, Sink& sink)
{
    std::size_t i = 0, j = 0;
    const double inf = std::numeric_limits<double>::infinity();
    double x = std::min(a.empty() ? inf : a.front().x0, b.empty() ? inf : b.front().x0);
    while (i < a.size() || j < b.size()) {
        const Piece* pa = i < a.size() ? &a[i] : nullptr;
        const Piece* pb = j < b.size() ? &b[j] : nullptr;
        const bool onA = pa && pa->x0 <= x;
        const bool onB = pb && pb->x0 <= x;
        const double next = std::min(pa ? (onA ? pa->x1 : pa->x0) : inf, pb ? (onB ? pb->x1 : pb->x0) : inf);
        if (onA && onB)
            sink.Both(*pa, *pb, x, next);
        else if (onA)
            sink.One(*pa, x, next);
        else if (onB)
            sink.One(*pb, x, next);
        x = next;
        if (pa && onA && pa->x1 <= x)
            ++i;
        if (pb && onB && pb->x1 <= x)
            ++j;
    }
}

// The pointwise minimum (sign 1) or maximum (sign -1) of two envelopes,
// defined wherever either is; crossings inside an interval become
// breakpoints. Appended to pieces.
void Merge(std::span<const Piece> a, std::span<const Piece> b, double sign, const Separation& separation,
           std::vector<Piece>& pieces)
{
    struct {
        Output out;
        double sign;
        const Separation& separation;
        void Both(const Piece& pa, const Piece& pb, double x, double next)
        {
            const bool aBelow = separation.SurelyBelow(pa, pb);
            if (aBelow || separation.SurelyBelow(pb, pa)) {
                Emit(out, aBelow == (sign > 0.0) ? pa : pb, x, next);
                return;
            }
            EmitExtreme(out, sign, pa, pb, x, next, ValueAt(pa, x), ValueAt(pb, x), ValueAt(pa, next),
                        ValueAt(pb, next));
        }
        void One(const Piece& p, double x, double next) { Emit(out, p, x, next); }
    } sink{Output{pieces, pieces.size()}, sign, separation};
    SweepTwo(a, b, sink);
    Close(sink.out);
}

// Minimum and maximum of two envelopes at once: the walk and the values
// along it are the same for both.
void MergeBoth(std::span<const Piece> a, std::span<const Piece> b, const Separation& separation,
               std::vector<Piece>& lower, std::vector<Piece>& upper)
{
    struct {
        Output lower, upper;
        const Separation& separation;
        void Both(const Piece& pa, const Piece& pb, double x, double next)
        {
            const bool aBelow = separation.SurelyBelow(pa, pb);
            if (aBelow || separation.SurelyBelow(pb, pa)) {
                Emit(lower, aBelow ? pa : pb, x, next);
                Emit(upper, aBelow ? pb : pa, x, next);
                return;
            }
            const double a0 = ValueAt(pa, x), b0 = ValueAt(pb, x), a1 = ValueAt(pa, next), b1 = ValueAt(pb, next);
            EmitExtreme(lower, 1.0, pa, pb, x, next, a0, b0, a1, b1);
            EmitExtreme(upper, -1.0, pa, pb, x, next, a0, b0, a1, b1);
        }
        void One(const Piece& p, double x, double next)
        {
            Emit(lower, p, x, next);
            Emit(upper, p, x, next);
        }
    } sink{Output{lower, lower.size()}, Output{upper, upper.size()}, separation};
    SweepTwo(a, b, sink);
    Close(sink.lower);
    Close(sink.upper);
}

// Pieces in a store that only grows: its first `size` entries. Appending
// stays inline (a push_back per piece is not).
struct SPieceBuffer {
    std::vector<Piece> store;
    std::size_t size = 0;

    [[gnu::always_inline]] Piece& Append(const Piece& p)
    {
        if (size == store.size())
            store.resize(std::max<std::size_t>(64, 2 * size));
        store[size] = p;
        return store[size++];
    }
    std::span<const Piece> View() const { return {store.data(), size}; }
};

// Whether piece a lies below piece b all over [x, next] (aLower) or above
// it, as EmitExtreme chooses for both envelopes: a piece nowhere above the
// other goes to the lower one, the other to the upper one. False where they
// are equal there or cross (a merge would cut them).
[[gnu::always_inline]] inline bool LiesApart(const Separation& separation, const Piece& pa, const Piece& pb, double x,
                                             double next, bool& aLower)
{
    if (separation.SurelyBelow(pa, pb)) {
        aLower = true;
        return true;
    }
    if (separation.SurelyBelow(pb, pa)) {
        aLower = false;
        return true;
    }
    const double d0 = ValueAt(pa, x) - ValueAt(pb, x);
    const double d1 = ValueAt(pa, next) - ValueAt(pb, next);
    if (d0 == 0.0 && d1 == 0.0)
        return false;
    if (d0 <= 0.0 && d1 <= 0.0) {
        aLower = true;
        return true;
    }
    if (d0 >= 0.0 && d1 >= 0.0) {
        aLower = false;
        return true;
    }
    return false;
}

// MergeBoth for two runs that start and end together without gaps and
// whose pieces lie apart (touching allowed, as where the two halves of a
// contour meet): then every piece lies below or above the other run's all
// along, and the merge emits each piece whole into one envelope, which
// gives the piece itself (its parts join up again, their end values are
// its own; only its ends are the walk's, which may be the other run's
// zero of the other sign). Each piece is handed to `place` as it comes
// (Open with its side and where the walk begins it, Close where the walk
// ends it); false where a piece would be cut, and the merge has to be made.
// SSeparateMerge takes the stretches one at a time, the current piece of
// each run handed to it when the one before has ended; WalkSeparateRuns
// hands it the pieces of two lists.
template <class Place>
class SSeparateMerge {
public:
    SSeparateMerge(const Separation& separation, Place& place) : m_separation(separation), m_place(place) {}

    void Begin(double x) { m_x = x; }
    // Which of the two pieces the runs' order puts first: of two equal
    // ends (0 and -0) the stretch ends at that one's.
    void SetFirst(int k) { m_first = k; }
    void Set(int k, const Piece& p) { m_piece[k] = p; }
    // Whether piece k is placed and goes on past the stretch taken last
    // (else the next piece of its run is due).
    bool Goes(int k) const { return m_placed[k]; }

    // The stretch from where the last one ended to the nearer end of the
    // two current pieces; false where the merge fails.
    [[gnu::always_inline]] bool Take()
    {
        const Piece& pa = m_piece[0];
        const Piece& pb = m_piece[1];
        const double x = m_x;
        // A gap in either run.
        if (pa.x0 > x || pb.x0 > x)
            return false;
        const double next = m_first == 0 ? std::min(pa.x1, pb.x1) : std::min(pb.x1, pa.x1);
        bool aLower;
        if (!LiesApart(m_separation, pa, pb, x, next, aLower))
            return false;
        const int aSide = aLower ? 0 : 1;
        // A piece that goes on from the last stretch keeps its side (the
        // other piece lies on the other side).
        if (aSide != m_aSide) {
            if (m_placed[0] || m_placed[1])
                return false;
            m_aSide = aSide;
        }
        if (!m_placed[0]) {
            m_place.Open(aSide, pa, x);
            m_placed[0] = true;
        }
        if (!m_placed[1]) {
            m_place.Open(1 - aSide, pb, x);
            m_placed[1] = true;
        }
        m_x = next;
        if (pa.x1 <= next) {
            m_place.Close(aSide, next);
            m_placed[0] = false;
        }
        if (pb.x1 <= next) {
            m_place.Close(1 - aSide, next);
            m_placed[1] = false;
        }
        return true;
    }

private:
    const Separation& m_separation;
    Place& m_place;
    Piece m_piece[2]{};
    bool m_placed[2] = {false, false};
    int m_aSide = 0; // the side of piece 0 (0 lower, 1 upper)
    int m_first = 0;
    double m_x = 0.0; // where the next stretch begins
};

template <class Place>
bool WalkSeparateRuns(std::span<const Piece> a, std::span<const Piece> b, const Separation& separation, Place& place)
{
    if (a.empty() || b.empty() || a.front().x0 != b.front().x0 || a.back().x1 != b.back().x1)
        return false;
    SSeparateMerge<Place> merge(separation, place);
    merge.Begin(std::min(a.front().x0, b.front().x0));
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (!merge.Goes(0))
            merge.Set(0, a[i]);
        if (!merge.Goes(1))
            merge.Set(1, b[j]);
        if (!merge.Take())
            return false;
        if (!merge.Goes(0))
            ++i;
        if (!merge.Goes(1))
            ++j;
    }
    return i == a.size() && j == b.size();
}

// Places the pieces of WalkSeparateRuns into the lists of the two sides,
// each from where the walk places it to where it ends it.
struct SPiecePlacing {
    SPieceBuffer* sides[2];
    std::size_t open[2] = {0, 0}; // each side's piece being placed

    void Open(int side, const Piece& p, double x)
    {
        Piece& placed = sides[side]->Append(p);
        placed.x0 = x;
        open[side] = sides[side]->size - 1;
    }
    void Close(int side, double x) { sides[side]->store[open[side]].x1 = x; }
};

bool MergeSeparateRuns(std::span<const Piece> a, std::span<const Piece> b, const Separation& separation,
                       SPieceBuffer& lower, SPieceBuffer& upper)
{
    lower.size = upper.size = 0;
    SPiecePlacing placing{{&lower, &upper}};
    return WalkSeparateRuns(a, b, separation, placing);
}

// Sorts a range that is usually a handful of entries: by insertion below
// a few dozen, which spares the calls of a general sort.
template <class T, class Less>
void SortSmallRange(T* first, std::size_t count, const Less& less)
{
    constexpr std::size_t kInsertionLimit = 24;
    if (count < 2)
        return;
    if (count > kInsertionLimit) {
        std::sort(first, first + count, less);
        return;
    }
    for (std::size_t k = 1; k < count; ++k)
        for (std::size_t j = k; j > 0 && less(first[j], first[j - 1]); --j)
            std::swap(first[j], first[j - 1]);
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

// Envelopes one after the other in one list: envelope r holds the pieces
// [bounds[r], bounds[r + 1]).
struct SEnvelopeList {
    std::vector<Piece> pieces;
    std::vector<std::size_t> bounds;

    std::size_t size() const { return bounds.empty() ? 0 : bounds.size() - 1; }
    std::span<const Piece> operator[](std::size_t r) const
    {
        return std::span<const Piece>(pieces).subspan(bounds[r], bounds[r + 1] - bounds[r]);
    }
};

// Splits x-sorted pieces, given one after the other, into the fewest runs
// whose pieces do not overlap in x: each run is an envelope of its own. A
// piece joins the run that ended first, when that one ends before the
// piece starts. The pieces of one contour fall into few runs (two for a
// convex one), so merging the runs costs little more than reading the
// pieces. Each run goes straight into a list of its own, kept from section
// to section.
class RunSplitter {
public:
    void Reset()
    {
        for (std::size_t r = 0; r < m_count; ++r)
            m_runs[r].size = 0;
        m_count = 0;
        m_heap.clear();
    }

    // Inlined: it runs for every piece.
    [[gnu::always_inline]] void Add(const Piece& p)
    {
        if (m_count > kScannedRuns) {
            AddBeyondScan(p);
            return;
        }
        // While there are few runs, a scan finds the run that ended first
        // (the first of equal ends: runs are listed in the order they
        // began, as the heap would break the tie).
        std::size_t earliest = 0;
        for (std::size_t e = 1; e < m_count; ++e)
            earliest = m_scanned[e] < m_scanned[earliest] ? e : earliest;
        if (m_count > 0 && m_scanned[earliest] <= p.x0) {
            m_scanned[earliest] = p.x1;
            m_runs[earliest].Append(p);
            return;
        }
        AddRunInScan(p);
    }

    std::size_t Count() const { return m_count; }
    std::span<const Piece> operator[](std::size_t r) const { return m_runs[r].View(); }

    // Two empty runs, for a caller that knows which run each piece joins.
    void TwoRuns(SPieceBuffer*& first, SPieceBuffer*& second)
    {
        Reset();
        NewRun();
        NewRun();
        first = &m_runs[0];
        second = &m_runs[1];
    }

private:
    static constexpr std::size_t kScannedRuns = 8;

    std::size_t NewRun()
    {
        if (m_count == m_runs.size())
            m_runs.emplace_back();
        return m_count++;
    }

    // A new run while there are few; beyond that the ends become the heap.
    [[gnu::noinline]] void AddRunInScan(const Piece& p)
    {
        const std::size_t r = NewRun();
        m_runs[r].Append(p);
        if (r < kScannedRuns) {
            m_scanned[r] = p.x1;
            return;
        }
        for (std::size_t e = 0; e < r; ++e)
            m_heap.emplace_back(m_scanned[e], e);
        m_heap.emplace_back(p.x1, r);
        std::make_heap(m_heap.begin(), m_heap.end(), std::greater<>());
    }

    [[gnu::noinline]] void AddBeyondScan(const Piece& p)
    {
        std::size_t r;
        if (m_heap.front().first <= p.x0) {
            std::pop_heap(m_heap.begin(), m_heap.end(), std::greater<>());
            r = m_heap.back().second;
            m_heap.back().first = p.x1;
            std::push_heap(m_heap.begin(), m_heap.end(), std::greater<>());
        } else {
            r = NewRun();
            m_heap.emplace_back(p.x1, r);
            std::push_heap(m_heap.begin(), m_heap.end(), std::greater<>());
        }
        m_runs[r].Append(p);
    }

    // The first m_count hold the runs; the others keep their storage.
    std::vector<SPieceBuffer> m_runs;
    std::size_t m_count = 0;
    double m_scanned[kScannedRuns] = {}; // end of each run while there are few
    std::vector<std::pair<double, std::size_t>> m_heap; // (end, run), the earliest on top, beyond that
};

// Envelope of all runs, merged pairwise in rounds (work and spare hold the
// rounds; spare may be `runs` itself when that is not needed after the
// first round). The result is the single envelope left in the list returned.
const SEnvelopeList& EnvelopeOf(const SEnvelopeList& runs, double sign, const Separation& separation,
                                SEnvelopeList& work, SEnvelopeList& spare)
{
    const SEnvelopeList* from = &runs;
    SEnvelopeList* to = &work;
    while (from->size() > 1) {
        to->pieces.clear();
        to->bounds.assign(1, 0);
        for (std::size_t k = 0; k < from->size(); k += 2) {
            if (k + 1 < from->size())
                Merge((*from)[k], (*from)[k + 1], sign, separation, to->pieces);
            else
                to->pieces.insert(to->pieces.end(), (*from)[k].begin(), (*from)[k].end());
            to->bounds.push_back(to->pieces.size());
        }
        from = to;
        to = to == &work ? &spare : &work;
    }
    return *from;
}

// Lower and upper envelope of all runs: the first round, where both merge
// the same pairs, in one walk per pair; the rounds after it apart (each
// envelope in its two lists). With shortcuts, two runs whose pieces lie
// apart are merged by placing their pieces (Run writes the envelopes of two
// such runs alone straight into the polylines before it comes here).
std::pair<std::span<const Piece>, std::span<const Piece>> EnvelopesOf(const RunSplitter& runs,
                                                                      const Separation& separation, bool shortcuts,
                                                                      SPieceBuffer& separateLower,
                                                                      SPieceBuffer& separateUpper,
                                                                      SEnvelopeList& lowerA, SEnvelopeList& lowerB,
                                                                      SEnvelopeList& upperA, SEnvelopeList& upperB)
{
    const std::size_t count = runs.Count();
    if (count <= 1)
        return {runs[0], runs[0]};
    for (SEnvelopeList* to : {&lowerA, &upperA}) {
        to->pieces.clear();
        to->bounds.assign(1, 0);
    }
    for (std::size_t k = 0; k < count; k += 2) {
        if (k + 1 < count) {
            if (shortcuts && MergeSeparateRuns(runs[k], runs[k + 1], separation, separateLower, separateUpper)) {
                for (const auto& [from, to] : {std::pair{&separateLower, &lowerA}, std::pair{&separateUpper, &upperA}})
                    to->pieces.insert(to->pieces.end(), from->View().begin(), from->View().end());
            } else {
                MergeBoth(runs[k], runs[k + 1], separation, lowerA.pieces, upperA.pieces);
            }
        } else {
            lowerA.pieces.insert(lowerA.pieces.end(), runs[k].begin(), runs[k].end());
            upperA.pieces.insert(upperA.pieces.end(), runs[k].begin(), runs[k].end());
        }
        lowerA.bounds.push_back(lowerA.pieces.size());
        upperA.bounds.push_back(upperA.pieces.size());
    }
    return {EnvelopeOf(lowerA, 1.0, separation, lowerB, lowerA)[0], EnvelopeOf(upperA, -1.0, separation, upperB, upperA)[0]};
}

// Largest magnitudes of the points' coordinates, for the separation of
// their pieces.
struct SExtent {
    double largest[2] = {0.0, 0.0}; // of x, of y
    bool huge = false;              // some coordinate so large that differences could overflow
};

// The same from the points' orders along x and y (whose keys are the
// coordinates): the largest magnitudes lie at their ends.
SExtent ExtentOfOrders(const std::vector<KeyIndexPair> (&order)[2])
{
    constexpr double kSafeMagnitude = 1e150;
    SExtent e;
    for (int axis = 0; axis < 2; ++axis)
        if (!order[axis].empty())
            e.largest[axis] = std::max(std::fabs(order[axis].front().key), std::fabs(order[axis].back().key));
    e.huge = !(e.largest[0] < kSafeMagnitude && e.largest[1] < kSafeMagnitude);
    return e;
}

SExtent ExtentOf(const std::vector<CVertex>& pts)
{
    constexpr double kSafeMagnitude = 1e150;
    SExtent e;
    for (const CVertex& p : pts) {
        e.largest[0] = std::max(e.largest[0], std::fabs(p.x));
        e.largest[1] = std::max(e.largest[1], std::fabs(p.y));
    }
    e.huge = !(e.largest[0] < kSafeMagnitude && e.largest[1] < kSafeMagnitude);
    return e;
}

// The separation beyond which pieces compare without their values: a few
// units of the last place of the largest y, far more than a value between
// the ends of a piece can stray from them. Where differences or products
// could overflow, every comparison takes the values.
Separation SeparationOf(const SExtent& extent)
{
    if (extent.huge)
        return Separation{std::numeric_limits<double>::infinity()};
    return Separation{extent.largest[1] * 0x1p-40 + 1e-300};
}

// Appends (x, y) to the `count` points at `env` unless it repeats the last
// point; a point that returns to the one before the last takes the last one
// back instead.
[[gnu::always_inline]] inline void Record(SEnvelopePoint* env, std::size_t& count, double x, double y)
{
    const auto near = [x, y](const SEnvelopePoint& p) {
        return std::fabs(p.x - x) < kRecordDistance && std::fabs(p.y - y) < kRecordDistance;
    };
    if (count > 0 && near(env[count - 1]))
        return;
    if (count >= 2 && near(env[count - 2])) {
        --count;
        return;
    }
    env[count++] = SEnvelopePoint{x, y};
}

// The polyline of an envelope, written piece by piece as the pieces come:
// from 0 up at the start of every run of touching pieces, along the pieces
// (jumps between them vertical), and down to 0 at the end of the run. The
// points are written into `buffer` (kept from section to section, it grows
// as it must and is never cleared) and copied out when the envelope is
// finished.
class PolylineWriter {
public:
    explicit PolylineWriter(std::vector<SEnvelopePoint>& buffer)
        : m_buffer(buffer), m_env(buffer.data()), m_room(buffer.size())
    {
    }

    [[gnu::always_inline]] void Add(const Piece& p)
    {
        Open(p);
        Close(p.x1);
    }

    // A piece whose end is set when it is closed (a merge ends a piece
    // where its walk leaves it, which may be the other zero).
    [[gnu::always_inline]] void Open(const Piece& p) { Open(p.x0, p.y0, p.x1, p.y1); }

    // The same for the piece from (x0, y0) to (x1, y1). Of the piece before
    // only its end is read, so only that is kept: a copy of the whole piece
    // for every piece cost more than the test itself.
    [[gnu::always_inline]] void Open(double x0, double y0, double x1, double y1)
    {
        // At most three points now and one when the piece is closed.
        if (m_count + 4 > m_room) [[unlikely]]
            Grow();
        if (!m_any) {
            Record(m_env, m_count, x0, 0.0);
            Record(m_env, m_count, x0, y0);
            m_any = true;
        } else if (m_beforeX1 != x0 || m_beforeY1 != y0) {
            // Where the piece starts at the end of the one before (the
            // common case), that point is recorded already (or left out as
            // before).
            if (m_beforeX1 < x0) {
                Record(m_env, m_count, m_beforeX1, 0.0);
                Record(m_env, m_count, x0, 0.0);
            }
            Record(m_env, m_count, x0, y0);
        }
        m_beforeX1 = x1;
        m_beforeY1 = y1;
    }

    [[gnu::always_inline]] void Close(double x1)
    {
        m_beforeX1 = x1;
        Record(m_env, m_count, x1, m_beforeY1);
    }

    // The finished polyline, in the buffer until it is written again.
    std::span<const SEnvelopePoint> Finish()
    {
        if (!m_any)
            return {};
        if (m_count + 1 > m_room)
            Grow();
        Record(m_env, m_count, m_beforeX1, 0.0);
        return {m_env, m_count};
    }

private:
    [[gnu::noinline]] void Grow()
    {
        m_buffer.resize(std::max<std::size_t>(64, 2 * m_room));
        m_env = m_buffer.data();
        m_room = m_buffer.size();
    }

    std::vector<SEnvelopePoint>& m_buffer;
    SEnvelopePoint* m_env;
    std::size_t m_room;
    std::size_t m_count = 0;
    double m_beforeX1 = 0.0, m_beforeY1 = 0.0; // end of the piece before
    bool m_any = false;
};

std::span<const SEnvelopePoint> ToPolyline(std::span<const Piece> pieces, std::vector<SEnvelopePoint>& buffer)
{
    PolylineWriter writer(buffer);
    for (const Piece& p : pieces)
        writer.Add(p);
    return writer.Finish();
}

// Writes the pieces of a separate-runs merge into the polylines of the two
// sides as the merge places and ends them.
struct SPolylinePlacing {
    PolylineWriter* sides[2];
    [[gnu::always_inline]] void Open(int side, const Piece& p, double x)
    {
        sides[side]->Open(x, p.y0, p.x1, p.y1);
    }
    [[gnu::always_inline]] void Close(int side, double x) { sides[side]->Close(x); }
};

// MergeSeparateRuns with each piece written into its envelope's polyline as
// it is placed and ended instead of into a list of pieces (the polylines
// into the buffers). False where MergeSeparateRuns is false; the polylines
// are then unfinished and must be made the general way.
bool MergeSeparateRunsToPolylines(std::span<const Piece> a, std::span<const Piece> b, const Separation& separation,
                                  std::vector<SEnvelopePoint>& lowerBuffer, std::vector<SEnvelopePoint>& upperBuffer,
                                  std::span<const SEnvelopePoint> (&out)[2])
{
    PolylineWriter lower(lowerBuffer);
    PolylineWriter upper(upperBuffer);
    SPolylinePlacing writing{{&lower, &upper}};
    if (!WalkSeparateRuns(a, b, separation, writing))
        return false;
    out[0] = lower.Finish();
    out[1] = upper.Finish();
    return true;
}

template <int Axis>
double Coordinate(const CVertex& p)
{
    if constexpr (Axis == 0)
        return p.x;
    else if constexpr (Axis == 1)
        return p.y;
    else
        return p.z;
}

// A piece found at a vertex: its segment as normalising would orient it
// (start, end in the axes of the first Run; its serial order) and as it
// lies now (from, to).
struct SDirectPiece {
    int start, end;
    int from, to;
};

} // namespace

struct SSliceEnvelope::SScratch {
    std::vector<KeyIndexPair> order[2]; // vertices by x, by y (index ascending on ties)
    // The built points' order by x and by y before snapping, of the section
    // built last (Snap tries it first on the next one).
    std::vector<std::int32_t> orderBefore[2];
    std::vector<KeyIndexPair> sortBuffer;
    std::vector<int> map;
    std::vector<char> representative;
    std::vector<std::size_t> first, next;
    std::vector<SEnvelopeSegment> sortedSegments;
    std::vector<int> bucket;  // serials by start vertex
    std::vector<int> serials; // of one x
    std::vector<int> group;   // points of one x
    std::vector<SDirectPiece> direct; // pieces starting at one x
    std::vector<Piece> pieces;
    RunSplitter runs; // of the pieces in ascending x0
    SPieceBuffer separateLower, separateUpper; // two runs merged by placing their pieces
    // Envelopes being written (the upper one beside the lower one where
    // both are written at once), one pair for each way of the axes, so that
    // a section's envelopes across both stay for the next section.
    std::vector<SEnvelopePoint> polyline[2], upperPolyline[2];
    // The points and links of the section built last and of the one
    // before, in turn (Fill compares them).
    std::vector<CVertex> built, builtBefore;
    std::vector<unsigned char> linkedBefore;
    std::vector<std::uint32_t> kept; // points of a thinned polyline
    SEnvelopeList lowerA, lowerB, upperA, upperB;
    SExtent extent; // of the normalised vertices
};

SSliceEnvelope::SSliceEnvelope() : m_scratch(std::make_unique<SScratch>()) {}

// Serials of envelopes are unique in the process (objects come and go at
// the same addresses; a serial is never given twice).
std::uint64_t SSliceEnvelope::NewEnvelopesSerial()
{
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}
SSliceEnvelope::SSliceEnvelope(SSliceEnvelope&&) noexcept = default;
SSliceEnvelope& SSliceEnvelope::operator=(SSliceEnvelope&&) noexcept = default;
SSliceEnvelope::~SSliceEnvelope() = default;

namespace {

// True when m lies on the segment from a to n, strictly between them, as
// closely as the rounding of section points allows (a few hundred units of
// the last place of the larger coordinates): the point a plane's section
// gets on the diagonal of a flat quad between the points on its edges.
[[gnu::always_inline]] inline bool StrictlyOnSegment(const CVertex& a, const CVertex& m, const CVertex& n,
                                                    bool apartOnly = true)
{
    // Only a point apart from both by more than the envelope polylines'
    // spacing along an axis: the polylines' filter would judge the points
    // round one closer otherwise (one within the spacing of a corner takes
    // the corner's place). Snapping and merging may take other points
    // together without it, which moves results by rounding alone.
    const auto apart = [](const CVertex& p, const CVertex& q) {
        return std::fabs(p.x - q.x) > kRecordDistance || std::fabs(p.y - q.y) > kRecordDistance;
    };
    if (apartOnly && (!apart(a, m) || !apart(m, n)))
        return false;
    const double ux = m.x - a.x, uy = m.y - a.y;
    const double vx = n.x - a.x, vy = n.y - a.y;
    const double cross = vx * uy - vy * ux;
    const double scale = std::max(std::max(std::fabs(a.x), std::fabs(a.y)), std::max(std::fabs(n.x), std::fabs(n.y)));
    const double tol = scale * 0x1p-40;
    const double vv = vx * vx + vy * vy;
    if (!(cross * cross <= tol * tol * vv))
        return false;
    const double along = ux * vx + uy * vy;
    return along > 0.0 && along < vv;
}

// The links of one polyline of `points` points linked all along (a thinned
// section's, the only kind ThinBuilt thins).
void LinkAllAlong(std::vector<unsigned char>& linked, std::size_t points)
{
    linked.assign(points, 1);
    if (!linked.empty())
        linked.back() = 0;
}

// True when the three points share their x or their y exactly.
[[gnu::always_inline]] inline bool OnOneAxisLine(const CVertex& a, const CVertex& m, const CVertex& n)
{
    return (a.x == m.x && m.x == n.x) || (a.y == m.y && m.y == n.y);
}

} // namespace

template <class Pick>
void SSliceEnvelope::Fill(const CVertexMatrix& polylines, const std::vector<int>& rowFlags, const Pick& pick,
                          bool dropOnSegment)
{
    if (!m_scratch)
        m_scratch = std::make_unique<SScratch>();
    // A section built as the one before may take that one's points as
    // they were snapped and its envelopes; then its points are built
    // apart from them, to compare, and the points before are kept so far.
    const bool mayRepeat = dropOnSegment && shortcuts && rowFlags.empty();
    if (!mayRepeat)
        m_vertices.RemoveAll();
    m_segments.clear();
    lowerEnvelope.RemoveAll();
    upperEnvelope.RemoveAll();
    m_lower = m_upper = {};
    m_ofSectionPoints = false;
    m_serial = 0;
    m_segmentsBuilt = false;
    m_ran = false;
    const bool swappedBefore = m_swapped;
    const bool onlyEqualBefore = m_onlyEqualPointsMerge;
    m_swapped = false;
    m_normaliseSwapped = false;
    m_merged = false;
    m_normalised = false;
    m_sortedByStart = false;
    m_ordered = false;
    m_onlyEqualPointsMerge = false;
    m_droppedOnSegment = false;

    SScratch& scratch = *m_scratch;
    const bool couldRepeat = mayRepeat && m_repeatable;
    m_repeatable = false;
    if (!couldRepeat)
        m_loopCached[0] = m_loopCached[1] = false;
    if (mayRepeat) {
        std::swap(m_linked, scratch.linkedBefore);
        std::swap(scratch.built, scratch.builtBefore);
        // A thinned section is compared as built: one polyline linked all
        // along (ThinBuilt thins no other).
        if (m_builtThinned) {
            LinkAllAlong(scratch.linkedBefore, scratch.builtBefore.size());
        }
    }

    std::size_t total = 0;
    for (const CVertexArray& row : polylines)
        total += row.size();
    std::vector<CVertex>& pts = mayRepeat ? scratch.built : m_vertices.Points();
    // A dense section of one polyline is thinned once built (ThinBuilt).
    // Its points on segments go first whatever their spacing: the
    // polylines' filters judge a thinned section's points otherwise anyway,
    // and the points left then come out as the section before's where its
    // plane cut the same edges (the sides of long facets).
    const bool thin = dropOnSegment && thinTolerance > 0.0 && total > thinAbove && polylines.size() == 1;
    pts.resize(total);
    m_linked.assign(total, 0);
    m_linkFlags.clear();
    if (!rowFlags.empty())
        m_linkFlags.assign(total, kDefaultRowFlag);
    // A point that is not finite is left out and breaks its polyline there.
    std::size_t count = 0;
    CVertex* const out = pts.data();
    // The last two points written (before and last) and whether the
    // segment between them is linked and still without a point left out on
    // it, held apart from the arrays that the loop writes.
    CVertex before, last;
    bool openSegment = false;
    for (std::size_t r = 0; r < polylines.size(); ++r) {
        const int flag = r < rowFlags.size() ? rowFlags[r] : kDefaultRowFlag;
        const bool skip = flag == kSkipRow;
        bool previous = false;
        for (const CVertex& q : polylines[int(r)]) {
            const auto [x, y] = pick(q);
            const bool finite = std::isfinite(x) && std::isfinite(y);
            if (finite) {
                const CVertex point(x, y, 0.0);
                // A point between two of its row that lies on the segment
                // between them gives way to the next one (one a segment,
                // but any number along a line of one x or one y, as a
                // plane cuts a fan of flat facets: all of them share that
                // coordinate exactly, so no rounding adds up along it).
                if (dropOnSegment && previous && !skip && openSegment && StrictlyOnSegment(before, last, point, !thin)) {
                    openSegment = OnOneAxisLine(before, last, point);
                    out[count - 1] = point;
                    last = point;
                    m_droppedOnSegment = true;
                    continue;
                }
                out[count] = point;
                const bool linked = previous && !skip;
                if (linked) {
                    m_linked[count - 1] = 1;
                    if (!m_linkFlags.empty())
                        m_linkFlags[count - 1] = flag;
                }
                // The new segment, from the last point to this one, has no
                // point left out on it yet.
                openSegment = linked;
                before = last;
                last = point;
                ++count;
            }
            previous = finite;
        }
    }
    pts.resize(count);
    m_linked.resize(count);
    if (!m_linkFlags.empty())
        m_linkFlags.resize(count);
    if (!mayRepeat) {
        m_builtThinned = false;
        if (thin)
            ThinBuilt(pts);
        Snap();
        return;
    }
    m_repeatable = true;
    // Built as the section before (thinned or not, as that one was): its
    // points and envelopes stand, its thinning too.
    if (couldRepeat && SameBuild()) {
        TakeSectionBefore(swappedBefore, onlyEqualBefore);
        if (m_builtThinned) {
            LinkAllAlong(m_linked, m_vertices.Points().size());
            m_droppedOnSegment = true;
        }
        return;
    }
    m_loopCached[0] = m_loopCached[1] = false;
    m_vertices.Points().assign(pts.begin(), pts.end());
    m_builtThinned = thin && ThinBuilt(m_vertices.Points());
    Snap();
}

// The built points of a one-row section thinned in place within
// thinTolerance (ThinAlongChords), where they form one polyline linked all
// along (a point that is not finite broke it: then they stay as built);
// whether any point went.
bool SSliceEnvelope::ThinBuilt(std::vector<CVertex>& pts)
{
    const std::size_t n = pts.size();
    if (n < 3 || std::find(m_linked.begin(), m_linked.end() - 1, 0) != m_linked.end() - 1)
        return false;
    std::vector<std::uint32_t>& kept = m_scratch->kept;
    kept.clear();
    const CVertex* const p = pts.data();
    if (!ThinAlongChords(
            n, thinTolerance, [p](std::size_t i) { return std::pair{p[i].x, p[i].y}; },
            [&kept](std::size_t i) { kept.push_back(std::uint32_t(i)); }))
        return false;
    if (kept.size() == n)
        return false;
    // Kept indices ascend: each point moves down to its place.
    for (std::size_t k = 0; k < kept.size(); ++k)
        pts[k] = pts[kept[k]];
    pts.resize(kept.size());
    LinkAllAlong(m_linked, kept.size());
    m_droppedOnSegment = true;
    return true;
}

// Whether the points and links just built are those of the section before.
bool SSliceEnvelope::SameBuild() const
{
    const std::vector<CVertex>& now = m_scratch->built;
    const std::vector<CVertex>& before = m_scratch->builtBefore;
    return now.size() == before.size() && m_linked == m_scratch->linkedBefore &&
           (now.empty() || std::memcmp(now.data(), before.data(), now.size() * sizeof(CVertex)) == 0);
}

// The state in which the section before was snapped: its points and their
// orders (the axes swapped back where they were swapped), all that a Run
// reads; the envelopes its walks round the loop gave stay for the Runs.
void SSliceEnvelope::TakeSectionBefore(bool swapped, bool onlyEqualPointsMerge)
{
    if (swapped)
        SwapCoordinates();
    m_ordered = true;
    m_onlyEqualPointsMerge = onlyEqualPointsMerge;
}

// The segments between linked points, in the order of the points.
void SSliceEnvelope::EnsureSegments()
{
    if (m_segmentsBuilt)
        return;
    m_segments.clear();
    for (std::size_t i = 0; i < m_linked.size(); ++i)
        if (m_linked[i]) {
            SEnvelopeSegment s;
            s.start = int(i);
            s.end = int(i) + 1;
            s.flags = m_linkFlags.empty() ? kDefaultRowFlag : m_linkFlags[i];
            m_segments.push_back(s);
        }
    m_segmentsBuilt = true;
}

// Normalises as the first Run would have: in the axes it ran across.
void SSliceEnvelope::EnsureNormalised()
{
    if (m_normalised || !m_scratch)
        return;
    const bool swapBack = m_ran && m_swapped != m_normaliseSwapped;
    if (swapBack)
        SwapCoordinates();
    EnsureSegments();
    Normalise();
    if (swapBack) {
        SwapCoordinates();
        OrientSegments();
        m_sortedByStart = false;
    }
}

const CVertexArray& SSliceEnvelope::Vertices()
{
    if (m_ran)
        EnsureNormalised();
    return m_vertices;
}

const std::vector<SEnvelopeSegment>& SSliceEnvelope::Segments()
{
    if (m_ran)
        EnsureNormalised();
    else
        EnsureSegments();
    return m_segments;
}

void SSliceEnvelope::Build(const CVertexMatrix& polylines, const std::vector<std::pair<int, int>>& rowFlags)
{
    std::vector<int> flags;
    flags.reserve(polylines.size());
    for (const auto& [count, flag] : rowFlags)
        for (int k = 0; k < count && flags.size() < polylines.size(); ++k)
            flags.push_back(flag);
    Fill(polylines, flags, [](const CVertex& p) { return std::pair{p.x, p.y}; }, false);
}

void SSliceEnvelope::BuildProjected(const CVertexMatrix& polylines, AxisCode xAxis, AxisCode yAxis)
{
    m_source = &polylines;
    m_sourceAxes[0] = xAxis;
    m_sourceAxes[1] = yAxis;
    FillProjected(polylines, xAxis, yAxis, polylines.size() == 1);
}

// Rebuilt from the rows of the last BuildProjected with every point, in the
// state of the Runs so far (axes swapped or not, the first Run's axes).
void SSliceEnvelope::RebuildWithEveryPoint()
{
    const bool ran = m_ran, swapped = m_swapped, normaliseSwapped = m_normaliseSwapped;
    FillProjected(*m_source, m_sourceAxes[0], m_sourceAxes[1], false);
    if (swapped) {
        SwapCoordinates();
        m_swapped = true;
    }
    m_ran = ran;
    m_normaliseSwapped = normaliseSwapped;
}

void SSliceEnvelope::FillProjected(const CVertexMatrix& polylines, AxisCode xAxis, AxisCode yAxis, bool dropOnSegment)
{
    const int ix = AxisOfCode(xAxis);
    const int iy = AxisOfCode(yAxis);
    // The pairs of two different axes read their coordinates directly (a
    // coordinate by index costs a choice per point).
    const auto fixed = [&]<int X, int Y>() {
        Fill(polylines, {}, [](const CVertex& p) { return std::pair{Coordinate<X>(p), Coordinate<Y>(p)}; },
             dropOnSegment);
    };
    switch (ix * 3 + iy) {
    case 0 * 3 + 1: fixed.template operator()<0, 1>(); return;
    case 0 * 3 + 2: fixed.template operator()<0, 2>(); return;
    case 1 * 3 + 0: fixed.template operator()<1, 0>(); return;
    case 1 * 3 + 2: fixed.template operator()<1, 2>(); return;
    case 2 * 3 + 0: fixed.template operator()<2, 0>(); return;
    case 2 * 3 + 1: fixed.template operator()<2, 1>(); return;
    default: break;
    }
    Fill(
        polylines, {},
        [ix, iy](const CVertex& p) {
            return std::pair{ix >= 0 ? p[ix] : 0.0, iy >= 0 ? p[iy] : 0.0};
        },
        dropOnSegment);
}

namespace {

// Where two different keys lie within tol of each other: true when every
// such pair of points lies more than tol apart on the other axis (so that
// the welding leaves it apart). Points of equal keys are left to the other
// axis. False as well when there are more such pairs than a few per point.
bool ClosePairsApartAcross(const std::vector<KeyIndexPair>& sorted, const std::vector<CVertex>& pts, int axis,
                           double tol)
{
    const int other = 1 - axis;
    const std::size_t n = sorted.size();
    std::size_t budget = 4 * n + 64;
    // The first place after the keys equal to the key at k.
    std::size_t next = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (next <= k) {
            next = k + 1;
            while (next < n && sorted[next].key == sorted[k].key)
                ++next;
        }
        // Most keys have no other key within tol: their points are not
        // read (a point by a key's index is a cache miss in a large
        // section, and fine sections ask this of every key).
        if (next >= n || !(sorted[next].key - sorted[k].key <= tol))
            continue;
        const double across = pts[std::size_t(sorted[k].index)][other];
        for (std::size_t m = next; m < n && sorted[m].key - sorted[k].key <= tol; ++m) {
            if (budget-- == 0)
                return false;
            if (!(std::fabs(pts[std::size_t(sorted[m].index)][other] - across) > tol))
                return false;
        }
    }
    return true;
}

// True when along this axis only equal points lie close enough to be
// welded: every key is 0 or of a size at which the welding takes only
// equal points together, and different keys lie more than tol apart or
// their points lie more than tol apart across (a difference over tol
// squares to at least tol^2, so the welding leaves them apart). Over both
// axes this covers every pair of points that differ.
// smallestStep: the smallest difference of two different keys.
bool OnlyEqualPointsClose(const std::vector<KeyIndexPair>& sorted, const std::vector<CVertex>& pts, int axis,
                          double tol, double smallestStep)
{
    // Beyond these the welding treats points apart (squared distances that
    // underflow, keys that overflow).
    constexpr double kTiny = 0x1p-470;
    constexpr double kHuge = 1e150;
    const std::size_t n = sorted.size();
    if (n == 0)
        return true;
    // The keys ascend: the largest magnitudes lie at the ends, the smallest
    // ones that are not 0 beside the zeros (or the change of sign).
    const std::size_t firstNonNegative = std::size_t(
        std::partition_point(sorted.begin(), sorted.end(), [](const KeyIndexPair& e) { return e.key < 0.0; }) -
        sorted.begin());
    std::size_t firstPositive = firstNonNegative;
    while (firstPositive < n && sorted[firstPositive].key == 0.0)
        ++firstPositive;
    for (const std::size_t k : {std::size_t(0), n - 1, firstNonNegative - 1, firstPositive}) {
        if (k >= n)
            continue;
        const double v = std::fabs(sorted[k].key);
        if ((v != 0.0 && v < kTiny) || !(v < kHuge))
            return false;
    }
    // Fine sections have a few close keys where the contour runs nearly
    // across the axis; their points lie apart along it.
    return !(smallestStep <= tol) || ClosePairsApartAcross(sorted, pts, axis, tol);
}

// The order of the points along an axis as CVertexArray::SortedKeys gives
// it (by value, then by index) from the order the points of the section
// before had, where that still holds: the sections of neighbouring planes
// through long facets have as many points, from the same edges, and mostly
// in the same order, so a pass that reads the points in that order and
// checks it replaces the sort. With distinct indices the order is total,
// so an order that checks is the sorted one. False where it does not hold
// (`order` is then left part way written).
template <int Axis>
bool OrderOfSectionBefore(const std::vector<CVertex>& pts, const std::vector<std::int32_t>& before,
                          std::vector<KeyIndexPair>& order)
{
    const std::size_t n = pts.size();
    if (before.size() != n || n == 0)
        return false;
    order.resize(n);
    KeyIndexPair* const o = order.data();
    // `before` holds the indices of a sorted order of n points: each lies
    // below n.
    const std::int32_t* const index = before.data();
    const CVertex* const p = pts.data();
    double key = Coordinate<Axis>(p[std::size_t(index[0])]);
    std::int32_t at = index[0];
    o[0] = KeyIndexPair{key, at};
    for (std::size_t k = 1; k < n; ++k) {
        const std::int32_t i = index[k];
        const double next = Coordinate<Axis>(p[std::size_t(i)]);
        // The points are finite (Fill leaves out the others): no NaN here.
        // Without a branch on which of the two holds: mirrored points of a
        // round part have equal coordinates, every other key.
        const bool ascending = (key < next) | ((key == next) & (at < i));
        if (!ascending)
            return false;
        o[k] = KeyIndexPair{next, i};
        key = next;
        at = i;
    }
    return true;
}

// CVertexArray::SnapCoordinateInOrder's answer where it would change
// nothing: every two neighbouring keys of the order are equal or lie more
// than tol apart. The smallest step is then the smallest difference of
// neighbours above 0, as it finds it. False where some lie closer (it
// must snap them).
bool NothingToSnap(const std::vector<KeyIndexPair>& sorted, double tol, double& smallestStep)
{
    constexpr double kNone = std::numeric_limits<double>::infinity();
    constexpr std::size_t kStretch = 64;
    double step = kNone;
    const std::size_t n = sorted.size();
    // Without a branch per key (equal keys, as of mirrored points, come
    // every other key), a stretch of keys at a time.
    for (std::size_t from = 1; from < n; from += kStretch) {
        const std::size_t to = std::min(n, from + kStretch);
        bool close = false;
        for (std::size_t k = from; k < to; ++k) {
            const double d = sorted[k].key - sorted[k - 1].key;
            step = std::min(step, d > tol ? d : kNone);
            close |= (d <= tol) & (d != 0.0);
        }
        if (close)
            return false;
    }
    smallestStep = step;
    return true;
}

} // namespace

void SSliceEnvelope::Snap()
{
    if (!shortcuts) {
        m_vertices.SnapNearlyEqualCoordinates(kMergeDistance);
        return;
    }
    SScratch& scratch = *m_scratch;
    double smallestStep[2];
    for (int axis = 0; axis < 2; ++axis) {
        std::vector<KeyIndexPair>& order = scratch.order[axis];
        std::vector<std::int32_t>& before = scratch.orderBefore[axis];
        const bool reused = axis == 0 ? OrderOfSectionBefore<0>(m_vertices.Points(), before, order)
                                      : OrderOfSectionBefore<1>(m_vertices.Points(), before, order);
        if (!reused) {
            m_vertices.SortedKeys(axis, order, scratch.sortBuffer);
            before.resize(order.size());
            for (std::size_t k = 0; k < order.size(); ++k)
                before[k] = order[k].index;
        }
        if (!NothingToSnap(order, kMergeDistance, smallestStep[axis]))
            m_vertices.SnapCoordinateInOrder(axis, order, kMergeDistance, &smallestStep[axis]);
    }
    m_ordered = true;
    m_onlyEqualPointsMerge =
        OnlyEqualPointsClose(scratch.order[0], m_vertices.Points(), 0, kMergeDistance, smallestStep[0]) &&
        OnlyEqualPointsClose(scratch.order[1], m_vertices.Points(), 1, kMergeDistance, smallestStep[1]);
}

// The welding map of CVertexArray::MergeClosePoints where only equal points
// merge: each point goes to the first point equal to it. Equal points share
// their x, so they are found among the few points of each x.
int SSliceEnvelope::MergePoints(std::vector<int>& map)
{
    const std::vector<CVertex>& pts = m_vertices.Points();
    if (!m_onlyEqualPointsMerge)
        return m_vertices.MergeClosePoints(map, kMergeDistance);
    const std::size_t n = pts.size();
    map.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        map[i] = int(i);
    const std::vector<KeyIndexPair>& byX = m_scratch->order[0];
    std::vector<int>& group = m_scratch->group;
    int merged = 0;
    for (std::size_t start = 0; start < n;) {
        std::size_t end = start + 1;
        while (end < n && byX[end].key == byX[start].key)
            ++end;
        if (end - start > 1) {
            group.clear();
            for (std::size_t k = start; k < end; ++k)
                group.push_back(byX[k].index);
            SortSmallRange(group.data(), group.size(), [&pts](int a, int b) {
                const double ya = pts[std::size_t(a)].y, yb = pts[std::size_t(b)].y;
                return ya < yb || (ya == yb && a < b);
            });
            for (std::size_t k = 1; k < group.size(); ++k) {
                const int leader = map[std::size_t(group[k - 1])];
                if (pts[std::size_t(group[k])].y == pts[std::size_t(leader)].y) {
                    map[std::size_t(group[k])] = leader;
                    ++merged;
                }
            }
        }
        start = end;
    }
    return merged;
}

void SSliceEnvelope::Normalise()
{
    // The points are merged in place: no longer the section as snapped.
    m_repeatable = false;
    SScratch& scratch = *m_scratch;
    std::vector<int>& map = scratch.map;
    if (MergePoints(map) > 0) {
        std::vector<char>& representative = scratch.representative;
        representative.resize(map.size());
        for (std::size_t i = 0; i < map.size(); ++i)
            representative[i] = map[i] == int(i);
        m_vertices.CompactByMap(map);
        for (SEnvelopeSegment& s : m_segments) {
            s.start = map[std::size_t(s.start)];
            s.end = map[std::size_t(s.end)];
        }
        // The points that stay keep their places in the orders.
        if (m_ordered)
            for (std::vector<KeyIndexPair>& order : scratch.order)
                std::erase_if(order, [&](KeyIndexPair& e) {
                    if (!representative[std::size_t(e.index)])
                        return true;
                    e.index = map[std::size_t(e.index)];
                    return false;
                });
    }
    const std::vector<CVertex>& pts = m_vertices.Points();
    for (SEnvelopeSegment& s : m_segments) {
        s.dropped = s.start == s.end;
        if (PointLess(pts[std::size_t(s.end)], pts[std::size_t(s.start)]))
            std::swap(s.start, s.end);
    }
    // Sorting leaves the dropped segments out.
    SortSegments();
    // A segment shared by two polylines (a common face border) counts once.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < m_segments.size(); ++k) {
        if (kept > 0 && m_segments[kept - 1].start == m_segments[k].start && m_segments[kept - 1].end == m_segments[k].end) {
            m_segments[kept - 1].flags |= m_segments[k].flags;
            continue;
        }
        // Copying a segment onto itself stalls on the overlapping stores.
        if (kept != k)
            m_segments[kept] = m_segments[k];
        ++kept;
    }
    m_segments.resize(kept);
    for (std::size_t k = 0; k < m_segments.size(); ++k)
        m_segments[k].serial = int(k);
    OrientSegments();
    scratch.extent = ExtentOf(pts);
    m_normalised = true;
    m_sortedByStart = true;
}

// Segments in (start, end) order: counted out by start (a vertex index),
// then the few segments of each start by end. Linear in the segments and
// vertices, where a comparison sort of a large section costs most of its
// envelope.
void SSliceEnvelope::SortSegments()
{
    const std::size_t vertexCount = m_vertices.size();
    std::vector<std::size_t>& first = m_scratch->first;
    std::vector<std::size_t>& next = m_scratch->next;
    std::vector<SEnvelopeSegment>& sorted = m_scratch->sortedSegments;
    first.assign(vertexCount + 1, 0);
    for (const SEnvelopeSegment& s : m_segments)
        if (!s.dropped)
            ++first[std::size_t(s.start) + 1];
    for (std::size_t v = 0; v < vertexCount; ++v)
        first[v + 1] += first[v];
    sorted.resize(first[vertexCount]);
    next.assign(first.begin(), first.end() - 1);
    for (const SEnvelopeSegment& s : m_segments)
        if (!s.dropped)
            sorted[next[std::size_t(s.start)]++] = s;
    // The few segments of a start by end (segments of equal ends differ
    // only in their flags, so their order does not matter).
    const auto byEnd = [](const SEnvelopeSegment& a, const SEnvelopeSegment& b) { return a.end < b.end; };
    for (std::size_t v = 0; v < vertexCount; ++v)
        SortSmallRange(sorted.data() + first[v], first[v + 1] - first[v], byEnd);
    m_segments.swap(sorted);
}

void SSliceEnvelope::OrientSegments()
{
    const std::vector<CVertex>& pts = m_vertices.Points();
    for (SEnvelopeSegment& s : m_segments) {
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

// x and y of every vertex exchanged, with the orders and extents kept for them.
void SSliceEnvelope::SwapCoordinates()
{
    for (CVertex& p : m_vertices.Points())
        std::swap(p.x, p.y);
    if (m_scratch) {
        std::swap(m_scratch->order[0], m_scratch->order[1]);
        std::swap(m_scratch->extent.largest[0], m_scratch->extent.largest[1]);
    }
}

void SSliceEnvelope::SwapAxes()
{
    SwapCoordinates();
    m_swapped = !m_swapped;
    lowerEnvelope.RemoveAll();
    upperEnvelope.RemoveAll();
    m_lower = m_upper = {};
    m_ofSectionPoints = false;
    if (m_normalised)
        OrientSegments();
    // The starts may now be the other ends.
    m_sortedByStart = false;
}

// The pieces (segments that are not vertical) in ascending x of their
// start, by serial where that x is equal, split into runs as they come.
void SSliceEnvelope::CollectPieces()
{
    m_scratch->runs.Reset();
    if (m_ordered) {
        CollectPiecesInOrder();
        return;
    }
    std::vector<Piece>& pieces = m_scratch->pieces;
    pieces.clear();
    const std::vector<CVertex>& pts = m_vertices.Points();
    for (const SEnvelopeSegment& s : m_segments) {
        if (s.kind == 2)
            continue;
        const CVertex& a = pts[std::size_t(s.start)];
        const CVertex& b = pts[std::size_t(s.end)];
        pieces.push_back(Piece{a.x, a.y, b.x, b.y, s.serial});
    }
    SortByStart(pieces);
    for (const Piece& p : pieces)
        m_scratch->runs.Add(p);
}

// The same from the vertices' order along x: the segments of each start
// vertex, in serial order, follow that order. Right after normalising the
// segments lie sorted by start, so those of a vertex are a range of
// serials and the ranges of several vertices follow their indices;
// otherwise they are counted out by start first.
void SSliceEnvelope::CollectPiecesInOrder()
{
    SScratch& scratch = *m_scratch;
    const std::vector<CVertex>& pts = m_vertices.Points();
    const std::size_t n = pts.size();
    std::vector<std::size_t>& first = scratch.first;
    first.assign(n + 1, 0);
    for (const SEnvelopeSegment& s : m_segments)
        if (m_sortedByStart || s.kind != 2)
            ++first[std::size_t(s.start) + 1];
    for (std::size_t v = 0; v < n; ++v)
        first[v + 1] += first[v];
    if (!m_sortedByStart) {
        std::vector<std::size_t>& next = scratch.next;
        next.assign(first.begin(), first.end() - 1);
        scratch.bucket.resize(first[n]);
        for (const SEnvelopeSegment& s : m_segments)
            if (s.kind != 2)
                scratch.bucket[next[std::size_t(s.start)]++] = s.serial;
    }

    RunSplitter& runs = scratch.runs;
    const auto add = [&](int serial) {
        const SEnvelopeSegment& s = m_segments[std::size_t(serial)];
        if (s.kind == 2)
            return;
        const CVertex& a = pts[std::size_t(s.start)];
        const CVertex& b = pts[std::size_t(s.end)];
        runs.Add(Piece{a.x, a.y, b.x, b.y, s.serial});
    };
    const auto addOf = [&](std::size_t v) {
        for (std::size_t k = first[v]; k < first[v + 1]; ++k)
            add(m_sortedByStart ? int(k) : scratch.bucket[k]);
    };
    const std::vector<KeyIndexPair>& order = scratch.order[0];
    std::vector<int>& serials = scratch.serials;
    for (std::size_t k = 0; k < order.size();) {
        const double x = pts[std::size_t(order[k].index)].x;
        std::size_t end = k + 1;
        while (end < order.size() && pts[std::size_t(order[end].index)].x == x)
            ++end;
        if (end - k == 1) {
            addOf(std::size_t(order[k].index));
        } else if (m_sortedByStart) {
            serials.clear();
            for (std::size_t j = k; j < end; ++j)
                serials.push_back(order[j].index);
            SortSmallRange(serials.data(), serials.size(), std::less<>());
            for (int v : serials)
                addOf(std::size_t(v));
        } else {
            serials.clear();
            for (std::size_t j = k; j < end; ++j) {
                const std::size_t v = std::size_t(order[j].index);
                serials.insert(serials.end(), scratch.bucket.begin() + std::ptrdiff_t(first[v]),
                               scratch.bucket.begin() + std::ptrdiff_t(first[v + 1]));
            }
            SortSmallRange(serials.data(), serials.size(), std::less<>());
            for (int serial : serials)
                add(serial);
        }
        k = end;
    }
}

bool SSliceEnvelope::CanCollectDirectly() const
{
    return shortcuts && m_ordered && m_onlyEqualPointsMerge;
}

namespace {

bool SerialLess(const SDirectPiece& a, const SDirectPiece& b)
{
    return a.start < b.start || (a.start == b.start && a.end < b.end);
}

} // namespace

// The pieces of CollectPiecesInOrder from the built points: the points of
// one x, in the order along x, hold the starts of the pieces there; a
// point's segments lead to its neighbours along its polyline, and equal
// points (all of one x) share theirs. Normalising would number the
// segments in (start, end) order of the merged points (the first of equal
// points taken for all), which is their order among the built points, so
// the serial order of the pieces at one x follows without numbering.
void SSliceEnvelope::CollectPiecesDirectly()
{
    SScratch& scratch = *m_scratch;
    if (!m_merged) {
        MergePoints(scratch.map);
        m_merged = true;
    }
    const std::vector<int>& merged = scratch.map;
    const std::vector<CVertex>& pts = m_vertices.Points();
    const std::vector<unsigned char>& linked = m_linked;
    // Across the other axes than the first Run's, normalising orients in
    // (y, then x) order of the points as they lie now.
    const bool transposed = m_swapped != m_normaliseSwapped;
    RunSplitter& runs = scratch.runs;
    runs.Reset();
    std::vector<SDirectPiece>& found = scratch.direct;
    // The piece of the segment from v to w when it starts at v.
    const auto pieceAt = [&](int v, int w, SDirectPiece& piece) {
        if (v == w)
            return false;
        const CVertex& a = pts[std::size_t(v)];
        const CVertex& b = pts[std::size_t(w)];
        // Only the start of a piece adds it; a vertical one adds none.
        if (!PointLess(a, b) || a.x == b.x)
            return false;
        const bool startsHere = !transposed || a.y < b.y || (a.y == b.y && a.x < b.x);
        piece = startsHere ? SDirectPiece{v, w, v, w} : SDirectPiece{w, v, v, w};
        return true;
    };
    const std::vector<KeyIndexPair>& order = scratch.order[0];
    const std::size_t n = order.size();
    int src = 0;
    const auto add = [&](const SDirectPiece& f) __attribute__((always_inline)) {
        const CVertex& a = pts[std::size_t(f.from)];
        const CVertex& b = pts[std::size_t(f.to)];
        runs.Add(Piece{a.x, a.y, b.x, b.y, src++});
    };
    for (std::size_t k = 0; k < n;) {
        const double x = order[k].key;
        std::size_t end = k + 1;
        while (end < n && order[end].key == x)
            ++end;
        if (end == k + 1) {
            // The common case, a point alone at its x: at most its two
            // segments start there, the one to the earlier point first.
            const std::size_t i = std::size_t(order[k].index);
            const int v = merged[i];
            SDirectPiece two[2];
            int count = 0;
            if (i > 0 && linked[i - 1] && pieceAt(v, merged[i - 1], two[count]))
                ++count;
            if (linked[i] && pieceAt(v, merged[i + 1], two[count]))
                ++count;
            if (count == 2 && SerialLess(two[1], two[0]))
                std::swap(two[0], two[1]);
            if (count > 0)
                add(two[0]);
            if (count == 2 && (two[1].start != two[0].start || two[1].end != two[0].end))
                add(two[1]);
            k = end;
            continue;
        }
        // At most two pieces start at each point; a few points of one x
        // (a point and its mirror image, mostly) keep them on the stack.
        constexpr std::size_t kFewPoints = 4;
        SDirectPiece few[2 * kFewPoints];
        if (end - k > kFewPoints)
            found.resize(2 * (end - k));
        SDirectPiece* const candidates = end - k > kFewPoints ? found.data() : few;
        std::size_t count = 0;
        for (std::size_t j = k; j < end; ++j) {
            const std::size_t i = std::size_t(order[j].index);
            const int v = merged[i];
            if (i > 0 && linked[i - 1] && pieceAt(v, merged[i - 1], candidates[count]))
                ++count;
            if (linked[i] && pieceAt(v, merged[i + 1], candidates[count]))
                ++count;
        }
        SortSmallRange(candidates, count, SerialLess);
        for (std::size_t f = 0; f < count; ++f) {
            // A segment of two polylines counts once.
            if (f > 0 && candidates[f].start == candidates[f - 1].start && candidates[f].end == candidates[f - 1].end)
                continue;
            add(candidates[f]);
        }
        k = end;
    }
}

namespace {

// Where the walk round a loop (SSliceEnvelope::WalkLoop) puts its pieces:
// into two runs, as CollectPiecesDirectly would give them. Each way round
// fills one run; where both ways start a piece at one x, the first in
// serial order joins the first run, and the ways trade runs where that
// changes the way in the first run.
class SLoopRunsSink {
public:
    explicit SLoopRunsSink(RunSplitter& runs) : m_splitter(runs) {}

    // Room for the pieces of a loop of `places` points: the runs hold
    // fewer pieces than places, so they are sized once and written
    // through plain pointers.
    void Begin(std::size_t places)
    {
        m_splitter.TwoRuns(m_runs[0], m_runs[1]);
        for (SPieceBuffer* run : m_runs)
            if (run->store.size() < places)
                run->store.resize(std::max(places, 2 * run->store.size()));
        m_out[0] = m_runs[0]->store.data();
        m_out[1] = m_runs[1]->store.data();
        m_upOut = m_out[0];
        m_downOut = m_out[1];
    }
    [[gnu::always_inline]] bool Up(Piece p)
    {
        p.src = m_src++;
        *m_upOut++ = p;
        return true;
    }
    [[gnu::always_inline]] bool Down(Piece p)
    {
        p.src = m_src++;
        *m_downOut++ = p;
        return true;
    }
    bool Both(bool downFirst, const Piece& up, const Piece& down)
    {
        if (downFirst == m_upInFirst) {
            std::swap(m_upOut, m_downOut);
            m_upInFirst = !m_upInFirst;
        }
        if (downFirst) {
            Down(down);
            Up(up);
        } else {
            Up(up);
            Down(down);
        }
        return true;
    }
    bool Fail()
    {
        m_splitter.Reset();
        return false;
    }
    bool End()
    {
        m_runs[0]->size = std::size_t((m_upInFirst ? m_upOut : m_downOut) - m_out[0]);
        m_runs[1]->size = std::size_t((m_upInFirst ? m_downOut : m_upOut) - m_out[1]);
        return true;
    }

private:
    RunSplitter& m_splitter;
    SPieceBuffer* m_runs[2] = {nullptr, nullptr};
    Piece* m_out[2] = {nullptr, nullptr};
    Piece* m_upOut = nullptr;
    Piece* m_downOut = nullptr;
    bool m_upInFirst = true;
    int m_src = 0;
};

// The envelopes of a loop as MergeSeparateRunsToPolylines makes them from
// the runs of SLoopRunsSink, merged as the walk goes instead of from lists
// of pieces. Over every stretch of x the two runs hold the current pieces
// of the two ways round, whichever run each is in, and since the walk hands
// the pieces out in the order of their starts, a way's next piece comes
// just when its current one has ended. The merge takes the stretch up to
// the nearer end of the two current pieces and writes each piece into the
// envelope it lies in as it begins and ends. Which piece lies lower does
// not depend on which run holds it; which run holds which way (the runs
// trade ways as SLoopRunsSink trades them) only tells which of two equal
// ends the merge takes as the stretch's end (0 or -0). No list of pieces
// is written.
class SLoopMergeSink {
public:
    SLoopMergeSink(const Separation& separation, std::vector<SEnvelopePoint>& lowerBuffer,
                   std::vector<SEnvelopePoint>& upperBuffer)
        : m_lower(lowerBuffer), m_upper(upperBuffer), m_placing{{&m_lower, &m_upper}}, m_merge(separation, m_placing)
    {
    }

    void Begin(std::size_t) {}
    // The up way's next piece; its current one has ended, the down way's
    // goes on.
    [[gnu::always_inline]] bool Up(const Piece& p)
    {
        if (m_merge.Goes(kUp) || !m_merge.Goes(kDown))
            return false;
        m_merge.Set(kUp, p);
        return m_merge.Take();
    }
    [[gnu::always_inline]] bool Down(const Piece& p)
    {
        if (m_merge.Goes(kDown) || !m_merge.Goes(kUp))
            return false;
        m_merge.Set(kDown, p);
        return m_merge.Take();
    }
    bool Both(bool downFirst, const Piece& up, const Piece& down)
    {
        if (m_merge.Goes(kUp) || m_merge.Goes(kDown))
            return false;
        if (downFirst == m_upInFirst)
            m_upInFirst = !m_upInFirst;
        m_merge.SetFirst(m_upInFirst ? kUp : kDown);
        m_merge.Set(kUp, up);
        m_merge.Set(kDown, down);
        if (!m_started) {
            m_merge.Begin(m_upInFirst ? std::min(up.x0, down.x0) : std::min(down.x0, up.x0));
            m_started = true;
        }
        return m_merge.Take();
    }
    bool Fail() { return false; }
    // Both ways end together.
    bool End() { return m_started && !m_merge.Goes(kUp) && !m_merge.Goes(kDown); }

    void Finish(std::span<const SEnvelopePoint> (&out)[2])
    {
        out[0] = m_lower.Finish();
        out[1] = m_upper.Finish();
    }

private:
    // The merge's pieces: the up way's and the down way's.
    static constexpr int kUp = 0;
    static constexpr int kDown = 1;

    PolylineWriter m_lower, m_upper;
    SPolylinePlacing m_placing;
    SSeparateMerge<SPolylinePlacing> m_merge;
    bool m_upInFirst = true;
    bool m_started = false;
};

} // namespace

// The walk round a section that is one closed polyline whose x rises from
// its leftmost point to its rightmost one both ways round (most round
// sections): each way round gives its pieces in ascending x, and the two
// ways are read together in the order along x, handing each piece to the
// sink (Up, Down, or Both where both ways start a piece at one x, with
// whether the down way's piece comes first in serial order). Where the two
// ways have points of one x, both next pieces start there and go in serial
// order, as the points of one x give them. The serial order takes each
// point as its own merged point; that holds when no two points are equal
// but the closing one: points of one x lie on one vertical stretch of each
// way (its y strictly ascending or descending is checked), and the two
// stretches of an x shared by both ways must lie apart in y. False
// (through the sink's Fail) where any of this fails or the sink refuses a
// piece.
template <class Sink>
bool SSliceEnvelope::WalkLoop(Sink& sink)
{
    const std::vector<CVertex>& pts = m_vertices.Points();
    const std::vector<KeyIndexPair>& order = m_scratch->order[0];
    const std::size_t n = pts.size();
    if (n < 4 || pts[n - 1].x != pts[0].x || pts[n - 1].y != pts[0].y)
        return false;
    // One polyline, linked all along.
    if (std::find(m_linked.begin(), m_linked.end() - 1, 0) != m_linked.end() - 1)
        return false;
    // Places 0 .. m - 1 round the polyline, its last point being its first.
    const std::size_t m = n - 1;
    const auto next = [m](std::size_t p) { return p + 1 == m ? 0 : p + 1; };
    const auto previous = [m](std::size_t p) { return p == 0 ? m - 1 : p - 1; };
    // Start at the leftmost point, the first of its vertical stretch going
    // forward.
    std::size_t s = std::size_t(order.front().index) % m;
    for (std::size_t steps = 0; pts[previous(s)].x == pts[s].x; ++steps) {
        if (steps == m)
            return false;
        s = previous(s);
    }
    // The turn: the rightmost point, the last of its vertical stretch going
    // forward. Both ways round run from s to it; that x never falls on
    // either way, and that each vertical stretch runs strictly one way in
    // y, is checked as they are read.
    std::size_t turn = std::size_t(order.back().index) % m;
    for (std::size_t steps = 0; pts[next(turn)].x == pts[turn].x; ++steps) {
        if (steps == m)
            return false;
        turn = next(turn);
    }
    bool broken = false;

    const bool transposed = m_swapped != m_normaliseSwapped;
    const auto serialOf = [&](std::size_t v, std::size_t w) {
        const CVertex& a = pts[v];
        const CVertex& b = pts[w];
        const bool startsHere = !transposed || a.y < b.y || (a.y == b.y && a.x < b.x);
        return startsHere ? SDirectPiece{int(v), int(w), int(v), int(w)} : SDirectPiece{int(w), int(v), int(v), int(w)};
    };
    const CVertex* const p = pts.data();
    sink.Begin(m);
    // Each way round: the end of its last piece (or the start), and the
    // start of its next piece past a vertical stretch (the turn where it
    // has none).
    std::size_t upAt = s, upFrom = s, downAt = s, downFrom = s;
    // The x of upFrom and downFrom, the end of each way's last piece (its
    // vertical stretch keeps it), held apart from the points: the pieces'
    // stores are doubles too, which would make every test load them again.
    double xUp = 0.0, xDown = 0.0;
    // Past the vertical stretch from `at`; x falling, or a stretch that is
    // not strictly one way in y, breaks the way.
    const auto pastStretch = [&]<bool Forward>(std::size_t at) __attribute__((always_inline)) {
        int yWay = 0;
        while (at != turn) {
            const std::size_t q = Forward ? next(at) : previous(at);
            const CVertex& a = p[at];
            const CVertex& b = p[q];
            if (a.x != b.x) {
                broken |= b.x < a.x;
                break;
            }
            const int way = a.y < b.y ? 1 : (b.y < a.y ? -1 : 0);
            broken |= way == 0 || way == -yWay;
            yWay = way;
            at = q;
        }
        return at;
    };
    const auto nextUp = [&]() __attribute__((always_inline)) {
        const std::size_t to = next(upFrom);
        const CVertex& a = p[upFrom];
        const CVertex& b = p[to];
        xUp = b.x;
        const Piece piece{a.x, a.y, b.x, b.y, 0};
        upAt = to;
        upFrom = pastStretch.template operator()<true>(to);
        return piece;
    };
    const auto nextDown = [&]() __attribute__((always_inline)) {
        const std::size_t to = previous(downFrom);
        const CVertex& a = p[downFrom];
        const CVertex& b = p[to];
        xDown = b.x;
        const Piece piece{a.x, a.y, b.x, b.y, 0};
        downAt = to;
        downFrom = pastStretch.template operator()<false>(to);
        return piece;
    };
    upFrom = pastStretch.template operator()<true>(s);
    xUp = p[upFrom].x;
    xDown = p[downFrom].x;
    for (bool start = true; upFrom != turn || downFrom != turn; start = false) {
        if (xUp < xDown) {
            do
                if (!sink.Up(nextUp()))
                    return sink.Fail();
            while (upFrom != turn && xUp < xDown);
            continue;
        }
        if (xDown < xUp) {
            do
                if (!sink.Down(nextDown()))
                    return sink.Fail();
            while (downFrom != turn && xDown < xUp);
            continue;
        }
        // Both ways start a piece at this x (both go on up to the turn's
        // x). At the start the ways share their stretch; further on their
        // stretches (y strictly one way along each, so their ends are their
        // lowest and highest y) must lie apart.
        const auto low = [p](std::size_t a, std::size_t b) { return std::min(p[a].y, p[b].y); };
        const auto high = [p](std::size_t a, std::size_t b) { return std::max(p[a].y, p[b].y); };
        if (upFrom == turn || downFrom == turn ||
            (!start && !(high(upAt, upFrom) < low(downAt, downFrom) || high(downAt, downFrom) < low(upAt, upFrom))))
            return sink.Fail();
        const bool downFirst = SerialLess(serialOf(downFrom, previous(downFrom)), serialOf(upFrom, next(upFrom)));
        // The two ways' states are apart: the order of reading them does
        // not matter.
        const Piece down = nextDown();
        const Piece up = nextUp();
        if (!sink.Both(downFirst, up, down))
            return sink.Fail();
    }
    if (broken)
        return sink.Fail();
    return sink.End();
}

// The pieces of CollectPiecesDirectly for a section that is one loop
// rising in x both ways round (WalkLoop), in two runs; false, with nothing
// collected, where it is not one.
bool SSliceEnvelope::CollectPiecesOfLoop()
{
    SLoopRunsSink sink(m_scratch->runs);
    return WalkLoop(sink);
}

// Both envelopes of a section that is one loop rising in x both ways
// round, merged as the loop is walked; false where the walk or the merge
// fails (the envelopes are then to be made through the runs).
bool SSliceEnvelope::EnvelopesOfLoop(double separationMargin)
{
    SScratch& scratch = *m_scratch;
    const Separation separation{separationMargin};
    const int axes = m_swapped ? 1 : 0;
    SLoopMergeSink sink(separation, scratch.polyline[axes], scratch.upperPolyline[axes]);
    if (!WalkLoop(sink))
        return false;
    std::span<const SEnvelopePoint> polylines[2];
    sink.Finish(polylines);
    Publish(polylines, true);
    // Kept for the next section where it is built the same.
    if (m_repeatable) {
        m_loopCached[axes] = true;
        m_loopNormaliseSwapped[axes] = m_normaliseSwapped;
        m_loopEnvelopes[axes][0] = polylines[0];
        m_loopEnvelopes[axes][1] = polylines[1];
        m_loopSerial[axes] = m_serial;
    }
    return true;
}

void SSliceEnvelope::Run()
{
    lowerEnvelope.RemoveAll();
    upperEnvelope.RemoveAll();
    m_lower = m_upper = {};
    m_ofSectionPoints = false;
    if (!m_scratch)
        return;
    if (!m_ran) {
        m_ran = true;
        m_normaliseSwapped = m_swapped;
    }
    SScratch& scratch = *m_scratch;
    const int axes = m_swapped ? 1 : 0;
    // A section built as the one before has its envelopes.
    if (m_repeatable && m_loopCached[axes] && m_loopNormaliseSwapped[axes] == m_normaliseSwapped) {
        Publish(m_loopEnvelopes[axes], true);
        m_serial = m_loopSerial[axes];
        return;
    }
    m_serial = NewEnvelopesSerial();
    if (!m_normalised && CanCollectDirectly()) {
        scratch.extent = ExtentOfOrders(scratch.order);
        // Most sections are one loop whose envelopes are its two ways
        // round: merged as the loop is walked, without any list of pieces.
        if (EnvelopesOfLoop(SeparationOf(scratch.extent).margin))
            return;
    }
    // Points left out on segments are left out only where the envelopes
    // are the loop's two ways round (each point of them one of theirs, as
    // with the points); any other way cuts pieces where other points lie.
    if (m_droppedOnSegment) {
        RebuildWithEveryPoint();
        Run();
        return;
    }
    if (!m_normalised && CanCollectDirectly()) {
        if (!CollectPiecesOfLoop())
            CollectPiecesDirectly();
    } else {
        EnsureNormalised();
        CollectPieces();
    }
    if (scratch.runs.Count() == 0)
        return;
    // The general way compares every pair of pieces by their values.
    const Separation separation =
        shortcuts ? SeparationOf(scratch.extent) : Separation{std::numeric_limits<double>::infinity()};
    // Two runs whose pieces lie apart (most sections) go straight into the
    // polylines.
    std::span<const SEnvelopePoint> polylines[2];
    if (shortcuts && scratch.runs.Count() == 2 &&
        MergeSeparateRunsToPolylines(scratch.runs[0], scratch.runs[1], separation, scratch.polyline[axes],
                                     scratch.upperPolyline[axes], polylines)) {
        Publish(polylines, true);
        return;
    }
    const auto [lower, upper] = EnvelopesOf(scratch.runs, separation, shortcuts, scratch.separateLower,
                                            scratch.separateUpper, scratch.lowerA,
                                            scratch.lowerB, scratch.upperA, scratch.upperB);
    polylines[0] = ToPolyline(lower, scratch.polyline[axes]);
    polylines[1] = ToPolyline(upper, scratch.upperPolyline[axes]);
    Publish(polylines, false);
}

// The polylines, finished in the scratch's buffers, become the envelopes:
// read there until the next Run, and copied into lowerEnvelope and
// upperEnvelope (in z = 0) where asked for.
void SSliceEnvelope::Publish(const std::span<const SEnvelopePoint> (&polylines)[2], bool ofSectionPoints)
{
    m_lower = polylines[0];
    m_upper = polylines[1];
    m_ofSectionPoints = ofSectionPoints;
    if (!copyEnvelopes)
        return;
    for (int k = 0; k < 2; ++k) {
        std::vector<CVertex>& to = (k == 0 ? lowerEnvelope : upperEnvelope).Points();
        to.resize(polylines[k].size());
        for (std::size_t i = 0; i < to.size(); ++i)
            to[i] = CVertex(polylines[k][i].x, polylines[k][i].y, 0.0);
    }
}
