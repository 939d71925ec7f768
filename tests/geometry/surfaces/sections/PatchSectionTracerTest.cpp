// Tracing one Bezier patch (or a row of them) against the plane z = 0.

#include "geometry/surfaces/CPatch.h"
#include "geometry/surfaces/PatchSectionTracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr double kH = 1e-9;

// A patch of the given degrees over [0, 1]^2 whose control point (i, j) is
// (i / n, j / m, z(i, j)).
CPatch MakePatch(int n, int m, const std::function<double(int, int)>& z)
{
    CPatch p;
    p.net = CMatrix2D<CVertex>(std::uint32_t(n + 1), std::uint32_t(m + 1));
    for (int j = 0; j <= m; ++j)
        for (int i = 0; i <= n; ++i)
            p.Point(std::uint32_t(i), std::uint32_t(j)) = CVertex(double(i) / n, double(j) / m, z(i, j));
    return p;
}

// The patch point at a node of a patch occupying [0, 1]^2.
CVertex At(const CPatch& p, const SectionNode& n) { return p.PointAt(n.u, n.v); }

TEST(PatchSectionTracer, NothingAtOrBelowThePlane)
{
    SectionChainList chains;
    // Values within h of the plane count as below it, so this patch touches
    // the plane but is never crossed.
    const CPatch p = MakePatch(2, 2, [](int i, int j) { return (i == 1 && j == 1) ? 0.5 * kH : -1.0 - i; });
    TracePatchSection(p, true, true, 0, 0, 1, 1, kH, chains);
    EXPECT_TRUE(chains.IsEmpty());
    // A control point exactly on the plane counts as below it too.
    const CPatch q = MakePatch(1, 1, [](int i, int) { return i == 0 ? 0.0 : -1.0; });
    TracePatchSection(q, true, true, 0, 0, 1, 1, kH, chains);
    EXPECT_TRUE(chains.IsEmpty());
}

TEST(PatchSectionTracer, FlatBilinearPatchGivesOneStraightPiece)
{
    // z = s - 0.3: the section is the line s = 0.3, non-negative side at s > 0.3.
    const CPatch p = MakePatch(1, 1, [](int i, int) { return i - 0.3; });
    SectionChainList chains;
    TracePatchSection(p, true, true, 0, 0, 1, 1, kH, chains);
    ASSERT_EQ(chains.chains.size(), 1u);
    const SectionChain& c = chains.chains.front();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_NEAR(c.front().u, 0.3, 1e-12);
    EXPECT_NEAR(c.back().u, 0.3, 1e-12);
    // The non-negative side (larger s) lies on the right: the chain runs up.
    EXPECT_DOUBLE_EQ(c.front().v, 0.0);
    EXPECT_DOUBLE_EQ(c.back().v, 1.0);
}

TEST(PatchSectionTracer, CurvedSectionIsRefinedOntoThePlaneAndOriented)
{
    // A bowl z = (2s - 1)^2 + (2t - 1)^2 - 0.5 on a larger scale (x, y in
    // [0, 100]) so the refinement has something to do: its section is a
    // circle about the middle, closed inside the patch.
    CPatch p = MakePatch(2, 2, [](int i, int j) {
        const double a[3] = {1.0, -1.0, 1.0};
        return 50.0 * (a[i] + a[j]) - 25.0;
    });
    for (CVertex& q : p.net.elements) {
        q.x *= 100.0;
        q.y *= 100.0;
    }
    SectionChainList chains;
    TracePatchSection(p, true, true, 0, 0, 1, 1, kH, chains);
    ASSERT_EQ(chains.chains.size(), 1u);
    const SectionChain& c = chains.chains.front();
    ASSERT_GT(c.size(), 16u);
    // Closed: the last node is a copy of the first.
    EXPECT_EQ(c.front().u, c.back().u);
    EXPECT_EQ(c.front().v, c.back().v);
    double signedArea = 0.0;
    for (auto it = c.begin(), next = std::next(it); next != c.end(); it = next++) {
        EXPECT_NEAR(At(p, *it).z, 0.0, 1e-6);
        signedArea += it->u * next->v - next->u * it->v;
        EXPECT_EQ(it->w, 0.0);
        EXPECT_EQ(it->index, -1);
    }
    // (2s-1)^2 + (2t-1)^2 = 0.5 is the circle of radius sqrt(0.125) about
    // (0.5, 0.5); the negative inside lies left of the chain, so it runs
    // counter-clockwise.
    EXPECT_NEAR(0.5 * signedArea, M_PI * 0.125, 0.01);
    for (const SectionNode& n : c) {
        const double r = std::hypot(n.u - 0.5, n.v - 0.5);
        EXPECT_NEAR(r, std::sqrt(0.125), 1e-6);
    }
}

TEST(PatchSectionTracer, SectionDirectionKeepsTheNonNegativeSideOnTheRight)
{
    const CPatch p = MakePatch(1, 1, [](int i, int j) { return i + 0.5 * j - 0.7; });
    const auto [ds, dt] = SectionDirectionAt(p, 0.4, 0.4);
    EXPECT_NEAR(std::hypot(ds, dt), 1.0, 1e-12);
    // Height grows along (1, 0.5): the right-hand normal (dt, -ds) points up hill.
    EXPECT_GT(dt * 1.0 + (-ds) * 0.5, 0.0);
    EXPECT_NEAR(ds * 1.0 + dt * 0.5, 0.0, 1e-12);

    int iterations = -1;
    const auto [s, t] = ProjectToSectionPlane(p, 0.9, 0.9, iterations);
    EXPECT_NEAR(p.PointAt(s, t).z, 0.0, 1e-9);
    EXPECT_GE(iterations, 0);
    EXPECT_LT(iterations, 50);
}

TEST(PatchSectionTracer, ChainContinuesIntoTheRightNeighbour)
{
    // A curve crossing the shared edge: z = x - 1.2 + 0.5 y over two patches.
    auto plane = [](double x0) {
        return MakePatch(1, 1, [x0](int i, int j) { return x0 + i - 1.2 + 0.5 * j; });
    };
    SectionChainList across;
    const CPatch a = plane(0.0), b = plane(1.0);
    TracePatchSection(a, true, true, 0, 0, 1, 1, kH, across);
    TracePatchSection(b, false, true, 1, 0, 2, 1, kH, across);
    ASSERT_EQ(across.chains.size(), 1u);
    // z = 0 at x = 1.2 - 0.5 y, larger x on the right: from (1.2, 0) in the
    // right patch through (1, 0.4) on the shared edge to (0.7, 1) in the left.
    const SectionChain& c = across.chains.front();
    ASSERT_EQ(c.size(), 3u);
    auto it = c.begin();
    EXPECT_NEAR(it->u, 1.2, 1e-12);
    EXPECT_DOUBLE_EQ(it->v, 0.0);
    ++it;
    EXPECT_DOUBLE_EQ(it->u, 1.0);
    EXPECT_NEAR(it->v, 0.4, 1e-12);
    ++it;
    EXPECT_NEAR(it->u, 0.7, 1e-12);
    EXPECT_DOUBLE_EQ(it->v, 1.0);

    // Traced as if nothing lay to the left, the right patch starts its own chain.
    SectionChainList apart;
    TracePatchSection(a, true, true, 0, 0, 1, 1, kH, apart);
    TracePatchSection(b, true, true, 1, 0, 2, 1, kH, apart);
    EXPECT_EQ(apart.chains.size(), 2u);
}

TEST(PatchSectionTracer, CornerTouchLeavesOneNode)
{
    // Only the upper-right corner is above the plane, by less than the
    // crossing tolerance: both roots land on the corner.
    const CPatch p = MakePatch(1, 1, [](int i, int j) { return (i == 1 && j == 1) ? 1e-8 : -1.0; });
    SectionChainList chains;
    TracePatchSection(p, true, true, 0, 0, 1, 1, kH, chains);
    ASSERT_EQ(chains.chains.size(), 1u);
    ASSERT_EQ(chains.chains.front().size(), 1u);
    EXPECT_DOUBLE_EQ(chains.chains.front().front().u, 1.0);
    EXPECT_DOUBLE_EQ(chains.chains.front().front().v, 1.0);
}

TEST(PatchSectionTracer, SaddleGivesTwoSeparateBranches)
{
    // z = (s - 0.5)(t - 0.5) + 0.01: a saddle just above its centre.
    const CPatch p = MakePatch(1, 1, [](int i, int j) { return (i - 0.5) * (j - 0.5) + 0.01; });
    SectionChainList chains;
    TracePatchSection(p, true, true, 0, 0, 1, 1, kH, chains);
    ASSERT_EQ(chains.chains.size(), 2u);
    for (const SectionChain& c : chains.chains)
        for (const SectionNode& n : c)
            EXPECT_NEAR(p.PointAt(n.u, n.v).z, 0.0, 1e-9);
}

TEST(PatchSectionTracer, HostilePatchesEndQuietly)
{
    SectionChainList chains;
    // Empty patch, empty spans, and values that never settle.
    TracePatchSection(CPatch(), true, true, 0, 0, 1, 1, kH, chains);
    const CPatch p = MakePatch(1, 1, [](int i, int) { return i - 0.5; });
    TracePatchSection(p, true, true, 1, 0, 1, 1, kH, chains);
    EXPECT_TRUE(chains.IsEmpty());
    const CPatch noisy = MakePatch(3, 3, [](int i, int j) { return ((i + j) % 2 ? 1e-300 : -1e-300) * 1e290; });
    TracePatchSection(noisy, true, true, 0, 0, 1, 1, 1e-30, chains);
    const CPatch nan = MakePatch(2, 2, [](int i, int) { return i == 1 ? NAN : 1.0 - i; });
    TracePatchSection(nan, true, true, 0, 0, 1, 1, kH, chains);
}

} // namespace
