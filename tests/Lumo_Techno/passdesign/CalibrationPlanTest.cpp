// The calibration plan: its product list, selection, stored form, and the
// constant volume of the chain it builds.

#include "PlanTestUtil.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/passdesign/CPChangeHint.h"
#include "Lumo_Techno/passdesign/CWalzenabmessung.h"
#include "Lumo_Techno/passdesign/SToolDimensions.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace plantest;

namespace {

// Builds a product whose positions share one section record and a length of 10. The caller gets a
// raw pointer from new and has to hand it on; FillPlan gives it straight to SetProduct.
CWalzprodukt* ProductOf(int positions, double area)
{
    SCSData data;
    data.Reset();
    data.type = 1;
    data.productArea = area;
    data.flashRadiusLeft = data.flashRadiusRight = 1.0;
    SPositionParams params;
    params.positionLength = 10.0;
    return new CWalzprodukt(positions, params, data);
}

// A plan of four products of three positions, areas 1000, 800, 600, 400.
void FillPlan(CKaliberplan& plan)
{
    plan.rawMaterial = std::make_unique<CAusgangsmaterial>();
    // The areas fall with the index, so product 3 with 400 is the last one, the finished product.
    for (int i = 0; i < 4; ++i)
        plan.SetProduct(i, ProductOf(3, 1000.0 - 200.0 * i));
    // Comes after the loop, so that all four products are in their slots when the owners are
    // linked.
    plan.LinkOwners();
}

TEST(CalibrationPlan, NewPlan)
{
    CKaliberplan a, b;
    EXPECT_EQ(a.changeBits, 1u + 4u + 32u + 64u);
    EXPECT_FALSE(a.HasProducts());
    // An empty plan has lastProduct 0, the same as a plan of one product; only HasProducts tells
    // the two apart.
    EXPECT_EQ(a.lastProduct, 0);
    EXPECT_NE(a.id, b.id);
    // Without tool dimensions of its own the plan hands out the shared built-in record; the
    // addresses are compared, not the values.
    EXPECT_EQ(a.GetToolDimensionData(), &SToolDimensions::BuiltIn());
    EXPECT_EQ(a.GetPosition(0, 0), nullptr);
}

TEST(CalibrationPlan, ProductListEdits)
{
    CKaliberplan plan;
    FillPlan(plan);
    ASSERT_EQ(plan.lastProduct, 3);

    // Cleared first, so that the bits seen below can only come from the SetProduct call.
    plan.changeBits = 0;
    CWalzprodukt* kept = plan.GetProduct(1);
    // The argument is a copy at another address, so the products must be compared by value for the
    // slot to stay.
    EXPECT_TRUE(plan.SetProduct(1, new CWalzprodukt(*kept)));
    EXPECT_EQ(plan.GetProduct(1), kept) << "an equal product leaves the slot as it was";
    EXPECT_EQ(plan.changeBits, 0u);

    // The second argument is an offset to the partner, not an index: (1, 0) names no partner, (3,
    // 1) would reach slot 4 behind the last product, and (1, 1) exchanges slots 1 and 2.
    EXPECT_FALSE(plan.SwapProducts(1, 0));
    EXPECT_FALSE(plan.SwapProducts(3, 1));
    EXPECT_TRUE(plan.SwapProducts(1, 1));
    EXPECT_EQ(plan.GetProduct(2), kept);
    EXPECT_EQ(plan.changeBits & (1u | 32u | 256u), 1u | 32u | 256u);
    // Swaps back, so the areas are again 1000, 800, 600, 400 for the steps below.
    plan.SwapProducts(1, 1);

    CWalzprodukt* two = plan.GetProduct(2);
    for (int i = 0; i <= 3; ++i)
        plan.GetProduct(i)->flags = 0;
    // Inserts a copy of product 2 at slot 1. The old products 1 to 3 move up to 2 to 4, and bit 2
    // is set from the new slot onward, while product 0 before it stays unmarked.
    plan.DuplicateProduct(2, 1);
    EXPECT_EQ(plan.lastProduct, 4);
    EXPECT_TRUE(plan.GetProduct(1)->IsEqual(*two));
    EXPECT_NE(plan.GetProduct(1), two);
    EXPECT_EQ(plan.GetProduct(1)->GetPlan(), &plan);
    EXPECT_EQ(plan.GetProduct(0)->flags & 2u, 0u);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(plan.GetProduct(i)->flags & 2u, 2u) << i;

    // Takes the copy out again: lastProduct goes from 4 to 3, which makes index 3 the finished
    // product that the next call must refuse.
    EXPECT_TRUE(plan.DeletePass(1));
    EXPECT_EQ(plan.lastProduct, 3);
    EXPECT_FALSE(plan.DeletePass(3)) << "the finished product is no pass";

    // The pointer is held across the clearing to show that the same object moves to slot 0 and is
    // not replaced by a copy.
    CWalzprodukt* finished = plan.GetFinishedProduct();
    plan.ClearProducts();
    EXPECT_EQ(plan.lastProduct, 0);
    EXPECT_EQ(plan.GetProductCount(), 1);
    EXPECT_EQ(plan.GetProduct(0), finished);
}

TEST(CalibrationPlan, MovingABoundaryKeepsBothPositions)
{
    CKaliberplan plan;
    FillPlan(plan);
    CWalzprodukt& finished = *plan.GetFinishedProduct();
    // The boundary lies between positions 1 and 2, each 10 long. Their sum of 20 is kept and
    // neither may fall below 0.1, so a shift of 100 stops at 19.9 and 0.1.
    plan.MovePositionBoundary(1, 100.0);
    EXPECT_NEAR(finished.GetAt(1)->params.positionLength, 19.9, 1e-12);
    EXPECT_NEAR(finished.GetAt(2)->params.positionLength, 0.1, 1e-12);
    // The tolerance above would let a length slightly below 0.1 pass; the floor itself must hold
    // exactly.
    EXPECT_GE(finished.GetAt(2)->params.positionLength, 0.1);
    plan.MovePositionBoundary(1, -100.0);
    EXPECT_NEAR(finished.GetAt(1)->params.positionLength, 0.1, 1e-12);
    EXPECT_NEAR(finished.GetAt(2)->params.positionLength, 19.9, 1e-12);
    const double kept = finished.GetAt(1)->params.positionLength;
    // Position 1 stands at 0.1 and has room to grow, so it is the small size of the shift that
    // makes the call do nothing.
    plan.MovePositionBoundary(1, 5e-7);
    EXPECT_EQ(finished.GetAt(1)->params.positionLength, kept);
}

TEST(CalibrationPlan, Selection)
{
    CKaliberplan plan;
    FillPlan(plan);
    EXPECT_EQ(plan.FindSelectedPosition(), (std::pair<int, int>{-1, -1}));
    EXPECT_TRUE(plan.SelectPosition(2, 1));
    // An index of -1 keeps that half of the selection: product 2 stays and the position goes from
    // 1 to 2.
    EXPECT_TRUE(plan.SelectPosition(-1, 2));
    EXPECT_EQ(plan.FindSelectedPosition(), (std::pair<int, int>{2, 2}));
    // False means that nothing changed, as this position is already selected.
    EXPECT_FALSE(plan.SelectPosition(2, 2));
    // Neither index given: the first position of the first product, whatever was selected.
    EXPECT_TRUE(plan.SelectPosition(-1, -1));
    EXPECT_EQ(plan.FindSelectedPosition(), (std::pair<int, int>{0, 0}));
    EXPECT_TRUE(plan.SelectPosition(1, -1));
    EXPECT_EQ(plan.FindSelectedPosition(), (std::pair<int, int>{1, 0}));
    CKaliberplan fresh;
    FillPlan(fresh);
    EXPECT_TRUE(fresh.SelectPosition(-1, -1));
    EXPECT_EQ(fresh.FindSelectedPosition(), (std::pair<int, int>{0, 0}));
    // Summed over the whole plan, to show that one call marks a single position and not a whole
    // product.
    int selected = 0;
    fresh.ForEachPosition([&](CWalzposition* p) { selected += p->GetSection()->selected; });
    EXPECT_EQ(selected, 1);
}

TEST(CalibrationPlan, ToolWidthAndTools)
{
    CKaliberplan plan;
    FillPlan(plan);
    // The width is twice the half width, 2 * 55 = 110. It is set on the second position, so
    // looking at the first one alone would miss it.
    plan.GetProduct(0)->GetAt(1)->GetSection()->data.grooveHalfWidthTopLeft = 55.0;
    EXPECT_EQ(plan.GetToolWidthOfFirstProduct(), 110.0);
    plan.toolDimensions = std::make_unique<CWalzenabmessung>();
    EXPECT_EQ(plan.GetToolDimensionData(), &plan.toolDimensions->dimensions);
}

// Compares a written plan a with the plan b read from it. Lengths, volumes and areas must match
// exactly, so the stored form may not round them. Both plans need raw material, which is
// dereferenced unchecked. A failed ASSERT leaves only this helper; the calling test goes on.
void ExpectSamePlans(const CKaliberplan& a, const CKaliberplan& b)
{
    ASSERT_EQ(a.lastProduct, b.lastProduct);
    ASSERT_EQ(a.GetProductCount(), b.GetProductCount());
    for (int i = 0; i < a.GetProductCount(); ++i) {
        ASSERT_NE(b.GetProduct(i), nullptr) << i;
        // The owner links must lead to the plan that was read, not back to the one that was
        // written.
        EXPECT_EQ(b.GetProduct(i)->GetPlan(), &b);
        ASSERT_EQ(a.GetProduct(i)->GetCount(), b.GetProduct(i)->GetCount());
        for (int j = 0; j < a.GetProduct(i)->GetCount(); ++j) {
            const CWalzposition* pa = a.GetPosition(i, j);
            const CWalzposition* pb = b.GetPosition(i, j);
            ASSERT_NE(pb, nullptr);
            EXPECT_EQ(pa->params.positionLength, pb->params.positionLength);
            EXPECT_EQ(pa->params.volume, pb->params.volume);
            EXPECT_EQ(pa->GetSection()->data.type, pb->GetSection()->data.type);
            EXPECT_EQ(pa->GetSection()->data.productArea, pb->GetSection()->data.productArea);
            EXPECT_EQ(pa->GetSection()->data.reduction, pb->GetSection()->data.reduction);
            EXPECT_EQ(pb->GetPlan(), &b);
        }
    }
    EXPECT_TRUE(a.rawMaterial->values.Matches(b.rawMaterial->values));
    EXPECT_EQ(a.creationTime, b.creationTime);
    EXPECT_NE(b.limitTable, nullptr) << "a plan read holds the built-in limit table";
    EXPECT_EQ(a.fixedPassCount, b.fixedPassCount);
    EXPECT_EQ(a.roundOvalModel, b.roundOvalModel);
    EXPECT_EQ(a.passCountSetting, b.passCountSetting);
    EXPECT_EQ(a.prePassCount, b.prePassCount);
}

TEST(CalibrationPlan, RoundTrip)
{
    CKaliberplan plan;
    BuildPlanFromCurve(plan, TargetCurve(5), 4, 0.01, true);
    plan.roundOvalModel = false;
    plan.prePassCount = 2;
    plan.toolDimensions = std::make_unique<CWalzenabmessung>();
    plan.toolDimensions->dimensions.diameterOuter = 400.0;
    CArchiveNode root;
    plan.WriteText(root);
    const CArchiveNode* node = root.GetChild("calibration");
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node->GetValue("creationtime"), nullptr);

    CKaliberplan read;
    // Takes the parent node, as WriteText does, and finds the "calibration" child itself.
    read.ReadText(root);
    ExpectSamePlans(plan, read);
    ASSERT_NE(read.toolDimensions, nullptr);
    EXPECT_EQ(read.toolDimensions->dimensions.diameterOuter, 400.0);
    EXPECT_DOUBLE_EQ(read.GetStartArea(), plan.GetStartArea());
}

TEST(CalibrationPlan, SingleProductPlanSurvivesAReload)
{
    CKaliberplan plan;
    BuildPlanFromCurve(plan, TargetCurve(4), 1, 0.0, false);
    // lastProduct is 0 here as in an empty plan, so a reader that took 0 for "no products" would
    // lose this one.
    ASSERT_EQ(plan.lastProduct, 0);
    ASSERT_NE(plan.GetProduct(0), nullptr);
    CArchiveNode root;
    plan.WriteText(root);
    CKaliberplan read;
    read.ReadText(root);
    ExpectSamePlans(plan, read);
    // Tool dimensions that were not set stay absent after reading, so the built-in ones remain in
    // force.
    EXPECT_EQ(read.toolDimensions, nullptr);
    EXPECT_EQ(read.GetToolDimensionData(), &SToolDimensions::BuiltIn());
}

TEST(CalibrationPlan, FilesWithoutTheNewKeysKeepTheSettings)
{
    CArchiveNode root;
    CArchiveNode& node = root.AddChild("calibration");
    node.AddChild("rawmat").SetDouble("size", 45.0);
    CKaliberplan plan;
    // Set before reading, because the node has no keys for them: a missing key must leave the
    // present value alone.
    plan.limitTable = std::make_unique<CGrenzabnahme>();
    plan.passCountSetting = 3;
    plan.ReadText(root);
    EXPECT_NE(plan.limitTable, nullptr);
    EXPECT_EQ(plan.passCountSetting, 3);
    EXPECT_EQ(plan.rawMaterial->values.size, 45.0);
    EXPECT_FALSE(plan.HasProducts());
    EXPECT_GT(plan.creationTime, 0);

    CArchiveNode hostile;
    CArchiveNode& bad = hostile.AddChild("calibration");
    bad.SetInt("passCountSetting", 1000000);
    bad.SetInt("prePassCount", -4);
    plan.ReadText(hostile);
    // Values out of range are pulled to the nearest limit and not rejected: 1000000 becomes 9, and
    // -4 becomes 0.
    EXPECT_EQ(plan.passCountSetting, 9);
    EXPECT_EQ(plan.prePassCount, 0);

    CKaliberplan untouched;
    // Without a "calibration" child nothing is read, so not even the raw material is created,
    // unlike in the first read above.
    untouched.ReadText(CArchiveNode());
    EXPECT_EQ(untouched.rawMaterial, nullptr);
}

// Cold volume: the frustum volume over T^3 of the product's stage.
double ColdVolume(const CKaliberplan& plan, int i)
{
    // The factor applies to lengths, so a volume carries it three times: a factor of 1.01 makes
    // the hot volume 1.030301 times the cold one.
    const double t = plan.ThermalFactor(i);
    return FrustumVolume(*plan.GetProduct(i)) / (t * t * t);
}

TEST(CalibrationPlan, EveryProductHoldsTheSameColdVolume)
{
    for (double cooling : {0.0, 0.012})
        for (int products = 1; products <= 9; ++products) {
            SCOPED_TRACE(testing::Message() << products << " products, cooling " << cooling);
            CKaliberplan plan;
            BuildPlanFromCurve(plan, TargetCurve(5), products, cooling, products % 2 == 0);
            ASSERT_EQ(plan.lastProduct, products - 1);
            // The finished product, last in the list, gives the volume that the others are
            // measured against.
            const double target = ColdVolume(plan, plan.lastProduct);
            ASSERT_TRUE(std::isfinite(target));
            // The target is the divisor below, so zero has to be ruled out first.
            ASSERT_GT(target, 0.0);
            // Leaves out the last product, which would be compared with itself. With one product
            // the loop does not run, and only the build and its positive volume are checked.
            for (int i = 0; i < plan.lastProduct; ++i)
                EXPECT_NEAR(ColdVolume(plan, i) / target, 1.0, 1e-6) << "product " << i;
        }
}

} // namespace
