/*
 * Checks how a surface stores, normalises and classifies its trim loops. Row 0 of trimLoops is the
 * outer loop, counter-clockwise, and later rows are clockwise holes, the opposite sense to the
 * loops CTrimLoopsMesh extracts; a null trimLoops means untrimmed. SetOuterTrimLoop, AddTrimLoop,
 * SetTrimLoops and TrimByUvLoops bring their input into this form, while CheckTrimLoops judges the
 * stored rows as they are. ClassifyTrimLoops and the range queries then read the result.
 */
#include "TrimTestSurfaces.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/FaceLoops.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

CVertexArray Rect(double x0, double y0, double x1, double y1) { return CVertexArray(BoundingRect(x0, x1, y0, y1)); }

// Takes its argument by value, so the caller's loop keeps its direction.
CVertexArray Reversed(CVertexArray a)
{
    a.Reverse();
    return a;
}

} // namespace

TEST(TrimLoops, SetOuterTrimLoopAcceptsOnlyLoopsWithArea)
{
    TrimTestSheet s(3, 2);
    const CVertexArray triangle{CVertex(0.5, 0.5, 0), CVertex(1, 1.5, 0), CVertex(2, 0.5, 0), CVertex(0.5, 0.5, 0)};
    ASSERT_TRUE(s.SetOuterTrimLoop(&triangle));
    EXPECT_GT((*s.trimLoops)[0].SignedAreaXY(), 0.0);  // given clockwise, stored counter-clockwise
    EXPECT_EQ(s.ClassifyTrimLoops(), TRIM_TRIMMED);

    // Three points without a closing one are too few, although they span a triangle. The next loop
    // is closed and has five points but encloses no area.
    const CVertexArray three{CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0)};
    const CVertexArray collinear{CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 0, 0), CVertex(1, 0, 0), CVertex(0, 0, 0)};
    // The cast gives the braced list one element type; a bare nullptr would not let it be deduced.
    for (const CVertexArray* bad : {&three, &collinear, static_cast<const CVertexArray*>(nullptr)}) {
        // Clears the previous loop, so that a null trimLoops below shows the refused call stored
        // nothing.
        s.ResetTrim();
        EXPECT_FALSE(s.SetOuterTrimLoop(bad));
        EXPECT_EQ(s.trimLoops, nullptr);
        EXPECT_EQ(s.ClassifyTrimLoops(), TRIM_NONE);
    }
    // The full rectangle as outer loop.
    const CVertexArray full = Rect(0, 0, 3, 2);
    ASSERT_TRUE(s.SetOuterTrimLoop(&full));
    EXPECT_EQ(s.ClassifyTrimLoops(), TRIM_FULL_RECT);
}

TEST(TrimLoops, AddTrimLoopMakesHolesOrANewOuterLoop)
{
    TrimTestSheet s(3, 2);
    const CVertexArray hole = Rect(1, 0.5, 1.5, 1);
    // No outer loop exists yet, so the full rectangle, 3 x 2 = 6, is put in row 0 and the hole,
    // turned clockwise, in row 1.
    ASSERT_TRUE(s.AddTrimLoop(&hole));
    ASSERT_EQ(s.trimLoops->GetSize(), 2);
    EXPECT_NEAR((*s.trimLoops)[0].SignedAreaXY(), 6.0, 1e-12);
    EXPECT_NEAR((*s.trimLoops)[1].SignedAreaXY(), -0.25, 1e-12);
    EXPECT_EQ(s.ClassifyTrimLoops(), TRIM_FULL_RECT_HOLES);

    // A loop whose box equals row 0's becomes the outer loop; the old one a hole.
    const CVertexArray same = Reversed(Rect(0, 0, 3, 2));
    ASSERT_TRUE(s.AddTrimLoop(&same));
    ASSERT_EQ(s.trimLoops->GetSize(), 3);
    EXPECT_GT((*s.trimLoops)[0].SignedAreaXY(), 0.0);
    EXPECT_LT((*s.trimLoops)[1].SignedAreaXY(), 0.0);

    const CVertexArray tiny{CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 0, 0)};
    // Closed but without area: refused, and the three rows already there stay.
    EXPECT_FALSE(s.AddTrimLoop(&tiny));
    EXPECT_EQ(s.trimLoops->GetSize(), 3);
}

TEST(TrimLoops, SetTrimLoopsNormalises)
{
    TrimTestSheet s(3, 2);
    CVertexMatrix m;
    // Outer clockwise, reaching outside the rectangle, with z; hole counter-clockwise and open.
    m.Add(Reversed(CVertexArray{CVertex(-1, 0.2, 5), CVertex(2.5, 0.2, 5), CVertex(2.5, 1.8, 5), CVertex(-1, 1.8, 5),
                                CVertex(-1, 0.2, 5)}));
    m.Add(CVertexArray{CVertex(1, 0.5, 0), CVertex(1.5, 0.5, 0), CVertex(1.5, 1, 0), CVertex(1, 1, 0)});
    // Clipping at x = 0 leaves the outer loop 2.5 wide and 1.6 high. Both loops are also turned
    // round, z is set to 0 and the hole is closed, which the check below requires.
    s.SetTrimLoops(&m);
    ASSERT_TRUE(s.trimLoops);
    ASSERT_EQ(s.trimLoops->GetSize(), 2);
    EXPECT_TRUE(s.CheckTrimLoops());
    EXPECT_NEAR((*s.trimLoops)[0].SignedAreaXY(), 2.5 * 1.6, 1e-12);
    EXPECT_NEAR((*s.trimLoops)[1].SignedAreaXY(), -0.25, 1e-12);
    for (const CVertex& p : (*s.trimLoops)[0]) {
        EXPECT_GE(p.x, 0.0);
        EXPECT_EQ(p.z, 0.0);
    }

    // Setting a surface's own loops again keeps them.
    s.SetTrimLoops(s.trimLoops.get());
    ASSERT_TRUE(s.trimLoops);
    EXPECT_EQ(s.trimLoops->GetSize(), 2);
    s.SetOuterTrimLoop(&(*s.trimLoops)[1]);
    EXPECT_EQ(s.trimLoops->GetSize(), 1);

    CVertexMatrix empty;
    // An empty matrix means the same as null: the surface becomes untrimmed.
    s.SetTrimLoops(&empty);
    EXPECT_EQ(s.trimLoops, nullptr);
    s.SetTrimLoops(nullptr);
    EXPECT_EQ(s.ClassifyTrimLoops(), TRIM_NONE);
}

TEST(TrimLoops, CheckTrimLoopsNamesEveryFault)
{
    TrimTestSheet s(3, 2);
    EXPECT_TRUE(s.CheckTrimLoops());
    struct Case {
        const char* what;
        CVertexArray outer;
        bool ok;
    };
    // Small departures count too: the loop outside the range exceeds it by 0.001, and the one off
    // the plane has a single z of 1e-5.
    const Case cases[] = {
        {"rectangle", Rect(0, 0, 3, 2), true},
        {"clockwise outer", Reversed(Rect(0, 0, 3, 2)), false},
        {"open", CVertexArray{CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(1, 1, 0), CVertex(0, 1, 0)}, false},
        {"outside", Rect(0, 0, 3.001, 2), false},
        {"z", CVertexArray{CVertex(0, 0, 0), CVertex(1, 0, 1e-5), CVertex(1, 1, 0), CVertex(0, 0, 0)}, false},
        {"three points", CVertexArray{CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 0, 0)}, false},
    };
    for (const Case& c : cases) {
        // Written straight into trimLoops, because the setters would normalise the faults away
        // before the check sees them.
        s.trimLoops = std::make_unique<CVertexMatrix>();
        s.trimLoops->Add(c.outer);
        EXPECT_EQ(s.CheckTrimLoops(), c.ok) << c.what;
    }
    s.trimLoops = std::make_unique<CVertexMatrix>();
    s.trimLoops->Add(Rect(0, 0, 3, 2));
    s.trimLoops->Add(Rect(1, 1, 2, 1.5));  // a counter-clockwise hole
    EXPECT_FALSE(s.CheckTrimLoops());
    CVertexArray big;
    for (int i = 0; i < 20001; ++i) big.Add(CVertex(0, 0, 0));
    // Row 0 stays valid, so a failure can come only from this row.
    s.trimLoops->Rows()[1] = big;
    EXPECT_FALSE(s.CheckTrimLoops());
}

TEST(TrimLoops, TrimByUvLoopsTakesSplinesOnly)
{
    TrimTestSheet s(4, 4);
    FaceLoops rec;
    rec.curveSpace = CURVES_IN_UV;
    // In this state no outer curve is needed: the full rectangle becomes row 0.
    rec.trimState = TRIM_FULL_RECT_HOLES;
    std::unique_ptr<CCseg> h1(CCseg::FromRectangle(1, 1.5, 1, 1.5));
    std::unique_ptr<CCseg> h2(CCseg::FromRectangle(2, 3, 2, 3));
    // A CEdge is not a spline. It sits between the two holes to show that it is passed over
    // without leaving an empty row or ending the loop over the curves.
    CEdge skipped(CVertex(0, 0, 0), CVertex(1, 1, 0));
    rec.AddInnerLoopCurve(h1.get());
    rec.AddInnerLoopCurve(&skipped);
    rec.AddInnerLoopCurve(h2.get());
    s.TrimByUvLoops(rec);
    ASSERT_TRUE(s.trimLoops);
    ASSERT_EQ(s.trimLoops->GetSize(), 3);
    EXPECT_EQ(s.ClassifyTrimLoops(), TRIM_FULL_RECT_HOLES);
    EXPECT_NEAR((*s.trimLoops)[1].SignedAreaXY(), -0.25, 1e-9);
    EXPECT_NEAR((*s.trimLoops)[2].SignedAreaXY(), -1.0, 1e-9);

    // Trimmed without an outer group: nothing changes, holes included.
    rec.trimState = TRIM_TRIMMED;
    TrimTestSheet t(4, 4);
    t.TrimByUvLoops(rec);
    EXPECT_EQ(t.trimLoops, nullptr);

    // An outer spline running along the border and out of it is snapped and clipped.
    std::unique_ptr<CCseg> outer(CCseg::FromRectangle(0.00005, 5, 0.5, 3.5));
    rec.AddOuterLoopCurve(outer.get());
    t.TrimByUvLoops(rec);
    ASSERT_TRUE(t.trimLoops);
    ASSERT_EQ(t.trimLoops->GetSize(), 3);
    EXPECT_NEAR((*t.trimLoops)[0].SignedAreaXY(), 4.0 * 3.0, 1e-9);
    EXPECT_EQ(t.GetTrimmedParamRange(), BoundingRect(0, 4, 0.5, 3.5));
}

TEST(TrimLoops, TrimmedRangesWidenToSpanBoundaries)
{
    TrimTestSheet s(3, 2);
    EXPECT_EQ(s.GetTrimmedParamRange(), BoundingRect(0, 3, 0, 2));
    const CVertexArray loop = Rect(0.3, 1.0, 2.6, 1.5);
    ASSERT_TRUE(s.SetOuterTrimLoop(&loop));
    EXPECT_EQ(s.GetTrimmedParamRange(), BoundingRect(0.3, 2.6, 1.0, 1.5));
    // In u, 0.3 widens down to 0 and 2.6 up to 3. In v, 1.0 already lies on a boundary and stays,
    // while 1.5 goes up to 2.
    EXPECT_EQ(s.GetTrimmedKnotRange(), BoundingRect(0, 3, 1, 2));

    TrimTestSheet k(3, 2);
    // Uneven spans show that the knots decide, not rounding to whole numbers: 12 widens down to 10
    // and 31 up to 35.
    k.SetKnotsU({0, 10, 30, 35});
    const CVertexArray l2 = Rect(12, 0.5, 31, 1.5);
    ASSERT_TRUE(k.SetOuterTrimLoop(&l2));
    EXPECT_EQ(k.GetTrimmedKnotRange(), BoundingRect(10, 35, 0, 2));
}
