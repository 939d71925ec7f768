// Designing the passes of a plan: the shape search and the reduction
// distribution on a plan small enough to follow by hand, and the check that
// says whether a plan can be rolled and which billet would hold the part.

#include "PlanTestUtil.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/SetCSdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace plantest;

// Names apart: the tests of the program are compiled several files to a unit.
namespace passdesign_test {

// A round bar of 40 mm without scale, 3 % expansion and 2 % cooling over
// the passes: hot it is 41.2 mm, A0 = pi * 41.2^2 / 4 = 1333.1663 mm2.
constexpr double kA0 = 1333.1662585;
// The finished part, warm: two stations of the bar's end (A0 shrunk by
// (T(n) / T(0))^2 = (1.01 / 1.03)^2, for any n) and one of half the start area.
constexpr double kEnd = 1281.8954664;
constexpr double kWaist = 666.5831292;

// The small plan: billet, finished part of three stations, the built-in
// limit table; the passes not yet designed.
void BuildSmallPlan(CKaliberplan& plan)
{
    plan.BuildDefaultPlan();
    SRawMaterialData& raw = plan.rawMaterial->values;
    raw.size = 40.0;
    raw.oxide = 0.0;
    raw.expansion = 0.03;
    raw.cooling = 0.02;
    auto finished = std::make_unique<CFertigprodukt>();
    const double areas[3] = {kEnd, kEnd, kWaist};
    const double lengths[3] = {0.0, 60.0, 400.0};
    for (int j = 0; j < 3; ++j) {
        SCSData record;
        record.Reset();
        record.type = CS_CIRCLE;
        record.productArea = areas[j];
        record.widthToHeight = 1.0;
        record.flashRadiusLeft = record.flashRadiusRight = 1.0;
        SPositionParams params;
        params.positionLength = lengths[j];
        finished->AddPosition(new CWalzposition(params, record));
    }
    finished->dimensionsCold = false; // the areas above are warm already
    ASSERT_TRUE(plan.SetFinishedProduct(finished.get()));
}

double Area(const CKaliberplan& plan, int i, int j)
{
    return AreaOf(plan.GetPosition(i, j));
}

// The search at station 2 (c = Af / A0 = 0.5, circle to circle), by hand
// from the table's limits, without the thermal raise:
// - one pass, circle -> circle (0-0.05, rating 1): the bar ends between
//   0.9025 and 1, far above 0.5: A < -0.4, rating 1 + 20 = 21, result 22.
// - two passes, circle -> X -> circle: the oval (ratings 2 + 2, areas down to
//   0.55 * 0.6 = 0.33, A = 4 * 0.17 * 0.5 / 0.67^2 = 0.757) beats the lens
//   (3 + 3), the rectangle (4 + 3) and the rhomb (4 + 4); square and square
//   flat cannot reach 0.5 (+20): score 4.
// - three passes: circle -> oval -> circle -> circle (2 + 2 + 1), A = 0.79: 5;
//   four passes: 6; five: 7. Two passes win.
TEST(PassDesign, SearchAndDistributionOfASmallPlanAsComputedByHand)
{
    CKaliberplan plan;
    BuildSmallPlan(plan);
    ASSERT_NEAR(plan.GetStartArea(), kA0, 1e-6);

    struct SExpected {
        int m, code, score;
        std::vector<int> row;
    };
    // From three passes on, sequences of equal rating and equal bounds (the
    // oval first or later) tie: their rows are not compared.
    const SExpected expected[] = {
        {1, 22, 21, {1, 1}},
        {2, 0, 4, {1, 8, 1}},
        {3, 0, 5, {}},
        {4, 0, 6, {}},
        {5, 0, 7, {}},
    };
    for (const SExpected& e : expected) {
        SCOPED_TRACE(e.m);
        std::vector<int> row;
        int score = 0;
        EXPECT_EQ(plan.EvaluateShapeSequences(2, e.m, row, score), e.code);
        EXPECT_EQ(score, e.score);
        if (!e.row.empty()) {
            EXPECT_EQ(row, e.row);
        }
    }

    plan.DesignPasses();
    ASSERT_EQ(plan.lastProduct, 2) << "billet, one oval pass, finished part";
    EXPECT_FALSE(plan.fixedPassCount);
    for (int j = 0; j < 2; ++j)
        EXPECT_EQ(plan.GetPosition(1, j)->GetSection()->data.type & CS_SHAPE_MASK, CS_CIRCLE) << "the bar's end";
    EXPECT_EQ(plan.GetPosition(1, 2)->GetSection()->data.type & CS_SHAPE_MASK, CS_OVAL);

    // The distribution, with the limits raised by the thermal shrink:
    // T = 1.03, 1.02, 1.01; s1 = 1 - (1.02 / 1.03)^2 = 0.0193232,
    // s2 = 1 - (1.01 / 1.02)^2 = 0.0195117. Pass 1 (circle -> oval) takes
    // s1 + t (0.45 - s1), pass 2 (oval -> circle) s2 + t (0.40 - s2), and
    // (1 - r1)(1 - r2) = 0.5 gives t = 0.673786: r1 = 0.309507, r2 = 0.275879;
    // the oval holds 1333.1663 * (1 - 0.309507) = 920.5416 mm2.
    EXPECT_NEAR(plan.GetReductionLimits(1, 2).first, 0.0193232, 1e-6);
    EXPECT_NEAR(plan.GetReductionLimits(2, 2).first, 0.0195117, 1e-6);
    EXPECT_NEAR(Area(plan, 0, 2), kA0, 1e-6);
    EXPECT_NEAR(Area(plan, 1, 2), 920.5416, 0.01);
    EXPECT_NEAR(Area(plan, 2, 2), kWaist, 1e-9) << "the chain ends at the finished section";
    EXPECT_NEAR(plan.GetPosition(1, 2)->GetSection()->data.reduction, 0.309507, 1e-5);
    EXPECT_NEAR(plan.GetPosition(2, 2)->GetSection()->data.reduction, 0.275879, 1e-5);
    // The bar's end is not designed: its passes are given the shrink alone.
    EXPECT_NEAR(plan.GetPosition(1, 1)->GetSection()->data.reduction, 0.0193232, 1e-6);
    EXPECT_NEAR(plan.GetPosition(2, 1)->GetSection()->data.reduction, 0.0195117, 1e-6);

    // Constant volume with the thermal term: product p holds the finished
    // volume times (T(p) / T(2))^3 at every station.
    const double finishedVolume = plan.GetPosition(2, 2)->params.volume;
    ASSERT_GT(finishedVolume, 0.0);
    const double T[3] = {1.03, 1.02, 1.01};
    for (int p = 0; p < 2; ++p) {
        const double factor = std::pow(T[p] / T[2], 3);
        EXPECT_NEAR(plan.GetPosition(p, 2)->params.volume, finishedVolume * factor, finishedVolume * 1e-9) << p;
        EXPECT_NEAR(FrustumVolume(*plan.GetProduct(p)), FrustumVolume(*plan.GetFinishedProduct()) * factor,
                    FrustumVolume(*plan.GetFinishedProduct()) * 1e-6)
            << p;
    }

    const SPlanCheck check = plan.CheckRolling();
    EXPECT_TRUE(check.Rollable());
    ASSERT_TRUE(check.hasReductions);
    EXPECT_NEAR(check.smallestReduction, 0.275879, 1e-5);
    EXPECT_NEAR(check.largestReduction, 0.309507, 1e-5);
}

// The smallest bar that holds the largest section after the shrink, by hand:
// hot size sqrt(4 * 1281.8955 / pi) * 1.03 / 1.01 = 41.2 mm, cold 40.0 mm;
// with 0.1 mm of scale each side (41.2 + 0.2) / 1.03 = 40.194: 41 mm; a
// square bar sqrt(1281.8955 / 0.9816825) * 1.03 / 1.01 / 1.03 = 35.78: 36 mm.
TEST(PassDesign, SmallestBarThatHoldsThePart)
{
    CKaliberplan plan;
    BuildSmallPlan(plan);
    EXPECT_EQ(plan.SmallestFittingRawSize(), 40.0);
    plan.rawMaterial->values.oxide = 0.1;
    EXPECT_EQ(plan.SmallestFittingRawSize(), 41.0);
    // A square bar fills its edge length squared by the fill factor.
    plan.rawMaterial->values.oxide = 0.0;
    plan.rawMaterial->values.type = 2;
    EXPECT_EQ(plan.SmallestFittingRawSize(), 36.0);
}

// A billet far smaller than the part: every pass would have to make the bar
// thicker, and the check says which size holds it.
TEST(PassDesign, ABilletTooSmallCannotBeRolled)
{
    CKaliberplan plan;
    BuildSmallPlan(plan);
    plan.DesignPasses();
    SRawMaterialData values = plan.rawMaterial->values;
    values.size = 10.0;
    ASSERT_TRUE(plan.rawMaterial->ApplyChanges(values)); // as the raw material's page does
    const SPlanCheck check = plan.CheckRolling();
    EXPECT_FALSE(check.Rollable());
    EXPECT_EQ(check.belowAtSmallest, std::vector<int>{2}) << "search result 21";
    std::vector<int> thickened;
    for (const SPassReductionFault& fault : check.thickening) {
        EXPECT_LT(fault.reduction, 0.0);
        thickened.push_back(fault.position);
    }
    EXPECT_NE(std::find(thickened.begin(), thickened.end(), 2), thickened.end());
    EXPECT_NE(std::find(thickened.begin(), thickened.end(), 0), thickened.end()) << "the bar's end too";
    EXPECT_EQ(check.fittingSize, 40.0);
    EXPECT_EQ(check.largestPosition, 0);
}

// A smaller billet that still holds the part: the passes at the bar's end
// follow it (their areas lay between the billet before and the end).
TEST(PassDesign, TheBarsEndFollowsASmallerBillet)
{
    CKaliberplan plan;
    BuildSmallPlan(plan);
    plan.rawMaterial->values.size = 42.0;
    plan.DesignPasses();
    SRawMaterialData values = plan.rawMaterial->values;
    values.size = 40.0;
    ASSERT_TRUE(plan.rawMaterial->ApplyChanges(values));
    const SPlanCheck check = plan.CheckRolling();
    EXPECT_TRUE(check.thickening.empty()) << "pass " << check.thickening.front().pass << " at "
                                          << check.thickening.front().position;
    for (int j = 0; j < 2; ++j)
        for (int i = 1; i <= plan.lastProduct; ++i)
            EXPECT_LE(Area(plan, i, j), Area(plan, i - 1, j) * (1.0 + 1e-12)) << i << ", " << j;
}

// The finished section too small for the largest reductions of the passes
// the plan has: search result 22, and the passes reduce above their maximum.
TEST(PassDesign, ASectionTooThinForThePassesIsNamed)
{
    CKaliberplan plan;
    BuildSmallPlan(plan);
    plan.DesignPasses(2);
    CQuerschnitt& waist = *plan.GetPosition(2, 2)->GetSection();
    SCSData record = waist.data;
    record.productArea = kA0 * 0.05;
    ASSERT_EQ(SetCSdata(waist, record, true), 0);
    const SPlanCheck check = plan.CheckRolling();
    EXPECT_EQ(check.aboveAtLargest, std::vector<int>{2});
    ASSERT_FALSE(check.overMaximum.empty());
    for (const SPassReductionFault& fault : check.overMaximum) {
        EXPECT_EQ(fault.position, 2);
        EXPECT_GT(fault.reduction, fault.maximum);
    }
}

// Every plan works with the built-in limit table: the default plan, and a
// plan read from a file written before plans held one (which says "false",
// or nothing).
TEST(PassDesign, EveryPlanHoldsTheLimitTable)
{
    CKaliberplan made;
    made.BuildDefaultPlan();
    ASSERT_NE(made.limitTable, nullptr);
    EXPECT_EQ(made.limitTable->GetCount(), 49u);
    EXPECT_TRUE(made.HoldsDefaultFinishedProduct());

    CArchiveNode saidFalse;
    made.WriteText(saidFalse);
    EXPECT_TRUE(saidFalse.GetChild("calibration")->GetBool("limitTable", false))
        << "earlier builds reading the file give the plan a table too";
    saidFalse.AddChild("calibration").SetBool("limitTable", false);
    CArchiveNode saidNothing;
    saidNothing.AddChild("calibration").AddChild("rawmat").SetDouble("size", 45.0);
    for (const CArchiveNode* root : {&saidFalse, &saidNothing}) {
        CKaliberplan read;
        read.ReadText(*root);
        EXPECT_NE(read.limitTable, nullptr);
        EXPECT_TRUE(read.HoldsDefaultFinishedProduct());
    }

    CKaliberplan designed;
    BuildSmallPlan(designed);
    EXPECT_FALSE(designed.HoldsDefaultFinishedProduct()) << "a part of the user's";
}

} // namespace passdesign_test
