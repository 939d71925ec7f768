#include "geometry/core/HatchLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include <fmt/format.h>

namespace {

const std::vector<CVertex> kSquare{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};

struct TreeDeleter {
    void operator()(EdgeTreeNode* t) const { DeleteEdgeTree(t); }
};
using Tree = std::unique_ptr<EdgeTreeNode, TreeDeleter>;

Tree MakeTree(const std::vector<CVertex>& pts)
{
    return Tree(BuildEdgeTree(pts.data(), pts.size()));
}

std::vector<CVertex> Hatch(const std::vector<CVertex>& pts, CVertex r, double angle, double s)
{
    return HatchContourPoints(pts.data(), pts.size(), r, angle, s);
}

// Horizontal segments (x0, y)-(x1, y), in order.
struct Seg {
    double x0, x1, y;
};

void ExpectHorizontal(const std::vector<CVertex>& out, const std::vector<Seg>& want)
{
    ASSERT_EQ(out.size(), 2 * want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(out[2 * i].x, want[i].x0, 1e-9) << i;
        EXPECT_NEAR(out[2 * i + 1].x, want[i].x1, 1e-9) << i;
        EXPECT_NEAR(out[2 * i].y, want[i].y, 1e-9) << i;
        EXPECT_NEAR(out[2 * i + 1].y, want[i].y, 1e-9) << i;
    }
}

} // namespace

TEST(EdgeTree, Queries)
{
    const Tree tree = MakeTree(kSquare);
    EXPECT_NEAR(EdgeTreeFirstCrossing(tree.get(), CKante({-1, 5, 0}, {11, 5, 0})), 1.0 / 12.0, 1e-15);
    EXPECT_EQ(EdgeTreeFirstCrossing(tree.get(), CKante({-1, 15, 0}, {11, 15, 0})), 2.0);
    EXPECT_EQ(EdgeTreeAnyCrossing(tree.get(), CKante({-1, 5, 0}, {11, 5, 0})), 1);
    EXPECT_EQ(EdgeTreeAnyCrossing(tree.get(), CKante({2, 2, 0}, {8, 8, 0})), 0);
    // Along an edge: the overlap answers 1 once the query starts on the edge.
    EXPECT_EQ(EdgeTreeFirstCrossing(tree.get(), CKante({0.001, 0, 0}, {9, 0, 0})), 1.0);

    const CVertex k(10, 10, 0);
    EXPECT_EQ(EdgeTreeInsideTest(tree.get(), {5, 5, 0}, k), 1);
    EXPECT_EQ(EdgeTreeInsideTest(tree.get(), {15, 5, 0}, k), -1);
    EXPECT_EQ(EdgeTreeInsideTest(tree.get(), {10, 5, 0}, k), 0);
    EXPECT_EQ(EdgeTreeInsideTest(tree.get(), {0.5, 5, 0}, k), 1);

    // An outline around the origin: escaping towards x = -1 would start
    // inside it; the box's own lower corner keeps the count right.
    std::vector<CVertex> centred;
    for (const CVertex& p : kSquare)
        centred.push_back(p - CVertex(5, 5, 0));
    const Tree c = MakeTree(centred);
    EXPECT_EQ(EdgeTreeInsideTest(c.get(), {0.5, 0.5, 0}, {5, 5, 0}, {-5, -5, 0}), 1);
    EXPECT_EQ(EdgeTreeInsideTest(c.get(), {-5.5, 0.5, 0}, {5, 5, 0}, {-5, -5, 0}), -1);
}

TEST(EdgeTree, SplitsAndClassifies)
{
    CKantenArray a;
    a.Add(CKante({0, 0, 0}, {4, 0, 0}));   // below/at 2 then above: straddles x = 2
    a.Add(CKante({2, 0, 0}, {2, 3, 0}));   // on the line x = 2
    a.Add(CKante({2, 1, 0}, {1, 1, 0}));   // starts on it, goes lower
    a.Add(CKante({3, 1, 0}, {2, 1, 0}));   // ends on it from above
    a.Add(CKante({4, 4, 0}, {0, 0, 0}));   // straddles, running towards lower x
    EXPECT_EQ(a.ClassifyAgainstPlane(0, 2.0), (std::vector<uint8_t>{2, 2, 0, 1, 2}));
    double x = 0, y = 0;
    a.MedianSplitValues(x, y);
    EXPECT_EQ(x, 2.0);
    EXPECT_EQ(y, 1.0);

    CKantenArray lower, upper;
    a.SplitByPlane(0, 2.0, a.ClassifyAgainstPlane(0, 2.0), lower, upper);
    ASSERT_EQ(lower.GetSize(), 4u);
    ASSERT_EQ(upper.GetSize(), 4u);
    EXPECT_EQ(lower[0].partEnd, CVertex(2, 0, 0));
    EXPECT_EQ(upper[0].partStart, CVertex(2, 0, 0));
    EXPECT_EQ(upper[0].edgeStart, CVertex(0, 0, 0)) << "the whole edge is kept";
    // The edge towards lower x gives its first piece to the upper side.
    EXPECT_EQ(upper[3].partStart, CVertex(4, 4, 0));
    EXPECT_EQ(upper[3].partEnd, CVertex(2, 2, 0));
    EXPECT_EQ(lower[3].partStart, CVertex(2, 2, 0));

    EXPECT_THROW(a.SetAt(5, CKante()), std::invalid_argument);
}

TEST(HatchContour, Square)
{
    std::vector<Seg> want;
    for (int y = 0; y < 10; ++y)
        want.push_back({0, 10, double(y)});
    ExpectHorizontal(Hatch(kSquare, {0, 0, 0}, 0.0, 1.0), want);
    // A reference point far along the hatch direction changes nothing.
    ExpectHorizontal(Hatch(kSquare, {1000, 0, 0}, 0.0, 1.0), want);

    for (Seg& s : want)
        s.y += 0.5;
    ExpectHorizontal(Hatch(kSquare, {0, 0.5, 0}, 0.0, 1.0), want);

    // At 90 degrees the lines are exactly vertical: x = 10, 9, .., 1.
    const std::vector<CVertex> v = Hatch(kSquare, {0, 0, 7}, M_PI / 2, 1.0);
    ASSERT_EQ(v.size(), 20u);
    for (std::size_t i = 0; i < v.size(); i += 2) {
        EXPECT_EQ(v[i].x, v[i + 1].x);
        EXPECT_NEAR(v[i].x, 10.0 - double(i / 2), 1e-12);
        EXPECT_NEAR(v[i].y, 0.0, 1e-9);
        EXPECT_NEAR(v[i + 1].y, 10.0, 1e-9);
        EXPECT_EQ(v[i].z, 7.0) << "points take the reference point's z";
    }
}

TEST(HatchContour, SquareWithAHole)
{
    // The hole (4..6 by 4..6) hangs on the outline by a doubled bridge at
    // y = 5, which no hatch line meets.
    const std::vector<CVertex> keyhole{{0, 5, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 5, 0},
                                       {4, 5, 0}, {4, 6, 0}, {6, 6, 0}, {6, 4, 0},  {4, 4, 0},  {4, 5, 0},
                                       {0, 5, 0}};
    std::vector<Seg> want;
    for (int i = 0; i < 10; ++i) {
        const double y = i + 0.5;
        if (y > 4 && y < 6) {
            want.push_back({0, 4, y});
            want.push_back({6, 10, y});
        } else {
            want.push_back({0, 10, y});
        }
    }
    ExpectHorizontal(Hatch(keyhole, {0, 0.5, 0}, 0.0, 1.0), want);
}

TEST(HatchContour, LineAlongAnEdgeStopsAtTheOutlineInASplitTree)
{
    // A U: enough edges for the tree to split them into cells, so the bottom
    // edge and the right edge that ends the line y = 0 lie in different cells.
    const std::vector<CVertex> u{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {7, 10, 0}, {7, 3, 0},
                                 {3, 3, 0}, {3, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    const Tree tree = MakeTree(u);
    ASSERT_EQ(tree->edges, nullptr) << "the root is split";
    // Past the left corner the query runs along the bottom edge: the first
    // crossing is still the right edge, not the end of the query.
    EXPECT_NEAR(EdgeTreeFirstCrossing(tree.get(), CKante({0.001, 0, 0}, {11, 0, 0})), 9.999 / 10.999, 1e-12);

    std::vector<Seg> want{{0, 10, 0}, {0, 10, 1}, {0, 10, 2}};
    for (int y = 3; y < 10; ++y) {
        want.push_back({0, 3, double(y)});
        want.push_back({7, 10, double(y)});
    }
    ExpectHorizontal(Hatch(u, {0, 0, 0}, 0.0, 1.0), want);
}

TEST(HatchContour, LineTouchingAVertexKeepsItsSide)
{
    // The line y = 5 only touches the outline at the tip of a notch (from
    // inside) or of a spike (from outside); past the tip it stays on its side.
    struct Case {
        const char* what;
        std::vector<CVertex> outline;
        std::vector<Seg> onLine5;
    };
    const Case cases[] = {
        {"notch from above, tip inside",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 5, 0}, {0, 10, 0}, {0, 0, 0}},
         {{0, 5, 5}, {5, 10, 5}}},
        {"spike below the line, then a tower the line enters",
         {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {15, 10, 0}, {15, 4, 0}, {6, 4, 0}, {5, 5, 0}, {4, 4, 0},
          {0, 4, 0}, {0, 0, 0}},
         {{15, 20, 5}}},
    };
    for (const Case& c : cases) {
        const std::vector<CVertex> all = Hatch(c.outline, {0, 0, 0}, 0.0, 1.0);
        std::vector<CVertex> line5;
        for (std::size_t i = 0; i + 1 < all.size(); i += 2)
            if (all[i].y == 5.0) {
                line5.push_back(all[i]);
                line5.push_back(all[i + 1]);
            }
        SCOPED_TRACE(c.what);
        ExpectHorizontal(line5, c.onLine5);
    }
}

TEST(EdgeTree, CrossingWhereTheQueryIsCutAtACellBoundary)
{
    // The query x = 7 is cut at the split y = 10.4286.., where it crosses the
    // edge (8, 11)-(1, 7); the cut point, worked out by interpolation, may
    // miss that edge's line by a rounding error.
    const std::vector<CVertex> outline{{18, 10, 0}, {14, 13, 0}, {11, 13, 0}, {9, 14, 0}, {5, 16, 0}, {8, 11, 0},
                                       {1, 7, 0},   {7, 7, 0},   {9, 3, 0},   {12, 5, 0},  {13, 8, 0}, {18, 10, 0}};
    const Tree tree = MakeTree(outline);
    const CKante query({7, 7.001, 0}, {7, 17, 0});
    const double crossing = (11.0 - 4.0 / 7.0 - 7.001) / 9.999;
    EXPECT_NEAR(EdgeTreeFirstCrossing(tree.get(), query), crossing, 1e-12);

    const std::vector<CVertex> v = Hatch(outline, {7, 0, 0}, M_PI / 2, 100.0);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[0].y, 7.0, 1e-9);
    EXPECT_NEAR(v[1].y, 11.0 - 4.0 / 7.0, 1e-9);
    EXPECT_NEAR(v[2].y, 16.0 - 10.0 / 3.0, 1e-9);
    EXPECT_NEAR(v[3].y, 15.0, 1e-9);
}

TEST(HatchContour, ManyEdgesGoThroughTheTree)
{
    // A 400-gon: the tree splits, and every chord must still end on the
    // outline and cover the circle's width at its height.
    std::vector<CVertex> circle;
    const int n = 400;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * M_PI * (i % n) / n;
        circle.emplace_back(50 + 20 * std::cos(a), 30 + 20 * std::sin(a), 0);
    }
    const Tree tree = MakeTree(circle);
    EXPECT_EQ(tree->edges, nullptr) << "the root is split";

    const double angle = 0.3;
    const std::vector<CVertex> out = Hatch(circle, {0, 0, 0}, angle, 0.7);
    ASSERT_EQ(out.size() % 2, 0u);
    EXPECT_GT(out.size(), 100u);
    const CVertex centre(50, 30, 0);
    const CVektor n2(-std::sin(angle), std::cos(angle), 0);
    for (std::size_t i = 0; i < out.size(); i += 2) {
        const double h = Dot(out[i] - centre, n2);
        const double halfChord = std::sqrt(20.0 * 20.0 - h * h);
        EXPECT_NEAR(Distance(out[i], out[i + 1]), 2 * halfChord, 0.01);
        EXPECT_NEAR(Distance(out[i], centre), 20.0, 0.01);
        EXPECT_NEAR(Distance(out[i + 1], centre), 20.0, 0.01);
    }
}

TEST(HatchContour, DegenerateInputGivesNoLines)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(Hatch({}, {0, 0, 0}, 0.0, 1.0).empty());
    EXPECT_TRUE(Hatch({{1, 1, 0}}, {0, 0, 0}, 0.0, 1.0).empty());
    EXPECT_TRUE(Hatch(kSquare, {0, 0, 0}, 0.0, 0.0).empty());
    EXPECT_TRUE(Hatch(kSquare, {0, 0, 0}, 0.0, -1.0).empty());
    EXPECT_TRUE(Hatch(kSquare, {0, 0, 0}, nan, 1.0).empty());
    EXPECT_TRUE(Hatch(kSquare, {0, 0, 0}, 0.0, 1e-300).empty()) << "no run of 1e301 lines";
    EXPECT_TRUE(Hatch({{0, 0, 0}, {nan, 1, 0}, {1, 1, 0}, {0, 0, 0}}, {0, 0, 0}, 0.0, 0.25).size() % 2 == 0);
    // Coordinates so large that the 0.001 step past a crossing vanishes.
    const std::vector<CVertex> huge{{1e17, 1e17, 0}, {1e17 + 1e3, 1e17, 0}, {1e17 + 1e3, 1e17 + 1e3, 0},
                                    {1e17, 1e17 + 1e3, 0}, {1e17, 1e17, 0}};
    EXPECT_EQ(Hatch(huge, {1e17, 1e17, 0}, 0.0, 100.0).size() % 2, 0u);
}

namespace {

// Even-odd side of p against a closed outline: 1 inside, -1 outside, 0 within
// 1e-9 of an edge. Independent of the edge tree.
int ReferenceSide(const std::vector<CVertex>& pts, const CVertex& p)
{
    bool inside = false;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const CVertex& a = pts[i];
        const CVertex& b = pts[i + 1];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double l2 = ex * ex + ey * ey;
        const double t = l2 > 0 ? std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / l2, 0.0, 1.0) : 0.0;
        if (std::hypot(a.x + t * ex - p.x, a.y + t * ey - p.y) <= 1e-9)
            return 0;
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * ex / ey)
            inside = !inside;
    }
    return inside ? 1 : -1;
}

// Compares the hatch of an outline (spacing apart from the origin) with the
// even-odd reference: on every line, each stretch between two places where
// the line meets the outline must be covered when it lies inside and left
// out when it lies outside; stretches along an edge may go either way, and
// so may stretches shorter than the 0.001 step the hatch takes past each
// crossing. Every segment must end on the outline. Returns a description of
// the first difference, empty when none.
std::string CompareHatch(const std::vector<CVertex>& pts, double angle, double spacing)
{
    const std::vector<CVertex> out = Hatch(pts, {0, 0, 0}, angle, spacing);
    if (out.size() % 2)
        return "odd point count";
    CVektor d(std::cos(angle), std::sin(angle), 0);
    if (std::fabs(d.x) < 1e-12)
        d.x = 0;
    if (std::fabs(d.y) < 1e-12)
        d.y = 0;
    const CVektor n(-d.y, d.x, 0);
    for (const CVertex& p : out)
        if (ReferenceSide(pts, p) != 0)
            return fmt::format("segment end ({}, {}) off the outline", p.x, p.y);
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (const CVertex& p : pts) {
        lo = std::min(lo, Dot(p, n));
        hi = std::max(hi, Dot(p, n));
    }
    for (double i = std::ceil(lo / spacing); i < std::ceil(hi / spacing); i += 1.0) {
        const CVertex base = (i * spacing) * n;
        std::vector<std::pair<double, double>> segs;
        for (std::size_t k = 0; k < out.size(); k += 2)
            if (std::fabs(Dot(out[k] - base, n)) < 1e-6)
                segs.emplace_back(std::min(Dot(out[k] - base, d), Dot(out[k + 1] - base, d)),
                                  std::max(Dot(out[k] - base, d), Dot(out[k + 1] - base, d)));
        std::vector<double> cuts;
        for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
            const double a0 = Dot(pts[k] - base, n), a1 = Dot(pts[k + 1] - base, n);
            const double s0 = Dot(pts[k] - base, d), s1 = Dot(pts[k + 1] - base, d);
            if (std::fabs(a0) < 1e-9)
                cuts.push_back(s0);
            if (std::fabs(a1) < 1e-9)
                cuts.push_back(s1);
            if ((a0 < 0 && a1 > 0) || (a0 > 0 && a1 < 0))
                cuts.push_back(s0 + (s1 - s0) * a0 / (a0 - a1));
        }
        std::sort(cuts.begin(), cuts.end());
        for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
            if (cuts[k + 1] - cuts[k] < 0.002)
                continue;
            const double m = 0.5 * (cuts[k] + cuts[k + 1]);
            const CVertex mid = base + m * d;
            const int side = ReferenceSide(pts, mid);
            if (side == 0)
                continue;
            const bool covered = std::any_of(segs.begin(), segs.end(),
                                             [&](const auto& s) { return s.first <= m && m <= s.second; });
            if (covered != (side > 0))
                return fmt::format("line {} at ({}, {}): {}", i, mid.x, mid.y,
                                   covered ? "hatched outside" : "inside left out");
        }
    }
    return {};
}

// A concave outline of integer points: random points of a small grid in the
// order of their angle around their centre, closed.
std::vector<CVertex> RandomIntegerOutline(std::mt19937& rng)
{
    const int n = 4 + int(rng() % 9);
    std::vector<CVertex> pts;
    for (int i = 0; i < n; ++i)
        pts.emplace_back(double(rng() % 13), double(rng() % 13), 0.0);
    CVertex centre(0, 0, 0);
    for (const CVertex& p : pts)
        centre = centre + p;
    centre = centre * (1.0 / n);
    std::sort(pts.begin(), pts.end(), [&](const CVertex& a, const CVertex& b) {
        return std::atan2(a.y - centre.y, a.x - centre.x) < std::atan2(b.y - centre.y, b.x - centre.x);
    });
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    pts.push_back(pts.front());
    return pts;
}

} // namespace

TEST(HatchContour, IntegerOutlinesThroughIntegerLinesMatchEvenOdd)
{
    std::mt19937 rng(20261215);
    int wrong = 0;
    for (int k = 0; k < 1500; ++k) {
        const std::vector<CVertex> pts = RandomIntegerOutline(rng);
        if (pts.size() < 4)
            continue;
        for (bool vertical : {false, true}) {
            const std::string diff = CompareHatch(pts, vertical ? M_PI / 2 : 0.0, 1.0);
            if (!diff.empty() && ++wrong <= 10) {
                std::string list;
                for (const CVertex& p : pts)
                    list += fmt::format("{{{}, {}, 0}}, ", p.x, p.y);
                ADD_FAILURE() << diff << "\n  outline: " << list;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(HatchContour, LinesOnASplitLineOfTheTree)
{
    // Outlines where a hatch line runs exactly on a split line of the edge
    // tree, through vertices: an edge that only ends on the split line sits
    // in one cell alone, and the line searched in the other cell missed it
    // (pieces left out, or a piece running on to the end of the line).
    const std::vector<std::vector<CVertex>> outlines{
        {{0, 2, 0}, {9, 1, 0}, {8, 7, 0}, {10, 8, 0}, {9, 9, 0}, {9, 11, 0}, {0, 11, 0}, {0, 2, 0}},
        {{1, 3, 0},
         {2, 1, 0},
         {3, 2, 0},
         {4, 2, 0},
         {3, 0, 0},
         {5, 3, 0},
         {12, 2, 0},
         {7, 4, 0},
         {6, 5, 0},
         {12, 12, 0},
         {8, 11, 0},
         {1, 9, 0},
         {1, 3, 0}},
        {{1, 3, 0},
         {0, 0, 0},
         {3, 0, 0},
         {7, 0, 0},
         {9, 0, 0},
         {12, 1, 0},
         {12, 3, 0},
         {2, 10, 0},
         {0, 11, 0},
         {0, 10, 0},
         {1, 8, 0},
         {1, 3, 0}},
        {{1, 5, 0},
         {1, 4, 0},
         {3, 4, 0},
         {6, 5, 0},
         {11, 3, 0},
         {11, 6, 0},
         {9, 6, 0},
         {9, 9, 0},
         {8, 11, 0},
         {4, 6, 0},
         {0, 6, 0},
         {1, 5, 0}},
    };
    for (std::size_t i = 0; i < outlines.size(); ++i)
        for (bool vertical : {false, true})
            EXPECT_EQ(CompareHatch(outlines[i], vertical ? M_PI / 2 : 0.0, 1.0), "") << "outline " << i;

    // The first outline's line x = 9 past the vertex (9, 9): it runs along the
    // edge up to (9, 11), where the top edge starts.
    const Tree tree = MakeTree(outlines[0]);
    EXPECT_NEAR(EdgeTreeFirstCrossing(tree.get(), CKante({9, 9.001, 0}, {9, 12, 0})), 1.999 / 2.999, 1e-12);
}

TEST(EdgeTree, InsideTestWithAVertexOrAnEdgeOnTheRay)
{
    // Each point's ray leaves through the nearest side of the box and meets a
    // vertex or runs along an edge on its way.
    struct Case {
        const char* what;
        std::vector<CVertex> outline;
        CVertex p;
        int side;
    };
    const Case cases[] = {
        {"ray to the left touches the tip of a notch",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {3, 5, 0}, {0, 10, 0}, {0, 0, 0}},
         {4, 5, 0},
         1},
        {"ray downwards touches the tip of a notch",
         {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {5, 3, 0}, {10, 0, 0}, {0, 0, 0}},
         {5, 4, 0},
         1},
        {"ray to the right runs along an edge",
         {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {6, 5, 0}, {6, 10, 0}, {0, 10, 0}, {0, 0, 0}},
         {5.5, 5, 0},
         1},
        {"ray to the left passes through a corner",
         {{5, 0, 0}, {10, 5, 0}, {5, 10, 0}, {0, 5, 0}, {5, 0, 0}},
         {3, 5, 0},
         1},
        {"outside, ray through the corner of a step",
         {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {6, 5, 0}, {6, 10, 0}, {0, 10, 0}, {0, 0, 0}},
         {8, 5.5, 0},
         -1},
        {"on an edge", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, {10, 5, 0}, 0},
    };
    for (const Case& c : cases) {
        const Tree tree = MakeTree(c.outline);
        CVertex lower(DBL_MAX, DBL_MAX, 0), upper(-DBL_MAX, -DBL_MAX, 0);
        for (const CVertex& q : c.outline) {
            lower = CVertex(std::min(lower.x, q.x), std::min(lower.y, q.y), 0);
            upper = CVertex(std::max(upper.x, q.x), std::max(upper.y, q.y), 0);
        }
        EXPECT_EQ(EdgeTreeInsideTest(tree.get(), c.p, upper, lower), c.side) << c.what;
        EXPECT_EQ(ReferenceSide(c.outline, c.p), c.side) << c.what;
    }
}

TEST(HatchContour, DiagonalLinesThroughIntegerVerticesMatchEvenOdd)
{
    // At 45 and 135 degrees with spacing sqrt(1/2) the lines y -+ x = k miss
    // the integer vertices on them by rounding errors only: crossings there
    // must neither be lost nor found off the outline.
    std::mt19937 rng(4501);
    int wrong = 0;
    for (int k = 0; k < 400; ++k) {
        const std::vector<CVertex> pts = RandomIntegerOutline(rng);
        if (pts.size() < 4)
            continue;
        for (double angle : {M_PI / 4, 3 * M_PI / 4}) {
            const std::string diff = CompareHatch(pts, angle, std::sqrt(0.5));
            if (!diff.empty() && ++wrong <= 10) {
                std::string list;
                for (const CVertex& p : pts)
                    list += fmt::format("{{{}, {}, 0}}, ", p.x, p.y);
                ADD_FAILURE() << diff << "\n  angle " << angle << ", outline: " << list;
            }
        }
    }
    EXPECT_EQ(wrong, 0);

    // Outlines that went wrong; each row ran into another rounding trap.
    struct Case {
        const char* what;
        std::vector<CVertex> outline;
        double angle, spacing;
    };
    const Case cases[] = {
        {"an edge from (0, 0) to (1, 1) along the line x = y: its crossing was worked out from two "
         "lines 1e-16 apart in angle and landed before the outline",
         {{0, 0, 0}, {1, 1, 0}, {5, 1, 0}, {8, 10, 0}, {6, 9, 0}, {0, 0, 0}},
         M_PI / 4,
         10.0},
        {"the line through the vertex (1, 7) on a split line: its part, cut at the split, missed the "
         "edge's part by a rounding error",
         {{4, 5, 0}, {6, 0, 0}, {10, 7, 0}, {0, 12, 0}, {1, 7, 0}, {4, 5, 0}},
         M_PI / 4,
         std::sqrt(0.5)},
        {"the vertex (7, 3) ending the line's run along an edge lies a rounding error off the line, "
         "on the side of its edge's other end",
         {{0, 2, 0}, {2, 1, 0}, {7, 3, 0}, {3, 7, 0}, {0, 2, 0}},
         -M_PI / 4,
         std::sqrt(0.5)},
        {"a part cut at one split ends a rounding error short of the next split line, where the edge "
         "to (3, 2) starts",
         {{0, 3, 0},
          {4, 4, 0},
          {3, 2, 0},
          {5, 0, 0},
          {12, 2, 0},
          {10, 5, 0},
          {10, 12, 0},
          {0, 9, 0},
          {0, 5, 0},
          {0, 3, 0}},
         3 * M_PI / 4,
         std::sqrt(0.5)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareHatch(c.outline, c.angle, c.spacing), "") << c.what;
}
