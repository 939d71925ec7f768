#include "TestCurves.h"

#include "geometry/core/CGroupArray.h"
#include "geometry/core/JoinCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

using namespace grouptest;

namespace {

// Installs the test join for the duration of a test.
class Chaining : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = GetCurveJoinFunction();
        SetCurveJoinFunction(&JoinPolylines);
    }
    void TearDown() override { SetCurveJoinFunction(m_saved); }

private:
    CurveJoinFunction m_saved = nullptr;
};

// The closest-pair chaining done the slow, obvious way: measure all pairs
// of members after every join. The fast matching must give the same result.
void ReferenceChain(std::vector<CGeo*>& m, double tol)
{
    while (m.size() >= 2) {
        double best = std::numeric_limits<double>::infinity();
        std::size_t bj = 0, bi = 0;
        int kind = 0;
        for (std::size_t j = 0; j < m.size() && best > 0; ++j)
            for (std::size_t i = j + 1; i < m.size() && best > 0; ++i) {
                const CVertex sj = m[j]->GetStartPoint(), ej = m[j]->GetEndPoint();
                const CVertex si = m[i]->GetStartPoint(), ei = m[i]->GetEndPoint();
                const double d[4] = {Distance(ej, si), m[i]->IsVertex() ? INFINITY : Distance(ej, ei),
                                     m[i]->IsVertex() || m[j]->IsVertex() ? INFINITY : Distance(sj, ei),
                                     m[j]->IsVertex() ? INFINITY : Distance(sj, si)};
                for (int k = 0; k < 4 && best > 0; ++k)
                    if (d[k] < best) {
                        best = d[k];
                        bj = j;
                        bi = i;
                        kind = k;
                    }
            }
        if (best > tol)
            return;
        if (kind == 1 || kind == 3)
            m[bi]->Reverse();
        CGeo* joined = kind < 2 ? JoinPolylines(m[bj], m[bi], 2, 0.001) : JoinPolylines(m[bi], m[bj], 2, 0.001);
        delete m[bj];
        delete m[bi];
        m[bj] = joined;
        m.erase(m.begin() + static_cast<std::ptrdiff_t>(bi));
    }
}

// A closed contour of straight and arc pieces: a rectangle 0..40 x 0..20
// whose right side is a half circle, as polylines.
std::vector<CGeo*> Contour(double ox = 0, double gapAtStart = 0)
{
    std::vector<CGeo*> pieces;
    pieces.push_back(Line(ox + gapAtStart, 0, ox + 10, 0));
    pieces.push_back(Line(ox + 10, 0, ox + 30, 0));
    std::vector<CVertex> arc;
    for (int k = 0; k <= 8; ++k) {
        const double a = -std::numbers::pi / 2 + std::numbers::pi * k / 8;
        arc.emplace_back(ox + 30 + 10 * std::cos(a), 10 + 10 * std::sin(a), 0);
    }
    arc.front() = CVertex(ox + 30, 0, 0);
    arc.back() = CVertex(ox + 30, 20, 0);
    pieces.push_back(new TestPolyline(arc));
    pieces.push_back(Line(ox + 30, 20, ox + 0, 20));
    pieces.push_back(Line(ox + 0, 20, ox + 0, 0));
    return pieces;
}

void ShuffleAndFlip(std::vector<CGeo*>& pieces, unsigned seed)
{
    std::mt19937 rng(seed);
    std::shuffle(pieces.begin(), pieces.end(), rng);
    for (CGeo* p : pieces)
        if (rng() & 1)
            p->Reverse();
}

} // namespace

TEST_F(Chaining, ShuffledReversedPiecesCloseIntoOneContour)
{
    for (unsigned seed = 0; seed < 20; ++seed) {
        const int before = g_live;
        {
            CGroupArray g;
            for (CGeo* p : Contour())
                g.Add(p);
            ShuffleAndFlip(g.GetMembers(), seed);
            const std::vector<CVertex> firstPiece = PointsOf(g.GetAt(0));
            g.JoinCurves(2, 0.001);
            ASSERT_EQ(g.GetSize(), 1) << seed;
            const auto& pts = PointsOf(g.GetAt(0));
            // Closed, every corner once, and running like the first piece:
            // its points follow one another somewhere round the contour.
            EXPECT_EQ(pts.front(), pts.back());
            ASSERT_EQ(pts.size(), 1 + 1 + 1 + 8 + 1 + 1u);
            std::vector<CVertex> twice(pts.begin(), pts.end() - 1);
            twice.insert(twice.end(), pts.begin(), pts.end() - 1);
            EXPECT_NE(std::search(twice.begin(), twice.end(), firstPiece.begin(), firstPiece.end()), twice.end())
                << seed;
        }
        EXPECT_EQ(g_live, before);
    }
}

TEST_F(Chaining, GapAboveToleranceLeavesTwoCurves)
{
    CGroupArray g;
    for (CGeo* p : Contour(0.0, 0.5))  // one joint 0.5 apart
        g.Add(p);
    for (CGeo* p : Contour(100.0))
        g.Add(p);
    ShuffleAndFlip(g.GetMembers(), 7);
    g.JoinCurves(0, 0.01);
    ASSERT_EQ(g.GetSize(), 2);
    // The open contour runs between the two ends of its gap.
    int open = 0;
    for (CGeo* c : g.GetMembers())
        open += Distance(c->GetStartPoint(), c->GetEndPoint()) > 0.4 ? 1 : 0;
    EXPECT_EQ(open, 1);
}

TEST_F(Chaining, ClosedContoursAreNeverBridged)
{
    // Two contours 15 apart, as pieces: the wide passes close each of them
    // but must not run one into the other across the gap.
    for (const auto& [mode, tolerance] : {std::pair{2, 1000.0}, std::pair{6, 0.001}}) {
        CGroupArray g;
        for (CGeo* p : Contour())
            g.Add(p);
        for (CGeo* p : Contour(55.0))
            g.Add(p);
        if (mode == 2)
            ShuffleAndFlip(g.GetMembers(), 3);
        g.JoinCurves(mode, tolerance);
        ASSERT_EQ(g.GetSize(), 2) << mode;
        for (CGeo* c : g.GetMembers())
            EXPECT_EQ(c->GetStartPoint(), c->GetEndPoint()) << mode;
    }
}

TEST_F(Chaining, ToleranceDecidesAtTheGap)
{
    struct Case {
        double tol;
        int members;
    } cases[] = {{0.01, 2}, {0.05, 1}, {-1.0, 2}, {std::nan(""), 2}};
    for (const Case& c : cases) {
        CGroupArray g;
        g.Add(Line(0, 0, 1, 0));
        g.Add(Line(2, 0, 1.02, 0));  // nearest ends 0.02 apart, second reversed
        g.JoinCurves(2, c.tol);
        ASSERT_EQ(g.GetSize(), c.members) << c.tol;
        if (c.members == 1) {
            EXPECT_EQ(PointsOf(g.GetAt(0)), (std::vector<CVertex>{{0, 0, 0}, {1, 0, 0}, {1.02, 0, 0}, {2, 0, 0}}));
        }
    }
}

TEST_F(Chaining, OpenPolylineStoredOutOfOrder)
{
    // Second, third, first, partly reversed.
    CGroupArray g;
    g.Add(Line(1, 0, 1, 1));
    g.Add(Line(0, 1, 1, 1));
    g.Add(Line(0, 0, 1, 0));
    g.JoinCurves(2, 0.01);
    ASSERT_EQ(g.GetSize(), 1);
    EXPECT_EQ(PointsOf(g.GetAt(0)), (std::vector<CVertex>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
}

TEST_F(Chaining, PointsExtendTheCurveTheyMeet)
{
    CGroupArray g;
    g.Add(new TestPoint(CVertex(0, 0, 0)));
    g.Add(Line(1, 0, 0, 0));
    g.Add(new TestPoint(CVertex(1, 0, 0)));
    g.JoinCurves(2, 0.01);
    ASSERT_EQ(g.GetSize(), 1);
    // The chain starts at the first point.
    EXPECT_EQ(PointsOf(g.GetAt(0)).front(), CVertex(0, 0, 0));
    EXPECT_EQ(PointsOf(g.GetAt(0)).back(), CVertex(1, 0, 0));
}

TEST_F(Chaining, MatchesTheAllPairsSearchOnRandomPieces)
{
    // Pieces of several open and closed polylines, shuffled and flipped:
    // same members, same order, same points. With small, all different gaps
    // a closed contour opens at its widest joint; with exactly meeting
    // pieces every joint ties, and where it opens follows from the order
    // in which the ties are taken.
    std::mt19937 rng(42);
    for (int round = 0; round < 60; ++round) {
        const double gap = round % 2 == 0 ? 0.004 : 0.0;
        std::uniform_real_distribution<double> jitter(-gap, gap);
        std::vector<CGeo*> a;
        for (int chain = 0; chain < 4; ++chain) {
            const int n = 2 + static_cast<int>(rng() % 7);
            CVertex p(chain * 50.0, 0, 0);
            const CVertex first = p;
            for (int k = 0; k < n; ++k) {
                CVertex q(p.x + 1 + (rng() % 5), p.y + (rng() % 7) - 3.0, 0);
                if (chain % 2 == 0 && k == n - 1)
                    q = first;
                a.push_back(new TestPolyline({p + CVertex(jitter(rng), jitter(rng), 0), q}));
                p = q;
            }
        }
        ShuffleAndFlip(a, static_cast<unsigned>(round));
        std::vector<CGeo*> b;
        for (CGeo* e : a)
            b.push_back(new TestPolyline(*dynamic_cast<TestPolyline*>(e)));
        const double tol = round % 3 == 0 ? 0.003 : 0.01;
        ChainCurves(a, 2, tol);
        ReferenceChain(b, tol);
        ASSERT_EQ(a.size(), b.size()) << round;
        for (std::size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(PointsOf(a[i]), PointsOf(b[i])) << round << " " << i;
        for (CGeo* e : a)
            delete e;
        for (CGeo* e : b)
            delete e;
    }
}

TEST_F(Chaining, NeighbourModeAndMode6)
{
    {
        // A->B, B->C, C->A: the last join happens with two members left.
        CGroupArray g;
        g.Add(Line(0, 0, 1, 0));
        g.Add(Line(1, 0, 1, 1));
        g.Add(Line(1, 1, 0, 0));
        g.JoinCurves(5, 1e-6);
        ASSERT_EQ(g.GetSize(), 1);
        EXPECT_EQ(PointsOf(g.GetAt(0)), (std::vector<CVertex>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}));
    }
    {
        // A->B and B->A meet at both ends: not joined while a third piece
        // is there.
        CGroupArray g;
        g.Add(Line(0, 0, 1, 0));
        g.Add(Line(1, 0, 0, 0));
        g.Add(Line(5, 5, 6, 6));
        g.JoinCurves(5, 1e-6);
        EXPECT_EQ(g.GetSize(), 3);
    }
    {
        // Mode 5 joins nothing 5 apart; mode 6 then joins with 1000.
        CGroupArray g;
        g.Add(Line(0, 0, 1, 0));
        g.Add(Line(6, 0, 7, 0));
        g.JoinCurves(5, 0.001);
        EXPECT_EQ(g.GetSize(), 2);
        g.JoinCurves(6, 0.001);
        ASSERT_EQ(g.GetSize(), 1);
        EXPECT_EQ(PointsOf(g.GetAt(0)).back(), CVertex(7, 0, 0));
    }
}

TEST_F(Chaining, RefusedJoinsLeaveThePiecesAlone)
{
    SetCurveJoinFunction(&RefuseJoin);
    for (int mode : {0, 5, 6}) {
        const int before = g_live;
        {
            CGroupArray g;
            for (CGeo* p : Contour())
                g.Add(p);
            g.Add(nullptr);
            g.JoinCurves(mode, 0.01);
            EXPECT_EQ(g.GetSize(), 5) << mode;  // null entry dropped, pieces kept
        }
        EXPECT_EQ(g_live, before);
    }
}

TEST_F(Chaining, ManyEndsInOneSpotEndTheMatching)
{
    // Copies of one segment: every start lies on every other start. Matching
    // them closest first visited all ends in every search and refreshed all
    // candidates after every link (hours for a few thousand copies); now it
    // stops after a bounded amount of work and keeps every copy.
    const int copies = 3000;
    CGroupArray g;
    for (int i = 0; i < copies; ++i)
        g.Add(Line(0.0, 0.0, 1.0, 0.0));
    g.JoinCurves(0, 0.01);
    ASSERT_GE(g.GetSize(), 1);
    double length = 0.0;
    for (CGeo* c : g.GetMembers()) {
        const std::vector<CVertex>& pts = PointsOf(c);
        for (std::size_t i = 1; i < pts.size(); ++i)
            length += Distance(pts[i - 1], pts[i]);
    }
    EXPECT_NEAR(length, copies, 1e-9);
}
