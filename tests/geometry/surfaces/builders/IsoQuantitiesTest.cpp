/*
 * Evaluates the per-point surface quantities selected by a mode number (kink angles, curvatures,
 * draft angles) on shapes whose values are known in closed form. Fold supplies a sharp 90 degree
 * joint, Cylinder a constant curvature with smooth joints, and plain planes the draft angles. The
 * later tests follow the same values into float tiles, which FillIsoTiles hands to a callback
 * patch by patch, and check which idents may show them. EvalIsoQuantity returns a pair, and the
 * single-valued checks read its first member.
 */
#include "geometry/surfaces/IsoQuantities.h"

#include "geometry/core/CKnots.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/core/SmallNumerics.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace {


CKnots IsoBreakpoints(std::vector<double> values)
{
    // Each value has a count of 1; {0, 1, 2} therefore bounds two patches.
    return CKnots(values, std::vector<int>(values.size(), 1), 0);
}

// Two bilinear patches: z = 0 for u in [0, 1], then folded up by 90 degrees
// into the plane x = 1 for u in [1, 2].
CBezSurf Fold()
{
    CMatrix2D<CPatch> net(2, 1);
    net(0, 0) = CPatch(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 1, 0));
    // The first edge repeats the last edge of patch 0, from (1, 0, 0) to (1, 1, 0), so the surface
    // is continuous while its u derivative jumps from +x to +z.
    net(1, 0) = CPatch(CVertex(1, 0, 0), CVertex(1, 0, 1), CVertex(1, 1, 0), CVertex(1, 1, 1));
    return CBezSurf(net, IsoBreakpoints({0, 1, 2}), IsoBreakpoints({0, 1}), "fold");
}

// Cylinder of radius 50 about the X axis, u around it, v along it.
CNurbsSurf Cylinder()
{
    const std::unique_ptr<CCnurb> line(CCnurb::FromTwoPoints(CVertex(0, 0, 50), CVertex(100, 0, 50)));
    // The line lies at distance 50 from the axis, which sets the radius. The final 1 goes with u
    // as the angle; the roll body below passes 2 and has the angle in v.
    return CNurbsSurf(*line, RevolutionAxis{kOrigin, kAxisX, 0.0, 2 * kPi, 1}, "cyl");
}

}  // namespace

TEST(IsoQuantities, KinksOnFoldAndSmoothJoint)
{
    const CBezSurf fold = Fold();
    // At the joint u = 1 the tangents (1, 0, 0) and (0, 0, 1) enclose 90 degrees. Away from a
    // joint in the direction asked for, the result is exactly zero, not just small.
    EXPECT_NEAR(fold.EvalIsoQuantity(kIsoKinksU, 1.0, 0.3).first, kPi / 2, 1e-12);
    EXPECT_EQ(fold.EvalIsoQuantity(kIsoKinksU, 0.5, 0.3).first, 0.0);
    EXPECT_EQ(fold.EvalIsoQuantity(kIsoKinksV, 1.0, 0.3).first, 0.0);
    EXPECT_NEAR(fold.EvalIsoQuantity(kIsoKinksUV, 1.0, 0.3).first, kPi / 2, 1e-12);
    // The domain ends are no joint.
    EXPECT_EQ(fold.EvalIsoQuantity(kIsoKinksU, 2.0, 0.3).first, 0.0);

    // The quarter arcs of a revolution meet tangentially.
    const CNurbsSurf cyl = Cylinder();
    // SpanBoundaryU(1) is an inner joint only if there are at least two spans.
    ASSERT_GT(cyl.nu, 1);
    EXPECT_NEAR(cyl.EvalIsoQuantity(kIsoKinksU, cyl.SpanBoundaryU(1), 30.0).first, 0.0, 1e-9);
}

TEST(IsoQuantities, CurvaturesOfCylinder)
{
    const CNurbsSurf cyl = Cylinder();
    for (double u : {0.3, 1.9, 4.0})
        for (int mode : {4, 5, 6}) {
            // The value is a curvature, not a radius: 1 / 50 = 0.02. The sign depends on the
            // orientation, so only the size is compared. Modes 4 to 6 follow u around the
            // cylinder, and the modes three higher follow v along its straight lines.
            EXPECT_NEAR(std::fabs(cyl.EvalIsoQuantity(mode, u, 40.0).first), 0.02, 1e-9) << mode;
            EXPECT_NEAR(cyl.EvalIsoQuantity(mode + 3, u, 40.0).first, 0.0, 1e-9) << mode + 3;
        }
    // This mode fills both members with the principal curvatures, smaller first. One is 0 and the
    // other has size 0.02, and the sign decides which comes first.
    const auto [k1, k2] = cyl.EvalIsoQuantity(kIsoRadiusUV, 1.0, 40.0);
    EXPECT_LE(k1, k2);
    EXPECT_NEAR(std::fabs(k1) + std::fabs(k2), 0.02, 1e-9);
    EXPECT_NEAR(std::min(std::fabs(k1), std::fabs(k2)), 0.0, 1e-9);
    EXPECT_NEAR(cyl.EvalIsoQuantity(kIsoFlashRadius, 1.0, 40.0).first, 0.02, 1e-9);
    // Sign: positive where the surface bends towards S_u x S_v.
    const double k = cyl.EvalIsoQuantity(kIsoRadiusU, 1.0, 40.0).first;
    CVektor d[5];
    cyl.SecondDerivs(1.0, 40.0, d);
    // d[0] and d[2] are the first derivatives in u and v, d[1] the second in u. The triple product
    // is positive when the u line curves towards the normal.
    EXPECT_EQ(k > 0.0, Dot(d[1], Cross(d[0], d[2])) > 0.0);
}

TEST(IsoQuantities, DraftAnglesAndModesWithoutQuantity)
{
    const CNurbsSurf flat(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 1, 0), "z0");
    EXPECT_NEAR(flat.EvalIsoQuantity(kIsoDraftAngle, 0.5, 0.5).first, 0.0, 1e-12);
    // The draft is taken against Y. This wall in y = 0 has its normal along Y and gives 90
    // degrees, while the plane z = 0 contains Y and gives 0.
    const CNurbsSurf wall(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 0, 1), CVertex(1, 0, 1), "y0");
    for (int mode : {kIsoDraftAngle, kIsoProductDraftAngle, kIsoImprDraftAngle})
        EXPECT_NEAR(std::fabs(wall.EvalIsoQuantity(mode, 0.5, 0.5).first), kPi / 2, 1e-12);
    for (int mode : {0, 14, 15, 17, 21, 99, -3}) {
        const auto value = wall.EvalIsoQuantity(mode, 0.5, 0.5);
        EXPECT_EQ(value.first, 0.0);
        EXPECT_EQ(value.second, 0.0);
    }
}

TEST(IsoQuantities, RollBodyFrameTurnsTowardsProfileCentre)
{
    // u = 0 runs along a quarter circle about (0, 100) in the XY plane.
    const std::unique_ptr<CCnurb> line(CCnurb::FromTwoPoints(CVertex(0, 0, 0), CVertex(0, 0, 10)));
    CNurbsSurf body(*line, RevolutionAxis{CVertex(0, 100, 0), kAxisZ, 0.0, kPi / 2, 2}, "roll");
    CVektor e[3];
    body.IsoFrameAt(0.0, 0.0, e);
    EXPECT_NEAR(e[0].x, 1.0, 1e-12);  // world frame for an ordinary ident
    body.SetIdent(6);
    body.IsoFrameAt(0.0, 0.0, e);
    // The circle centre is (0, 100) and the surface point (0, 0), so e[1] points from the centre
    // outwards. With e[0] = -x and e[2] = +z the frame stays right-handed.
    EXPECT_NEAR(Distance(e[1], CVertex(0, -1, 0)), 0.0, 1e-9);
    EXPECT_NEAR(Distance(e[0], CVertex(-1, 0, 0)), 0.0, 1e-9);
    EXPECT_NEAR(Distance(e[2], kAxisZ), 0.0, 1e-12);
    body.SetIdent(10 | 0x2000);  // only the low 13 bits name the role
    const CVertex P = body.PointAt(0.5, kPi / 4);
    body.IsoFrameAt(0.5, kPi / 4, e);
    EXPECT_NEAR(Distance(e[1], Normalized(CVektor(P.x, P.y - 100, 0))), 0.0, 1e-9);
}

TEST(IsoQuantities, IdentRule)
{
    struct Case {
        int ident;
        bool allowed;
    };
    // The cases fit three bit pairs in the low six bits, each with exactly one bit set: 01 10 01
    // passes, 01 01 11 and 01 01 00 fail. Bits 6, 7, 9 and 12 forbid the ident here, and bit 13
    // does not matter. Bit 8 passes with a low pair of 10 but fails with 01.
    const Case cases[] = {
        {0b010101, true},          {0b101010, true},         {0b011001, true},  {0b010111, false},
        {0b010100, false},         {0b010001, false},        {0b000101, false}, {0b1010101, false},
        {0b10010101, false},       {1 << 9 | 0b010101, false}, {1 << 12 | 0b010101, false},
        {0b100010101, false},      {0b100010110, true},      {1 << 13 | 0b010101, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsIsoIdentAllowed(c.ident), c.allowed) << c.ident;
}

TEST(IsoQuantities, TilesSampleKnotLinesAndSkipPatchesWithoutLayer)
{
    const CBezSurf fold = Fold();
    struct Sink {
        std::mutex m;
        std::vector<std::pair<int, std::vector<float>>> tiles;
    } sink;
    // The lambda captures nothing, so it can serve as a plain function pointer and reaches the
    // sink through ctx. The lock allows calls from several threads, and the samples are copied out
    // of the tile during the call.
    const auto store = [](void* ctx, int layer, const float* tile) {
        auto* s = static_cast<Sink*>(ctx);
        std::lock_guard<std::mutex> lock(s->m);
        s->tiles.emplace_back(layer, std::vector<float>(tile, tile + kIsoTileSize * kIsoTileSize));
    };
    // The list holds one layer per patch; -1 skips patch 0, so only patch 1 arrives, under layer
    // 7.
    fold.FillIsoTiles(kIsoKinksU, {-1, 7}, store, &sink);
    ASSERT_EQ(sink.tiles.size(), 1u);
    EXPECT_EQ(sink.tiles[0].first, 7);
    const std::vector<float>& t = sink.tiles[0].second;
    // Patch 1 starts on the fold: its first sample column lies on it.
    for (int b = 0; b < kIsoTileSize; ++b) {
        // Rows follow v and columns follow u. Column 0 sits exactly on u = 1 and column 1 is
        // already off the joint, so the kink shows in a single column.
        EXPECT_NEAR(t[std::size_t(b * kIsoTileSize)], kPi / 2, 1e-6);
        EXPECT_EQ(t[std::size_t(b * kIsoTileSize + 1)], 0.0f);
    }

    sink.tiles.clear();
    fold.FillIsoTiles(kIsoDraftAngle, {0, 1}, store, &sink);
    ASSERT_EQ(sink.tiles.size(), 2u);
    for (const auto& [layer, tile] : sink.tiles)
        for (float f : tile)
            EXPECT_NEAR(f, 0.0, 1e-6) << layer;  // z = 0 and x = 1: no draft against Y

    // Modes above the surface quantities give zero tiles.
    float tile[kIsoTileSize * kIsoTileSize];
    // EvalIsoQuantity gives 0.02 for this same mode and surface, but the tile path leaves it at
    // zero.
    Cylinder().FillIsoPatch(0, 0, kIsoFlashRadius, tile);
    for (float f : tile)
        EXPECT_EQ(f, 0.0f);
}

TEST(IsoQuantities, NoMeshNoIsoValues)
{
    CBezSurf fold = Fold();
    // The top bit pair of 00 01 01 is empty, so the ident rule refuses this surface.
    fold.SetIdent(0b000101);
    EXPECT_FALSE(fold.CanShowIsoValues(kIsoKinksU));
    EXPECT_FALSE(fold.CanShowIsoValues(0));
    fold.ComputeIsoValues(kIsoKinksU);  // nothing to fill, nothing happens
}
