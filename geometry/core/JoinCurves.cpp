// Chaining of curve pieces.
//
// The pairwise mode is a closest-first matching of piece ends: take the
// closest two ends of different chains, link them, repeat while that
// distance is within the tolerance. Measuring all pairs after every join
// costs n^3 on a fine section (100,000 pieces), so the ends live in a k-d
// tree with alive counts and every end keeps a lazily refreshed nearest
// partner in a heap: a heap entry is a lower bound of its end's true nearest
// distance (ends only die and chains only grow, so distances only grow), and
// an entry whose pair is still valid when it comes out is the global minimum.
// Only after all links are known are the pieces of a chain joined, in a
// balanced order, so that a long contour is copied log n times, not n times.

#include "geometry/core/JoinCurves.h"

#include "geometry/core/CGeo.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <queue>
#include <set>
#include <utility>

namespace {

SCurveServices g_services;

// Mode and tolerance the pieces are joined with: plane sections (chaining
// mode 0) join plainly, the first piece's end being the joint; everything
// else meets at the midpoint of ends within the tolerance and bridges
// larger gaps by a straight segment.
int JoinModeFor(int chainMode) { return chainMode == 0 ? 0 : 2; }
constexpr double kJoinTolerance = 0.001;
// Ends of one chain closer than this make it a closed contour.
constexpr double kClosedGap = 1e-6;

// ---- pairwise mode ------------------------------------------------------------

// k-d tree over the piece ends; node id 2k is the start of piece k, 2k + 1
// its end. Ranges [lo, hi) are split at mid = (lo + hi) / 2, so every range
// is identified by its mid position.
class EndTree {
public:
    explicit EndTree(const std::vector<CVertex>& pts)
        : m_pts(pts), m_order(pts.size()), m_pos(pts.size()), m_alive(pts.size(), 0),
          m_axis(pts.size(), 0), m_nodeAlive(pts.size(), 1)
    {
        for (std::size_t i = 0; i < pts.size(); ++i)
            m_order[i] = static_cast<int>(i);
        Build(0, static_cast<int>(pts.size()));
        for (std::size_t i = 0; i < m_order.size(); ++i)
            m_pos[static_cast<std::size_t>(m_order[i])] = static_cast<int>(i);
    }

    bool IsAlive(int node) const { return m_nodeAlive[static_cast<std::size_t>(node)] != 0; }

    void Remove(int node)
    {
        if (!IsAlive(node))
            return;
        m_nodeAlive[static_cast<std::size_t>(node)] = 0;
        const int p = m_pos[static_cast<std::size_t>(node)];
        int lo = 0, hi = static_cast<int>(m_order.size());
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            --m_alive[static_cast<std::size_t>(mid)];
            if (p == mid)
                break;
            if (p < mid)
                hi = mid;
            else
                lo = mid + 1;
        }
    }

    // Tree nodes looked at by all searches so far.
    long long Visits() const { return m_visits; }

    // The nearest live end other than the two excluded within sqrt(maxD2)
    // (inclusive); ties go to the lower node id. -1 when there is none.
    int Nearest(const CVertex& q, int ex1, int ex2, double maxD2, double& d2Out) const
    {
        double best = maxD2;
        int bestId = -1;
        Search(0, static_cast<int>(m_order.size()), q, ex1, ex2, best, bestId);
        d2Out = best;
        return bestId;
    }

private:
    void Build(int lo, int hi)
    {
        if (lo >= hi)
            return;
        const int mid = lo + (hi - lo) / 2;
        m_alive[static_cast<std::size_t>(mid)] = hi - lo;
        // Split along the widest extent: sections are planar, so a fixed
        // x, y, z cycle would waste every third level.
        CVertex mn(DBL_MAX, DBL_MAX, DBL_MAX), mx(-DBL_MAX, -DBL_MAX, -DBL_MAX);
        for (int i = lo; i < hi; ++i) {
            const CVertex& p = m_pts[static_cast<std::size_t>(m_order[static_cast<std::size_t>(i)])];
            for (int a = 0; a < 3; ++a) {
                mn[a] = std::min(mn[a], p[a]);
                mx[a] = std::max(mx[a], p[a]);
            }
        }
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (mx[a] - mn[a] > mx[axis] - mn[axis])
                axis = a;
        m_axis[static_cast<std::size_t>(mid)] = static_cast<unsigned char>(axis);
        std::nth_element(m_order.begin() + lo, m_order.begin() + mid, m_order.begin() + hi,
                         [&](int a, int b) {
                             return m_pts[static_cast<std::size_t>(a)][axis] < m_pts[static_cast<std::size_t>(b)][axis];
                         });
        Build(lo, mid);
        Build(mid + 1, hi);
    }

    void Search(int lo, int hi, const CVertex& q, int ex1, int ex2, double& best, int& bestId) const
    {
        if (lo >= hi)
            return;
        const int mid = lo + (hi - lo) / 2;
        if (m_alive[static_cast<std::size_t>(mid)] <= 0)
            return;
        ++m_visits;
        const int id = m_order[static_cast<std::size_t>(mid)];
        const CVertex& p = m_pts[static_cast<std::size_t>(id)];
        if (IsAlive(id) && id != ex1 && id != ex2) {
            const double d2 = SquaredDistance(q, p);
            if (d2 < best || (d2 == best && (bestId < 0 || id < bestId))) {
                best = d2;
                bestId = id;
            }
        }
        const int axis = m_axis[static_cast<std::size_t>(mid)];
        const double diff = q[axis] - p[axis];
        if (diff < 0) {
            Search(lo, mid, q, ex1, ex2, best, bestId);
            if (diff * diff <= best)
                Search(mid + 1, hi, q, ex1, ex2, best, bestId);
        } else {
            Search(mid + 1, hi, q, ex1, ex2, best, bestId);
            if (diff * diff <= best)
                Search(lo, mid, q, ex1, ex2, best, bestId);
        }
    }

    const std::vector<CVertex>& m_pts;
    std::vector<int> m_order;
    std::vector<int> m_pos;
    std::vector<int> m_alive;
    std::vector<unsigned char> m_axis;
    std::vector<unsigned char> m_nodeAlive;
    mutable long long m_visits = 0;
};

struct Candidate {
    double d2;
    int a;
    int b;
    // Closest first; equal distances in a fixed order of the ends.
    bool operator>(const Candidate& o) const
    {
        if (d2 != o.d2)
            return d2 > o.d2;
        const auto k = std::minmax(a, b), ok = std::minmax(o.a, o.b);
        if (k != ok)
            return k > ok;
        return a > o.a;
    }
};

inline int PieceOf(int node) { return node >> 1; }
inline bool IsEndNode(int node) { return (node & 1) != 0; }
inline int StartNode(int piece) { return 2 * piece; }
inline int EndNode(int piece) { return 2 * piece + 1; }

// Joins the pieces of one chain (owned, already oriented) in a balanced
// order. A join that the curve code refuses leaves the two sides as
// separate curves.
std::vector<CGeo*> JoinBalanced(CGeo* const* seq, std::size_t count, int joinMode)
{
    if (count == 1)
        return {seq[0]};
    const std::size_t half = count / 2;
    std::vector<CGeo*> left = JoinBalanced(seq, half, joinMode);
    std::vector<CGeo*> right = JoinBalanced(seq + half, count - half, joinMode);
    if (CGeo* joined = JoinTwoCurves(left.back(), right.front(), joinMode, kJoinTolerance)) {
        delete left.back();
        delete right.front();
        left.back() = joined;
        left.insert(left.end(), right.begin() + 1, right.end());
    } else {
        left.insert(left.end(), right.begin(), right.end());
    }
    return left;
}

// Where a closed contour of exactly meeting pieces starts when its pieces
// are joined one pair at a time, closest pair first and ties to the
// lowest-placed pair: every joint is a tie, so the lowest-placed piece k
// takes, again and again, whichever of its two neighbours in the contour
// is placed lower, and the piece left for last is joined behind it. The
// contour thus starts right after that last piece. seq runs in k's
// direction; it is rotated to start there.
void RotateToClosingJoint(std::deque<std::pair<int, bool>>& seq, int k, const std::vector<CGeo*>& pieces)
{
    const int m = static_cast<int>(seq.size());
    int at = 0;
    while (seq[static_cast<std::size_t>(at)].first != k)
        ++at;
    // Points meet everything at once; keep the plain order for them.
    for (const auto& [piece, rev] : seq)
        if (pieces[static_cast<std::size_t>(piece)]->IsVertex())
            return;
    int before = (at + m - 1) % m;
    int after = (at + 1) % m;
    for (int merged = 1; merged < m - 1; ++merged) {
        if (seq[static_cast<std::size_t>(after)].first < seq[static_cast<std::size_t>(before)].first)
            after = (after + 1) % m;
        else
            before = (before + m - 1) % m;
    }
    // before == after: the last piece.
    const int start = (after + 1) % m;
    std::rotate(seq.begin(), seq.begin() + start, seq.end());
}

void ChainClosest(std::vector<CGeo*>& pieces, double tolerance, int joinMode)
{
    const int n = static_cast<int>(pieces.size());
    if (n < 2 || !(tolerance >= 0.0))
        return;
    const double maxD2 = tolerance * tolerance;

    std::vector<CVertex> pts(static_cast<std::size_t>(2 * n));
    for (int k = 0; k < n; ++k) {
        pts[static_cast<std::size_t>(StartNode(k))] = pieces[static_cast<std::size_t>(k)]->GetStartPoint();
        pts[static_cast<std::size_t>(EndNode(k))] = pieces[static_cast<std::size_t>(k)]->GetEndPoint();
    }
    // partner: the other outer end of the chain a node belongs to.
    std::vector<int> partner(pts.size()), link(pts.size(), -1);
    for (int k = 0; k < n; ++k) {
        partner[static_cast<std::size_t>(StartNode(k))] = EndNode(k);
        partner[static_cast<std::size_t>(EndNode(k))] = StartNode(k);
    }

    EndTree tree(pts);
    // A closed contour takes no further link: bridging it to another piece,
    // however near, would run the contour into that piece and back.
    const auto retireIfClosed = [&](int a, int b) {
        const double gap2 = SquaredDistance(pts[static_cast<std::size_t>(a)], pts[static_cast<std::size_t>(b)]);
        if (gap2 < kClosedGap * kClosedGap) {
            tree.Remove(a);
            tree.Remove(b);
        }
    };
    for (int k = 0; k < n; ++k)
        if (!pieces[static_cast<std::size_t>(k)]->IsVertex())
            retireIfClosed(StartNode(k), EndNode(k));
    std::priority_queue<Candidate, std::vector<Candidate>, std::greater<Candidate>> heap;
    auto refresh = [&](int a) {
        double d2 = 0;
        const int b = tree.Nearest(pts[static_cast<std::size_t>(a)], a, partner[static_cast<std::size_t>(a)], maxD2, d2);
        if (b >= 0)
            heap.push({d2, a, b});
    };
    for (int a = 0; a < 2 * n; ++a)
        refresh(a);

    // Many ends in one spot (copies of one curve in a hostile file) make
    // every search visit all of them, and every link there outdates the
    // candidates of all the others: the matching would take n^3 steps. Real
    // pieces need far fewer visits than this bound; past it the links found
    // so far are joined and the other pieces stay as they are.
    const double nodes = static_cast<double>(pts.size());
    const double visitBudget = 1e7 + 128.0 * nodes * (1.0 + std::log2(nodes));
    while (!heap.empty() && static_cast<double>(tree.Visits()) <= visitBudget) {
        const Candidate c = heap.top();
        heap.pop();
        if (!tree.IsAlive(c.a))
            continue;
        if (!tree.IsAlive(c.b) || partner[static_cast<std::size_t>(c.a)] == c.b) {
            refresh(c.a);
            continue;
        }
        link[static_cast<std::size_t>(c.a)] = c.b;
        link[static_cast<std::size_t>(c.b)] = c.a;
        tree.Remove(c.a);
        tree.Remove(c.b);
        const int pa = partner[static_cast<std::size_t>(c.a)], pb = partner[static_cast<std::size_t>(c.b)];
        partner[static_cast<std::size_t>(pa)] = pb;
        partner[static_cast<std::size_t>(pb)] = pa;
        retireIfClosed(pa, pb);
    }

    // Walk every chain from its lowest-placed piece, which keeps its
    // direction; the chain takes that piece's place in the list.
    std::vector<char> visited(static_cast<std::size_t>(n), 0);
    std::vector<CGeo*> result;
    result.reserve(static_cast<std::size_t>(n));
    std::deque<std::pair<int, bool>> seq;
    std::vector<CGeo*> oriented;
    for (int k = 0; k < n; ++k) {
        if (visited[static_cast<std::size_t>(k)])
            continue;
        visited[static_cast<std::size_t>(k)] = 1;
        int entry = StartNode(k), exit = EndNode(k);
        // A point has no direction: let the chain run on from it.
        if (pieces[static_cast<std::size_t>(k)]->IsVertex() && link[static_cast<std::size_t>(exit)] < 0)
            std::swap(entry, exit);
        if (link[static_cast<std::size_t>(entry)] < 0 && link[static_cast<std::size_t>(exit)] < 0) {
            result.push_back(pieces[static_cast<std::size_t>(k)]);
            continue;
        }
        seq.clear();
        seq.emplace_back(k, false);
        for (int x = link[static_cast<std::size_t>(exit)]; x >= 0;) {
            const int m = PieceOf(x);
            if (visited[static_cast<std::size_t>(m)])
                break;
            visited[static_cast<std::size_t>(m)] = 1;
            const bool rev = IsEndNode(x);
            seq.emplace_back(m, rev);
            x = link[static_cast<std::size_t>(rev ? StartNode(m) : EndNode(m))];
        }
        for (int x = link[static_cast<std::size_t>(entry)]; x >= 0;) {
            const int m = PieceOf(x);
            if (visited[static_cast<std::size_t>(m)])
                break;
            visited[static_cast<std::size_t>(m)] = 1;
            const bool rev = !IsEndNode(x);
            seq.emplace_front(m, rev);
            x = link[static_cast<std::size_t>(rev ? EndNode(m) : StartNode(m))];
        }
        // A closed contour of exactly meeting pieces has no widest joint to
        // stay open; it opens where joining piece by piece leaves it.
        {
            const auto& f = seq.front();
            const auto& l = seq.back();
            const CVertex& first = pts[static_cast<std::size_t>(f.second ? EndNode(f.first) : StartNode(f.first))];
            const CVertex& last = pts[static_cast<std::size_t>(l.second ? StartNode(l.first) : EndNode(l.first))];
            if (seq.size() > 1 && SquaredDistance(first, last) == 0.0)
                RotateToClosingJoint(seq, k, pieces);
        }
        oriented.clear();
        for (const auto& [m, rev] : seq) {
            CGeo* piece = pieces[static_cast<std::size_t>(m)];
            if (rev)
                piece->Reverse();
            oriented.push_back(piece);
        }
        std::vector<CGeo*> joined = JoinBalanced(oriented.data(), oriented.size(), joinMode);
        result.insert(result.end(), joined.begin(), joined.end());
    }
    pieces.swap(result);
}

// ---- neighbour mode -------------------------------------------------------------

void ChainNeighbours(std::vector<CGeo*>& pieces, double tolerance, int joinMode)
{
    // Pairs the curve code refused to join; skipping them keeps the scan
    // from taking the same pair forever.
    std::set<std::pair<const CGeo*, const CGeo*>> refused;
    while (pieces.size() >= 2) {
        const std::size_t n = pieces.size();
        std::size_t best = n;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t next = (i + 1) % n;
            if (refused.count({pieces[i], pieces[next]}))
                continue;
            const double gap = Distance(pieces[i]->GetEndPoint(), pieces[next]->GetStartPoint());
            const double back = n > 2 ? Distance(pieces[next]->GetEndPoint(), pieces[i]->GetStartPoint())
                                      : std::numeric_limits<double>::infinity();
            if (gap < tolerance && back > tolerance) {
                best = i;
                if (gap == 0.0)
                    break;
            }
        }
        if (best == n)
            return;
        const std::size_t next = (best + 1) % n;
        CGeo* joined = JoinTwoCurves(pieces[best], pieces[next], joinMode, kJoinTolerance);
        if (!joined) {
            refused.insert({pieces[best], pieces[next]});
            continue;
        }
        delete pieces[best];
        delete pieces[next];
        pieces[best] = joined;
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(next));
    }
}

} // namespace

void SetCurveServices(const SCurveServices& services) { g_services = services; }
const SCurveServices& GetCurveServices() { return g_services; }
void SetCurveJoinFunction(CurveJoinFunction fn) { g_services.join = fn; }
CurveJoinFunction GetCurveJoinFunction() { return g_services.join; }

CGeo* JoinTwoCurves(const CGeo* first, const CGeo* second, int mode, double tolerance)
{
    if (!first || !second || !g_services.join)
        return nullptr;
    return g_services.join(first, second, mode, tolerance);
}

void ChainCurves(std::vector<CGeo*>& pieces, int mode, double tolerance)
{
    pieces.erase(std::remove(pieces.begin(), pieces.end(), nullptr), pieces.end());
    const int joinMode = JoinModeFor(mode);
    switch (mode) {
    case 5:
        ChainNeighbours(pieces, tolerance, joinMode);
        break;
    case 6:
        ChainNeighbours(pieces, tolerance, joinMode);
        ChainClosest(pieces, 1000.0, joinMode);
        break;
    default:
        ChainClosest(pieces, tolerance, joinMode);
        break;
    }
}
