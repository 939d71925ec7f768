// Lower and upper envelopes of plane sections.

#include "Lumo_Techno/massdis/ChordThinning.h"
#include "Lumo_Techno/massdis/SSliceEnvelope.h"
#include "geometry/core/CVertexMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

CVertexArray EnvelopePolyline(std::initializer_list<std::pair<double, double>> pts)
{
    CVertexArray line;
    for (const auto& [x, y] : pts)
        line.Add(CVertex(x, y, 0));
    return line;
}

CVertexArray Rectangle(double x0, double y0, double x1, double y1)
{
    return EnvelopePolyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
}

// y of an x-ascending polyline at x strictly inside a linear stretch.
double ValueAt(const CVertexArray& line, double x)
{
    CVertex p;
    EXPECT_TRUE(line.PointAtX(x, p)) << x;
    return p.y;
}

void ExpectAscending(const CVertexArray& line)
{
    for (int i = 1; i < line.GetSize(); ++i)
        EXPECT_LE(line[i - 1].x, line[i].x) << i;
}

struct SProbe {
    double x, lower, upper;
};

struct SCase {
    const char* name;
    CVertexMatrix input;
    std::vector<SProbe> probes;
    double x0, x1; // first and last x of both envelopes
};

TEST(SliceEnvelope, EnvelopesOfTypicalSections)
{
    const std::vector<SCase> cases = {
        {"rectangle", {Rectangle(0, 0, 10, 4)}, {{0.5, 0, 4}, {5, 0, 4}, {9.5, 0, 4}}, 0, 10},
        {"two squares drop to 0 between them",
         {Rectangle(0, 1, 2, 3), Rectangle(5, 1, 7, 3)},
         {{1, 1, 3}, {3.5, 0, 0}, {6, 1, 3}},
         0,
         7},
        {"overlapping contours give the outer bound of the union",
         {Rectangle(0, 0, 6, 2), Rectangle(4, -1, 10, 1)},
         {{2, 0, 2}, {5, -1, 2}, {8, -1, 1}},
         0,
         10},
        {"crossing triangles: crossing points become corners",
         {EnvelopePolyline({{0, 0}, {10, 0}, {5, 10}, {0, 0}}), EnvelopePolyline({{0, 8}, {10, 8}, {5, -2}, {0, 8}})},
         {{1, 0, 8}, {2.5, 0, 8}, {4.5, -1, 9}, {6, 0, 8}, {9, 0, 8}},
         0,
         10},
        {"a segment shared by two faces counts once",
         {EnvelopePolyline({{0, 0}, {10, 0}, {10, 5}}), EnvelopePolyline({{10, 5}, {0, 5}, {0, 0}}), EnvelopePolyline({{0, 5}, {10, 5}})},
         {{5, 0, 5}},
         0,
         10},
        {"pieces meeting within 1e-6 are connected",
         {EnvelopePolyline({{0, 0}, {5, 0}, {5, 2}}), EnvelopePolyline({{5.0000004, 2.0000003}, {10, 2}, {10, 0}, {5.0000002, 0}})},
         {{2, 0, 0}, {7, 0, 2}},
         0,
         10},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SSliceEnvelope env;
        env.Build(c.input);
        env.Run();
        ExpectAscending(env.lowerEnvelope);
        ExpectAscending(env.upperEnvelope);
        for (const CVertexArray* e : {&env.lowerEnvelope, &env.upperEnvelope}) {
            ASSERT_GE(e->GetSize(), 2);
            EXPECT_DOUBLE_EQ(e->First().x, c.x0);
            EXPECT_DOUBLE_EQ(e->Last().x, c.x1);
            EXPECT_DOUBLE_EQ(e->First().y, 0.0);
            EXPECT_DOUBLE_EQ(e->Last().y, 0.0);
        }
        for (const SProbe& p : c.probes) {
            EXPECT_NEAR(ValueAt(env.lowerEnvelope, p.x), p.lower, 1e-9) << "lower at " << p.x;
            EXPECT_NEAR(ValueAt(env.upperEnvelope, p.x), p.upper, 1e-9) << "upper at " << p.x;
        }
    }
}

TEST(SliceEnvelope, RectangleEnvelopesAreItsEdges)
{
    SSliceEnvelope env;
    env.Build(CVertexMatrix{Rectangle(0, 0, 10, 4)});
    env.Run();
    const std::vector<CVertex> upper = {{0, 0, 0}, {0, 4, 0}, {10, 4, 0}, {10, 0, 0}};
    EXPECT_EQ(env.upperEnvelope.Points(), upper);
    const std::vector<CVertex> lower = {{0, 0, 0}, {10, 0, 0}};
    EXPECT_EQ(env.lowerEnvelope.Points(), lower);
    // The two vertical edges are segments of their own, but add no events.
    EXPECT_EQ(env.Segments().size(), 4u);
}

TEST(SliceEnvelope, SkippedRowsAndDegenerateInput)
{
    SSliceEnvelope env;
    // The first row is flagged to contribute nothing.
    env.Build(CVertexMatrix{Rectangle(0, 0, 100, 100), Rectangle(1, 1, 2, 2)}, {{1, SSliceEnvelope::kSkipRow}});
    env.Run();
    EXPECT_NEAR(ValueAt(env.upperEnvelope, 1.5), 2.0, 1e-12);
    EXPECT_DOUBLE_EQ(env.upperEnvelope.Last().x, 2.0);

    // Nothing, single points, vertical lines and non-finite points give empty envelopes.
    for (const CVertexMatrix& input :
         {CVertexMatrix{}, CVertexMatrix{EnvelopePolyline({{1, 1}})}, CVertexMatrix{EnvelopePolyline({{1, 1}, {1, 5}})},
          CVertexMatrix{EnvelopePolyline({{0, 0}, {std::numeric_limits<double>::quiet_NaN(), 1}, {2, 0}})}}) {
        env.Build(input);
        env.Run();
        EXPECT_TRUE(env.lowerEnvelope.IsEmpty());
        EXPECT_TRUE(env.upperEnvelope.IsEmpty());
    }
}

TEST(SliceEnvelope, ManyCrossingPiecesMatchPointwiseMinimumAndMaximum)
{
    // Zig-zag lines that cross each other many times: the envelopes must be
    // the pointwise extremes of all lines.
    CVertexMatrix input;
    const int lines = 12;
    for (int k = 0; k < lines; ++k) {
        CVertexArray row;
        for (int i = 0; i <= 40; ++i)
            row.Add(CVertex(i * 0.5, std::sin(0.37 * i + k) * (k + 1) + 0.1 * k, 0));
        input.Add(row);
    }
    SSliceEnvelope env;
    env.Build(input);
    env.Run();
    for (double x = 0.013; x < 20; x += 0.25) {
        double lo = 1e300, hi = -1e300;
        for (const CVertexArray& row : input) {
            CVertex p;
            ASSERT_TRUE(row.PointAtX(x, p));
            lo = std::min(lo, p.y);
            hi = std::max(hi, p.y);
        }
        EXPECT_NEAR(ValueAt(env.lowerEnvelope, x), lo, 2e-3) << x;
        EXPECT_NEAR(ValueAt(env.upperEnvelope, x), hi, 2e-3) << x;
    }
}

// Two envelope polylines with the same points, bit for bit.
bool SameBits(std::span<const SEnvelopePoint> p, std::span<const SEnvelopePoint> q)
{
    return p.size() == q.size() && (p.empty() || std::memcmp(p.data(), q.data(), p.size() * sizeof(p[0])) == 0);
}

// Run `run` of two objects built alike: from the second run on across the
// other axes than the run before, the first one already across the swapped
// axes where `swapFirst`.
void SwapAndRunAlike(SSliceEnvelope& a, SSliceEnvelope& b, int run, bool swapFirst)
{
    if (run > 0 || swapFirst) {
        a.SwapAxes();
        b.SwapAxes();
    }
    a.Run();
    b.Run();
}

// Everything a run leaves behind, bit for bit.
void ExpectSameState(SSliceEnvelope& a, SSliceEnvelope& b)
{
    const auto same = [](const std::vector<CVertex>& p, const std::vector<CVertex>& q) {
        if (p.size() != q.size())
            return false;
        for (std::size_t i = 0; i < p.size(); ++i)
            if (std::memcmp(&p[i], &q[i], sizeof(CVertex)) != 0)
                return false;
        return true;
    };
    EXPECT_TRUE(same(a.Vertices().Points(), b.Vertices().Points()));
    EXPECT_TRUE(same(a.lowerEnvelope.Points(), b.lowerEnvelope.Points()));
    EXPECT_TRUE(same(a.upperEnvelope.Points(), b.upperEnvelope.Points()));
    ASSERT_EQ(a.Segments().size(), b.Segments().size());
    for (std::size_t k = 0; k < a.Segments().size(); ++k) {
        const SEnvelopeSegment& s = a.Segments()[k];
        const SEnvelopeSegment& t = b.Segments()[k];
        EXPECT_TRUE(s.start == t.start && s.end == t.end && s.serial == t.serial && s.kind == t.kind &&
                    std::memcmp(&s.sine, &t.sine, sizeof(double)) == 0 && s.flags == t.flags)
            << "segment " << k;
    }
}

// A mesh section of a round part: the points of a polygon of n corners,
// mirrored about the x axis the way a section computes them (so that
// mirrored points get x values a few units of the last place apart), and
// shifted by x0.
CVertexArray MeshCircle(int n, double r, double x0)
{
    CVertexArray line;
    for (int k = 0; k <= n; ++k) {
        const double a = 2.0 * M_PI * (k % n) / n;
        const double c = std::cos(a) * r + x0;
        line.Add(CVertex(k % 3 == 0 ? c : std::nextafter(c, 1e9), std::sin(a) * r, 0));
    }
    return line;
}

TEST(SliceEnvelope, ShortcutsGiveTheResultOfTheGeneralWay)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CVertexMatrix zigzag;
    for (int k = 0; k < 12; ++k) {
        CVertexArray row;
        for (int i = 0; i <= 40; ++i)
            row.Add(CVertex(i * 0.5, std::sin(0.37 * i + k) * (k + 1) + 0.1 * k, 0));
        zigzag.Add(row);
    }
    CVertexMatrix hair; // far from 0, pieces about as far apart as values between their ends may stray
    for (int k = 0; k < 4; ++k) {
        CVertexArray row;
        for (int i = 0; i <= 60; ++i)
            row.Add(CVertex(i * 0.25 + 0.01 * k, 1e6 + 3e-6 * std::sin(0.9 * i + k), 0));
        hair.Add(row);
    }
    CVertexArray comb; // many points of equal x, vertical teeth
    for (int i = 0; i < 30; ++i)
        for (double y : {0.0, 5.0 + i % 4, 5.0 + i % 4, 0.0})
            comb.Add(CVertex(double(i / 2 + (y > 0.0 && i % 2 == 1 ? 1 : 0)), y, 0));
    CVertexMatrix grid; // many pieces starting at one point, crossing at points of equal x or y
    unsigned seed = 12345;
    const auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 16) % range);
    };
    for (int k = 0; k < 12; ++k) {
        CVertexArray row;
        for (int i = 0; i < 9; ++i)
            row.Add(CVertex(next(7), next(5), 0));
        grid.Add(row);
    }
    const struct {
        const char* name;
        CVertexMatrix input;
        std::vector<std::pair<int, int>> flags;
    } cases[] = {
        {"rectangle", {Rectangle(0, 0, 10, 4)}, {}},
        {"separate squares", {Rectangle(0, 1, 2, 3), Rectangle(5, 1, 7, 3)}, {}},
        {"crossing contours", {Rectangle(0, 0, 6, 2), Rectangle(4, -1, 10, 1)}, {}},
        {"crossing triangles",
         {EnvelopePolyline({{0, 0}, {10, 0}, {5, 10}, {0, 0}}), EnvelopePolyline({{0, 8}, {10, 8}, {5, -2}, {0, 8}})},
         {}},
        {"touching at a corner and along an edge",
         {Rectangle(0, 0, 2, 2), Rectangle(2, 2, 4, 4), Rectangle(2, 0, 3, 1), EnvelopePolyline({{1, 2}, {1.5, 3}, {1.7, 2}})},
         {}},
        {"vertical pieces only", {EnvelopePolyline({{1, 1}, {1, 5}}), EnvelopePolyline({{1, 6}, {1, 2}, {3, 2}, {3, 9}})}, {}},
        {"duplicate and reversed segments",
         {EnvelopePolyline({{0, 0}, {10, 0}, {10, 5}}), EnvelopePolyline({{10, 5}, {0, 5}, {0, 0}}), EnvelopePolyline({{0, 5}, {10, 5}}),
          EnvelopePolyline({{10, 0}, {0, 0}})},
         {}},
        {"open pieces", {EnvelopePolyline({{0, 0}, {3, 2}, {6, -1}}), EnvelopePolyline({{2, 4}, {7, 4}}), EnvelopePolyline({{8, 1}})}, {}},
        {"nested contours", {Rectangle(0, 0, 10, 10), Rectangle(3, 3, 6, 6), Rectangle(4, 4, 5, 5)}, {}},
        {"points within 1e-6 snap and merge",
         {EnvelopePolyline({{0, 0}, {5, 0}, {5, 2}}), EnvelopePolyline({{5.0000004, 2.0000003}, {10, 2}, {10, 0}, {5.0000002, 0}})},
         {}},
        {"points that snapping leaves apart merge",
         // x 4.0000009 takes the cluster of 4, 4.0000013 stays 4e-7 beside it.
         {EnvelopePolyline({{0, 0}, {4, 0}, {4.0000009, 3}, {0, 0}}), EnvelopePolyline({{4.0000009, 7}, {6, 7}}),
          EnvelopePolyline({{4.0000013, 3.0000002}, {8, 1}}), EnvelopePolyline({{3.9999995, 2.9999994}, {4, 5}})},
         {}},
        {"points just over 1e-6 apart", {EnvelopePolyline({{0, 0}, {1, 1}, {2, 0}}), EnvelopePolyline({{1.0000011, 1}, {3, 3}})}, {}},
        {"negative zero", {EnvelopePolyline({{-0.0, 0}, {2, -0.0}, {0.0, 3}, {0, 0.0}})}, {}},
        {"mesh circles", {MeshCircle(500, 10, 0), MeshCircle(200, 4, 3), MeshCircle(64, 2, 30)}, {}},
        {"keys that snapping leaves close, their points far apart across",
         // 1 takes the value 1.0000009 of its cluster, 1.0000011 stays 2e-7 beside it (in y likewise).
         {EnvelopePolyline({{0, 0}, {1, 4}, {1.0000009, 2}, {3, 0}}), EnvelopePolyline({{0, -1}, {1.0000009, -2}, {1.0000011, -4}, {3, -1}}),
          EnvelopePolyline({{5, 1}, {7, 1.0000009}, {9, 1.0000009}, {11, 1.0000011}})},
         {}},
        {"halves broken at different x, touching inside",
         {EnvelopePolyline({{0, 0}, {1, 2}, {2.5, 1}, {3, 0}, {4, 2}, {6, 0}, {4.5, -1.5}, {3, 0}, {1.5, -1}, {0, 0}})},
         {}},
        {"rectangle traced the other way", {EnvelopePolyline({{0, 0}, {0, 4}, {10, 4}, {10, 0}, {0, 0}})}, {}},
        {"two lines of different spans", {EnvelopePolyline({{0, 0}, {5, 0}}), EnvelopePolyline({{0, 2}, {4, 2}})}, {}},
        {"a line with a gap under another", {EnvelopePolyline({{0, 0}, {2, 0}}), EnvelopePolyline({{3, 0}, {5, 0}}), EnvelopePolyline({{0, 2}, {5, 2}})}, {}},
        {"lines meeting at both ends and crossing between",
         {EnvelopePolyline({{0, 0}, {2, 1}, {4, -1}, {6, 0}}), EnvelopePolyline({{0, 0}, {2, -1}, {4, 1}, {6, 0}})},
         {}},
        {"one round section", {MeshCircle(500, 10, 0)}, {}},
        {"stepped loop, vertical stretches on both ways round at shared x",
         {EnvelopePolyline({{0, 0}, {0, 2}, {3, 2}, {3, 3}, {5, 3}, {5, 1}, {7, 1}, {7, 0}, {5, 0}, {5, -1}, {3, -1}, {3, 0}, {0, 0}})},
         {}},
        {"loop with a vertical stretch turning back",
         {EnvelopePolyline({{0, 0}, {2, -1}, {2, 3}, {2, 1}, {4, 0}, {2, 5}, {0, 0}})},
         {}},
        {"loop whose vertical stretches at one x overlap",
         {EnvelopePolyline({{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 6}, {2, 6}, {2, 1}, {0, 1}, {0, 0}})},
         {}},
        {"loop folding back in x", {EnvelopePolyline({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 2}, {4, 2}, {4, 3}, {0, 3}, {0, 0}})}, {}},
        {"loop of mirrored points", {EnvelopePolyline({{0, 0}, {1, -1}, {2, -1.5}, {3, -1}, {4, 0}, {3, 1}, {2, 1.5}, {1, 1}, {0, 0}})}, {}},
        {"zig-zag lines crossing many times", zigzag, {}},
        {"comb of equal x", {comb}, {}},
        {"polylines on a coarse grid", grid, {}},
        {"lines a hair apart far from 0", hair, {}},
        {"skipped and flagged rows",
         {Rectangle(0, 0, 100, 100), Rectangle(1, 1, 2, 2), Rectangle(1, 1, 2, 2), Rectangle(0, 0, 3, 1)},
         {{1, SSliceEnvelope::kSkipRow}, {2, 64}}},
        {"tiny coordinates", {EnvelopePolyline({{1e-300, 0}, {1, 1e-300}, {2, 0}, {1e-300, 0}})}, {}},
        {"huge coordinates", {EnvelopePolyline({{-1e200, 0}, {1e200, 1}, {0, 1e160}, {-1e200, 0}})}, {}},
        {"degenerate input",
         {EnvelopePolyline({{1, 1}}), EnvelopePolyline({{2, 2}, {2, 2}}), EnvelopePolyline({{0, 0}, {nan, 1}, {2, 0}, {3, nan}})},
         {}},
        {"nothing", {}, {}},
    };
    const auto sameEnvelopes = [](const SSliceEnvelope& a, const SSliceEnvelope& b) {
        const auto same = [](const CVertexArray& p, const CVertexArray& q) {
            return p.size() == q.size() &&
                   (p.size() == 0 ||
                    std::memcmp(p.Points().data(), q.Points().data(), p.size() * sizeof(CVertex)) == 0);
        };
        return same(a.lowerEnvelope, b.lowerEnvelope) && same(a.upperEnvelope, b.upperEnvelope);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Both axes one after the other, the state looked at only at the
            // end (looking normalises it, which ends the short way).
            SSliceEnvelope fast, general, generalSwapped;
            general.shortcuts = generalSwapped.shortcuts = false;
            general.Build(c.input, c.flags);
            general.Run();
            generalSwapped.Build(c.input, c.flags);
            generalSwapped.Run();
            generalSwapped.SwapAxes();
            generalSwapped.Run();
            fast.Build(c.input, c.flags);
            fast.Run();
            EXPECT_TRUE(sameEnvelopes(fast, general));
            fast.SwapAxes();
            fast.Run();
            EXPECT_TRUE(sameEnvelopes(fast, generalSwapped));
            ExpectSameState(fast, generalSwapped);
            // Swapped before the first run.
            fast.Build(c.input, c.flags);
            general.Build(c.input, c.flags);
            fast.SwapAxes();
            general.SwapAxes();
            fast.Run();
            general.Run();
            fast.SwapAxes();
            general.SwapAxes();
            fast.Run();
            general.Run();
            EXPECT_TRUE(sameEnvelopes(fast, general));
            ExpectSameState(fast, general);
        }
        SSliceEnvelope fast, general;
        general.shortcuts = false;
        fast.Build(c.input, c.flags);
        general.Build(c.input, c.flags);
        fast.Run();
        general.Run();
        ExpectSameState(fast, general);
        // Across the other axis from the same normalised points.
        fast.SwapAxes();
        general.SwapAxes();
        fast.Run();
        general.Run();
        ExpectSameState(fast, general);
        // Built again, the object gives the same as a fresh one.
        fast.Build(c.input, c.flags);
        fast.Run();
        general.Build(c.input, c.flags);
        general.Run();
        ExpectSameState(fast, general);
    }
}

// Random closed loops round a centre, as plane sections of round and
// nearly round parts come: some far from round, some with their coordinates on a coarse grid
// (points of one x on both ways round, vertical stretches, equal points),
// some with neighbours moved by less than the merge distance, some with
// signed zeros; each enveloped across both axes the short way and the
// general way, bit for bit alike.
TEST(SliceEnvelope, RandomLoopsGiveTheResultOfTheGeneralWay)
{
    std::mt19937 random(20261215);
    const auto uniform = [&random](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    for (int c = 0; c < 3000; ++c) {
        const int kind = c % 4;
        const int n = 4 + int(random() % 60);
        std::vector<double> angles(std::size_t(n), 0.0);
        for (double& a : angles)
            a = uniform(0.0, 2.0 * M_PI);
        std::sort(angles.begin(), angles.end());
        const double r = uniform(0.5, 20.0);
        const double grid = kind == 1 ? uniform(0.2, 2.0) : 0.0;
        CVertexArray loop;
        for (std::size_t k = 0; k <= angles.size(); ++k) {
            const double a = angles[k % angles.size()];
            // Mostly convex, so that most loops rise in x both ways round.
            const double radius = r * (kind == 3 ? 1.0 : uniform(kind == 0 ? 0.7 : 0.995, 1.0));
            double x = radius * std::cos(a), y = radius * std::sin(a);
            if (grid > 0.0) {
                x = std::round(x / grid) * grid;
                y = std::round(y / grid) * grid;
            }
            if (kind == 2 && k % 3 == 1) {
                x += uniform(-1.5e-6, 1.5e-6);
                y += uniform(-1.5e-6, 1.5e-6);
            }
            loop.Add(CVertex(kind == 3 ? x + r : x, y, 0));
        }
        loop.Points().back() = loop.Points().front();
        if (kind == 3) {
            // Leftmost at x = 0, written -0 where the loop starts and +0
            // where it closes.
            loop.Points().front() = CVertex(-0.0, 0.0, 0);
            loop.Points().back() = CVertex(0.0, 0.0, 0);
        }
        CVertexMatrix input;
        input.Add(loop);
        SSliceEnvelope fast, general;
        general.shortcuts = false;
        fast.Build(input);
        general.Build(input);
        for (int axes = 0; axes < 2; ++axes) {
            fast.Run();
            general.Run();
            const auto same = [](const CVertexArray& p, const CVertexArray& q) {
                return p.size() == q.size() &&
                       (p.size() == 0 ||
                        std::memcmp(p.Points().data(), q.Points().data(), p.size() * sizeof(CVertex)) == 0);
            };
            ASSERT_TRUE(same(fast.lowerEnvelope, general.lowerEnvelope) &&
                        same(fast.upperEnvelope, general.upperEnvelope))
                << "loop " << c << " axes " << axes;
            fast.SwapAxes();
            general.SwapAxes();
        }
    }
}

// A loop's points with a point put on every edge at a fraction `t` of
// its way (as a plane cuts the diagonals of a mesh of flat quads).
CVertexArray WithPointsOnEdges(const CVertexArray& loop, double t)
{
    CVertexArray out;
    for (int i = 0; i + 1 < loop.GetSize(); ++i) {
        out.Add(loop[i]);
        out.Add(loop[i] + (loop[i + 1] - loop[i]) * t);
    }
    out.Add(loop[loop.GetSize() - 1]);
    return out;
}

// Points on the edges of a one-row section are left out of it where its
// loop is walked, and of its envelopes too: they are the envelopes of the
// loop without them (to the rounding of snapping mirrored points a unit of
// the last place apart), across either axis, for a round section and a
// stepped one (whose envelopes are their two ways round). A C-shaped one,
// whose envelopes are merged another way, is built again from all its
// points and keeps them.
TEST(SliceEnvelope, PointsOnEdgesOfOneRowAreLeftOutOfItsWalkedEnvelopes)
{
    CVertexArray round;
    for (int k = 0; k <= 40; ++k)
        round.Add(CVertex(50.0 * std::cos(2 * M_PI * (k % 40) / 40), 50.0 * std::sin(2 * M_PI * (k % 40) / 40), 0));
    const CVertexArray stepped =
        EnvelopePolyline({{0, -2}, {3, -2}, {3, -1}, {9, -1}, {9, 1}, {3, 1}, {3, 2}, {0, 2}, {0, -2}});
    const CVertexArray cShaped =
        EnvelopePolyline({{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 4}, {10, 4}, {10, 6}, {0, 6}, {0, 0}});
    for (const CVertexArray* loop : std::vector<const CVertexArray*>{&round, &stepped, &cShaped}) {
        for (double t : {0.5, 0.3}) {
            SCOPED_TRACE(std::to_string(loop->GetSize()) + " points, t " + std::to_string(t));
            const bool walked = loop != &cShaped;
            const CVertexMatrix onEdges{WithPointsOnEdges(*loop, t)};
            SSliceEnvelope projected, general;
            projected.BuildProjected(onEdges, kAxisPosX, kAxisPosY);
            general.Build(walked ? CVertexMatrix{*loop} : onEdges);
            for (int swap = 0; swap < 2; ++swap) {
                projected.Run();
                general.Run();
                for (const auto& [p, q] : {std::pair{&projected.lowerEnvelope, &general.lowerEnvelope},
                                           std::pair{&projected.upperEnvelope, &general.upperEnvelope}}) {
                    ASSERT_EQ(p->GetSize(), q->GetSize());
                    EXPECT_GE(p->GetSize(), 2);
                    for (int i = 0; i < p->GetSize(); ++i) {
                        EXPECT_NEAR((*p)[i].x, (*q)[i].x, 1e-12) << i;
                        EXPECT_NEAR((*p)[i].y, (*q)[i].y, 1e-12) << i;
                    }
                }
                projected.SwapAxes();
                general.SwapAxes();
            }
            EXPECT_EQ(projected.Vertices().GetSize(), walked ? loop->GetSize() - 1 : onEdges[0].GetSize() - 1);
        }
    }
}

// Along a line of one x or one y (as a plane cuts a fan of flat facets,
// an end face of a part) every point between the line's ends is left out,
// not one a segment: the envelopes are those of the line's ends alone, to
// the bit, across either axis, on a rectangle with many points on each
// side.
TEST(SliceEnvelope, PointsAlongALineOfOneCoordinateAreAllLeftOut)
{
    CVertexArray sides;
    const double corners[5][2] = {{0, 0}, {10, 0}, {10, 4}, {0, 4}, {0, 0}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 8; ++i) {
            const double t = i / 8.0;
            sides.Add(CVertex(corners[k][0] + (corners[k + 1][0] - corners[k][0]) * t,
                              corners[k][1] + (corners[k + 1][1] - corners[k][1]) * t, 0));
        }
    sides.Add(sides[0]);
    SSliceEnvelope many, four;
    many.BuildProjected(CVertexMatrix{sides}, kAxisPosX, kAxisPosY);
    four.BuildProjected(CVertexMatrix{Rectangle(0, 0, 10, 4)}, kAxisPosX, kAxisPosY);
    EXPECT_EQ(many.Vertices().GetSize(), 5);
    for (int swap = 0; swap < 2; ++swap) {
        many.Run();
        four.Run();
        for (const auto& [p, q] : {std::pair{&many.lowerEnvelope, &four.lowerEnvelope},
                                   std::pair{&many.upperEnvelope, &four.upperEnvelope}}) {
            ASSERT_EQ(p->GetSize(), q->GetSize()) << "swap " << swap;
            EXPECT_EQ(std::memcmp(p->Points().data(), q->Points().data(), p->GetSize() * sizeof(CVertex)), 0);
        }
        many.SwapAxes();
        four.SwapAxes();
    }
}

// A section built as the one before (the same points once those on its
// edges are left out) takes that one's snapped points and envelopes: each
// Run gives, to the bit, what a fresh object gives for it, across both
// axes and in either order of the axes, also after sections that went
// another way (a C-shaped one, built again from all its points) or that
// differ; and its points and segments are the fresh object's.
TEST(SliceEnvelope, SectionBuiltAsTheOneBeforeGivesItsEnvelopes)
{
    const CVertexArray circle = MeshCircle(60, 30.0, 5.0);
    const CVertexArray smaller = MeshCircle(60, 20.0, 5.0);
    const CVertexArray cShaped =
        EnvelopePolyline({{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 4}, {10, 4}, {10, 6}, {0, 6}, {0, 0}});
    const std::vector<CVertexMatrix> sections = {
        CVertexMatrix{WithPointsOnEdges(circle, 0.5)},  CVertexMatrix{WithPointsOnEdges(circle, 0.3)},
        CVertexMatrix{WithPointsOnEdges(circle, 0.3)},  CVertexMatrix{WithPointsOnEdges(cShaped, 0.5)},
        CVertexMatrix{WithPointsOnEdges(cShaped, 0.5)}, CVertexMatrix{WithPointsOnEdges(circle, 0.7)},
        CVertexMatrix{WithPointsOnEdges(smaller, 0.7)}, CVertexMatrix{WithPointsOnEdges(smaller, 0.2)},
        CVertexMatrix{circle},                           CVertexMatrix{WithPointsOnEdges(circle, 0.6)},
    };
    SSliceEnvelope reused;
    for (int pass = 0; pass < 2; ++pass) {
        reused.copyEnvelopes = pass == 0;
        for (std::size_t c = 0; c < sections.size(); ++c) {
            SCOPED_TRACE(testing::Message() << "pass " << pass << " section " << c);
            SSliceEnvelope fresh;
            fresh.copyEnvelopes = reused.copyEnvelopes;
            reused.BuildProjected(sections[c], kAxisPosX, kAxisPosY);
            fresh.BuildProjected(sections[c], kAxisPosX, kAxisPosY);
            // Every other section across the swapped axes first.
            const bool swapFirst = (c + pass) % 2 == 1;
            for (int run = 0; run < 3; ++run) {
                SwapAndRunAlike(reused, fresh, run, swapFirst);
                EXPECT_TRUE(SameBits(reused.LowerPoints(), fresh.LowerPoints())) << "run " << run;
                EXPECT_TRUE(SameBits(reused.UpperPoints(), fresh.UpperPoints())) << "run " << run;
                EXPECT_EQ(reused.EnvelopesOfSectionPoints(), fresh.EnvelopesOfSectionPoints());
                EXPECT_EQ(reused.lowerEnvelope.GetSize(), fresh.lowerEnvelope.GetSize());
                EXPECT_FALSE(reused.LowerPoints().empty());
            }
            // The last section is built as the one before it.
            if (c + 1 == sections.size())
                ExpectSameState(reused, fresh);
        }
    }
}

// An object that envelopes one section after another takes each one's
// point order from the section before and snaps only round the close keys
// it meets on the way. That must give what a fresh object gives (the
// whole order snapped): round loops whose mirrored points lie a few units
// of the last place apart, some points moved by less than the snapping
// distance (clusters of two and three values, snapped values within that
// distance of the next, a close key starting a cluster of its own), loops
// with keys next to 0 (snapped to 0), sections that repeat the one before
// (across either way of the axes), each across both axes.
TEST(SliceEnvelope, SectionsInTurnSnapAsAFreshObject)
{
    std::mt19937 random(20261218);
    const auto uniform = [&random](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    constexpr double kMoves[] = {3e-7, -4e-7, 7e-7, -9e-7, 1.2e-6, 5e-7};
    SSliceEnvelope inTurn;
    inTurn.copyEnvelopes = false;
    CVertexMatrix before;
    // Sections come in blocks of one loop in x (so that each takes the
    // order of the one before), shifted in y from section to section.
    CVertexArray block;
    for (int c = 0; c < 600; ++c) {
        SCOPED_TRACE(testing::Message() << "section " << c);
        CVertexMatrix section;
        if (c % 12 == 0) {
            const int kind = (c / 12) % 3;
            block = MeshCircle(40 + 2 * ((c / 36) % 3), 30.0 + uniform(0.0, 1e-3), kind == 2 ? 30.0 : 5.0);
            for (int k = 1; k + 1 < block.GetSize(); ++k)
                if (kind > 0 && random() % 4 == 0)
                    block.Points()[std::size_t(k)].x += kMoves[random() % std::size(kMoves)];
            const std::size_t left = std::size_t(block.GetSize() / 2);
            if (kind == 2)
                block.Points()[left].x = uniform(-2e-6, 2e-6);
            // Keys at the leftmost point: x, twice x + 6e-7 (the value of
            // their cluster), x + 1.3e-6, which starts a cluster of its own
            // within the snapping distance of the one before.
            if (kind == 1) {
                const double x = block[int(left)].x;
                block.Points()[left - 1].x = x + 6e-7;
                block.Points()[left + 1].x = x + 6e-7;
                block.Points()[left - 2].x = x + 1.3e-6;
            }
        }
        if (c % 3 == 2) {
            section = before;
        } else {
            CVertexArray loop = block;
            for (CVertex& p : loop.Points())
                p.y += 1e-3 * c;
            section.Add(loop);
        }
        before = section;
        SSliceEnvelope fresh;
        fresh.copyEnvelopes = false;
        inTurn.BuildProjected(section, kAxisPosX, kAxisPosY);
        fresh.BuildProjected(section, kAxisPosX, kAxisPosY);
        const bool swapFirst = (c / 2) % 2 == 1;
        for (int run = 0; run < 2; ++run) {
            SwapAndRunAlike(inTurn, fresh, run, swapFirst);
            ASSERT_TRUE(SameBits(inTurn.LowerPoints(), fresh.LowerPoints())) << "run " << run;
            ASSERT_TRUE(SameBits(inTurn.UpperPoints(), fresh.UpperPoints())) << "run " << run;
        }
        // The snapped points themselves (asked for, they are normalised:
        // the next section is not taken as this one then).
        if (c % 7 == 0)
            ExpectSameState(inTurn, fresh);
    }
}

// Envelopes read where Run wrote them (without the copies into
// lowerEnvelope and upperEnvelope) are the copies to the bit, on each way
// Run takes: one loop walked (a round one, points on its edges left out),
// two separate pieces, a C-shaped section, pieces that overlap and cross
// (merged the general way), and nothing at all; across both axes, each
// Run's own.
TEST(SliceEnvelope, EnvelopesReadInPlaceAreTheCopies)
{
    CVertexArray round;
    for (int k = 0; k <= 40; ++k)
        round.Add(
            CVertex(50.0 * std::cos(2 * M_PI * (k % 40) / 40), 50.0 * std::sin(2 * M_PI * (k % 40) / 40), 0));
    const std::vector<CVertexMatrix> sections = {
        CVertexMatrix{WithPointsOnEdges(round, 0.5)},
        CVertexMatrix{Rectangle(0, 0, 4, 1), Rectangle(6, 2, 9, 5)},
        CVertexMatrix{EnvelopePolyline({{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 4}, {10, 4}, {10, 6}, {0, 6}, {0, 0}})},
        CVertexMatrix{Rectangle(0, 0, 4, 2), Rectangle(2, 1, 6, 3), EnvelopePolyline({{1, -1}, {5, 4}})},
        CVertexMatrix{},
    };
    const auto same = [](std::span<const SEnvelopePoint> p, const CVertexArray& q) {
        if (p.size() != q.Points().size())
            return false;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const CVertex& v = q.Points()[i];
            if (std::memcmp(&p[i].x, &v.x, sizeof(double)) != 0 || std::memcmp(&p[i].y, &v.y, sizeof(double)) != 0 ||
                v.z != 0.0)
                return false;
        }
        return true;
    };
    for (std::size_t c = 0; c < sections.size(); ++c) {
        SSliceEnvelope inPlace, copied;
        inPlace.copyEnvelopes = false;
        inPlace.BuildProjected(sections[c], kAxisPosX, kAxisPosY);
        copied.BuildProjected(sections[c], kAxisPosX, kAxisPosY);
        for (int swap = 0; swap < 2; ++swap) {
            inPlace.Run();
            copied.Run();
            EXPECT_TRUE(same(inPlace.LowerPoints(), copied.lowerEnvelope))
                << "section " << c << " swap " << swap;
            EXPECT_TRUE(same(inPlace.UpperPoints(), copied.upperEnvelope))
                << "section " << c << " swap " << swap;
            EXPECT_TRUE(same(copied.LowerPoints(), copied.lowerEnvelope) &&
                        same(copied.UpperPoints(), copied.upperEnvelope));
            EXPECT_EQ(copied.lowerEnvelope.IsEmpty(), c + 1 == sections.size());
            EXPECT_TRUE(inPlace.lowerEnvelope.IsEmpty() && inPlace.upperEnvelope.IsEmpty());
            inPlace.SwapAxes();
            copied.SwapAxes();
        }
    }
}

// The column means judge only collinear points of an envelope written from
// the section's own points, relying on no two consecutive points lying
// within the spacing along both axes, and on every coordinate being
// finite: held on each way Run takes (a loop walked, points on its edges
// left out; two separate pieces; pieces that overlap and cross, merged the
// general way), across both axes, with points of the section closer than
// the spacing (one close to the point before it, one coming back near the
// point before the last).
TEST(SliceEnvelope, EnvelopePointsKeepTheirSpacing)
{
    CVertexArray round;
    for (int k = 0; k <= 40; ++k)
        round.Add(
            CVertex(50.0 * std::cos(2 * M_PI * (k % 40) / 40), 50.0 * std::sin(2 * M_PI * (k % 40) / 40), 0));
    const double d = SSliceEnvelope::kPointSpacing;
    struct SCase {
        const char* name;
        CVertexMatrix section;
        int ofSectionPoints; // across the first axes (-1: either)
    };
    const SCase cases[] = {
        {"round loop", CVertexMatrix{WithPointsOnEdges(round, 0.5)}, 1},
        {"close points on a loop",
         CVertexMatrix{EnvelopePolyline({{0, 0}, {4, 0}, {4, 2}, {3, 2}, {3 - 0.4 * d, 2 + 0.3 * d}, {2, 2},
                                 {2 - 0.3 * d, 2 + 2 * d}, {2 - 0.6 * d, 2 + 0.2 * d}, {0, 2}, {0, 0}})},
         1},
        {"two pieces", CVertexMatrix{Rectangle(0, 0, 4, 1), Rectangle(6, 2, 9, 5)}, -1},
        {"pieces that cross",
         CVertexMatrix{Rectangle(0, 0, 4, 2), Rectangle(2, 1, 6, 3), EnvelopePolyline({{1, -1}, {5, 4}})}, 0},
    };
    for (const SCase& c : cases) {
        SSliceEnvelope envelope;
        envelope.copyEnvelopes = false;
        envelope.BuildProjected(c.section, kAxisPosX, kAxisPosY);
        for (int swap = 0; swap < 2; ++swap) {
            SCOPED_TRACE(std::string(c.name) + (swap ? " swapped" : ""));
            envelope.Run();
            if (swap == 0 && c.ofSectionPoints >= 0) {
                EXPECT_EQ(envelope.EnvelopesOfSectionPoints(), c.ofSectionPoints == 1);
            }
            for (const std::span<const SEnvelopePoint> line : {envelope.LowerPoints(), envelope.UpperPoints()}) {
                ASSERT_FALSE(line.empty());
                for (std::size_t i = 1; i < line.size(); ++i)
                    EXPECT_FALSE(std::fabs(line[i].x - line[i - 1].x) < d && std::fabs(line[i].y - line[i - 1].y) < d)
                        << "points " << i - 1 << " and " << i;
                if (envelope.EnvelopesOfSectionPoints()) {
                    for (const SEnvelopePoint& p : line)
                        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
                }
            }
            envelope.SwapAxes();
        }
    }
}

TEST(SliceEnvelope, ProjectedBuildTakesTheAxesAsProjecting)
{
    CVertexMatrix lines{EnvelopePolyline({{0, 0}, {4, 1}, {2, 3}, {0, 0}})};
    for (CVertexArray& row : lines.Rows())
        for (CVertex& p : row.Points())
            p = CVertex(7.0, p.y, p.x); // in the plane x = 7: height y, along z
    CVertexMatrix projected = lines;
    projected.ProjectToAxes(kAxisPosZ, kAxisPosY);
    SSliceEnvelope direct, copied;
    direct.BuildProjected(lines, kAxisPosZ, kAxisPosY);
    copied.Build(projected);
    direct.Run();
    copied.Run();
    ExpectSameState(direct, copied);
    EXPECT_DOUBLE_EQ(direct.upperEnvelope.Last().x, 4.0);
}

} // namespace

namespace {

// A closed polyline of `n` points round an ellipse, or round a C (its
// envelopes merged otherwise than as its two ways round).
CVertexArray DenseLoop(int n, bool cShaped)
{
    CVertexArray loop;
    for (int k = 0; k <= n; ++k) {
        const double a = 2 * M_PI * (k % n) / n;
        const double r = cShaped && std::cos(a) > 0.9 ? 20.0 : 60.0;
        loop.Add(CVertex(r * std::cos(a), 0.5 * r * std::sin(a), 0));
    }
    return loop;
}

} // namespace

// A one-row section of more points than thinAbove is thinned as it is
// built: its walked envelopes, across either axis, keep within the
// tolerance of those of every point, with far fewer points. A C-shaped
// section, whose envelopes are merged another way, is built again from
// every point and gives their envelopes to the bit. So does a section of
// two loops through one point, the first a small diamond that closes
// where the first chord tried from that point ends (a chord of no length,
// which stands for no point but its own).
TEST(SliceEnvelope, DenseSectionsAreThinnedWithinTheTolerance)
{
    constexpr double kTolerance = 1e-5;
    CVertexArray figureEight =
        EnvelopePolyline({{60, 0}, {61, -0.5}, {62, -1}, {63, -0.5}, {64, 0}, {63, 0.5}, {62, 1}, {61, 0.5}});
    for (int k = 0; k <= 20000; ++k) {
        const double a = 2 * M_PI * (k % 20000) / 20000;
        figureEight.Add(CVertex(60 * std::cos(a), 60 * std::sin(a), 0));
    }
    struct SCase {
        const char* name;
        CVertexArray loop;
        bool walked; // thinned and walked round, or built again from every point
    };
    const SCase cases[] = {
        {"ellipse", DenseLoop(30000, false), true},
        {"C-shaped", DenseLoop(30000, true), false},
        {"figure eight", figureEight, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CVertexMatrix section{c.loop};
        SSliceEnvelope thinned, every;
        thinned.thinTolerance = kTolerance;
        thinned.thinAbove = 1000;
        thinned.BuildProjected(section, kAxisPosX, kAxisPosY);
        every.BuildProjected(section, kAxisPosX, kAxisPosY);
        for (int swap = 0; swap < 2; ++swap) {
            thinned.Run();
            every.Run();
            for (const auto& [p, q] : {std::pair{&thinned.lowerEnvelope, &every.lowerEnvelope},
                                       std::pair{&thinned.upperEnvelope, &every.upperEnvelope}}) {
                if (!c.walked) {
                    ASSERT_EQ(p->GetSize(), q->GetSize());
                    EXPECT_EQ(std::memcmp(p->Points().data(), q->Points().data(), p->GetSize() * sizeof(CVertex)), 0);
                    continue;
                }
                EXPECT_LT(p->GetSize(), q->GetSize() / 2);
                const double x0 = (*q)[0].x, x1 = (*q)[q->GetSize() - 1].x;
                for (int k = 1; k < 1000; ++k) {
                    const double x = x0 + (x1 - x0) * (k + 0.37) / 1000;
                    EXPECT_NEAR(ValueAt(*p, x), ValueAt(*q, x), kTolerance * (1 + 1e-9)) << x;
                }
            }
            thinned.SwapAxes();
            every.SwapAxes();
        }
    }
}

// One object that envelopes dense sections and sparse ones in turn (thinned
// and built as they are, one after the other either way round, repeated,
// a dense C-shaped one built again from every point, one whose every point
// is the thinned points of the section before, one with a point that is
// not finite, one of two rows, one open) gives what a fresh object gives,
// across both axes, to the bit. Sections run across the same axes first in
// blocks of eight, so that one built as the one before takes its points
// and envelopes.
TEST(SliceEnvelope, ThinnedAndUnthinnedSectionsInTurnGiveWhatAFreshObjectGives)
{
    constexpr double kTolerance = 1e-5;
    constexpr std::size_t kThinAbove = 20000;
    const CVertexArray dense = DenseLoop(30000, false);
    const CVertexArray cShaped = DenseLoop(30000, true);
    // The points the dense loop is thinned to, a section of their own
    // (built as it is: few points).
    CVertexArray thinnedPoints;
    ThinAlongChords(
        std::size_t(dense.GetSize()), kTolerance,
        [&dense](std::size_t i) {
            return std::pair{dense[int(i)].x, dense[int(i)].y};
        },
        [&](std::size_t i) { thinnedPoints.Add(CVertex(dense[int(i)].x, dense[int(i)].y, 0)); });
    ASSERT_LE(thinnedPoints.GetSize(), int(kThinAbove));
    CVertexArray withNaN = dense;
    withNaN.Points()[7000].y = std::numeric_limits<double>::quiet_NaN();
    CVertexArray open = dense;
    open.Points().resize(25000);
    const std::vector<CVertexMatrix> sections = {
        CVertexMatrix{dense},
        CVertexMatrix{dense},
        CVertexMatrix{MeshCircle(60, 30.0, 5.0)},
        CVertexMatrix{dense},
        CVertexMatrix{thinnedPoints},
        CVertexMatrix{dense},
        CVertexMatrix{thinnedPoints},
        CVertexMatrix{cShaped},
        CVertexMatrix{cShaped},
        CVertexMatrix{dense},
        CVertexMatrix{withNaN},
        CVertexMatrix{dense},
        CVertexMatrix{dense, MeshCircle(60, 5.0, 200.0)},
        CVertexMatrix{open},
        CVertexMatrix{dense},
        CVertexMatrix{cShaped},
        CVertexMatrix{thinnedPoints},
    };
    SSliceEnvelope inTurn;
    inTurn.thinTolerance = kTolerance;
    inTurn.thinAbove = kThinAbove;
    for (std::size_t c = 0; c < sections.size(); ++c) {
        SCOPED_TRACE(testing::Message() << "section " << c);
        SSliceEnvelope fresh;
        fresh.thinTolerance = kTolerance;
        fresh.thinAbove = kThinAbove;
        inTurn.BuildProjected(sections[c], kAxisPosX, kAxisPosY);
        fresh.BuildProjected(sections[c], kAxisPosX, kAxisPosY);
        const bool swapFirst = (c / 8) % 2 == 1;
        for (int run = 0; run < 3; ++run) {
            SwapAndRunAlike(inTurn, fresh, run, swapFirst);
            EXPECT_TRUE(SameBits(inTurn.LowerPoints(), fresh.LowerPoints())) << "run " << run;
            EXPECT_TRUE(SameBits(inTurn.UpperPoints(), fresh.UpperPoints())) << "run " << run;
            EXPECT_EQ(inTurn.EnvelopesOfSectionPoints(), fresh.EnvelopesOfSectionPoints()) << "run " << run;
        }
        if (c % 4 == 3)
            ExpectSameState(inTurn, fresh);
    }
}
