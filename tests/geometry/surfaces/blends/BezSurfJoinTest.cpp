// Appending, connecting and smoothing Bezier surfaces; the trace of the
// patch border check.

#include "Lumo_Basic/log/Log.h"
#include "geometry/curves/COrder.h"
#include "geometry/surfaces/CBezSurf.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A sheet of nu x nv bicubic patches over [x0, x0 + nu] x [y0, y0 + nv], cut
// from one saddle surface: the Bezier form reproduces a bilinear height
// exactly, so sheets with other offsets lie on the same surface.
CVertex Saddle(double x, double y)
{
    return CVertex(x, y, 0.3 * x * y - 0.1 * x + 0.2 * y);
}

std::unique_ptr<CBezSurf> Sheet(int nu, int nv, double x0, const char* name = "S", double y0 = 0.0)
{
    const std::uint32_t C = std::uint32_t(3 * nu + 1), R = std::uint32_t(3 * nv + 1);
    CMatrix2D<CVertex> net(C, R);
    for (std::uint32_t r = 0; r < R; ++r)
        for (std::uint32_t c = 0; c < C; ++c) {
            const double x = x0 + c / 3.0, y = y0 + r / 3.0;
            net(c, r) = Saddle(x, y);
        }
    return std::make_unique<CBezSurf>(net, COrder(std::size_t(nu), 3), COrder(std::size_t(nv), 3), nullptr, name);
}

struct CaptureSink : CLogSink {
    std::vector<std::string> lines;
    void Write(int, const std::string& text) override { lines.push_back(text); }
};

TEST(BezSurfJoin, CheckPatchMatchTracesEveryMismatchedPointOnce)
{
    CaptureSink sink;
    RegisterLogSink(LOG_DEBUG, &sink);
    auto s = Sheet(2, 1, 0.0, "body");
    s->Patch(1, 0).Point(0, 2).z += 2e-4;
    EXPECT_FALSE(s->CheckPatchMatch());
    RemoveLogSink(&sink);
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0], "CheckPatchMatch Patch1(0,0)-Patch2(1,0), abs(U): 0.000200 P1(3,2) P2(0,2): body");
}

TEST(BezSurfJoin, AppendAfterTheUEndGivesUniformKnotsAndCopiesThePatches)
{
    auto a = Sheet(2, 2, 0.0), b = Sheet(3, 2, 2.0);
    a->ResetTrim();
    ASSERT_NE(a->trimLoops, nullptr);
    const CVertex farCorner = b->PointAt(3.0, 2.0);
    ASSERT_TRUE(a->AppendSurface(b.get(), kPatchSideUMax, 0.5));
    EXPECT_EQ(a->nu, 5);
    EXPECT_EQ(a->nv, 2);
    EXPECT_EQ(a->patchNet.GetColumns(), 5u);
    EXPECT_DOUBLE_EQ(a->SpanBoundaryU(5), 5.0);
    EXPECT_EQ(a->Patch(2, 1), b->Patch(0, 1));
    ExpectNear(a->PointAt(5.0, 2.0), farCorner, 1e-9);
    EXPECT_TRUE(a->CheckPatchMatch());
    EXPECT_EQ(a->trimLoops, nullptr);
}

TEST(BezSurfJoin, AppendBeforeTheStartAndAlongV)
{
    auto a = Sheet(2, 1, 2.0), b = Sheet(2, 1, 0.0);
    ASSERT_TRUE(a->AppendSurface(b.get(), kPatchSideUMin, 1e-9));
    EXPECT_EQ(a->Patch(0, 0), b->Patch(0, 0));
    ExpectNear(a->PointAt(0.0, 0.0), CVertex(0, 0, 0), 1e-9);

    // Along v: side 2 puts the other surface after the v end, side 5 before the v start.
    auto c = Sheet(2, 1, 0.0), above = Sheet(2, 2, 0.0, "A", 1.0), below = Sheet(2, 1, 0.0, "B", -1.0);
    ASSERT_TRUE(c->AppendSurface(above.get(), kPatchSideVMax, 1e-9));
    ASSERT_TRUE(c->AppendSurface(below.get(), kPatchSideVMin, 1e-9));
    EXPECT_EQ(c->nv, 4);
    EXPECT_DOUBLE_EQ(c->SpanBoundaryV(4), 4.0);
    EXPECT_EQ(c->Patch(1, 0), below->Patch(1, 0));
    EXPECT_EQ(c->Patch(1, 3), above->Patch(1, 1));
    EXPECT_TRUE(c->CheckPatchMatch());
    // A surface of another patch column count does not fit along v.
    EXPECT_FALSE(c->AppendSurface(Sheet(3, 1, 0.0, "C", 3.0).get(), kPatchSideVMax, 10.0));
}

TEST(BezSurfJoin, AppendRefusesAGapAboveTheToleranceAndChangesNothing)
{
    auto a = Sheet(2, 2, 0.0), b = Sheet(3, 2, 2.0);
    b->Patch(0, 1).Point(0, 3).z += 0.6;  // the border point at the last v boundary
    const CBezSurf before(*a);
    EXPECT_FALSE(a->AppendSurface(b.get(), kPatchSideUMax, 0.5));
    EXPECT_EQ(a->nu, 2);
    EXPECT_EQ(a->patchNet.elements, before.patchNet.elements);
    // Unequal patch rows and a null surface are refused too.
    EXPECT_FALSE(a->AppendSurface(Sheet(1, 3, 2.0).get(), kPatchSideUMax, 10.0));
    EXPECT_FALSE(a->AppendSurface(nullptr, kPatchSideUMax, 10.0));
}

TEST(BezSurfJoin, AppendToItself)
{
    // A flat strip repeats along u: its u start and u end are translates, so
    // put the copy's border onto the end by comparing with a wide tolerance.
    auto a = Sheet(1, 1, 0.0);
    const CPatch first = a->Patch(0, 0);
    ASSERT_TRUE(a->AppendSurface(a.get(), kPatchSideUMax, 100.0));
    EXPECT_EQ(a->nu, 2);
    EXPECT_EQ(a->Patch(0, 0), first);
    EXPECT_EQ(a->Patch(1, 0), first);
}

TEST(BezSurfJoin, ConnectCutsTheOverlapAndAppends)
{
    // Both sheets are cut from one surface; the other overlaps half a patch.
    auto a = Sheet(2, 1, 0.0), b = Sheet(2, 1, 1.5);
    ASSERT_TRUE(a->ConnectTo(b.get(), kPatchSideUMax));
    EXPECT_EQ(a->nu, 4);
    EXPECT_TRUE(a->CheckPatchMatch());
    for (double v : {0.0, 0.4, 1.0}) {
        const CVertex joint = a->PointAt(2.0, v);
        EXPECT_NEAR(joint.x, 1.5, 1e-9) << v;
        ExpectNear(joint, b->PointAt(0.0, v), 1e-9);
        // The cut patch now spans x in [1, 1.5] of the same saddle.
        ExpectNear(a->PointAt(1.25, v), Saddle(1.125, v), 1e-9);
    }
    // The first patch is untouched, the cut one ends where b starts.
    ExpectNear(a->PointAt(0.5, 0.5), Sheet(2, 1, 0.0)->PointAt(0.5, 0.5), 1e-9);

    // Side 5: this surface's first patch row is cut where b's last row lies.
    auto c = Sheet(2, 2, 0.0), below = Sheet(2, 1, 0.0, "B", -0.5);
    ASSERT_TRUE(c->ConnectTo(below.get(), kPatchSideVMin));
    EXPECT_EQ(c->nv, 3);
    EXPECT_TRUE(c->CheckPatchMatch());
    EXPECT_NEAR(c->PointAt(0.7, 1.0).y, 0.5, 1e-9);
    EXPECT_NEAR(c->PointAt(0.7, 2.0).y, 1.0, 1e-9);

    EXPECT_FALSE(c->ConnectTo(nullptr, kPatchSideVMin));
    EXPECT_FALSE(c->ConnectTo(Sheet(1, 1, 0.0).get(), kPatchSideVMin));
}

TEST(BezSurfJoin, SmoothRowJointsMovesTheCubicNeighbourOntoTheStraightPatchLine)
{
    // A straight (degree 1 in u) patch followed by a cubic one whose second
    // control point leaves the straight patch's line.
    CMatrix2D<CPatch> net(2, 1);
    net(0, 0) = CPatch(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 1, 0));
    CPatch cubic;
    cubic.net = CMatrix2D<CVertex>(4, 2);
    for (std::uint32_t j = 0; j < 2; ++j)
        for (std::uint32_t i = 0; i < 4; ++i) cubic.Point(i, j) = CVertex(1 + i, j, i == 1 ? 0.3 : 0.0);
    net(1, 0) = cubic;
    CBezSurf s(net, CKnots(), CKnots(), "S");
    s.nu = 2;
    s.nv = 1;
    s.ResetKnotsU();
    s.ResetKnotsV();
    s.SmoothRowJointsG1();
    EXPECT_EQ(s.Patch(0, 0).GetRows(), 4u);
    EXPECT_EQ(s.Patch(1, 0).GetRows(), 4u);
    for (std::uint32_t j = 0; j < 4; ++j) {
        const CVertex p = s.Patch(1, 0).Point(1, j);
        EXPECT_NEAR(p.z, 0.0, 1e-12) << j;
        EXPECT_NEAR(p.x, 2.0, 1e-12) << j;
    }
}

TEST(BezSurfJoin, SmoothRowJointsAlignsTwoCubicsAboutTheMeanJoint)
{
    auto s = Sheet(2, 1, 0.0);
    // Kink the joint of row 0: the points on both sides bend up by different amounts.
    s->Patch(0, 0).Point(2, 0).z += 0.2;
    s->Patch(1, 0).Point(1, 0).z -= 0.1;
    s->SmoothRowJointsG1();
    const CVertex a = s->Patch(0, 0).Point(2, 0), j = s->Patch(0, 0).Point(3, 0), b = s->Patch(1, 0).Point(1, 0);
    // Collinear: the cross product of the two legs vanishes.
    EXPECT_LT(Cross(j - a, b - j).Length(), 1e-12);
    ExpectNear(j, s->Patch(1, 0).Point(0, 0), 0.0);
}

}  // namespace
