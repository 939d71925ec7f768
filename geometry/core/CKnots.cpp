/*
 * Keeps an ascending knot vector in one of two forms: uniform, where order, spans and count are
 * enough to compute each knot, or stored, where the knots stand in values. Parameter searches
 * start from FindSpan, which picks a span of positive length when there is one, since repeated
 * knots make empty spans. Edits first expand a uniform vector, then change the values and keep
 * count and spans in step: count is 2 * order + spans - 1, or spans + 1 for order 0. DetectUniform
 * folds a vector back when its knots allow it. Both loaders check the counts before they touch the
 * object.
 */
#include "geometry/core/CKnots.h"

#include "geometry/core/FlatRecordIO.h"
#include "geometry/core/NaNOrder.h"
#include "platform/CObjectArchive.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

KS_IMPLEMENT_DYNCREATE(CKnots, CObject)

namespace {

// The counts describe a knot vector of that order (the empty vector aside).
bool CountsConsistent(int order, std::int32_t spans, std::int32_t count)
{
    if (spans < 0 || count < 0) return false;
    // Order 4 with 3 spans needs 2 * 4 + 3 - 1 = 10 knots. The sum is formed in 64 bits because
    // spans may come straight from a file and could overflow an int.
    const std::int64_t expected = order > 0 ? 2 * std::int64_t(order) + spans - 1 : std::int64_t(spans) + 1;
    return count == expected || (count == 0 && spans == 0);
}

}  // namespace

// Repeats each distinct knot by its multiplicity; surplus entries of the longer list are ignored.
// A negative multiplicity or a total above the limit yields a uniform vector of order 0 instead of
// an exception.
CKnots::CKnots(const std::vector<double>& distinct, const std::vector<int>& multiplicities, int k)
    : uniform(false), order(static_cast<std::uint8_t>(k))
{
    const std::size_t n = std::min(distinct.size(), multiplicities.size());
    // Counted before anything is allocated: a hostile multiplicity must not
    // decide how much memory the knots take.
    const std::int64_t limit = order > 0 ? 2 * std::int64_t(order) + kMaxSpans - 1 : std::int64_t(kMaxSpans) + 1;
    std::int64_t total = 0;
    for (std::size_t i = 0; i < n && total <= limit; ++i) {
        // Pushing the total past the limit ends the loop and leads into the same rejection as too
        // many knots.
        if (multiplicities[i] < 0) total = limit + 1;
        else total += multiplicities[i];
    }
    if (total > limit) {
        uniform = true;
        order = 0;
        return;
    }
    values.reserve(static_cast<std::size_t>(total));
    for (std::size_t i = 0; i < n; ++i)
        for (int m = 0; m < multiplicities[i]; ++m) values.push_back(distinct[i]);
    count = static_cast<std::int32_t>(values.size());
    spans = SpansFor(count);
    // Tidy reads count to find the end knots, so count is set before it. DetectUniform compares
    // exactly and therefore runs after near-equal knots have been merged.
    Tidy();
    DetectUniform();
}

// --- form -------------------------------------------------------------------

bool CKnots::IsEqual(const CKnots& other) const
{
    if (this == &other) return true;
    if (count != other.count || uniform != other.uniform || order != other.order || spans != other.spans)
        return false;
    // Two uniform vectors with the same counts have the same knots, so nothing is compared. The
    // form itself must match too: equal knots held once as uniform and once as stored values count
    // as different.
    if (uniform || count == 0) return true;
    for (int j = 0; j < count; ++j)
        if (std::fabs(GetKnot(j) - other.GetKnot(j)) > kTol) return false;
    return true;
}

// Switches to the uniform form and drops the values when the knots are exactly 0, 1, .. spans with
// the end knots repeated order times, as 0 0 0 1 2 2 2 for order 3. No tolerance is applied. An
// empty value list means uniform at once, so a repeated call changes nothing.
void CKnots::DetectUniform()
{
    if (values.empty()) {
        uniform = true;
        return;
    }
    bool same = static_cast<std::int64_t>(values.size()) == count && spans >= 0;
    const int k = order;
    if (same && k > 0) {
        for (int j = 0; j < k && same; ++j) same = values[j] == 0.0;
        for (int j = k + spans - 1; j < count && same; ++j) same = values[j] == static_cast<double>(spans);
    }
    for (int i = 0; i <= spans && same; ++i) {
        // A vector whose counts disagree with its order has boundaries
        // past its values; it is not the uniform one.
        const int j = BoundaryKnotIndex(i);
        same = j >= 0 && std::size_t(j) < values.size() && values[std::size_t(j)] == static_cast<double>(i);
    }
    uniform = same;
    if (uniform) values.clear();
}

// Writes the knots of a uniform vector into values. For order 3 and 2 spans the seven entries
// start as zeros, those from index 4 on become 2, and the boundary loop sets the 1 between them.
// The uniform flag stays set; the calling edit clears it.
void CKnots::Expand()
{
    values.assign(static_cast<std::size_t>(std::max(count, 0)), 0.0);
    const int k = order;
    if (k > 0)
        for (int j = std::max(k + spans - 1, 0); j < count; ++j) values[j] = spans;
    for (int i = 0; i <= spans; ++i) {
        const int j = BoundaryKnotIndex(i);
        if (j >= 0 && j < count) values[j] = i;
    }
}

// Sorts the stored knots, then walks over them in runs. A run holds knots within kTol of its first
// one, and the whole run gets a single value.
void CKnots::Tidy()
{
    if (uniform) return;
    std::sort(values.begin(), values.end(), AscendingNaNLast);
    const int n = static_cast<int>(values.size());
    const int k = order;
    int i = 0;
    while (i < n) {
        int limit = 1;
        // A run may be as long as the multiplicity allowed at its place: order at either end,
        // order - 1 inside, and 1 for order 0, where nothing is merged.
        if (k > 0) limit = (i == 0 || i >= count - k) ? k : k - 1;
        limit = std::max(limit, 1);
        int j = i + 1;
        while (j < n && j - i < limit && values[j] - values[i] <= kTol) ++j;
        double v = values[i];
        if (j - i > 1) {
            // The first run takes its lowest knot and the last run its highest, so merging never
            // moves the ends of the range. Only inner runs are averaged.
            if (i == 0) {
                v = values[i];
            } else if (j == n) {
                v = values[n - 1];
            } else {
                // The mean as an offset from the first knot, so that a run
                // of equal knots keeps exactly its value.
                double sum = 0.0;
                for (int m = i + 1; m < j; ++m) sum += values[m] - values[i];
                v = values[i] + sum / (j - i);
            }
            for (int m = i; m < j; ++m) values[m] = v;
        }
        // Knots that would still sit on the merged value are pushed just
        // above it, so distinct knots keep a distance of at least kTol.
        for (int m = j; m < n && values[m] < v + kTol; ++m) values[m] = v + kTol;
        i = j;
    }
}

std::vector<double> CKnots::GetValues() const
{
    if (!uniform) return values;
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int j = 0; j < count; ++j) out.push_back(GetKnot(j));
    return out;
}

void CKnots::ThrowKnotIndex()
{
    throw std::out_of_range("CKnots: knot index outside the stored values");
}

// --- search -------------------------------------------------------------------

int CKnots::FindSpan(double t) const
{
    // The boundaries of a uniform vector are 0, 1, .. spans, so truncating t gives the span. With
    // 4 spans, 2.7 gives 2, while 3.0 and 9.0 both give the last span, 3.
    if (uniform) {
        // Compare before converting: a huge or NaN parameter must not reach the int cast.
        if (!(t >= 1.0)) return 0;
        if (t >= spans - 1) return std::max(spans - 1, 0);
        return static_cast<int>(t);
    }
    // Bisection that keeps the answer in lo .. hi - 1. Parameters outside the range end in the
    // first or last span, and at a repeated boundary the last copy wins because equality moves lo
    // up.
    int lo = 0, hi = spans;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (t >= GetBoundary(mid))
            lo = mid;
        else
            hi = mid;
    }
    return NonEmptySpanNear(lo);
}

// Replaces a span of zero length by the closest one below that has length, then by the closest
// above. The index comes back unchanged when every span is empty.
int CKnots::NonEmptySpanNear(int i) const
{
    if (spans <= 0 || GetBoundary(i + 1) > GetBoundary(i)) return i;
    for (int j = i - 1; j >= 0; --j)
        if (GetBoundary(j + 1) > GetBoundary(j)) return j;
    for (int j = i + 1; j < spans; ++j)
        if (GetBoundary(j + 1) > GetBoundary(j)) return j;
    return i;
}

// A parameter exactly in the middle of its span goes to the upper boundary.
int CKnots::NearestBoundary(double t) const
{
    const int i = FindSpan(t);
    return GetBoundary(i + 1) - t > t - GetBoundary(i) ? i : i + 1;
}

bool CKnots::IsAtKnot(double t) const
{
    return std::fabs(t - GetBoundary(NearestBoundary(t))) <= kTol;
}

// The nearest boundary strictly below t, searched downwards from index n, so n must not lie before
// the span of t. Copies equal to t are passed over; if nothing is below, the first boundary is
// returned.
double CKnots::BoundaryBelow(double t, int n) const
{
    for (int j = n; j >= 0; --j) {
        const double b = GetBoundary(j);
        if (b < t) return b;
    }
    return GetBoundary(0);
}

double CKnots::BoundaryAbove(double t, int i) const
{
    for (int j = i; j <= spans; ++j) {
        const double b = GetBoundary(j);
        if (b > t) return b;
    }
    return GetBoundary(spans);
}

// Starts at the lower boundary of the span because t may sit exactly on it. A parameter past the
// end gives the last boundary index.
int CKnots::BoundaryAtOrAbove(double t) const
{
    for (int i = FindSpan(t); i <= spans; ++i)
        if (GetBoundary(i) >= t) return i;
    return spans;
}

// Begins one boundary above the span, since FindSpan puts the end parameter into the last span: t
// at the end must give the end itself, not the boundary before it.
double CKnots::KnotAtOrBelow(double t) const
{
    int n = std::min(FindSpan(t) + 1, spans);
    while (n > 0 && t < GetBoundary(n)) --n;
    return GetBoundary(n);
}

// Returns a boundary index, not an index into the knots. A repeated inner knot occupies several
// boundaries: for order 3 and knots 0 0 0 1 1 2 2 2 the boundaries are 0 1 1 2, so t = 1 gives 1
// here and 2 from LastIndexOfKnot.
int CKnots::FirstIndexOfKnot(double t) const
{
    const int e = NearestBoundary(t);
    if (uniform || order == 0) return e;
    for (int i = std::max(e - order, 0); i <= e; ++i)
        if (std::fabs(t - GetBoundary(i)) < kTol) return i;
    return e;
}

int CKnots::LastIndexOfKnot(double t) const
{
    const int e = NearestBoundary(t);
    if (uniform || order == 0) return e;
    for (int i = std::min(spans, e + order); i >= e; --i)
        if (std::fabs(t - GetBoundary(i)) < kTol) return i;
    return e;
}

// Advances t by step but stops at the next boundary in that direction. With boundaries 0, 1, 2 and
// t = 0.7, a step of 0.5 gives 1 and a step of -1 gives 0. A start on a boundary can still move
// on, as the searches are strict; from the range end outwards the step is not limited.
double CKnots::ClampStepToKnot(double t, double step) const
{
    const double r = t + step;
    if (step > 0.0) {
        const double c = BoundaryAbove(t, FindSpan(t));
        if (t < c) return std::min(c, r);
    } else {
        const double c = BoundaryBelow(t, FindSpan(t));
        if (t > c) return std::max(c, r);
    }
    return r;
}

double CKnots::ClampToRange(double t) const
{
    const double a = GetBoundary(0);
    if (t < a) return a;
    return std::min(t, GetBoundary(spans));
}

double CKnots::SpanMid(int i) const
{
    return (GetBoundary(i) + GetBoundary(i + 1)) / 2.0;
}

// Maps the span to 0 .. 1: t = 3 in a span from 2 to 4 gives 0.5. Uniform spans have length 1 and
// need no division; a stored span must not be empty, because its length is the divisor.
double CKnots::ToLocal(double t, int i) const
{
    if (uniform) return t - i;
    const double a = GetBoundary(i);
    return (t - a) / (GetBoundary(i + 1) - a);
}

// Takes the centres of 32 equal slices, so no sample falls on a boundary of a span that has
// length. For 0 .. 1 they run from 1/64 to 63/64.
int CKnots::SampleSpan(int i, double out[32]) const
{
    const double a = GetBoundary(i);
    const double len = GetBoundary(i + 1) - a;
    for (int m = 0; m < 32; ++m) out[m] = a + (m + 0.5) * len / 32.0;
    return 32;
}

int CKnots::Multiplicity(double t) const
{
    if (uniform) {
        const int e = NearestBoundary(t);
        if (std::fabs(t - e) > kTol) return 0;
        if (order == 0) return 1;
        if (std::fabs(t) <= kTol || std::fabs(t - spans) <= kTol) return order;
        return 1;
    }
    // The binary searches rely on ascending values and only narrow the window. The strict test
    // below then leaves out a knot exactly kTol away, which is the distance Tidy gives to knots it
    // keeps apart.
    auto first = std::lower_bound(values.begin(), values.end(), t - kTol, AscendingNaNLast);
    auto last = std::upper_bound(first, values.end(), t + kTol, AscendingNaNLast);
    int m = 0;
    for (auto it = first; it != last; ++it)
        if (std::fabs(*it - t) < kTol) ++m;
    return m;
}

// Counts how often the knots rise above the largest value so far, starting from the first boundary
// and ending at the last. Knots outside the range add nothing: 0 0 0 1 1 2 2 2 gives 2.
int CKnots::CountNonEmptySpans() const
{
    if (uniform) return spans;
    const double end = GetBoundary(spans);
    double largest = GetBoundary(0);
    int n = 0;
    for (double v : values) {
        if (v > largest) {
            ++n;
            largest = v;
        }
        if (v >= end) break;
    }
    return n;
}

// Lists each distinct knot once with its number of copies: 0 0 0 1 1 2 2 2 gives 0 1 2 with 3 2 3.
// Stored knots are compared exactly, those before the first boundary count towards the first
// breakpoint, and those above the last are left out.
int CKnots::GetBreakpoints(std::vector<double>& breakpoints, std::vector<int>* multiplicities) const
{
    breakpoints.clear();
    std::vector<int> mult;
    if (uniform) {
        for (int i = 0; i <= spans; ++i) {
            breakpoints.push_back(i);
            mult.push_back(1);
        }
        const int endMult = order > 0 ? order : 1;
        mult.front() = endMult;
        mult.back() = endMult;
    } else if (!values.empty()) {
        const double end = GetBoundary(spans);
        breakpoints.push_back(GetBoundary(0));
        mult.push_back(1);
        for (std::size_t j = 1; j < values.size(); ++j) {
            const double v = values[j];
            if (v > end) break;
            if (v > breakpoints.back()) {
                breakpoints.push_back(v);
                mult.push_back(1);
            } else {
                ++mult.back();
            }
        }
    }
    if (multiplicities) *multiplicities = std::move(mult);
    return static_cast<int>(breakpoints.size());
}

CKnots CKnots::BreakpointKnots() const
{
    CKnots out;
    if (uniform) {
        out.spans = CountNonEmptySpans();
        out.count = out.spans + 1;
        return out;
    }
    out.uniform = false;
    GetBreakpoints(out.values);
    out.count = static_cast<std::int32_t>(out.values.size());
    out.spans = out.count - 1;
    out.Tidy();
    out.DetectUniform();
    return out;
}

// --- editing ----------------------------------------------------------------

void CKnots::InsertKnot(double t, int k)
{
    if (k <= 0) return;
    int at;
    // The new knot goes behind existing copies of t. For order 3 and 0 0 0 1 2 2 2, t = 1 lies in
    // span 1, so the position is 1 + 3 = 4, right after the old 1.
    if (t < GetBoundary(0))
        at = 0;
    else if (t > GetBoundary(spans))
        at = count;
    else
        at = FindSpan(t) + (order > 0 ? order : 1);
    if (uniform) Expand();
    at = std::clamp(at, 0, static_cast<int>(values.size()));
    values.insert(values.begin() + at, static_cast<std::size_t>(k), t);
    count += k;
    spans += k;
    uniform = false;
}

// Removes k consecutive knots from boundary index i on, which is not an index into values. The
// first range check runs before Expand, in 64 bits so that the sum cannot overflow.
void CKnots::RemoveKnots(int i, int k)
{
    if (k <= 0) return;
    const int start = BoundaryKnotIndex(i);
    if (start < 0 || static_cast<std::int64_t>(start) + k > std::max(count, 0))
        throw std::out_of_range("CKnots::RemoveKnots: range outside the knots");
    if (uniform) Expand();
    if (static_cast<std::size_t>(start + k) > values.size())
        throw std::out_of_range("CKnots::RemoveKnots: range outside the stored values");
    values.erase(values.begin() + start, values.begin() + start + k);
    count -= k;
    spans -= k;
    uniform = false;
}

void CKnots::RemoveKnotAt(double t)
{
    if (!IsAtKnot(t)) return;
    RemoveKnots(NearestBoundary(t), 1);
}

// Appends the other vector, moved so that it starts where this one ends. For order 3, 0 0 0 1 1 1
// joined with itself gives 0 0 0 1 1 2 2 2. Without joined a bridging span of length 1 comes
// between: 0 0 0 1 1 2 2 3 3 3. An empty vector or one of another order is ignored.
void CKnots::Join(const CKnots& other, bool joined)
{
    if (other.count <= 0 || other.order != order) return;
    if (uniform) Expand();
    const int k = order;
    const int c = std::max(k, 1);
    // For a positive order the last knot of this vector is dropped, leaving order - 1 copies at
    // the seam, and the first order knots of the other one are skipped because the seam replaces
    // them.
    const int lastIndex = k == 0 ? count - 1 : count - 2;
    if (lastIndex < 0 || static_cast<std::size_t>(lastIndex) >= values.size())
        throw std::out_of_range("CKnots::Join: too few knots");
    const double L = values[static_cast<std::size_t>(lastIndex)];
    const int n = joined ? 0 : (k == 0 ? 1 : k - 1);
    const double E = n > 0 ? L + 1.0 : L;
    const double shift = E - other.GetBoundary(0);

    std::vector<double> joinedValues(values.begin(), values.begin() + lastIndex + 1);
    joinedValues.insert(joinedValues.end(), static_cast<std::size_t>(n), L + 1.0);
    for (int j = c; j < other.count; ++j) joinedValues.push_back(other.GetKnot(j) + shift);

    const int grow = n + (other.count - c) - (k > 0 ? 1 : 0);
    values = std::move(joinedValues);
    count += grow;
    spans += grow;
    uniform = false;
    DetectUniform();
}

// Keeps the knots a to b, both included and counted as knot indices. The values are not moved to
// start at 0.
void CKnots::Extract(int a, int b)
{
    if (a < 0 || b < a || b >= count) throw std::out_of_range("CKnots::Extract: index outside the knots");
    if (uniform) Expand();
    if (static_cast<std::size_t>(b) >= values.size())
        throw std::out_of_range("CKnots::Extract: index outside the stored values");
    // The tail goes first, since erasing the front would shift index b.
    values.erase(values.begin() + b + 1, values.end());
    values.erase(values.begin(), values.begin() + a);
    count = b - a + 1;
    spans = order > 0 ? b - a - 2 * order + 2 : b - a;
    uniform = false;
    DetectUniform();
}

// Snaps both parameters to their nearest boundaries and widens the index range over all copies of
// the two end knots. No knots are added, so the ends only get the multiplicity already present.
void CKnots::CutToRange(double t0, double t1)
{
    const double d = GetBoundary(NearestBoundary(t0));
    const double f = GetBoundary(NearestBoundary(t1));
    int first = BoundaryKnotIndex(FindSpan(d));
    while (first > 0 && GetKnot(first - 1) >= d - kTol) --first;
    int last = FindSpan(f);
    while (last + 1 < count && GetKnot(last + 1) <= f + kTol) ++last;
    Extract(first, last);
}

bool CKnots::RotateStart(double t)
{
    // A start that is no number, or outside the range, is no breakpoint.
    if (!(t >= GetBoundary(0) - 1e-12 && t <= GetBoundary(spans) + 1e-12)) return false;
    // A start in the first span leaves the knots as they are and still reports success.
    if (FindSpan(t) == 0) return true;
    if (!IsAtKnot(t) || count <= 0) return false;
    const int ends = std::max<int>(order, 1);
    const double last = GetBoundary(spans);
    std::vector<double> rotated;
    rotated.reserve(static_cast<std::size_t>(count));
    rotated.assign(static_cast<std::size_t>(std::min(ends, static_cast<int>(count))), t);
    // Walks once round the closed range: d is the old position, w the new value, built by adding
    // up span lengths. For order 3, 0 0 0 1 1 3 3 3 started at 1 becomes 1 1 1 3 3 4 4 4. The old
    // ends turn into an inner knot, hence the cap of order - 1, and reaching t again closes with
    // the full end multiplicity. The size limit keeps count unchanged.
    double d = t;
    while (static_cast<int>(rotated.size()) < count) {
        const double e = BoundaryAbove(d, FindSpan(d));
        const double w = (e - d) + rotated.back();
        const int m = e == t ? ends : std::max(std::min(Multiplicity(e), order - 1), 1);
        for (int r = 0; r < m && static_cast<int>(rotated.size()) < count; ++r) rotated.push_back(w);
        d = e == last ? GetBoundary(0) : e;
    }
    values = std::move(rotated);
    spans = SpansFor(count);
    uniform = false;
    Tidy();
    DetectUniform();
    return true;
}

// Gives each inner boundary k - 1 knots and the ends k. Boundaries 0 1 2 with k = 4 become 0 0 0 0
// 1 1 1 2 2 2 2: 11 knots and 4 spans, two of them empty. The limit of 255 is what the one-byte
// order can hold.
void CKnots::MakePiecewiseBezier(int k)
{
    if (k < 1 || k > 255) return;
    const int n = spans;
    if (n < 0) return;
    std::vector<double> bp;
    bp.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) bp.push_back(GetBoundary(i));
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(n + 1) * (k - 1) + 2);
    for (int i = 0; i <= n; ++i) {
        const int m = (i == 0 || i == n) ? k : k - 1;
        out.insert(out.end(), static_cast<std::size_t>(m), bp[static_cast<std::size_t>(i)]);
    }
    values = std::move(out);
    order = static_cast<std::uint8_t>(k);
    count = (n + 1) * (k - 1) + 2;
    values.resize(static_cast<std::size_t>(std::max(count, 0)), bp.back());
    spans = count - 2 * k + 1;
    uniform = false;
    DetectUniform();
}

// Spreads the spans evenly over a .. b and discards the old knots; count, order and spans stay.
// Order 3 with 2 spans over 0 .. 10 gives 0 0 0 5 10 10 10.
void CKnots::SetRange(double a, double b)
{
    values.assign(static_cast<std::size_t>(std::max(count, 0)), a);
    const int k = order;
    if (k > 0) {
        for (int j = std::max(count - k, 0); j < count; ++j) values[j] = b;
    } else if (spans >= 0 && spans < count) {
        values[static_cast<std::size_t>(spans)] = b;
    }
    for (int i = 1; i < spans; ++i) {
        const int j = BoundaryKnotIndex(i);
        if (j >= 0 && j < count) values[j] = a + i * (b - a) / spans;
    }
    uniform = false;
    DetectUniform();
}

// Maps the range linearly onto a .. b: from 0 .. 2 to 1 .. 5 the factor is 2 and knot 1 becomes 3.
// The present range must have length, and a must be below b for the knots to stay ascending.
void CKnots::Reparametrize(double a, double b)
{
    const double c = GetBoundary(0);
    const double d = GetBoundary(spans);
    const double e = (b - a) / (d - c);
    if (uniform) Expand();
    for (double& x : values) x = a - e * c + e * x;
    uniform = false;
    DetectUniform();
}

void CKnots::Shift(double d)
{
    if (d == 0.0) return;
    if (uniform) Expand();
    for (double& x : values) x += d;
    uniform = false;
}

// A negative factor turns the order of the knots round; Reverse makes use of that.
void CKnots::Scale(double f)
{
    if (f == 1.0) return;
    if (uniform) Expand();
    for (double& x : values) x *= f;
    uniform = false;
}

// A uniform vector is symmetric and stays as it is. Otherwise 0 0 0 1 3 3 3 is reversed, negated
// to -3 -3 -3 -1 0 0 0 and shifted by 3 to 0 0 0 2 3 3 3. The shift is read before Scale changes
// the boundaries.
void CKnots::Reverse()
{
    if (uniform) return;
    std::reverse(values.begin(), values.end());
    const double a = GetBoundary(0);
    const double b = GetBoundary(spans);
    Scale(-1.0);
    Shift(a + b);
    DetectUniform();
}

// --- basis functions ------------------------------------------------------------

void CKnots::EvalBasis(double t, int i, double* N) const
{
    const int k = order;
    // The local buffer holds at most kMaxOrder; for a higher order N is left unwritten.
    if (k > kMaxOrder) return;
    // The knots i + 1 .. i + 2k - 2 the recurrence reads, clamped as GetKnot has them.
    double K[2 * kMaxOrder];
    for (int m = 0; m + 2 < 2 * k; ++m)
        K[m] = GetKnot(i + 1 + m);
    BasisOverKnots(t, K, k, N);
}

// Writes derivative kk of basis function r to D[kk * kMaxOrder + r], row 0 being the values. n is
// cut to the degree, and rows beyond it are not written. Span i must have length, as the knot
// differences are divisors.
void CKnots::EvalBasisDerivs(double t, int i, int n, double* D) const
{
    const int k = order;
    if (k > kMaxOrder) return;
    const int p = std::max(k, 1) - 1;
    n = std::clamp(n, 0, p);
    const int s = i + k - 1;

    // The upper triangle with the diagonal holds basis values of rising degree, the lower triangle
    // the knot differences they were divided by. The derivative loop reads both.
    double ndu[kMaxOrder][kMaxOrder];
    double left[kMaxOrder];
    double right[kMaxOrder];
    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - GetKnot(s + 1 - j);
        right[j] = GetKnot(s + j) - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];
            const double temp = ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j) D[j] = ndu[j][p];

    // Two rows of coefficients take turns: s1 is the previous derivative, s2 the one being built.
    double a[2][kMaxOrder];
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (int kk = 1; kk <= n; ++kk) {
            double d = 0.0;
            const int rk = r - kk;
            const int pk = p - kk;
            if (r >= kk) {
                a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
                d = a[s2][0] * ndu[rk][pk];
            }
            // These limits keep rk + j within 0 .. pk, the functions that exist at the lower
            // degree.
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? kk - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][kk] = -a[s1][kk - 1] / ndu[pk + 1][r];
                d += a[s2][kk] * ndu[r][pk];
            }
            D[kk * kMaxOrder + r] = d;
            std::swap(s1, s2);
        }
    }
    // The recurrence leaves out the degree factors. For degree 3 they are 3, 6 and 6 for the first
    // three derivatives.
    double f = p;
    for (int kk = 1; kk <= n; ++kk) {
        for (int j = 0; j <= p; ++j) D[kk * kMaxOrder + j] *= f;
        f *= p - kk;
    }
}

// --- flat record ------------------------------------------------------------------

namespace {
constexpr std::size_t kKnotsHeader = 10;
constexpr std::size_t kKnotsValuesHeader = 16;
}  // namespace

// Returns the size needed and writes nothing when the buffer is null or too small, so a first call
// can ask for the size. Seven stored knots take 10 + 16 + 56 = 82 bytes, a uniform vector 10.
std::size_t CKnots::SaveFlat(std::size_t size, void* buffer) const
{
    const std::size_t n = uniform ? 0 : values.size();
    const std::size_t needed = uniform ? kKnotsHeader : kKnotsHeader + kKnotsValuesHeader + 8 * n;
    if (!buffer || size < needed) return needed;
    auto* p = static_cast<unsigned char*>(buffer);
    flatio::PutU8(p, uniform ? 1 : 0);
    flatio::PutU8(p + 1, order);
    flatio::PutI32(p + 2, spans);
    flatio::PutI32(p + 6, count);
    if (!uniform) {
        flatio::PutU64(p + 10, n);
        flatio::PutU64(p + 18, 8);
        for (std::size_t j = 0; j < n; ++j) flatio::PutF64(p + 26 + 8 * j, values[j]);
    }
    return needed;
}

// Returns the bytes consumed, or 0 for a rejected record. The members are assigned only after
// every check, so a rejected record leaves the object unchanged.
std::size_t CKnots::LoadFlat(std::size_t size, const void* buffer)
{
    if (!buffer || size < kKnotsHeader) return 0;
    const auto* p = static_cast<const unsigned char*>(buffer);
    const std::uint8_t u = p[0];
    const std::uint8_t k = p[1];
    const std::int32_t s = flatio::GetI32(p + 2);
    const std::int32_t c = flatio::GetI32(p + 6);
    if (u > 1 || !CountsConsistent(k, s, c)) return 0;

    std::vector<double> read;
    std::size_t used = kKnotsHeader;
    if (!u) {
        if (size - used < kKnotsValuesHeader) return 0;
        const std::uint64_t n = flatio::GetU64(p + 10);
        const std::uint64_t valueSize = flatio::GetU64(p + 18);
        used += kKnotsValuesHeader;
        if (valueSize != 8 || n != static_cast<std::uint64_t>(c)) return 0;
        // Dividing the remaining size avoids an overflow of 8 * n and refuses a too large count
        // before memory is allocated.
        if (n > (size - used) / 8) return 0;
        read.resize(static_cast<std::size_t>(n));
        for (std::size_t j = 0; j < read.size(); ++j) read[j] = flatio::GetF64(p + used + 8 * j);
        used += 8 * read.size();
    }
    uniform = u != 0;
    order = k;
    spans = s;
    count = c;
    values = std::move(read);
    return used;
}

void CKnots::Serialize(CObjectArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<std::uint8_t>(uniform ? 1 : 0) << order << spans << count;
        if (!uniform)
            for (int j = 0; j < count; ++j) ar << GetKnot(j);
        return;
    }
    std::uint8_t u = 0, k = 0;
    std::int32_t s = 0, c = 0;
    ar >> u >> k >> s >> c;
    if (u > 1 || !CountsConsistent(k, s, c)) throw CObjectArchiveException("knot vector: inconsistent counts");
    std::vector<double> read;
    if (!u) {
        // Checked before the resize, so a false count cannot cause a large allocation. As in
        // LoadFlat, the members change only once all values have been read.
        if (static_cast<std::size_t>(c) > ar.Remaining() / 8)
            throw CObjectArchiveException("knot vector: more knots than data left");
        read.resize(static_cast<std::size_t>(c));
        for (double& v : read) ar >> v;
    }
    uniform = u != 0;
    order = k;
    spans = s;
    count = c;
    values = std::move(read);
}
