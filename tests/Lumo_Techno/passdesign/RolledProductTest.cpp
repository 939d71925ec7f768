// Rolled products: positions and their normalised lengths, pass numbers and
// captions, totals, scaling, copies and the stored form.

#include "PlanTestUtil.h"
#include "ProductFixtures.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/passdesign/CPChangeHint.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "geometry/core/CTransform.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

using namespace plantest;

namespace {

// Builds a detached position. The caller owns it: the tests hand it to AddPosition, or hold it in
// a unique_ptr when it stays outside a product.
CWalzposition* Position(double length, uint32_t type = CS_CIRCLE, double area = 500.0)
{
    // Only the length is set here; the other parameters keep the defaults of SPositionParams.
    SPositionParams params;
    params.positionLength = length;
    return new CWalzposition(params, SectionRecord(type, area));
}

TEST(RolledProduct, AppendingNormalisesLengths)
{
    CKaliberplan plan;
    RecordingOwner owner;
    plan.listener = &owner;
    auto* product = new CWalzprodukt();
    plan.SetProduct(0, product);
    // The first position marks the start of the product, so its length 5.0 becomes 0. Later ones
    // are raised to at least 0.1, which turns 0.05 into 0.1, while 3.0 stays as it is.
    EXPECT_EQ(product->AddPosition(Position(5.0)), 0);
    EXPECT_EQ(product->AddPosition(Position(0.05)), 1);
    // Drops what the first two insertions announced, so that the check below sees the third one
    // alone.
    owner.hints.clear();
    EXPECT_EQ(product->AddPosition(Position(3.0)), 2);
    EXPECT_TRUE(owner.hints.empty()) << "a length that needs no change raises no hint";
    EXPECT_EQ(product->GetAt(0)->params.positionLength, 0.0);
    EXPECT_EQ(product->GetAt(1)->params.positionLength, 0.1);
    EXPECT_EQ(product->GetAt(2)->params.positionLength, 3.0);
    for (int i = 0; i < 3; ++i) {
        // Adding must set the whole chain of back links: position to plan, position to product,
        // and section to its position as host.
        EXPECT_EQ(product->GetAt(i)->GetPlan(), &plan);
        EXPECT_EQ(product->GetAt(i)->GetProduct(), product);
        EXPECT_EQ(product->GetAt(i)->GetSection()->host, product->GetAt(i));
    }
    EXPECT_EQ(product->IndexOfPosition(product->GetAt(2)), 2);
    EXPECT_EQ(product->IndexOfPosition(nullptr), -1);
    // The total uses the normalised lengths: 0 + 0.1 + 3.0, not 5.0 + 0.05 + 3.0.
    EXPECT_DOUBLE_EQ(product->GetTotalLength(), 3.1);
}

TEST(RolledProduct, PassNumbersStagesAndCaptions)
{
    struct Case {
        int prePasses;
        std::vector<std::string> numbers; // products 0 to 5
        std::vector<int> stages;
    };
    // Pre-passes share pass number 1, told apart by letters, and stage 0. With 2 of them, products
    // 1 and 2 are "1a" and "1b", and product 3 goes on with number 2 and stage 1. Without any,
    // product 1 is plain "1", also on stage 0. The billet shares stage 0 in each row.
    const Case cases[] = {
        {0, {"0", "1", "2", "3", "4", "5"}, {0, 0, 1, 2, 3, 4}},
        {2, {"0", "1a", "1b", "2", "3", "4"}, {0, 0, 0, 1, 2, 3}},
        {3, {"0", "1a", "1b", "1c", "2", "3"}, {0, 0, 0, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prePasses);
        CKaliberplan plan;
        plan.prePassCount = static_cast<uint16_t>(c.prePasses);
        // The plan is filled before any caption is asked for, because the last product is
        // captioned as the finished one.
        for (int i = 0; i < 6; ++i)
            plan.SetProduct(i, new CWalzprodukt());
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(plan.GetProduct(i)->GetPassNumberText(), c.numbers[i]);
            EXPECT_EQ(plan.GetProduct(i)->GetStageIndex(), c.stages[i]);
        }
        // Argument 0 asks for the long caption and 1 for the short one. The finished product's
        // caption replaces its pass number, so only product 4 shows "Pass" with a number.
        EXPECT_EQ(plan.GetProduct(0)->GetCaption(0), "Billet");
        EXPECT_EQ(plan.GetProduct(5)->GetCaption(1), "FP");
        EXPECT_EQ(plan.GetProduct(5)->GetCaption(0), "Finished Product");
        EXPECT_EQ(plan.GetProduct(4)->GetCaption(0), "Pass " + c.numbers[4]);
    }
    // Without a plan there is no stage, yet number and caption still answer as for the billet
    // instead of failing.
    CWalzprodukt detached;
    EXPECT_EQ(detached.GetStageIndex(), -1);
    EXPECT_EQ(detached.GetPassNumberText(), "0");
    EXPECT_EQ(detached.GetCaption(0), "Billet");
}

TEST(RolledProduct, ToolValuesOfAProductOutsideThePlanUseTheFirstStage)
{
    CKaliberplan plan;
    plan.SetProduct(0, new CWalzprodukt());
    // Linked to the plan but never put into its product list, so it knows the plan and still has
    // no stage index.
    CWalzprodukt outside;
    outside.Link(&plan);
    ASSERT_EQ(outside.GetStageIndex(), -1);
    const double arc = outside.GetGrooveArcLength();
    EXPECT_TRUE(std::isfinite(arc));
    // Product 0 works on stage 0, so equal arc lengths show that the index -1 falls back to that
    // stage.
    EXPECT_DOUBLE_EQ(arc, plan.GetProduct(0)->GetGrooveArcLength());
}

TEST(RolledProduct, NeckLengthSymmetryAndSmallestArea)
{
    CWalzprodukt product;
    // Chosen around position 2: the limit 577.8 equals 520 / 0.9. Positions 1 and 3 (500 and 540)
    // stay below it, while 0 and 4 (900 and 800) exceed it and end the neck on both sides.
    const double areas[] = {900.0, 500.0, 520.0, 540.0, 800.0};
    for (double a : areas)
        product.AddPosition(Position(10.0, CS_CIRCLE, a));
    // Nothing follows the last position, so its neck counts as practically endless and gets this
    // fixed large value.
    EXPECT_EQ(product.GetNeckLength(4), 1000000.0);
    // Around position 2 (t = 577.8): back over 2 (10) and half of 1 (10 / 2,
    // since 900 > t at position 0), forward 3 (10) and half of 4.
    EXPECT_DOUBLE_EQ(product.GetNeckLength(2), 10.0 + 10.0 + 5.0);
    EXPECT_EQ(product.FindSmallestArea(), (std::pair<int, double>{1, 500.0}));
    EXPECT_TRUE(product.IsSymmetric());
    EXPECT_TRUE(product.IsRound());

    // With no positions nothing contradicts symmetry or roundness, so both hold; the search for
    // the smallest area reports index -1.
    CWalzprodukt empty;
    EXPECT_TRUE(empty.IsSymmetric());
    EXPECT_TRUE(empty.IsRound());
    EXPECT_EQ(empty.FindSmallestArea().first, -1);

    CWalzprodukt oval;
    oval.AddPosition(Position(1.0, CS_OVAL));
    EXPECT_TRUE(oval.IsSymmetric());
    EXPECT_FALSE(oval.IsRound());
}

// The flash radius in force along the axis: the interval of each position
// from the one before it (from 0 for the second), the nearer end's side.
TEST(RolledProduct, FlashRadiusAlongTheAxis)
{
    CWalzprodukt product;
    for (int i = 0; i < 4; ++i) {
        CWalzposition* position = Position(20.0);
        SCSData& data = position->GetSection()->data;
        data.optionFlashRadius = true;
        // Each value names its source: 13.0 can only be the right side of position 2, and 4.0 the
        // left side of position 3.
        data.flashRadiusLeft = 1.0 + i;
        data.flashRadiusRight = 11.0 + i;
        product.AddPosition(position);
    }
    // The lookup works on stations, so they must be current. The first length was normalised to 0
    // on adding, which is why the product starts at 0 and not at 20.
    product.UpdatePositionStations(); // product stations 0, 20, 40, 60; groove stations -20, 0, 20, 40
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Flag 1 reads x on the product's axis, flag 2 on the groove's. On the product the first
    // interval runs from 0 to position 2 at 40: x = 10 lies before its middle and gives the right
    // side of position 1 (12), x = 25 lies after it and gives the left side of position 2 (3). A
    // middle itself goes to the later position, as 50 between 40 and 60 shows. Outside the axis
    // and for NaN the radius is 0.
    const std::vector<std::tuple<int, double, double>> table{
        {1, 0.0, 12.0},  {1, 10.0, 12.0}, {1, 25.0, 3.0}, {1, 40.0, 3.0}, {1, 45.0, 13.0},
        {1, 50.0, 4.0},  {1, 60.0, 4.0},  {1, -5.0, 0.0}, {1, 70.0, 0.0}, {1, nan, 0.0},
        {2, 5.0, 12.0},  {2, 10.0, 3.0},  {2, 35.0, 4.0}, {2, -10.0, 0.0},
    };
    for (const auto& [flags, x, radius] : table)
        EXPECT_EQ(product.GetFlashRadiusAt(flags, x), radius) << flags << " at " << x;
    // Without the section's own radius the tool's default holds (5 without plan).
    product.GetAt(1)->GetSection()->data.optionFlashRadius = false;
    // The same place gave 12.0 in the table, taken from position 1, whose option is now off.
    EXPECT_EQ(product.GetFlashRadiusAt(1, 10.0), 5.0);
}

// A pass takes the finished product's fillets grown by the thermal ratio of
// the two products; where the pass is reduced by more than a tenth on the
// way to the finished product and the finished fillet is not fixed, at
// least the hot billet size (the builder's limits cut it down later).
TEST(RolledProduct, FilletsFromTheFinishedProduct)
{
    CKaliberplan plan;
    BuildPlanFromCurve(plan, TargetCurve(5), 3, 0.02, false);
    // Products are billet 0, pass 1 and finished product 2, so the pass stands halfway through the
    // cooling.
    ASSERT_EQ(plan.lastProduct, 2);
    CWalzprodukt& finished = *plan.GetFinishedProduct();
    CWalzprodukt& pass = *plan.GetProduct(1);
    // The cases below use positions 1 to 3 of both products.
    ASSERT_GE(std::min(finished.GetCount(), pass.GetCount()), 4);
    const SRawMaterialData& raw = plan.rawMaterial->values;
    // Both products start from the expanded size 1 + expansion. The pass has lost half of the
    // cooling and the finished product all of it; their quotient is the growth of the fillet.
    const double r = ((1.0 + raw.expansion) - 1.0 * raw.cooling / 2.0) / ((1.0 + raw.expansion) - raw.cooling);
    // The billet size grown by the expansion, less the oxide on both sides.
    const double hot = (1.0 + raw.expansion) * raw.size - 2.0 * raw.oxide;

    struct Case {
        uint8_t fixed;
        double reduction; // from the pass to the finished product
        double fillet;
    };
    // Only the first case meets both conditions, a reduction above 0.1 and a fillet that is not
    // fixed. The second fails on the reduction and the third on the fixed flag, so both keep the
    // scaled 4.0.
    const std::vector<Case> cases{{0, 0.2, hot}, {0, 0.05, 4.0 * r}, {1, 0.2, 4.0 * r}};
    for (size_t c = 0; c < cases.size(); ++c) {
        CWalzposition& target = *finished.GetAt(static_cast<int>(c) + 1);
        target.params.filletUser = 4.0;
        target.params.fixedFillet = cases[c].fixed;
        // Solves reduction = 1 - finished / pass for the pass area: a reduction of 0.2 needs 1.25
        // times the finished area.
        pass.GetAt(static_cast<int>(c) + 1)->GetSection()->data.productArea =
            target.GetSection()->data.productArea / (1.0 - cases[c].reduction);
    }
    pass.DeriveFilletsFromFinished();
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        const SPositionParams& p = pass.GetAt(static_cast<int>(c) + 1)->params;
        EXPECT_NEAR(p.filletUser, cases[c].fillet, 1e-9);
        // One derived value goes into the user, top and bottom fillets alike, and the fixed flag
        // is taken over with it.
        EXPECT_EQ(p.filletTop, p.filletUser);
        EXPECT_EQ(p.filletBottom, p.filletUser);
        EXPECT_EQ(p.fixedFillet, cases[c].fixed);
    }
    // The finished product itself takes nothing.
    const double own = finished.GetAt(1)->params.filletUser;
    finished.DeriveFilletsFromFinished();
    EXPECT_EQ(finished.GetAt(1)->params.filletUser, own);
}

// The placement turns the body about its own axis (+X for the first
// placement, -Z for the second) through the origin, then moves it to its
// point; the upper-half flag mirrors the result at the XZ plane.
TEST(RolledProduct, PlacementTransform)
{
    CWalzprodukt product;
    SProductPlacement placement;
    placement.angle1 = 0.5 * std::numbers::pi;
    placement.angle2 = 0.5 * std::numbers::pi;
    placement.point1 = {10.0, 0.0, 0.0};
    placement.point2 = {0.0, 5.0, 0.0};
    product.SetPlacement(placement);
    struct Case {
        int flags;
        CVertex in, out;
    };
    // Flag 8 is the upper half, added to placement 1 or 2. For 10, (1, 0, 0) turns to (0, -1, 0),
    // moves to (0, 4, 0) and is mirrored to (0, -4, 0). Mirroring before the move would end at (0,
    // 6, 0), so the order matters.
    const std::vector<Case> cases{
        {1, CVertex(0.0, 1.0, 0.0), CVertex(10.0, 0.0, 1.0)},
        {9, CVertex(0.0, 0.0, 1.0), CVertex(10.0, 1.0, 0.0)},
        {2, CVertex(1.0, 0.0, 0.0), CVertex(0.0, 4.0, 0.0)},
        {10, CVertex(1.0, 0.0, 0.0), CVertex(0.0, -4.0, 0.0)},
    };
    for (const Case& c : cases) {
        CVertex p = c.in;
        TransformPoint(p, product.GetPlacementTransform(c.flags));
        // A quarter turn in floating point leaves tiny remainders, hence a distance with tolerance
        // instead of equality.
        EXPECT_NEAR((p - c.out).Length(), 0.0, 1e-12) << c.flags << ": " << p.x << " " << p.y << " " << p.z;
    }
}

TEST(RolledProduct, ScalingLengthsStationsAndSections)
{
    CWalzprodukt product;
    product.AddPosition(Position(0.0));
    product.AddPosition(Position(10.0));
    product.AddPosition(Position(20.0));
    product.UpdatePositionStations();
    EXPECT_EQ(product.GetAt(2)->params.productPosition, 30.0);
    // A valid contour is needed first, to see which scaling drops it.
    product.GetAt(2)->GetSection()->UpdateProductContour();
    ASSERT_TRUE(product.GetAt(2)->GetSection()->data.productContourValid);

    // Factor 1 must be a true no-op: dropping the contour here would force a needless rebuild.
    product.ScaleBy(1.0);
    EXPECT_EQ(product.GetAt(2)->params.positionLength, 20.0);
    EXPECT_TRUE(product.GetAt(2)->GetSection()->data.productContourValid);

    // Lengths and stations double while the area grows fourfold, from 500 to 2000. The contour was
    // built for the old size and must not stay valid.
    product.ScaleBy(2.0);
    EXPECT_EQ(product.GetAt(2)->params.positionLength, 40.0);
    EXPECT_EQ(product.GetAt(2)->params.productPosition, 60.0);
    EXPECT_EQ(product.GetAt(2)->GetSection()->data.productArea, 2000.0);
    EXPECT_FALSE(product.GetAt(2)->GetSection()->data.productContourValid);

    CFertigprodukt finished;
    finished.AddPosition(Position(0.0));
    finished.ScaleBy(1.015);
    EXPECT_FALSE(finished.dimensionsCold);
}

TEST(RolledProduct, CopiesKeepTemplatesButNotPlacement)
{
    CWalzprodukt product;
    product.AddPosition(Position(0.0));
    product.AddPosition(Position(10.0));
    product.templates[2] = std::make_unique<FakeTemplate>(7);
    product.initalContactAngle = 0.3;
    SProductPlacement placement;
    placement.point1 = {1.0, 2.0, 3.0};
    // The result tells whether the placement changed, so setting the same one again returns false.
    EXPECT_TRUE(product.SetPlacement(placement));
    EXPECT_FALSE(product.SetPlacement(placement));
    // Clears the bits raised while the product was set up, so that the stale bit checked later can
    // only come from the invalidation.
    product.flags = 0;

    CWalzprodukt copy(product);
    EXPECT_EQ(copy.GetCount(), 2);
    // The copy has no placement of its own and still compares equal, so IsEqual leaves the
    // placement out.
    EXPECT_TRUE(copy.IsEqual(product));
    ASSERT_NE(copy.templates[2], nullptr);
    // The templates are held by unique_ptr, so the copy needs its own object; the fake records
    // that it was made by copying.
    EXPECT_TRUE(static_cast<FakeTemplate&>(*copy.templates[2]).copied);
    EXPECT_EQ(copy.initalContactAngle, 0.3);
    EXPECT_EQ(copy.flags, 0u);
    EXPECT_EQ(copy.GetPlacement().point1[0], 0.0);

    // Product-side invalidation marks the curve stale and resets the contact angle but spares
    // template 2, which goes only with the groove bodies.
    product.InvalidateProductBodies();
    EXPECT_NE(product.templates[2], nullptr) << "the groove templates belong to the groove bodies";
    EXPECT_EQ(product.flags & ProductCurveStale, ProductCurveStale);
    EXPECT_EQ(product.initalContactAngle, 0.0);
    product.InvalidateGrooveBodies();
    EXPECT_EQ(product.templates[2], nullptr);
}

TEST(RolledProduct, StoredFormRoundTripsAndMissingPositions)
{
    CWalzprodukt product;
    product.AddPosition(Position(0.0, CS_CIRCLE, 600.0));
    product.AddPosition(Position(12.0, CS_OVAL, 450.0));
    product.frontStopPosition = 2.5;
    CArchiveNode element;
    product.WriteText(element);
    ASSERT_NE(element.GetChild("rollproduct"), nullptr);
    // Pins the key's spelling in the stored form; under another spelling, data already written
    // would no longer be found.
    EXPECT_NE(element.GetChild("rollproduct")->GetValue("initalContactAngle"), nullptr);

    CWalzprodukt read;
    read.ReadText(element);
    EXPECT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read.frontStopPosition, 2.5);
    EXPECT_TRUE(read.IsEqual(product));

    CArchiveNode bare;
    CArchiveNode& node = bare.AddChild("rollproduct");
    node.SetDouble("backStopPosition", 4.0);
    node.SetDouble("rollpositionarray", 1.0); // of another type: counts as missing
    CWalzprodukt noPositions;
    // Missing positions do not stop the reading: the product stays empty and the other values
    // still arrive.
    noPositions.ReadText(bare);
    EXPECT_EQ(noPositions.GetCount(), 0);
    EXPECT_EQ(noPositions.backStopPosition, 4.0);
}

TEST(RolledProduct, BestMatchingPositionPrefersShapeAndArea)
{
    CWalzprodukt product;
    product.AddPosition(Position(0.0, CS_CIRCLE, 500.0));
    product.AddPosition(Position(10.0, CS_OVAL, 500.0));
    product.AddPosition(Position(10.0, CS_CIRCLE, 800.0));
    product.AddPosition(Position(10.0, CS_CIRCLE, 500.0));
    // Matches positions 0 and 3 equally in shape and area; their different lengths do not break
    // the tie.
    std::unique_ptr<CWalzposition> wanted(Position(10.0, CS_CIRCLE, 500.5));
    EXPECT_EQ(product.FindBestMatchingPosition(*wanted), 3) << "ties go to the higher index";
    // The oval at index 1 wins through its shape, although its length is 10 and not 30.
    std::unique_ptr<CWalzposition> oval(Position(30.0, CS_OVAL, 480.0));
    EXPECT_EQ(product.FindBestMatchingPosition(*oval), 1);
    EXPECT_EQ(CWalzprodukt().FindBestMatchingPosition(*oval), -1);
}

} // namespace
