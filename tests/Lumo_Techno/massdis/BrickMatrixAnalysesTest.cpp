// Spine-based distributions, flowlines, the automatic spine line and the
// rotation profile, read from brick matrices filled by hand.

#include "Lumo_Techno/massdis/BrickMatrixAnalyses.h"
#include "Lumo_Techno/massdis/BrickMatrixFill.h"
#include "Lumo_Techno/massdis/SBrickMatrix.h"
#include "geometry/core/CPoint2DArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/SectionParams.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// An n x n matrix over the box, main axis X, third Y, height Z, with every
// brick whose centre passes `inside` filled from z0 to z1.
SBrickMatrix MakeMatrix(unsigned n, const BoundingBox& box, const std::function<bool(double, double)>& inside,
                        double z0, double z1)
{
    SBrickMatrix m;
    m.Allocate(box, n);
    m.Setup(MakeBrickSet(box, kAxisPosX, kAxisPosZ, n));
    for (unsigned t = 0; t < n; ++t)
        for (unsigned i = 0; i < n; ++i) {
            const double x = m.mainOrigin + (i + 0.5) * m.mainWidth;
            const double y = m.thirdOrigin + (t + 0.5) * m.thirdWidth;
            if (inside(x, y)) {
                m.At(t, i).lo = z0;
                m.At(t, i).hi = z1;
            }
        }
    return m;
}

double Trapezoid(const CVertexArray& pts)
{
    double sum = 0;
    for (int i = 1; i < pts.GetSize(); ++i)
        sum += 0.5 * (pts[i].x - pts[i - 1].x) * (pts[i].y + pts[i - 1].y);
    return sum;
}

CVertexArray Samples(const std::vector<CVertex>& corners, double step)
{
    CVertexArray s;
    for (std::size_t k = 0; k + 1 < corners.size(); ++k) {
        const double length = Distance(corners[k], corners[k + 1]);
        const int parts = std::max(1, int(std::ceil(length / step)));
        for (int j = 0; j < parts; ++j)
            s.Add(LerpPoint(corners[k], corners[k + 1], double(j) / parts));
    }
    s.Add(corners.back());
    return s;
}

std::vector<int> Labels(const SBrickMatrix& m)
{
    std::vector<int> labels;
    for (const SBrick& b : m.bricks)
        labels.push_back(b.label);
    return labels;
}

TEST(BrickMatrixAnalyses, StraightBarGivesTheSameCurveWithBothSchemesAndKeepsItsVolume)
{
    const BoundingBox box(0, 100, 0, 20, 0, 10);
    SBrickMatrix m = MakeMatrix(64, box, [](double, double y) { return y > 5 && y < 15; }, 0, 10);
    const CVertexArray samples = Samples({{0, 10, 5}, {100, 10, 5}}, 0.5);
    AssignBricksToSpine(m, samples);
    const std::unique_ptr<CVertexArray> perpendicular(ProjectToSpineLine(m, samples));
    const std::vector<int> before = Labels(m);
    FollowShortestFlowlines(m, samples);
    EXPECT_EQ(Labels(m), before) << "every brick sees its sample";
    const std::unique_ptr<CVertexArray> flowline(ProjectToSpineLine(m, samples));
    EXPECT_EQ(perpendicular->Points(), flowline->Points());
    EXPECT_NEAR(Trapezoid(*perpendicular), m.Volume(), 1e-9 * m.Volume());
    // Away from the ends the curve holds the bar's section, 10 x 10, on
    // average (each brick column goes to one sample, so single points jump).
    const CVertexArray middle(std::vector<CVertex>(perpendicular->begin() + 80, perpendicular->begin() + 121));
    EXPECT_NEAR(Trapezoid(middle) / 20.0, 100.0, 2.0);
}

// A U of three bars: legs along x at y 0..8 and 32..40, joined at x 0..8.
// The spine runs along the lower leg only, so most bricks of the upper leg
// find their nearest sample across the gap and are re-assigned.
TEST(BrickMatrixAnalyses, FlowlinesKeepTheVolumeOfAUAndDoNotDependOnThreads)
{
    const BoundingBox box(0, 100, 0, 40, 0, 5);
    const auto u = [](double x, double y) { return y < 8 || y > 32 || x < 8; };
    const CVertexArray samples = Samples({{100, 4, 2.5}, {4, 4, 2.5}, {4, 36, 2.5}, {60, 36, 2.5}}, 0.5);
    std::vector<int> labels[2];
    std::vector<CVertex> curves[2];
    const int before = omp_get_max_threads();
    for (int run = 0; run < 2; ++run) {
        omp_set_num_threads(run == 0 ? 1 : 8);
        SBrickMatrix m = MakeMatrix(128, box, u, 0, 5);
        AssignBricksToSpine(m, samples);
        const std::vector<int> nearest = Labels(m);
        FollowShortestFlowlines(m, samples);
        labels[run] = Labels(m);
        EXPECT_NE(labels[run], nearest) << "hidden bricks are re-assigned";
        const std::unique_ptr<CVertexArray> curve(ProjectToSpineLine(m, samples));
        EXPECT_NEAR(Trapezoid(*curve), m.Volume(), 1e-9 * m.Volume());
        curves[run] = curve->Points();
        // The far end of the upper leg (x > 60) belongs to the samples there.
        const unsigned t = 120, i = 120;
        ASSERT_GE(m.At(t, i).label, 0);
        EXPECT_GT(samples[m.At(t, i).label].y, 30.0);
    }
    omp_set_num_threads(before);
    EXPECT_EQ(labels[0], labels[1]);
    EXPECT_EQ(curves[0], curves[1]);
}

TEST(BrickMatrixAnalyses, ProjectionSurvivesDuplicateAndOutsideSamples)
{
    const BoundingBox box(0, 50, 0, 10, 0, 10);
    SBrickMatrix m = MakeMatrix(32, box, [](double, double) { return true; }, 2, 8);
    CVertexArray samples({{-20, 5, 5}, {-20, 5, 5}, {10, 5, 5}, {10, 5, 5}, {40, 5, 5}, {80, 5, 5}});
    AssignBricksToSpine(m, samples);
    FollowShortestFlowlines(m, samples);
    const std::unique_ptr<CVertexArray> curve(ProjectToSpineLine(m, samples));
    ASSERT_EQ(curve->GetSize(), samples.GetSize());
    for (const CVertex& p : *curve)
        EXPECT_TRUE(std::isfinite(p.y));
    EXPECT_NEAR(Trapezoid(*curve), m.Volume(), 1e-9 * m.Volume());

    // All samples at one point: the whole volume stays finite.
    CVertexArray same({{25, 5, 5}, {25, 5, 5}});
    AssignBricksToSpine(m, same);
    const std::unique_ptr<CVertexArray> point(ProjectToSpineLine(m, same));
    for (const CVertex& p : *point)
        EXPECT_TRUE(std::isfinite(p.y));
}

int CountMarks(const SBrickMatrix& m)
{
    int count = 0;
    for (const SBrick& b : m.bricks)
        count += b.mark;
    return count;
}

TEST(BrickMatrixAnalyses, ThinningLeavesLinesOneBrickWide)
{
    const BoundingBox box(0, 20, 0, 20, 0, 1);
    SBrickMatrix m = MakeMatrix(20, box, [](double, double) { return true; }, 0, 1);
    const auto markBlock = [&m](unsigned t0, unsigned t1, unsigned i0, unsigned i1) {
        for (SBrick& b : m.bricks)
            b.mark = false;
        for (unsigned t = t0; t <= t1; ++t)
            for (unsigned i = i0; i <= i1; ++i)
                m.At(t, i).mark = true;
    };
    // A straight ridge one brick wide stays.
    markBlock(10, 10, 3, 15);
    ThinRidge(m);
    EXPECT_EQ(CountMarks(m), 13);
    // A 3 x 3 block becomes a line: no 2 x 2 square of marks is left, and
    // the marks stay connected.
    markBlock(8, 10, 8, 10);
    ThinRidge(m);
    EXPECT_GT(CountMarks(m), 1);
    EXPECT_LT(CountMarks(m), 9);
    for (unsigned t = 0; t + 1 < 20; ++t)
        for (unsigned i = 0; i + 1 < 20; ++i)
            EXPECT_FALSE(m.At(t, i).mark && m.At(t, i + 1).mark && m.At(t + 1, i).mark && m.At(t + 1, i + 1).mark);
    const std::unique_ptr<CVertexArray> line(TraceSpineLine(m));
    ASSERT_TRUE(line);
    EXPECT_EQ(CountMarks(m), 0) << "tracing clears the marks";
    EXPECT_EQ(TraceSpineLine(m), nullptr);
}

TEST(BrickMatrixAnalyses, AutomaticSpineLineOfABarRunsAlongItsAxis)
{
    const BoundingBox box(0, 200, 0, 40, 0, 10);
    SBrickMatrix m = MakeMatrix(128, box, [](double, double y) { return y > 10 && y < 30; }, 0, 10);
    ComputeBoundaryDistance(m);
    ThinRidge(m);
    const std::unique_ptr<CVertexArray> line(TraceSpineLine(m));
    ASSERT_TRUE(line);
    const BoundingBox b = line->GetBoundingBox();
    EXPECT_GT(b.xmax - b.xmin, 150.0);
    EXPECT_NEAR(b.ymin, 20.0, 1.0);
    EXPECT_NEAR(b.ymax, 20.0, 1.0);
    EXPECT_NEAR(b.zmin, 5.0, 1e-9); // brick centres at mid height
}

TEST(BrickMatrixAnalyses, RotationProfileOfACylinderAndOfAnOffCentrePart)
{
    // Radius 10, height 50, centred on the Z axis.
    const BoundingBox box(-10, 10, -10, 10, 0, 50);
    SBrickMatrix m = MakeMatrix(256, box, [](double x, double y) { return x * x + y * y <= 100; }, 0, 50);
    const CPoint2DArray profile = ComputeRotationProfile(m);
    ASSERT_GE(profile.GetSize(), 3);
    EXPECT_EQ(profile[0].x, 0.0);
    EXPECT_NEAR(profile[0].y, 50.0, 1e-9);
    for (int i = 0; i < profile.GetSize() - 1; ++i) {
        if (profile[i].x < 9.5) {
            EXPECT_NEAR(profile[i].y, 50.0, 1e-9) << profile[i].x;
        }
        EXPECT_LE(profile[i].x, 10.1);
    }
    EXPECT_EQ(profile[profile.GetSize() - 1].y, 0.0);
    EXPECT_GT(profile[profile.GetSize() - 2].x, 9.5);

    // A part far from the axis: every brick finds its bin.
    const BoundingBox off(100, 120, -30, -10, 0, 5);
    SBrickMatrix far = MakeMatrix(64, off, [](double, double) { return true; }, 0, 5);
    const CPoint2DArray ring = ComputeRotationProfile(far);
    ASSERT_GE(ring.GetSize(), 3);
    EXPECT_EQ(ring[0].x, 0.0);
    EXPECT_NEAR(ring[1].x, std::hypot(100.0, 10.0), 2.0);
    EXPECT_NEAR(ring[ring.GetSize() - 2].x, std::hypot(120.0, 30.0), 2.0);

    SBrickMatrix empty = MakeMatrix(16, box, [](double, double) { return false; }, 0, 1);
    EXPECT_EQ(ComputeRotationProfile(empty).GetSize(), 0);
}

} // namespace
