// Contour closing, thinning, orientation and joining of point lists.

#include "geometry/core/CVertexArray.h"
#include "geometry/core/Line3D.h"

#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace {

constexpr double kCoincident = 1e-6;
constexpr double kParallelLow = 0.0017453292519943296;  // 0.1 degree
constexpr double kParallelHigh = 3.12413936106985;      // 179 degrees
// Wider than kCoincident: ends brought this close are merged instead of being joined by a tiny
// closing segment.
constexpr double kAppendSnap = 1e-4;

// The order of the values is the row and column order of the tables in Classify, so it must not
// change alone.
enum class Range { Low, Mid, High };

// A value that is not greater than 0 (NaN included) counts as low.
Range ClassifyParam(double v)
{
    if (!(v > 0.0)) return Range::Low;
    // A parameter of exactly 1 counts as high, so reaching the inner end of a segment means the
    // whole segment is used up.
    return v < 1.0 ? Range::Mid : Range::High;
}

// d1 and d2 both point from a list end into the polyline. B runs from 0 at P0 to 1 at P1, and C
// from 0 at Pn to 1 at Pm. A negative value means that the segment would have to be extended
// outward, a value between 0 and 1 that it would be trimmed.
struct GapGeometry {
    CVertex P0, P1, Pm, Pn;
    CVektor d1, d2;
    bool parallel = false;
    CVertex X;  // crossing of the end segments' lines
    double B = 0.0, C = 0.0;
};

// Parameters of the gap on the end segments: with parallel segments the
// projections of the opposite end points, otherwise the crossing X.
void SetParams(GapGeometry& g)
{
    if (g.parallel) {
        g.B = Dot(g.Pn - g.P0, g.d1) / g.d1.SquaredLength();
        g.C = Dot(g.P0 - g.Pn, g.d2) / g.d2.SquaredLength();
    } else {
        g.X = IntersectLines2D(g.P0, g.P1, g.Pm, g.Pn);
        g.B = Dot(g.X - g.P0, g.d1) / g.d1.SquaredLength();
        g.C = Dot(g.X - g.Pn, g.d2) / g.d2.SquaredLength();
    }
}

// Needs at least two points. With exactly two, both end segments are the same segment seen from
// opposite ends.
GapGeometry Measure(const std::vector<CVertex>& pts)
{
    GapGeometry g;
    const std::size_t n = pts.size();
    g.P0 = pts[0];
    g.P1 = pts[1];
    g.Pm = pts[n - 2];
    g.Pn = pts[n - 1];
    g.d1 = g.P1 - g.P0;
    g.d2 = g.Pm - g.Pn;
    const double w = CVertex::AngleTo(g.d1, g.d2);
    g.parallel = w < kParallelLow || w > kParallelHigh;
    SetParams(g);
    return g;
}

// The point the parallel table moves an end to.
CVertex ParallelTarget(const GapGeometry& g)
{
    // PB is the projection of Pn onto the first segment's line, PC that of P0 onto the last one's.
    // When both fall within their segments, the shorter XY distance decides, and a tie goes to PB.
    const CVertex PB = LerpPoint(g.P0, g.P1, g.B);
    const CVertex PC = LerpPoint(g.Pn, g.Pm, g.C);
    const Range b = ClassifyParam(g.B), c = ClassifyParam(g.C);
    if (c == Range::Mid && b == Range::Low) return PC;
    if (c == Range::Mid && b == Range::Mid) {
        const double a2 = (g.Pn.x - PB.x) * (g.Pn.x - PB.x) + (g.Pn.y - PB.y) * (g.Pn.y - PB.y);
        const double b2 = (g.P0.x - PC.x) * (g.P0.x - PC.x) + (g.P0.y - PC.y) * (g.P0.y - PC.y);
        return a2 > b2 ? PC : PB;
    }
    return PB;
}

}  // namespace

// Turns the measured gap into flags for the case and its actions, and returns the target point in
// E. Needs at least two points and changes none of them.
EndGapFlags CVertexArray::Classify(CVertex& E) const
{
    const GapGeometry g = Measure(m_points);
    const Range b = ClassifyParam(g.B);
    const Range c = ClassifyParam(g.C);
    EndGapFlags f = g.parallel ? GapParallel : GapCrossing;
    f |= c == Range::Low ? GapLastParamLow : c == Range::Mid ? GapLastParamMid : GapLastParamHigh;
    f |= b == Range::Low ? GapFirstParamLow : b == Range::Mid ? GapFirstParamMid : GapFirstParamHigh;

    const EndGapFlags moveBoth = GapMoveFirst | GapMoveLast;
    if (!g.parallel) {
        E = g.X;
        // Rows go by the last segment's parameter, columns by the first's. For a first segment (0,
        // 0)-(10, 0) and a last one from (5, 5) to (5, -1), the crossing is (5, 0), B = 0.5 and C
        // = 1/6: mid and mid, so both ends move to the crossing. A high value drops that end point
        // first, because the crossing lies past its whole segment.
        static const EndGapFlags table[3][3] = {
            {GapAppendFirst, moveBoth, GapFirstToLast},
            {moveBoth, moveBoth, GapDropFirst | moveBoth},
            {GapDropLast | moveBoth, GapDropLast | moveBoth, GapDropLast | GapFirstToLast},
        };
        return f | table[static_cast<int>(c)][static_cast<int>(b)];
    }
    E = ParallelTarget(g);
    const EndGapFlags moveFirst = GapMoveFirst | GapAppendFirst;
    const EndGapFlags moveLast = GapMoveLast | GapAppendFirst;
    EndGapFlags nearer = moveLast;
    if (c == Range::Mid && b == Range::Mid) {
        const CVertex PB = LerpPoint(g.P0, g.P1, g.B);
        const CVertex PC = LerpPoint(g.Pn, g.Pm, g.C);
        const double a2 = (g.Pn.x - PB.x) * (g.Pn.x - PB.x) + (g.Pn.y - PB.y) * (g.Pn.y - PB.y);
        const double b2 = (g.P0.x - PC.x) * (g.P0.x - PC.x) + (g.P0.y - PC.y) * (g.P0.y - PC.y);
        // Must agree with the comparison in ParallelTarget: the end that moves is the one whose
        // projection was chosen there. If the two differed, an end would slide along its own line
        // instead of reaching the opposite segment.
        nearer = a2 > b2 ? moveFirst : moveLast;
    }
    // Built on each call because nearer depends on the points. An open rectangle (0, 0), (10, 0),
    // (10, 5), (0, 5) has B = C = 0, low and low, so only the first point is appended.
    const EndGapFlags table[3][3] = {
        {GapAppendFirst, moveFirst, GapFirstToLast},
        {moveLast, nearer, moveLast},
        {GapLastToFirst, moveFirst, GapDropFirst | GapLastToFirst},
    };
    return f | table[static_cast<int>(c)][static_cast<int>(b)];
}

// Reports the gap without changing the list. The target point is discarded here, since ApplyEndGap
// computes it again from the flags.
EndGapFlags CVertexArray::ClassifyEndGap() const
{
    if (m_points.size() <= 2) return GapNone;
    if (Distance(m_points.front(), m_points.back()) < kCoincident) return GapCoincident;
    CVertex E;
    return Classify(E);
}

// Carries out the actions in a fixed order: find the target, drop, move, copy one end to the
// other, append. With guardShort, lists of two points or fewer stay as they are.
void CVertexArray::ApplyEndGap(EndGapFlags flags, bool guardShort)
{
    if (flags == GapNone) return;
    if (m_points.size() < 2 || (guardShort && m_points.size() <= 2)) return;

    // The gap point, from the points as they are before any action.
    bool haveE = true;
    CVertex E;
    // P0 and P1 refer into the list and may be used only before points are dropped below.
    const CVertex& P0 = m_points[0];
    const CVertex& P1 = m_points[1];
    if (flags & GapCoincident) {
        E = m_points.back();
        // An axis-parallel first segment stays axis-parallel.
        if (P0.x == P1.x) E.x = P0.x;
        if (P0.y == P1.y) E.y = P0.y;
    } else if (flags & (GapCrossing | GapParallel)) {
        // The flags decide the case, whatever the current points measure.
        GapGeometry g = Measure(m_points);
        // Classification may have happened earlier or been chosen by the caller, so the parameters
        // are computed afresh for the case that the flags name.
        g.parallel = !(flags & GapCrossing);
        SetParams(g);
        E = g.parallel ? ParallelTarget(g) : g.X;
    } else {
        // A move without a gap geometry has no target: the moves are skipped,
        // the other actions still apply.
        haveE = false;
    }

    // Drops come before moves, so the front and back that move are the surviving points and not
    // the ones being discarded.
    if ((flags & GapDropLast) && !m_points.empty()) m_points.pop_back();
    if ((flags & GapDropFirst) && !m_points.empty()) m_points.erase(m_points.begin());
    if (m_points.empty()) return;
    if (haveE && (flags & (GapMoveFirst | GapCoincident))) m_points.front() = E;
    if (haveE && (flags & (GapMoveLast | GapCoincident))) m_points.back() = E;
    // Copies the back as it is after any drop or move; in the crossing case with both parameters
    // high this is the former second-last point.
    if (flags & GapFirstToLast) m_points.front() = m_points.back();
    if (flags & GapLastToFirst) m_points.back() = m_points.front();

    if (flags & GapAppendFirst) {
        // The nested call passes only GapCoincident, which contains no append action, so it goes
        // one level deep at most.
        if (Distance(m_points.front(), m_points.back()) < kAppendSnap)
            ApplyEndGap(GapCoincident, guardShort);
        else
            m_points.push_back(m_points.front());
    }
}

void CVertexArray::CloseEndGap(EndGapFlags flags)
{
    ApplyEndGap(flags, true);
}

// Both paths return true; an empty list is reported only by the exception. Ends already within
// kCoincident are made equal, other gaps are classified and closed without the short-list guard.
bool CVertexArray::CloseContour()
{
    if (m_points.empty()) throw std::out_of_range("CVertexArray::CloseContour: empty list");
    if (EndGap() < kCoincident) {
        CloseEndGap(GapCoincident);
        return true;
    }
    CVertex E;
    ApplyEndGap(Classify(E), false);
    return true;
}

void CVertexArray::RemoveClosePoints(double tol)
{
    const std::size_t n = m_points.size();
    if (n < 3) return;
    std::vector<CVertex> kept;
    kept.reserve(n);
    // Distances are taken to the last retained point, not to the previous one, so a slow run of
    // tiny steps cannot vanish whole. With tol = 1 and x = 0, 0.6, 1.2, 1.8, the points 0 and 1.2
    // are retained, then 1.8 replaces 1.2. If all points lie within tol of the first, just the
    // last one remains.
    kept.push_back(m_points[0]);
    for (std::size_t i = 1; i < n; ++i)
        if (Distance(m_points[i], kept.back()) > tol) kept.push_back(m_points[i]);
    // The list keeps its end: the last point takes the place of the last
    // retained one when it was itself too close.
    if (kept.size() < n) kept.back() = m_points.back();
    kept.shrink_to_fit();
    m_points = std::move(kept);
}

namespace {

// M lies within tol of the line A-N, neither behind A nor beyond N's distance.
bool LiesOnChord(const CVertex& A, const CVertex& M, const CVertex& N, double tol)
{
    const CVektor u = M - A;
    const CVektor v = N - A;
    // The cross product test compares squared distance times vv, which avoids a root and a
    // division. When A and N coincide, vv is 0 and only an M at the same place passes, so the tip
    // of a spike that goes out and back is retained.
    const double vv = v.SquaredLength();
    return Dot(u, v) >= 0.0 && u.SquaredLength() <= vv && Cross(v, u).SquaredLength() <= tol * tol * vv;
}

// Drops the middle points that lie on the chord from the last kept point to
// their next neighbour; along chords, only while the points dropped before
// them since the last kept one do too.
void ThinCollinear(std::vector<CVertex>& points, double tol, bool alongChords)
{
    const std::size_t n = points.size();
    if (n < 3) return;
    std::vector<CVertex> kept;
    kept.reserve(n);
    kept.push_back(points[0]);
    std::size_t anchor = 0;
    for (std::size_t j = 1; j + 1 < n; ++j) {
        // Without alongChords only the newest point is checked, so a gentle curve can drift away
        // from points dropped earlier. Checking back to the anchor bounds that drift, at a cost
        // that grows with the length of the dropped run. The index never goes below 1, so the
        // unsigned countdown cannot wrap.
        const std::size_t firstChecked = alongChords ? anchor + 1 : j;
        bool drop = true;
        for (std::size_t k = j; k >= firstChecked && drop; --k)
            drop = LiesOnChord(points[anchor], points[k], points[j + 1], tol);
        if (!drop) {
            kept.push_back(points[j]);
            anchor = j;
        }
    }
    kept.push_back(points.back());
    kept.shrink_to_fit();
    points = std::move(kept);
}

} // namespace

void CVertexArray::RemoveCollinear(double tol)
{
    ThinCollinear(m_points, tol, false);
}

void CVertexArray::RemoveCollinearAlongChords(double tol)
{
    ThinCollinear(m_points, tol, true);
}

// Returns the index j of the first segment from point j to j + 1 with non-zero length, at or after
// start, or -1. A closed list wraps to segment 0, an open one does not; each segment is examined
// at most once.
int CVertexArray::NextNonZeroSegment(int start) const
{
    const int s = GetSize() - 1;
    if (s <= 0) return -1;
    const bool closed = EndGap() < kCoincident;
    int j = std::max(start, 0);
    for (int examined = 0; examined < s; ++examined, ++j) {
        if (j >= s) {
            if (!closed) return -1;
            j = 0;
        }
        if (SquaredDistance(m_points[static_cast<std::size_t>(j)], m_points[static_cast<std::size_t>(j) + 1]) > 0.0)
            return j;
    }
    return -1;
}

// Adds the signed XY turns between successive non-zero segments, left turns positive. A closed
// counterclockwise square has four turns of a quarter circle and gives 2 pi; a closed figure eight
// cancels to about 0.
double CVertexArray::TotalTurning() const
{
    if (m_points.size() <= 2) return 0.0;
    const int a = NextNonZeroSegment(0);
    if (a < 0) return 0.0;
    auto dir = [&](int i) { return m_points[static_cast<std::size_t>(i) + 1] - m_points[static_cast<std::size_t>(i)]; };
    double sum = 0.0;
    int b = a;
    // Each step moves to a later segment, so the walk ends within one round.
    for (std::size_t steps = 0; steps <= m_points.size(); ++steps) {
        const int d = NextNonZeroSegment(b + 1);
        if (d < 0) break;
        const CVektor db = dir(b), dd = dir(d);
        double turn = CVertex::AngleTo(db, dd);
        if (Cross(db, dd).z < 0.0) turn = -turn;
        sum += turn;
        // Checked after the turn is added, so the corner where a closed contour returns to its
        // first segment is counted too.
        if (d == a) break;
        b = d;
    }
    return std::fabs(sum) < 1e-10 ? 0.0 : sum;
}

double CVertexArray::SignedAreaXY() const
{
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < m_points.size(); ++i) {
        const CVertex& p = m_points[i];
        const CVertex& q = m_points[i + 1];
        // Each segment adds twice its trapezoid against the x axis, so a counterclockwise closed
        // contour comes out positive. No closing segment is added: the last point must repeat the
        // first for a true area.
        sum += (p.x - q.x) * (p.y + q.y);
    }
    return 0.5 * sum;
}

// Counts the points after index that stay in line with it on the given axis. The whole spread is
// limited to 1e-6, not each step, so slow drift ends the run; x values 5, 5, 5, 7 from index 0
// give 2.
int CVertexArray::RunLengthConst(int index, int axis) const
{
    const CVertex& S = (*this)[index];
    double lo = S[axis], hi = S[axis];
    int count = 0;
    for (int i = index + 1; i < GetSize(); ++i) {
        const CVertex& Q = m_points[static_cast<std::size_t>(i)];
        const CVertex& prev = m_points[static_cast<std::size_t>(i) - 1];
        if (count > 0 && Dot(prev - S, Q - prev) < 0.0) break;  // the run turns back
        lo = std::min(lo, Q[axis]);
        hi = std::max(hi, Q[axis]);
        if (hi - lo > 1e-6) break;
        ++count;
    }
    return count;
}

int CVertexArray::RunLengthConstX(int index) const
{
    return RunLengthConst(index, 0);
}

int CVertexArray::RunLengthConstY(int index) const
{
    return RunLengthConst(index, 1);
}

CVertexArray* CVertexArray::JoinAtNearestEnds(const CVertexArray& other, double tol) const
{
    if (m_points.empty() || other.m_points.empty())
        throw std::out_of_range("CVertexArray::JoinAtNearestEnds: empty list");
    const std::vector<CVertex>& a = m_points;
    const std::vector<CVertex>& b = other.m_points;
    const double d[4] = {Distance(a.back(), b.front()), Distance(a.back(), b.back()), Distance(a.front(), b.back()),
                         Distance(a.front(), b.front())};
    int pairing = 0;
    // The strict comparison lets the earlier pairing win a tie, so joining this list's end to the
    // other's start is preferred.
    for (int i = 1; i < 4; ++i)
        if (d[i] < d[pairing]) pairing = i;
    if (tol < d[pairing]) return nullptr;

    auto* out = new CVertexArray;
    std::vector<CVertex>& r = out->m_points;
    // One junction point is left out, so 3 and 4 points give 6. In each case it is this list's end
    // that goes and the other list's point that stays. The caller owns the result.
    r.reserve(a.size() + b.size() - 1);
    switch (pairing) {
    case 0:
        r.insert(r.end(), a.begin(), a.end() - 1);
        r.insert(r.end(), b.begin(), b.end());
        break;
    case 1:
        r.insert(r.end(), a.begin(), a.end() - 1);
        r.insert(r.end(), b.rbegin(), b.rend());
        break;
    case 2:
        r.insert(r.end(), b.begin(), b.end());
        r.insert(r.end(), a.begin() + 1, a.end());
        break;
    default:
        r.insert(r.end(), a.rbegin(), a.rend() - 1);
        r.insert(r.end(), b.begin(), b.end());
        break;
    }
    return out;
}

// Copies the points first to last and removes inner ones until every remaining turn goes the same
// way: left for side 2, right otherwise. Negative indices mean the list's start and end; last
// before first gives an empty list, not null. The caller owns the result.
CVertexArray* CVertexArray::ConvexChain(int side, int first, int last) const
{
    const int n = GetSize();
    if (n < 2) return nullptr;
    if (first < 0) first = 0;
    if (last < 0) last = n - 1;
    if (first >= n || last >= n) throw std::out_of_range("CVertexArray::ConvexChain: index outside the list");
    std::vector<CVertex> chain;
    if (last >= first) chain.assign(m_points.begin() + first, m_points.begin() + last + 1);
    const double s = side == 2 ? 1.0 : -1.0;
    bool removed = true;
    while (removed) {
        removed = false;
        for (std::size_t i = 1; i + 1 < chain.size(); ++i) {
            const CVertex& p = chain[i - 1];
            const CVertex& u = chain[i];
            const CVertex& q = chain[i + 1];
            const double t = s * ((u.x - p.x) * (q.y - u.y) - (u.y - p.y) * (q.x - u.x));
            // NaN fails both tests and stays; every removal shortens the chain.
            if (t <= 0.0) {
                // For side 2, (0, 0), (1, 1), (2, 0) gives t = -2, so the middle point goes;
                // collinear points go as well. The scan restarts because a removal changes the
                // turns at both neighbours.
                chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
                break;
            }
        }
    }
    return new CVertexArray(std::move(chain));
}

CVertexArray* ConvexEnvelope(const CVertexArray& points, int side, int first, int last)
{
    return points.ConvexChain(side, first, last);
}
