// Change hints reaching the plan: what each does at once, what it forwards
// to the document, and the structural edits of positions.

#include "PlanTestUtil.h"

#include "Lumo_Techno/passdesign/CPChangeHint.h"
#include "Lumo_Techno/passdesign/SetCSdata.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plantest;

namespace {

// Sends change hints and position edits to a plan and checks what comes out: the hints its
// listener records, the plan's change bits, the product flags and the positions themselves. Build
// makes the plan from a generated target curve, connects plan and recorder in both directions and
// empties the recorded hints, so a test starts with a clean record. Build has to run before
// Finished, which dereferences the plan's finished product. Tests that compare bits or flags reset
// them first, because building the plan may already have set some.
class ChangeHintsTest : public ::testing::Test {
protected:
    void Build(int points, int products, bool limits = false)
    {
        BuildPlanFromCurve(plan, TargetCurve(points), products, 0.0, limits);
        owner.plan = &plan;
        plan.listener = &owner;
        owner.hints.clear();
    }
    CWalzprodukt& Finished() { return *plan.GetFinishedProduct(); }

    CKaliberplan plan;
    RecordingOwner owner;
};

TEST_F(ChangeHintsTest, NoneIsNotForwarded)
{
    Build(3, 2);
    plan.changeBits = 0;
    plan.NotifyChange(CPH_NONE, 1, 1);
    EXPECT_TRUE(owner.hints.empty());
    EXPECT_EQ(plan.changeBits, 0u);
}

TEST_F(ChangeHintsTest, RawMaterialSizesRecomputeEveryPassChain)
{
    Build(5, 3);
    // The first round also brings the passes' reductions in line with their areas.
    plan.NotifyChange(CPH_RAW_MATERIAL_SIZE, -1, -1);
    owner.hints.clear();
    plan.NotifyChange(CPH_RAW_MATERIAL_SIZE, -1, -1);
    // Five positions have the indices 0 to 4. Hint 8 goes out for 2, 3 and 4 in rising order and
    // not for 0 and 1; then come hint 7 and, last, hint 30. The order counts, since whole vectors
    // are compared.
    const std::vector<SHint> expected = {{8, -1, 2}, {8, -1, 3}, {8, -1, 4}, {7, -1, -1}, {30, -1, -1}};
    EXPECT_EQ(owner.hints, expected);
    // Only the ChangedPasses bits are looked at here; other bits may be set as well.
    EXPECT_EQ(plan.changeBits & ChangedPasses, ChangedPasses);
}

TEST_F(ChangeHintsTest, AllPassesOfTwoPositionsOnlyMarkThePasses)
{
    Build(2, 2);
    plan.changeBits = 0;
    // The raw material test sees hint 8 from position 2 on. Two positions leave no such index, so
    // exactly one hint, the incoming one, is recorded.
    plan.NotifyChange(CPH_ALL_PASSES, plan.lastProduct, -1);
    ASSERT_EQ(owner.hints.size(), 1u);
    EXPECT_EQ(owner.hints[0].hint, CPH_ALL_PASSES);
    EXPECT_EQ(plan.changeBits, static_cast<uint32_t>(ChangedPasses));
}

TEST_F(ChangeHintsTest, HintsWithoutWorkOnlyReachTheListener)
{
    Build(3, 2);
    for (int hint : {2, 10, 17, 22, 23, 24, 26, 27, 28}) {
        SCOPED_TRACE(hint);
        plan.changeBits = 0;
        owner.hints.clear();
        const int positions = Finished().GetCount();
        plan.NotifyChange(hint, 1, 1);
        EXPECT_EQ(owner.hints, (std::vector<SHint>{{hint, 1, 1}}));
        EXPECT_EQ(Finished().GetCount(), positions);
        EXPECT_EQ(plan.changeBits, hint == 17 ? plan.changeBits : 0u);
    }
    // A plan that was never built still has to pass the hint on, though it has no products to work
    // on.
    CKaliberplan empty;
    empty.listener = &owner;
    owner.hints.clear();
    empty.NotifyChange(CPH_RAW_MATERIAL_SHAPE, -1, -1);
    EXPECT_EQ(owner.hints, (std::vector<SHint>{{29, -1, -1}}));
}

TEST_F(ChangeHintsTest, BitsOfHints)
{
    Build(3, 2);
    plan.changeBits = 0;
    plan.NotifyChange(CPH_BODIES, -1, -1);
    // Equality, not a mask test: a bit beyond these three would fail as well.
    EXPECT_EQ(plan.changeBits, 4u | 16u | 256u);
    plan.changeBits = 0;
    plan.NotifyChange(CPH_FINISHED_PART_CREATED, -1, -1);
    EXPECT_EQ(plan.changeBits, 128u);
    Finished().flags = 0;
    // This hint marks the product it names, so the result is read from the product's flags and not
    // from plan.changeBits.
    plan.NotifyChange(CPH_FINISHED_STATIONS, plan.lastProduct, 1);
    EXPECT_EQ(Finished().flags, static_cast<uint32_t>(ProductStationsChanged));
}

TEST_F(ChangeHintsTest, DefaultFlashRadiusSparesOwnRadii)
{
    Build(3, 2);
    CQuerschnitt& own = *plan.GetPosition(0, 1)->GetSection();
    own.data.optionFlashRadius = true;
    own.data.flashRadiusLeft = 2.5;
    // Product 0, position 1 has its own radius switched on and keeps 2.5. Positions without the
    // option end at 5.0, in both products and on either side.
    plan.NotifyChange(CPH_DEFAULT_FLASH_RADIUS, -1, -1);
    EXPECT_EQ(own.data.flashRadiusLeft, 2.5);
    EXPECT_EQ(plan.GetPosition(1, 2)->GetSection()->data.flashRadiusLeft, 5.0);
    EXPECT_EQ(plan.GetPosition(0, 0)->GetSection()->data.flashRadiusRight, 5.0);
}

TEST_F(ChangeHintsTest, CopyBeforeTheFirstPositionIsRefused)
{
    Build(3, 3);
    const int positions = Finished().GetCount();
    // A refused edit returns false and must leave the number of positions as it was.
    EXPECT_FALSE(plan.ApplyPositionEdit(CPH_COPY_POSITION, 0));
    EXPECT_EQ(Finished().GetCount(), positions);
    CKaliberplan empty;
    EXPECT_FALSE(empty.ApplyPositionEdit(CPH_APPEND_POSITION, 0));
}

TEST_F(ChangeHintsTest, StructuralEditsKeepEveryProductAligned)
{
    Build(4, 3);
    // Position i of one product belongs to position i of the next, as the reduction test below
    // relies on, so an edit has to change the count in all products alike.
    auto expectAligned = [&] {
        for (int i = 0; i <= plan.lastProduct; ++i)
            EXPECT_EQ(plan.GetProduct(i)->GetCount(), Finished().GetCount()) << i;
    };
    Finished().flags = 0;
    ASSERT_TRUE(plan.ApplyPositionEdit(CPH_APPEND_POSITION, 2));
    EXPECT_EQ(Finished().GetCount(), 5);
    EXPECT_EQ(Finished().flags & ProductStationsChanged, ProductStationsChanged);
    expectAligned();
    // The append made five positions, so index 4 is the last one. Removing it leaves index 3 as
    // the end, which is why the merge at 3 is refused.
    ASSERT_TRUE(plan.ApplyPositionEdit(CPH_REMOVE_POSITION, 4));
    EXPECT_EQ(Finished().GetCount(), 4);
    expectAligned();
    EXPECT_FALSE(plan.ApplyPositionEdit(CPH_MERGE_POSITIONS, 3)) << "the last position has nothing to merge with";

    // Split a position of length 10: two of 5.
    SPositionParams block = Finished().GetAt(2)->params;
    block.positionLength = 10.0;
    ASSERT_EQ(Finished().GetAt(2)->SetParameters(block), SPR_APPLIED);
    ASSERT_TRUE(plan.ApplyPositionEdit(CPH_SPLIT_POSITION, 2));
    EXPECT_EQ(Finished().GetCount(), 5);
    EXPECT_DOUBLE_EQ(Finished().GetAt(2)->params.positionLength, 5.0);
    EXPECT_DOUBLE_EQ(Finished().GetAt(3)->params.positionLength, 5.0);
    expectAligned();

    // The sum is taken before the merge, because afterwards index 3 stands for a different
    // position. Here 5 + 5 has to come back as 10.
    const double merged = Finished().GetAt(2)->params.positionLength + Finished().GetAt(3)->params.positionLength;
    ASSERT_TRUE(plan.ApplyPositionEdit(CPH_MERGE_POSITIONS, 2));
    EXPECT_EQ(Finished().GetCount(), 4);
    EXPECT_DOUBLE_EQ(Finished().GetAt(2)->params.positionLength, merged);
    expectAligned();
}

TEST_F(ChangeHintsTest, MirrorAppendsTheReversedPositions)
{
    Build(3, 2);
    CWalzprodukt& f = Finished();
    ASSERT_EQ(f.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCSData data = f.GetAt(i)->GetSection()->data;
        // Every side of every position gets a value of its own, so that a swap shows. Position 1
        // has drafts 0.02 left and 0.04 right, and flash radii 2 left and 5 right.
        data.draftAngleLeft = 0.01 * (i + 1);
        data.draftAngleRight = 0.02 * (i + 1);
        data.flashRadiusLeft = 1.0 + i;
        data.flashRadiusRight = 4.0 + i;
        ASSERT_LE(SetCSdata(*f.GetAt(i)->GetSection(), data, false), 1);
    }
    const double b = f.GetAt(1)->params.positionLength;
    const double c = f.GetAt(2)->params.positionLength;
    ASSERT_TRUE(plan.ApplyPositionEdit(CPH_MIRROR_POSITIONS, 0));
    // The last position is not doubled: 0, 1, 2 becomes 0, 1, 2, 1, 0. A length belongs to the
    // stretch before its position, so the copies of 1 and 0 take the lengths c and b, while their
    // left and right values change sides.
    ASSERT_EQ(f.GetCount(), 5);
    EXPECT_DOUBLE_EQ(f.GetAt(3)->params.positionLength, c);
    EXPECT_DOUBLE_EQ(f.GetAt(4)->params.positionLength, b);
    const SCSData& copyOfB = f.GetAt(3)->GetSection()->data;
    EXPECT_DOUBLE_EQ(copyOfB.draftAngleLeft, 0.04);
    EXPECT_DOUBLE_EQ(copyOfB.draftAngleRight, 0.02);
    EXPECT_DOUBLE_EQ(copyOfB.flashRadiusLeft, 5.0);
    EXPECT_DOUBLE_EQ(copyOfB.flashRadiusRight, 2.0);
    EXPECT_DOUBLE_EQ(f.GetAt(4)->GetSection()->data.flashRadiusLeft, 4.0);
    EXPECT_EQ(plan.GetBillet()->GetCount(), 5);
}

TEST_F(ChangeHintsTest, ReductionHintsWithATableEndAndLeaveTheChainConsistent)
{
    Build(4, 4, true);
    CWalzposition& pass = *plan.GetPosition(1, 2);
    SCSData data = pass.GetSection()->data;
    data.reduction += 0.05;
    // reduction -> hint 8 -> distribution -> section updates -> hint 8 ...
    EXPECT_EQ(SetCSdata(*pass.GetSection(), data, true), 0);
    // Whatever the chain of hints did, each stored reduction must match the areas: going from 100
    // to 80 has to read 0.2.
    for (int i = 1; i <= plan.lastProduct; ++i) {
        const double before = AreaOf(plan.GetPosition(i - 1, 2));
        EXPECT_NEAR(plan.GetPosition(i, 2)->GetSection()->data.reduction,
                    1.0 - AreaOf(plan.GetPosition(i, 2)) / before, 1e-12)
            << i;
    }
}

TEST_F(ChangeHintsTest, FinishedSectionEditRebalancesLengths)
{
    Build(4, 3);
    CWalzposition& position = *Finished().GetAt(2);
    SCSData data = position.GetSection()->data;
    data.productArea *= 0.9;
    owner.hints.clear();
    ASSERT_EQ(SetCSdata(*position.GetSection(), data, true), 0);
    ASSERT_FALSE(owner.hints.empty());
    // The hint of the edit itself is recorded last; hints caused by the work may stand before it.
    EXPECT_EQ(owner.hints.back(), (SHint{CPH_FINISHED_SECTION, plan.lastProduct, 2}));
    // The thermal factor acts on lengths, so volumes differ by its cube: factors 1.01 and 1.00
    // allow a volume ratio of 1.030301. Cutting the area by a tenth changes the target volume, and
    // the earlier products must follow.
    const double target = FrustumVolume(Finished());
    for (int i = 0; i < plan.lastProduct; ++i)
        EXPECT_NEAR(FrustumVolume(*plan.GetProduct(i)) / target, std::pow(plan.ThermalFactor(i) / plan.ThermalFactor(plan.lastProduct), 3), 1e-9);
}

} // namespace
