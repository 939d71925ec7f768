#include "geometry/core/HatchLines.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/core/NaNOrder.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <memory>
#include <stdexcept>

KS_IMPLEMENT_DYNAMIC(CKantenArray, CObject)

namespace {

// Deeper trees gain nothing on real outlines; the limits keep a pathological
// one (many long edges through one spot, each split shaving off one edge)
// from recursing and copying without bound.
constexpr int kMaxTreeDepth = 48;
constexpr std::size_t kRecordBudgetPerEdge = 32;
// A point this close to an edge lies on the outline.
constexpr double kOnOutline = 1e-9;
// More lines than this is no hatch but a fill; refuse rather than run for hours.
constexpr double kMaxHatchLines = 1e6;

double Cross2(const CVertex& a, const CVertex& b)
{
    return a.x * b.y - a.y * b.x;
}

double Dot2(const CVertex& a, const CVertex& b)
{
    return a.x * b.x + a.y * b.y;
}

bool RangesOverlap(double a0, double a1, double b0, double b1, double slack)
{
    return std::max(std::min(a0, a1), std::min(b0, b1)) <=
           std::min(std::max(a0, a1), std::max(b0, b1)) + slack;
}

// Whether the boxes of the segments a0-a1 and b0-b1 meet, or come within
// slack of each other.
bool BoxesOverlap(const CVertex& a0, const CVertex& a1, const CVertex& b0, const CVertex& b1,
                  double slack = 0.0)
{
    return RangesOverlap(a0.x, a1.x, b0.x, b1.x, slack) && RangesOverlap(a0.y, a1.y, b0.y, b1.y, slack);
}

// X lies between the two ends of the edge (on its line, as used).
bool Between(const CVertex& x, const CKante& e)
{
    return Dot2(e.edgeStart - x, e.edgeEnd - x) <= 0.0;
}

// The point of the whole segment k where its coordinate on axis equals v.
CVertex CutPoint(const CKante& k, int axis, double v)
{
    const int o = 1 - axis;
    CVertex s;
    s[axis] = v;
    s[o] = k.edgeStart[o] + (k.edgeEnd[o] - k.edgeStart[o]) * (v - k.edgeStart[axis]) /
                                (k.edgeEnd[axis] - k.edgeStart[axis]);
    s.z = 0.0;
    return s;
}

double UpperMedian(std::vector<double>& values)
{
    if (values.empty())
        return 0.0;
    const std::size_t m = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + m, values.end(), AscendingNaNLast);
    return values[m];
}

struct SideSizes {
    std::size_t lower = 0, upper = 0;
    std::size_t Larger() const { return std::max(lower, upper); }
    std::size_t Sum() const { return lower + upper; }
};

SideSizes CountSides(const std::vector<uint8_t>& classes)
{
    SideSizes s;
    for (uint8_t c : classes) {
        if (c != 1)
            ++s.lower;
        if (c != 0)
            ++s.upper;
    }
    return s;
}

EdgeTreeNode* BuildNode(EdgeTreeNode* node, CKantenArray* edges, int depth, std::size_t& budget)
{
    const std::size_t m = edges->GetSize();
    if (m == 0 || depth >= kMaxTreeDepth || budget < m) {
        node->edges = edges;
        return node;
    }
    double xs = 0.0, ys = 0.0;
    edges->MedianSplitValues(xs, ys);
    std::vector<uint8_t> cx = edges->ClassifyAgainstPlane(0, xs);
    std::vector<uint8_t> cy = edges->ClassifyAgainstPlane(1, ys);
    const SideSizes sx = CountSides(cx), sy = CountSides(cy);
    const bool useY = sy.Larger() < sx.Larger() || (sy.Larger() == sx.Larger() && sy.Sum() < sx.Sum());
    const SideSizes& chosen = useY ? sy : sx;
    if (chosen.Larger() >= m) {
        node->edges = edges;
        return node;
    }
    budget -= std::min(budget, chosen.Sum());
    node->axis = useY ? 1 : 0;
    node->split = useY ? ys : xs;
    std::unique_ptr<CKantenArray> lower(new CKantenArray), upper(new CKantenArray);
    lower->Reserve(chosen.lower);
    upper->Reserve(chosen.upper);
    edges->SplitByPlane(node->axis, node->split, useY ? cy : cx, *lower, *upper);
    delete edges;
    node->lower = new EdgeTreeNode;
    BuildNode(node->lower, lower.release(), depth + 1, budget);
    node->upper = new EdgeTreeNode;
    BuildNode(node->upper, upper.release(), depth + 1, budget);
    return node;
}

// Runs a query down the tree. A part that straddles a split is cut there and
// handed on near side first, the far side asked through a callable only when
// combine needs it. A part that lies on the split line, or ends on it (within
// rounding), meets edges of both cells there (an edge that only ends on the
// line is kept on its own side alone), so both cells are asked with the whole
// part and the answers merged by both.
template <class Leaf, class Combine, class Both>
auto Descend(const EdgeTreeNode* node, const CKante& q, Leaf&& leaf, Combine&& combine, Both&& both)
    -> decltype(leaf(node, q))
{
    if (node->edges || !node->lower || !node->upper)
        return leaf(node, q);
    const int a = node->axis;
    const double v = node->split;
    const double q0 = q.partStart[a], q1 = q.partEnd[a];
    if ((q0 < v && v < q1) || (q1 < v && v < q0)) {
        const CVertex s = CutPoint(q, a, v);
        CKante first = q, second = q;
        first.partEnd = s;
        second.partStart = s;
        const bool forward = q.edgeEnd[a] - q.edgeStart[a] > 0.0;
        const EdgeTreeNode* near = forward ? node->lower : node->upper;
        const EdgeTreeNode* far = forward ? node->upper : node->lower;
        return combine(Descend(near, first, leaf, combine, both),
                       [&] { return Descend(far, second, leaf, combine, both); });
    }
    // The ends of a part cut at an earlier split are interpolated: one meant
    // to lie on this split line may miss it by a rounding error.
    const double slack = 1e-9 * (std::fabs(q.edgeEnd.x - q.edgeStart.x) +
                                 std::fabs(q.edgeEnd.y - q.edgeStart.y) + std::fabs(v));
    if (std::min(q0, q1) <= v + slack && std::max(q0, q1) >= v - slack)
        return both(Descend(node->lower, q, leaf, combine, both),
                    [&] { return Descend(node->upper, q, leaf, combine, both); });
    if (q0 > v && q1 > v)
        return Descend(node->upper, q, leaf, combine, both);
    return Descend(node->lower, q, leaf, combine, both);
}

// Calls visit with the edge list of every leaf whose cell meets the box
// [lo, hi] (bounds included).
template <class Visit>
void VisitCells(const EdgeTreeNode* node, const double lo[2], const double hi[2], Visit&& visit)
{
    if (node->edges || !node->lower || !node->upper) {
        if (node->edges)
            visit(*node->edges);
        return;
    }
    if (lo[node->axis] <= node->split)
        VisitCells(node->lower, lo, hi, visit);
    if (hi[node->axis] >= node->split)
        VisitCells(node->upper, lo, hi, visit);
}

// Whether a and b lie strictly on the same side of the line along d. A query
// part cut at a cell boundary starts or ends on a point worked out by
// interpolation, which can miss the line of the edge it crosses there by a
// rounding error and so hide the crossing: an end within 1e-9 of the line
// counts as lying on it.
bool OnSameSide(const CVektor& d, const CVektor& a, const CVektor& b)
{
    const double slack = 1e-9 * std::hypot(d.x, d.y);
    const double sa = Cross2(d, a), sb = Cross2(d, b);
    return std::fabs(sa) > slack && std::fabs(sb) > slack && sa * sb > 0.0;
}

// Whether two segments along dq and de, with den = dq x de, meet at an angle
// from which their crossing can be worked out. Below an angle of 1e-10 the
// crossing's place along the segments is lost in rounding (a hatch line at
// 45 degrees along an edge from (0, 0) to (1, 1) put it 0.06 before the
// outline): such segments count as lying along each other.
bool Crossing(double den, const CVektor& dq, const CVektor& de)
{
    return std::fabs(den) > std::max(1e-15, 1e-10 * std::hypot(dq.x, dq.y) * std::hypot(de.x, de.y));
}

double LeafFirstCrossing(const EdgeTreeNode* leaf, const CKante& q)
{
    double best = 2.0;
    if (!leaf->edges)
        return best;
    const CVektor dq = q.edgeEnd - q.edgeStart;
    const double queryLength = std::fabs(dq.x) + std::fabs(dq.y);
    for (std::size_t i = 0; i < leaf->edges->GetSize(); ++i) {
        const CKante& e = (*leaf->edges)[i];
        const CVektor de = e.edgeEnd - e.edgeStart;
        // Parts cut at cell boundaries end on interpolated points: where the
        // query passes through a vertex on a boundary, its part and the
        // edge's may miss each other by a rounding error. The side tests
        // below decide; the boxes only sort out what lies clearly apart.
        const double slack = 1e-9 * (queryLength + std::fabs(de.x) + std::fabs(de.y));
        if (!BoxesOverlap(q.partStart, q.partEnd, e.partStart, e.partEnd, slack))
            continue;
        if (OnSameSide(de, q.partStart - e.edgeStart, q.partEnd - e.edgeStart))
            continue;
        // An edge ending a rounding error off the query's line (a hatch line
        // through a vertex at 45 degrees) still meets it there.
        if (OnSameSide(dq, e.edgeStart - q.edgeStart, e.edgeEnd - q.edgeStart))
            continue;
        const double den = Cross2(dq, de);
        double t;
        if (Crossing(den, dq, de))
            t = Cross2(de, q.edgeStart - e.edgeStart) / den;
        else
            t = Between(q.edgeStart, e) || Between(q.edgeEnd, e) ? 1.0 : 2.0;
        // Behind the start is no crossing of this query: with the slack above
        // an edge at a shallow angle could hand back the crossing just left.
        if (t >= 0.0 && t < best)
            best = t;
    }
    return best;
}

int LeafAnyCrossing(const EdgeTreeNode* leaf, const CKante& q)
{
    if (!leaf->edges)
        return 0;
    const CVektor dq = q.edgeEnd - q.edgeStart;
    for (std::size_t i = 0; i < leaf->edges->GetSize(); ++i) {
        const CKante& e = (*leaf->edges)[i];
        if (!BoxesOverlap(q.edgeStart, q.edgeEnd, e.edgeStart, e.edgeEnd))
            continue;
        const CVektor de = e.edgeEnd - e.edgeStart;
        if (OnSameSide(de, q.edgeStart - e.edgeStart, q.edgeEnd - e.edgeStart))
            continue;
        if (OnSameSide(dq, e.edgeStart - q.edgeStart, e.edgeEnd - q.edgeStart))
            continue;
        const double den = Cross2(dq, de);
        if (Crossing(den, dq, de)) {
            if (Cross2(de, q.edgeStart - e.edgeStart) / den < 1.5)
                return 1;
        } else if (Between(q.edgeStart, e) || Between(q.edgeEnd, e)) {
            return 1;
        }
    }
    return 0;
}

// Lexicographic order of coordinate keys (sorted runs hold equal keys).
template <std::size_t N> bool KeyLess(const std::array<double, N>& l, const std::array<double, N>& r)
{
    return std::lexicographical_compare(l.begin(), l.end(), r.begin(), r.end(), AscendingNaNLast);
}

struct TreeDeleter {
    void operator()(EdgeTreeNode* t) const { DeleteEdgeTree(t); }
};

} // namespace

const CKante& CKantenArray::GetAt(std::size_t i) const
{
    if (i >= m_edges.size())
        throw std::invalid_argument("CKantenArray: index outside the array");
    return m_edges[i];
}

void CKantenArray::SetAt(std::size_t i, const CKante& k)
{
    if (i >= m_edges.size())
        throw std::invalid_argument("CKantenArray: index outside the array");
    m_edges[i] = k;
}

void CKantenArray::MedianSplitValues(double& x, double& y) const
{
    std::vector<double> xs, ys;
    xs.reserve(2 * m_edges.size());
    ys.reserve(2 * m_edges.size());
    for (const CKante& k : m_edges) {
        xs.push_back(k.partStart.x);
        xs.push_back(k.partEnd.x);
        ys.push_back(k.partStart.y);
        ys.push_back(k.partEnd.y);
    }
    x = UpperMedian(xs);
    y = UpperMedian(ys);
}

std::vector<uint8_t> CKantenArray::ClassifyAgainstPlane(int axis, double v) const
{
    std::vector<uint8_t> classes;
    classes.reserve(m_edges.size());
    for (const CKante& k : m_edges) {
        const double c0 = k.partStart[axis], c1 = k.partEnd[axis];
        uint8_t c;
        if (c0 < v)
            c = c1 <= v ? 0 : 2;
        else if (c0 > v)
            c = c1 >= v ? 1 : 2;
        else
            c = c1 < v ? 0 : (c1 > v ? 1 : 2);
        classes.push_back(c);
    }
    return classes;
}

void CKantenArray::SplitByPlane(int axis, double v, const std::vector<uint8_t>& classes, CKantenArray& lower,
                                CKantenArray& upper) const
{
    const std::size_t n = std::min(classes.size(), m_edges.size());
    for (std::size_t i = 0; i < n; ++i) {
        const CKante& k = m_edges[i];
        if (classes[i] == 0) {
            lower.Add(k);
        } else if (classes[i] == 1) {
            upper.Add(k);
        } else if (k.partStart[axis] == v && k.partEnd[axis] == v) {
            lower.Add(k);
            upper.Add(k);
        } else {
            const CVertex s = CutPoint(k, axis, v);
            CKante first = k, second = k;
            first.partEnd = s;
            second.partStart = s;
            if (k.edgeEnd[axis] - k.edgeStart[axis] > 0.0) {
                lower.Add(first);
                upper.Add(second);
            } else {
                upper.Add(first);
                lower.Add(second);
            }
        }
    }
}

EdgeTreeNode* BuildEdgeTree(const CVertex* points, std::size_t count)
{
    std::unique_ptr<CKantenArray> edges(new CKantenArray);
    if (count >= 2) {
        edges->Reserve(count - 1);
        for (std::size_t i = 0; i + 1 < count; ++i)
            edges->Add(CKante(points[i], points[i + 1]));
    }
    std::unique_ptr<EdgeTreeNode, TreeDeleter> root(new EdgeTreeNode);
    BuildEdgeTreeNode(root.get(), edges.release());
    return root.release();
}

EdgeTreeNode* BuildEdgeTreeNode(EdgeTreeNode* node, CKantenArray* edges)
{
    std::size_t budget = kRecordBudgetPerEdge * edges->GetSize() + 1024;
    return BuildNode(node, edges, 0, budget);
}

void DeleteEdgeTree(EdgeTreeNode* tree)
{
    if (!tree)
        return;
    DeleteEdgeTree(tree->lower);
    DeleteEdgeTree(tree->upper);
    delete tree->edges;
    delete tree;
}

double EdgeTreeFirstCrossing(const EdgeTreeNode* tree, const CKante& query)
{
    if (!tree)
        return 2.0;
    // The near side of a split is searched first; the far side only when the
    // near side has no crossing before its end. An edge running along the
    // query answers 1.0 wherever it lies, so from the near side that is no
    // crossing yet: a real one on the far side comes first. Otherwise a hatch
    // line along an outline edge ran on to the line's end, past the outline,
    // whenever that edge sat in a different cell from the next crossing.
    return Descend(
        tree, query, LeafFirstCrossing,
        [](double nearResult, auto farSide) {
            return nearResult < 1.0 ? nearResult : std::min(nearResult, farSide());
        },
        [](double lowerResult, auto upperSide) { return std::min(lowerResult, upperSide()); });
}

int EdgeTreeAnyCrossing(const EdgeTreeNode* tree, const CKante& query)
{
    if (!tree)
        return 0;
    const auto either = [](int firstResult, auto secondSide) { return firstResult ? 1 : secondSide(); };
    return Descend(tree, query, LeafAnyCrossing, either, either);
}

int EdgeTreeInsideTest(const EdgeTreeNode* tree, const CVertex& p, const CVertex& k, const CVertex& lowerCorner)
{
    // The ray leaves through the nearest side of the box: along axis, towards
    // larger values when up. It runs on without end, so a box that does not
    // hold the outline only costs time, never a wrong count.
    int axis = 0;
    bool up = true;
    double dist = std::fabs(p.x - k.x);
    const auto consider = [&](int a, bool u, double d) {
        if (d < dist) {
            dist = d;
            axis = a;
            up = u;
        }
    };
    consider(0, false, std::fabs(p.x - lowerCorner.x));
    consider(1, true, std::fabs(p.y - k.y));
    consider(1, false, std::fabs(p.y - lowerCorner.y));
    if (!tree)
        return -1;
    const int o = 1 - axis;
    double lo[2] = {p.x - kOnOutline, p.y - kOnOutline};
    double hi[2] = {p.x + kOnOutline, p.y + kOnOutline};
    (up ? hi : lo)[axis] = up ? HUGE_VAL : -HUGE_VAL;

    // A ray through a vertex must count it once where the outline passes
    // through the ray there and not at all (or twice) where it only touches
    // the ray: an edge counts when its ends lie on different sides of the
    // ray's line, an end on the line counting as below it.
    struct SHit {
        const CKante* edge;
        bool onEdge;
        bool crosses;
    };
    std::vector<SHit> hits;
    // Every whole edge once with the number of times the outline holds it:
    // an edge cut into parts, or lying on a split line, reaches several
    // cells, but one cell holds as many copies of a part as the outline
    // holds of the edge.
    struct SEdgeCount {
        std::array<double, 4> key;
        int copies;
        bool onEdge;
        bool crosses;
    };
    std::vector<SEdgeCount> edges;
    const auto partKey = [](const CKante& e) {
        return std::array<double, 8>{e.edgeStart.x, e.edgeStart.y, e.edgeEnd.x, e.edgeEnd.y,
                                     e.partStart.x, e.partStart.y, e.partEnd.x, e.partEnd.y};
    };
    VisitCells(tree, lo, hi, [&](const CKantenArray& cell) {
        hits.clear();
        for (std::size_t i = 0; i < cell.GetSize(); ++i) {
            const CKante& e = cell[i];
            const CVertex& a = e.edgeStart;
            const CVertex& b = e.edgeEnd;
            const double ex = b.x - a.x, ey = b.y - a.y;
            const double length2 = ex * ex + ey * ey;
            const double t =
                length2 > 0.0 ? std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / length2, 0.0, 1.0) : 0.0;
            const bool onEdge = std::hypot(a.x + t * ex - p.x, a.y + t * ey - p.y) <= kOnOutline;
            bool crosses = false;
            if ((a[o] > p[o]) != (b[o] > p[o])) {
                const double c = a[axis] + (p[o] - a[o]) * (b[axis] - a[axis]) / (b[o] - a[o]);
                crosses = up ? p[axis] < c : p[axis] > c;
            }
            if (onEdge || crosses)
                hits.push_back({&e, onEdge, crosses});
        }
        std::sort(hits.begin(), hits.end(),
                  [&](const SHit& l, const SHit& r) { return KeyLess(partKey(*l.edge), partKey(*r.edge)); });
        for (std::size_t i = 0; i < hits.size();) {
            std::size_t j = i + 1;
            while (j < hits.size() && !KeyLess(partKey(*hits[i].edge), partKey(*hits[j].edge)))
                ++j;
            const CKante& e = *hits[i].edge;
            edges.push_back({{e.edgeStart.x, e.edgeStart.y, e.edgeEnd.x, e.edgeEnd.y},
                             static_cast<int>(j - i),
                             hits[i].onEdge,
                             hits[i].crosses});
            i = j;
        }
    });
    std::sort(edges.begin(), edges.end(),
              [](const SEdgeCount& l, const SEdgeCount& r) { return KeyLess(l.key, r.key); });
    int crossings = 0;
    for (std::size_t i = 0; i < edges.size();) {
        int copies = edges[i].copies;
        std::size_t j = i + 1;
        for (; j < edges.size() && !KeyLess(edges[i].key, edges[j].key); ++j)
            copies = std::max(copies, edges[j].copies);
        if (edges[i].onEdge)
            return 0;
        if (edges[i].crosses)
            crossings += copies;
        i = j;
    }
    return crossings % 2 ? 1 : -1;
}

std::vector<CVertex> HatchContourPoints(const CVertex* points, std::size_t count, const CVertex& reference,
                                        double angle, double spacing)
{
    std::vector<CVertex> result;
    if (count == 0 || !(spacing > 0.0) || !std::isfinite(angle))
        return result;
    CVektor d(std::cos(angle), std::sin(angle), 0.0);
    if (std::fabs(d.x) < 1e-12)
        d.x = 0.0;
    if (std::fabs(d.y) < 1e-12)
        d.y = 0.0;
    const CVektor n(-d.y, d.x, 0.0);

    double xmin = DBL_MAX, xmax = -DBL_MAX, ymin = DBL_MAX, ymax = -DBL_MAX;
    for (std::size_t i = 0; i < count; ++i) {
        xmin = std::min(xmin, points[i].x);
        xmax = std::max(xmax, points[i].x);
        ymin = std::min(ymin, points[i].y);
        ymax = std::max(ymax, points[i].y);
    }
    const CVertex corners[4] = {{xmin, ymin, 0}, {xmax, ymin, 0}, {xmax, ymax, 0}, {xmin, ymax, 0}};
    double loN = DBL_MAX, hiN = -DBL_MAX, loD = DBL_MAX, hiD = -DBL_MAX;
    for (const CVertex& c : corners) {
        loN = std::min(loN, Dot2(c, n));
        hiN = std::max(hiN, Dot2(c, n));
        loD = std::min(loD, Dot2(c, d));
        hiD = std::max(hiD, Dot2(c, d));
    }
    const double rn = Dot2(reference, n), rd = Dot2(reference, d);
    const double first = std::ceil((loN - rn) / spacing);
    const double last = std::ceil((hiN - rn) / spacing);
    if (!std::isfinite(first) || !std::isfinite(last) || !std::isfinite(loD) || !std::isfinite(hiD) ||
        last - first > kMaxHatchLines || std::fabs(first) > 0x1p53 || std::fabs(last) > 0x1p53)
        return result;
    const int64_t i0 = static_cast<int64_t>(first), i1 = static_cast<int64_t>(last);

    std::unique_ptr<EdgeTreeNode, TreeDeleter> tree(BuildEdgeTree(points, count));
    const CVertex upperCorner(xmax, ymax, 0.0), lowerCorner(xmin, ymin, 0.0);
    const int maxSteps = static_cast<int>(std::min<std::size_t>(count, 1u << 28)) * 2 + 16;
    for (int64_t i = i0; i < i1; ++i) {
        const double off = static_cast<double>(i) * spacing;
        const CVertex base = reference + off * n;
        const CVertex l0 = base + (loD - rd - 1.0) * d;
        const CVertex l1 = base + (hiD - rd + 1.0) * d;
        CVertex c = l0, y;
        bool inside = false;
        for (int step = 0; step < maxSteps; ++step) {
            const CKante q(c, l1);
            if (EdgeTreeAnyCrossing(tree.get(), q) == 0 &&
                EdgeTreeInsideTest(tree.get(), c, upperCorner, lowerCorner) != 0)
                break;
            const double t = EdgeTreeFirstCrossing(tree.get(), q);
            if (t > 1.5)
                break;
            const CVertex x = LerpPoint(c, l1, t);
            // Counting crossings alone goes wrong where the line only touches
            // the outline at a vertex (the tip of a notch or a spike counts as
            // one crossing): the outline is asked which side the middle of the
            // piece since the last crossing lies on, and the count decides
            // only where that middle lies on the outline itself (a line
            // running along an edge).
            if (step > 0) {
                const int side = EdgeTreeInsideTest(tree.get(), 0.5 * (y + x), upperCorner, lowerCorner);
                if (side == 0 ? inside : side > 0) {
                    result.push_back(y);
                    result.push_back(x);
                }
            }
            inside = !inside;
            y = x;
            c = x + 0.001 * d;
        }
    }
    return result;
}

EdgeTreeNode* BuildEdgeTree(const CVertexArray& contour)
{
    return BuildEdgeTree(contour.Points().data(), contour.size());
}

EdgeTreeNode* CVertexArray::BuildEdgeTree() const
{
    return ::BuildEdgeTree(m_points.data(), m_points.size());
}

CVertexArray* HatchContour(const CVertexArray& contour, const CVertex& reference, double angle, double spacing)
{
    return new CVertexArray(
        HatchContourPoints(contour.Points().data(), contour.size(), reference, angle, spacing));
}
