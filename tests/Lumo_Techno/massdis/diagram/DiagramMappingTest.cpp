/*
 * Checks the coordinate side of the diagram without drawing anything: how a value range yields
 * grid steps, how range and plot rectangle yield the pixel mapping, and how zoom, pan, fit and
 * picking build on both. The tests set a range, then a plot rectangle, then call
 * UpdatePixelMapping before converting any coordinate. Panning refreshes the mapping itself, while
 * the zoom test calls UpdatePixelMapping again before reading coordinates. The last test needs its
 * curves in a hosted document before the diagram exists, because the fit runs in the constructor.
 */
#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"

#include "DiagramTestUtil.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace diagram_test;
using massdis_test::MakeCurve;

namespace {

// A diagram of no document: range 0 to 100 from the fit, zero no longer forced.
CMassDisDiagram FreeDiagram()
{
    CMassDisDiagram d(0);
    return d;
}

} // namespace

TEST(DiagramMapping, GridStepsAreOneTwoTwoAndHalfOrFiveTimesAPowerOfTen)
{
    struct SCase {
        double from, to, step;
    } cases[] = {
        {0, 1000, 100}, {0, 73, 10}, {0, 12, 2},     {0, 2.6, 0.5},   {0, 10, 1},
        {0, 918, 100},  {-20, 5, 2.5}, {1e-3, 2e-3, 1e-4}, {0, 1e7, 1e6}, {100, 101, 0.1},
    };
    CMassDisDiagram d = FreeDiagram();
    for (const SCase& c : cases) {
        SMassDisRange r{c.from, c.to, c.from, c.to};
        d.SetRange(r);
        EXPECT_NEAR(d.GetGridStepX(), c.step, c.step * 1e-9) << c.from << " to " << c.to;
        EXPECT_NEAR(d.GetGridStepY(), c.step, c.step * 1e-9) << c.from << " to " << c.to;
        // The step has to cut the range into more than 4 and at most 10 parts. For 0 to 2.6 a step
        // of 0.25 would give 10.4 parts, so 0.5 with 5.2 is chosen. The slack covers quotients
        // that should be exactly 10, as for 100 to 101.
        const double spans = (c.to - c.from) / c.step;
        EXPECT_GT(spans, 4.0);
        EXPECT_LE(spans, 10.0 + 1e-9);
    }
}

TEST(DiagramMapping, RangesAreSortedAndRefusedWhenEmpty)
{
    CMassDisDiagram fresh(0);
    EXPECT_FALSE(fresh.GetIncludeZeroY()) << "the fit at creation used the flag";
    EXPECT_EQ(fresh.GetRange().yFrom, 0.0);
    EXPECT_EQ(fresh.GetRange().xTo, 100.0);

    CMassDisDiagram d = FreeDiagram();
    // Both pairs are reversed on purpose. SetRange sorts them in the caller's struct too, so it
    // needs a variable it can write to.
    SMassDisRange r{73, 0, 900, 500};
    d.SetRange(r);
    EXPECT_EQ(r.xFrom, 0.0);
    EXPECT_EQ(r.xTo, 73.0);
    EXPECT_EQ(r.yFrom, 500.0) << "zero is included only once, at creation";
    EXPECT_EQ(d.GetRange().yTo, 900.0);

    // The last range has finite ends, but its width overflows to infinity. After each refusal the
    // earlier range 0 to 73 and its step of 10 must still stand.
    for (SMassDisRange bad : {SMassDisRange{5, 5, 0, 1}, SMassDisRange{0, 1, 2, 2},
                              SMassDisRange{0, NAN, 0, 1}, SMassDisRange{-DBL_MAX, DBL_MAX, 0, 1}}) {
        d.SetRange(bad);
        EXPECT_EQ(d.GetRange().xTo, 73.0);
        EXPECT_EQ(d.GetGridStepX(), 10.0);
    }
    d.SetPlotRect({100, 0, 500, 400});
    d.UpdatePixelMapping();
    d.ZoomAtPoint(300, 200, 0.0);
    EXPECT_EQ(d.GetRange().xFrom, 0.0);
    EXPECT_EQ(d.GetRange().xTo, 73.0);
}

TEST(DiagramMapping, PixelsRoundTripAndZoomKeepsThePointUnderTheCursor)
{
    CMassDisDiagram d = FreeDiagram();
    SMassDisRange r{-50, 150, 0, 1000};
    d.SetRange(r);
    d.SetPlotRect({60, 30, 860, 630}); // left, top, right, bottom
    d.UpdatePixelMapping();
    EXPECT_DOUBLE_EQ(d.ToPixelX(-50), 60.0);
    EXPECT_DOUBLE_EQ(d.ToPixelX(150), 860.0);
    EXPECT_DOUBLE_EQ(d.ToPixelY(0), 630.0) << "y min on the bottom edge";
    EXPECT_DOUBLE_EQ(d.ToPixelY(1000), 30.0) << "y max on the top edge";
    for (double x : {-50.0, -1.25, 0.0, 33.3, 150.0})
        EXPECT_NEAR(d.ToDiagramX(d.ToPixelX(x)), x, 1e-12);
    for (double y : {0.0, 12.5, 999.0})
        EXPECT_NEAR(d.ToDiagramY(d.ToPixelY(y)), y, 1e-12);
    // The x scale is 800 pixels over 200 units, so 4 per unit: 60 - 0.625 x 4 = 57.5.
    EXPECT_EQ(d.ToPixelXInt(-50.625), 58) << "57.5 rounds half away from zero";
    EXPECT_EQ(d.ToPixelXInt(-65.125), -1) << "-0.5 too";

    const double before = d.ToDiagramX(460);
    d.ZoomAtPoint(460, 330, 0.05);
    // Pixel 460 is x = 50, so the left end moves by 5 % of its distance of 100, from -50 to -45.
    EXPECT_NEAR(d.GetRange().xFrom, -50 + (before + 50) * 0.05, 1e-9);
    d.UpdatePixelMapping();
    EXPECT_NEAR(d.ToDiagramX(460), before, 1e-9) << "the point under the cursor stays";
    d.ZoomAtPoint(460, 330, -0.05);
    EXPECT_LT(d.GetRange().xFrom, -50 + (before + 50) * 0.05);
}

TEST(DiagramMapping, PanMovesTheRangeAndKeepsTheSteps)
{
    CMassDisDiagram d = FreeDiagram();
    SMassDisRange r{0, 100, 0, 100};
    d.SetRange(r);
    d.SetPlotRect({0, 0, 200, 100});
    d.UpdatePixelMapping();
    ASSERT_DOUBLE_EQ(d.GetScaleX(), 2.0);
    EXPECT_FALSE(d.PanByPixels(0, 0));
    EXPECT_TRUE(d.PanByPixels(10, 0));
    EXPECT_DOUBLE_EQ(d.GetRange().xFrom, 5.0);
    EXPECT_DOUBLE_EQ(d.GetRange().xTo, 105.0);
    EXPECT_DOUBLE_EQ(d.GetGridStepX(), 10.0);
    EXPECT_DOUBLE_EQ(d.ToPixelX(5.0), 0.0) << "the mapping follows at once";
    // The y scale is 1 pixel per unit, so 10 pixels move the range by 10, whereas in x they moved
    // it by 5.
    EXPECT_TRUE(d.PanByPixels(0, -10)) << "dragging down (previous - current < 0) shows higher values";
    EXPECT_DOUBLE_EQ(d.GetRange().yFrom, 10.0);
}

TEST(DiagramMapping, FitExtentAndPicking)
{
    CTestDocument doc(41);
    CHostScope host({&doc});
    massdis_test::ColdViewScope warm(false);
    doc.md.AppendCurve(MakeCurve(&doc.md, MCT_PLAIN, {{0, 500}, {100, 900}, {200, 600}}, 0, "a"));
    doc.md.AppendCurve(MakeCurve(&doc.md, MCT_PLAIN, {{50, 5000}}, 50, "one point"));
    CMassDisDiagram d(41);
    EXPECT_GT(doc.lockCount, 0) << "the fit reads the curves under the plan lock";
    EXPECT_EQ(doc.lockDepth, 0);
    const SMassDisRange r = d.GetRange();
    EXPECT_DOUBLE_EQ(r.xFrom, 0.0);
    EXPECT_DOUBLE_EQ(r.xTo, 202.0);
    EXPECT_DOUBLE_EQ(r.yFrom, 0.0) << "zero included at creation";
    EXPECT_DOUBLE_EQ(r.yTo, 918.0) << "900 x 1.02; the single point does not count";
    EXPECT_TRUE(CMassDisDiagram::HasCurvesToShow(doc.md));

    d.SetPlotRect({0, 0, 1000, 1000});
    SMassDisRange view{0, 200, 0, 1000};
    d.SetRange(view);
    d.UpdatePixelMapping();
    // The curve's vertex is at 900 and the scale is 1 pixel per unit, so this click lands 10
    // pixels below it and must still pick the curve.
    const int id = d.PickCurve(d.ToPixelXInt(100), d.ToPixelYInt(890));
    EXPECT_EQ(id, doc.md.GetCurve(0).GetId());
    EXPECT_TRUE(doc.md.GetCurve(0).GetHeader().selected);
    EXPECT_EQ(d.PickCurve(d.ToPixelXInt(100), d.ToPixelYInt(100)), 0);

    CTestDocument flatDoc(42);
    flatDoc.md.AppendCurve(MakeCurve(&flatDoc.md, MCT_PLAIN, {{10, 300}, {20, 300}}, 10, "flat"));
    CHostScope host2({&flatDoc});
    const SMassDisExtent e = CMassDisDiagram(42).GetCurvesExtent();
    // A flat curve has no height, and SetRange refuses an empty range, so the extent is widened by
    // 1 on both sides of 300.
    EXPECT_DOUBLE_EQ(e.ymin, 299.0);
    EXPECT_DOUBLE_EQ(e.ymax, 301.0);
    EXPECT_DOUBLE_EQ(e.xmin, 9.0);
    EXPECT_EQ(CMassDisDiagram(99).GetCurvesExtent().xmin, DBL_MAX) << "no document, no curves";
    EXPECT_EQ(CMassDisDiagram(99).PickCurve(0, 0), 0);
}
