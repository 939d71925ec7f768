/*
 * Checks how a surface is evaluated and queried, and how its directions, border rows and degrees
 * are changed. A global parameter is first mapped to a span and a local parameter from 0 to 1, so
 * the expected values come from single patches, with derivatives scaled by the span widths. The
 * tests that change a surface compare it with points or nets recorded before the change. Several
 * of them edit patches directly to reach states that the constructor would not produce from a
 * plain net.
 */
#include "BezSurfTestUtil.h"

#include "geometry/core/CKnots.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/surfaces/SurfaceDerivs.h"

#include <gtest/gtest.h>

using namespace bezsurf_test;

TEST(BezSurfEval, SpanLookupAndDerivativeScaling)
{
    auto s = Bicubic(2, 1);
    ExpectNear(s->PointAt(1.5, 0.25), s->Patch(1, 0).PointAt(0.5, 0.25), 1e-12);
    ExpectNear(s->GetStartPoint(), s->Patch(0, 0).Point(0, 0), 1e-12);

    // Boundaries {0, 2, 5}: u = 3 is s = 1/3 in the span of width 3.
    const CKnots ku({0.0, 2.0, 5.0}, {1, 1, 1}, 0);
    // The v span is 0.5 wide, so v = 0.3 is t = 0.6 and each derivative in v gains a factor of 2.
    const CKnots kv({0.0, 0.5}, {1, 1}, 0);
    CBezSurf k(WavyNet(7, 4), Orders({3, 3}), Orders({3}), ku, kv, nullptr, "k");
    const CPatch& p = k.Patch(1, 0);
    const double s1 = 1.0 / 3.0, t1 = 0.6;
    ExpectNear(k.DerivU(3.0, 0.3), (1.0 / 3.0) * p.DerivU(s1, t1), 1e-12);
    ExpectNear(k.DerivV(3.0, 0.3), 2.0 * p.DerivV(s1, t1), 1e-12);

    CVektor second[5];
    k.SecondDerivs(3.0, 0.3, second);
    // With ds/du = 1/3 and dt/dv = 2, suu is scaled by 1/9, svv by 4 and suv by 2/3. The results
    // stand at indices 1, 3 and 4 of the array.
    const SSecondDerivs d = p.SecondDerivs(s1, t1);
    ExpectNear(second[1], (1.0 / 9.0) * d.suu, 1e-12);
    ExpectNear(second[3], 4.0 * d.svv, 1e-11);
    ExpectNear(second[4], (2.0 / 3.0) * d.suv, 1e-12);

    CVektor first[3];
    k.FirstDerivsAndNormal(3.0, 0.3, first);
    // The normal carries no factor: positive span widths change the length of the tangents but not
    // their direction.
    ExpectNear(first[2], p.FirstDerivsAndNormal(s1, t1).normal, 1e-12);

    // The given-span form evaluates the span it is told, here beyond s = 1.
    ExpectNear(k.PointAt(3.0, 0.3, 0, 0), k.Patch(0, 0).PointAt(1.5, t1), 1e-12);
    CVektor v2[2];
    k.DerivsV2(3.0, 0.3, 1, 0, v2);
    ExpectNear(v2[0], 2.0 * p.DerivsV2(s1, t1).d1, 1e-12);

    // A surface without patches answers neutrally.
    CBezSurf empty;
    ExpectNear(empty.PointAt(0.5, 0.5), kOrigin, 1e-12);
    ExpectNear(empty.DerivU(0.5, 0.5), kZeroVector, 1e-12);
}

TEST(BezSurfQueries, DegreesAndControlNet)
{
    // The net must fit the orders: 1 + 3 + 1 = 5 columns and 2 + 1 + 1 = 4 rows.
    CBezSurf s(WavyNet(5, 4), Orders({1, 3}), Orders({2, 1}), nullptr, "m");
    EXPECT_EQ(s.GetMaxDegreeU(), 3);
    EXPECT_EQ(s.GetMaxDegreeV(), 2);
    EXPECT_EQ(s.GetPatchDegreeU(0, 1), 1);
    EXPECT_EQ(s.ColumnDegreeSum(1), 3);

    auto b = Bicubic(2, 1);
    const CMatrix2D<CVertex> net = b->GetControlNet();
    // Two cubic patches hold 2 * 4 columns, but the shared one appears once in the joined net,
    // which leaves 7.
    EXPECT_EQ(net.GetColumns(), 7u);
    EXPECT_EQ(net.GetRows(), 4u);
    EXPECT_EQ(net.elements, WavyNet(7, 4).elements);

    // Control point (0, 3) of patch (1, 0) is at the start of the second u span and at the end of
    // the first v span: u = 1 + 0/3, v = 0 + 3/3.
    const CVertex uv = b->ControlPointParams(1, 0, 0, 3);
    EXPECT_DOUBLE_EQ(uv.x, 1.0);
    EXPECT_DOUBLE_EQ(uv.y, 1.0);
}

TEST(BezSurfQueries, ClosedFlags)
{
    struct Case {
        double dz;           // change of one control point of the last column
        std::uint32_t row;   // in this net row
        std::uint16_t closed;
    };
    // A net whose first and last columns coincide; rows 0..2 are compared,
    // the last control row of the last patch row is not.
    for (const Case& c : {Case{0.0, 0, 1}, Case{5e-7, 1, 1}, Case{2e-6, 1, 0}, Case{2e-6, 3, 1}}) {
        // Columns 0 and 6 are made equal first, so dz is the only gap. 5e-7 still counts as closed
        // and 2e-6 does not, unless it is in row 3.
        CMatrix2D<CVertex> net = WavyNet(7, 4);
        for (std::uint32_t r = 0; r < 4; ++r)
            net(6, r) = net(0, r);
        net(6, c.row).z += c.dz;
        CBezSurf s(net, Orders({3, 3}), Orders({3}), nullptr, "c");
        EXPECT_EQ(s.closedU, c.closed) << c.dz << " row " << c.row;
        EXPECT_EQ(s.closedV, 0);
    }
    // Different v orders at the two ends of a patch row: open.
    CBezSurf mixed(WavyNet(5, 4), Orders({1, 3}), Orders({3}), nullptr, "m");
    // Both patches get the same 2 x 4 net, then the second is cut to two rows. The net is edited
    // directly, so the flag has to be updated by hand.
    mixed.Patch(1, 0).net = mixed.Patch(0, 0).net;
    mixed.Patch(1, 0).net.Resize(2, 2);
    mixed.UpdateClosedU();
    EXPECT_EQ(mixed.closedU, 0);
}

TEST(BezSurfQueries, Validity)
{
    auto s = Bicubic(2, 2);
    EXPECT_TRUE(s->IsValid());

    CBezSurf empty;
    EXPECT_FALSE(empty.IsValid());

    auto tooHigh = Bicubic(1, 1);
    // 17 columns mean degree 16 in u, which is more than a valid surface may have.
    tooHigh->Patch(0, 0).net = WavyNet(17, 4);
    EXPECT_FALSE(tooHigh->IsValid());

    // An empty patch alone does not make the surface invalid.
    auto withEmpty = Bicubic(1, 2);
    withEmpty->Patch(0, 1) = CPatch();
    EXPECT_TRUE(withEmpty->IsValid());

    // A net that does not have nu x nv patches cannot be evaluated by span.
    auto mismatch = Bicubic(2, 1);
    mismatch->nu = 3;
    EXPECT_FALSE(mismatch->IsValid());

    auto badLoops = Bicubic(1, 1);
    badLoops->trimLoops = std::make_unique<CVertexMatrix>();
    // Two points with different ends enclose no region. IsValid looks at the trim loops as well as
    // at the patches.
    badLoops->trimLoops->Add(CVertexArray{CVertex(0, 0, 0), CVertex(1, 0, 0)});
    EXPECT_FALSE(badLoops->IsValid());
}

TEST(BezSurfDirections, ReverseTwiceRestores)
{
    auto s = Bicubic(3, 2);
    // Spans of width 1, 2 and 1 give a total range of 4, so reversing maps u to 4 - u, and the
    // loop point at 0.5 moves to 3.5.
    s->knotsU = CKnots({0.0, 1.0, 3.0, 4.0}, {1, 1, 1, 1}, 0);
    s->trimLoops = std::make_unique<CVertexMatrix>();
    s->trimLoops->Add(CVertexArray{CVertex(0.5, 0.5, 0), CVertex(2.5, 0.5, 0), CVertex(2.5, 1.5, 0),
                                   CVertex(0.5, 0.5, 0)});
    const CBezSurf before(*s);

    const CVertex p = s->PointAt(0.7, 0.4);
    s->ReverseU();
    ExpectNear(s->PointAt(4.0 - 0.7, 0.4), p, 1e-12);
    ExpectNear((*s->trimLoops)[0][0], CVertex(3.5, 0.5, 0), 1e-12);
    s->ReverseV();
    ExpectNear(s->PointAt(4.0 - 0.7, 2.0 - 0.4), p, 1e-12);
    s->ReverseV();
    s->ReverseU();
    // Reversing only reorders control points, so two reversals restore them exactly. The loop
    // points are recomputed by subtraction and are compared with a tolerance.
    EXPECT_EQ(s->patchNet.elements, before.patchNet.elements);
    EXPECT_TRUE(s->knotsU.IsEqual(before.knotsU));
    for (int k = 0; k < 4; ++k)
        ExpectNear((*s->trimLoops)[0][k], (*before.trimLoops)[0][k], 1e-12);
}

TEST(BezSurfDirections, SwapUV)
{
    auto s = Bicubic(3, 2);
    // The flag is set by hand, as the net itself is open; the test only follows it from u to v.
    s->closedU = 1;
    s->trimLoops = std::make_unique<CVertexMatrix>();
    s->trimLoops->Add(CVertexArray{CVertex(0.5, 0.25, 0), CVertex(1, 1, 0)});
    const CVertex p = s->PointAt(2.2, 1.7);
    s->SwapUV();
    EXPECT_EQ(s->nu, 2);
    EXPECT_EQ(s->nv, 3);
    EXPECT_EQ(s->closedU, 0);
    EXPECT_EQ(s->closedV, 1);
    EXPECT_EQ(s->knotsU.spans, 2);
    ExpectNear(s->PointAt(1.7, 2.2), p, 1e-12);
    ExpectNear((*s->trimLoops)[0][0], CVertex(0.25, 0.5, 0), 1e-12);
}

TEST(BezSurfBorderRows, GetReturnsTheRowOfTheFirstPatchRow)
{
    auto s = Bicubic(2, 2);
    // -1 counts from the end of the first patch row, which gives net row 3 and not the last net
    // row 6.
    const CMatrix2D<CVertex> last = s->GetBorderRow(-1);
    ASSERT_EQ(last.GetColumns(), 7u);
    ASSERT_EQ(last.GetRows(), 1u);
    const CMatrix2D<CVertex> net = WavyNet(7, 7);
    for (std::uint32_t c = 0; c < 7; ++c)
        EXPECT_EQ(last(c, 0), net(c, 3));
    EXPECT_EQ(s->GetBorderRow(1)(4, 0), net(4, 1));
}

TEST(BezSurfBorderRows, SetWithTheSameRowChangesNothing)
{
    auto s = Bicubic(2, 1);
    const CBezSurf before(*s);
    s->SetBorderRow(-1, s->GetBorderRow(-1));
    EXPECT_EQ(s->patchNet.elements, before.patchNet.elements);

    // On two patch rows the row above follows the last control row, raised
    // to the same u degree.
    CBezSurf two(WavyNet(4, 3), Orders({3}), Orders({1, 1}), nullptr, "t");
    // The upper patch is made linear in u while the lower one stays cubic, so a border row of four
    // points fits only after the upper one is raised.
    two.Patch(0, 1).net = CPatch(WavyNet(2, 2), 0, 0, 1, 1).net;
    CMatrix2D<CVertex> row = two.GetBorderRow(-1);
    // Shifting the row makes it differ from the old one, so the checks below prove that it was
    // written to the upper patch.
    for (CVertex& p : row.elements)
        p.z += 1.0;
    two.SetBorderRow(-1, row);
    ASSERT_EQ(two.Patch(0, 1).GetColumns(), 4u);
    for (std::uint32_t c = 0; c < 4; ++c)
        EXPECT_EQ(two.Patch(0, 1).Point(c, 0), row(c, 0));
}

TEST(BezSurfDegrees, EqualizeKeepsSharedRowsIdentical)
{
    // Column 0 has a linear and a cubic patch in u; raising the linear one
    // must give it exactly the cubic one's shared row.
    CBezSurf s(WavyNet(4, 3), Orders({3}), Orders({1, 1}), nullptr, "e");
    // The linear patch uses the end columns of the cubic one. Raising its degree alone would put
    // the inner points of row 1 on a straight line, away from the cubic neighbour's row, so the
    // shared row has to be copied.
    CMatrix2D<CVertex> lower(2, 2);
    lower(0, 0) = s.Patch(0, 0).Point(0, 0);
    lower(1, 0) = s.Patch(0, 0).Point(3, 0);
    lower(0, 1) = s.Patch(0, 0).Point(0, 1);
    lower(1, 1) = s.Patch(0, 0).Point(3, 1);
    s.Patch(0, 0).net = lower;
    s.EqualizeColumnDegreesU();
    EXPECT_EQ(s.Patch(0, 0).DegreeU(), 3);
    for (std::uint32_t c = 0; c < 4; ++c)
        EXPECT_EQ(s.Patch(0, 0).Point(c, 1), s.Patch(0, 1).Point(c, 0));
    // The lower patch's own row 0 is unchanged in shape.
    ExpectNear(s.Patch(0, 0).PointAt(0.3, 0.0), LerpPoint(lower(0, 0), lower(1, 0), 0.3), 1e-12);

    auto r = Bicubic(2, 1);
    // The argument is the degree to reach, not the number of steps: 5 gives six rows, which the
    // loop below compares.
    r->Patch(1, 0).ElevateDegreeV(5);
    r->EqualizeRowDegreesV();
    EXPECT_EQ(r->Patch(0, 0).DegreeV(), 5);
    for (std::uint32_t k = 0; k < 6; ++k)
        EXPECT_EQ(r->Patch(0, 0).Point(3, k), r->Patch(1, 0).Point(0, k));

    auto m = Bicubic(2, 2);
    // A single patch of degree 4 in u sets the target for the whole surface, while v stays at 3.
    // Raising a degree must not move any surface point.
    m->Patch(1, 1).ElevateDegreeU(4);
    const CVertex before = m->PointAt(0.4, 0.6);
    m->ElevateToMaxDegrees();
    for (const CPatch& patch : m->patchNet.elements) {
        EXPECT_EQ(patch.DegreeU(), 4);
        EXPECT_EQ(patch.DegreeV(), 3);
    }
    ExpectNear(m->PointAt(0.4, 0.6), before, 1e-12);
}

TEST(BezSurfDegrees, ReduceLowersElevatedPatches)
{
    CBezSurf s(WavyNet(3, 2), Orders({1, 1}), Orders({1}), nullptr, "r");
    const CVertex p = s.PointAt(1.3, 0.4);
    // The patches are linear but stored as cubics, so Reduce can go back to degree 1 without
    // changing the shape.
    for (CPatch& patch : s.patchNet.elements)
        patch.ElevateDegreeU(3);
    s.Reduce();
    for (const CPatch& patch : s.patchNet.elements)
        EXPECT_EQ(patch.DegreeU(), 1);
    ExpectNear(s.PointAt(1.3, 0.4), p, 1e-12);
}
