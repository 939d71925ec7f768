// Roll positions: checked parameter edits with their change hints, section
// type changes, and the stored form.

#include "PlanTestUtil.h"
#include "ProductFixtures.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/passdesign/CPChangeHint.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/SToolDimensions.h"
#include "Lumo_Techno/passdesign/SetCSdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstring>
#include <functional>
#include <string>

using namespace plantest;

namespace {

// Puts single roll positions through edits, storage and copying, and checks the figures they
// derive from the previous pass. The fixture builds a plan first and only then sets the recording
// owner as its listener, so a test sees the hints of its own edits. Hints pile up in the owner,
// which is why they are cleared right before the edit being judged. An edit goes through
// SetParameters, ChangeCrossSectionType or a call on the section; its return code and the recorded
// hints are then compared. The later tests build what they need themselves and do not use the
// owner.
class RollPositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildPlanFromCurve(plan, TargetCurve(4), 3, 0.0, false);
        owner.plan = &plan;
        plan.listener = &owner;
    }
    CWalzposition& At(int product, int position) { return *plan.GetPosition(product, position); }

    CKaliberplan plan;
    RecordingOwner owner;
};

TEST_F(RollPositionTest, ParameterEditsFollowTheirTable)
{
    struct Case {
        const char* name;
        int product, position;
        std::function<void(SPositionParams&)> edit;
        int result;
        std::vector<int> hints; // forwarded for the position's own product, in order
    };
    const double len = 20.0;
    // The three combined cases fix the order of the checks: the length correction is judged before
    // the negative fillet, and that before the short length. The minimum length does not hold for
    // position 0, which accepts the 0.05 that position 1 refuses. Two changed fields that lead to
    // the same hint send it once, as with the windup and the groove station.
    const std::vector<Case> cases = {
        {"identical block", 1, 2, [](SPositionParams&) {}, SPR_UNCHANGED, {}},
        {"setback only", 1, 2, [](SPositionParams& p) { p.heightSetback += 3.0; }, SPR_UNCHANGED, {}},
        {"fillet top by 0.0005", 1, 2, [](SPositionParams& p) { p.filletTop += 0.0005; }, SPR_UNCHANGED, {}},
        {"fillet top by 0.002", 1, 2, [](SPositionParams& p) { p.filletTop += 0.002; }, SPR_APPLIED, {6}},
        {"windup and groove station", 1, 2,
         [](SPositionParams& p) {
             p.windupLength = 4.0;
             p.groovePosition += 1.0;
         },
         SPR_APPLIED, {3}},
        {"short second position", 1, 1, [](SPositionParams& p) { p.positionLength = 0.05; }, SPR_LENGTH_TOO_SHORT, {}},
        {"short first position", 1, 0, [](SPositionParams& p) { p.positionLength = 0.05; }, SPR_APPLIED, {12}},
        {"negative fillet beats short length", 1, 2,
         [](SPositionParams& p) {
             p.filletUser = -1.0;
             p.positionLength = 0.05;
         },
         SPR_NEGATIVE_FILLET, {}},
        {"correction out of range beats both", 1, 2,
         [len](SPositionParams& p) {
             p.filletUser = -1.0;
             p.positionLength = 0.05;
             p.lengthCorrection = 100.0 * len;
         },
         SPR_LENGTH_CORRECTION, {}},
        {"correction of twice the length", 1, 2,
         [](SPositionParams& p) { p.lengthCorrection = 2.0 * p.positionLength; }, SPR_APPLIED, {3}},
        {"correction of minus half the length", 1, 2,
         [](SPositionParams& p) { p.lengthCorrection = -0.5 * p.positionLength; }, SPR_APPLIED, {3}},
        {"finished length", 2, 2, [](SPositionParams& p) { p.positionLength += 5.0; }, SPR_APPLIED, {12, 18, 25}},
        {"finished fillet", 2, 2, [](SPositionParams& p) { p.filletUser += 2.0; }, SPR_APPLIED, {6, 25}},
        {"fixed fillet", 1, 2, [](SPositionParams& p) { p.fixedFillet = 1; }, SPR_APPLIED, {}},
    };
    // The cases share one plan and accepted edits stay in it, so each case starts from the
    // position's current parameters and not from the freshly built ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWalzposition& position = At(c.product, c.position);
        const SPositionParams before = position.params;
        SPositionParams next = before;
        c.edit(next);
        owner.hints.clear();
        EXPECT_EQ(position.SetParameters(next), c.result);
        EXPECT_EQ(owner.HintsOf(c.product), c.hints);
        // Codes above SPR_UNCHANGED are refusals; SPR_APPLIED falls into the other branch together
        // with SPR_UNCHANGED.
        if (c.result > SPR_UNCHANGED) {
            EXPECT_EQ(std::memcmp(&position.params, &before, sizeof before), 0) << "a rejected block stays intact";
            EXPECT_TRUE(owner.hints.empty());
        } else {
            // Unchanged means that nobody needs telling, not that nothing was stored: the setback
            // and the fillet step of 0.0005 are taken over although no hint goes out.
            EXPECT_EQ(position.params.heightSetback, next.heightSetback);
            EXPECT_EQ(position.params.filletTop, next.filletTop);
        }
    }
}

TEST_F(RollPositionTest, FixedFilletTellsEveryPass)
{
    SPositionParams next = At(1, 2).params;
    next.fixedFillet = 1;
    owner.hints.clear();
    EXPECT_EQ(At(1, 2).SetParameters(next), SPR_APPLIED);
    ASSERT_EQ(owner.hints.size(), 1u);
    // The hint names product -1 instead of the edited pass 1, which is why the table above expects
    // no hint for the position's own product.
    EXPECT_EQ(owner.hints[0], (SHint{CPH_PASS_BODIES, -1, 2}));
}

// Without a plan the position has no neighbours and no listener: a length of 0.01 is accepted,
// though even 0.05 is refused at the second position of a pass.
TEST(RollPositionDetached, AcceptsAnyLengthAndSendsNothing)
{
    CWalzposition position;
    SPositionParams next = position.params;
    next.positionLength = 0.01;
    EXPECT_EQ(position.SetParameters(next), SPR_APPLIED);
    EXPECT_EQ(position.params.positionLength, 0.01);
}

TEST_F(RollPositionTest, ChangingTheShapeReplacesTheSection)
{
    CWalzposition& position = At(1, 2);
    ASSERT_EQ(position.ChangeCrossSectionType(CS_OVAL), 0);
    const double area = position.GetSection()->data.productArea;
    position.GetSection()->selected = true;
    // Kept for comparing addresses only. The change of shape replaces the section object, so this
    // pointer must not be followed afterwards.
    const CQuerschnitt* oval = position.GetSection();
    owner.hints.clear();

    EXPECT_EQ(position.ChangeCrossSectionType(CS_CIRCLE), 0);
    EXPECT_NE(position.GetSection(), oval);
    EXPECT_EQ(position.GetSection()->data.type, CS_CIRCLE);
    EXPECT_DOUBLE_EQ(position.GetSection()->data.productArea, area);
    EXPECT_TRUE(position.GetSection()->selected);
    EXPECT_EQ(position.GetSection()->host, &position);
    // Other hints may come first; only the last one is fixed, and it concerns all passes at
    // position 2.
    ASSERT_FALSE(owner.hints.empty());
    EXPECT_EQ(owner.hints.back(), (SHint{CPH_PASSES_AT, -1, 2}));

    // The result tells the cases apart: 0 for a change that was made, 1 for a type the section
    // already has, 2 for a type that is not known.
    EXPECT_EQ(position.ChangeCrossSectionType(CS_CIRCLE), 1);
    EXPECT_EQ(position.ChangeCrossSectionType(0x7), 2);
    // Within one shape the section stays and the section update decides.
    const CQuerschnitt* circle = position.GetSection();
    // A flag such as the draft angle is no new shape, so the object stays and pointers to it
    // remain valid.
    EXPECT_EQ(position.ChangeCrossSectionType(CS_CIRCLE | CS_DRAFT_ANGLE), 0);
    EXPECT_EQ(position.GetSection(), circle);
}

TEST(RollPositionStorage, RoundTripAndMissingNodes)
{
    SCSData data;
    data.Reset();
    data.type = CS_OVAL;
    data.productArea = 700.0;
    data.widthToHeight = 1.6;
    SPositionParams params;
    params.positionLength = 12.5;
    params.activeLink = 3;
    params.tabindex = 2;
    params.filletBottom = 4.0; // not stored
    CWalzposition position(params, data);
    CArchiveNode element;
    position.WriteText(element);

    CWalzposition read;
    read.ReadText(element);
    EXPECT_EQ(read.params.activeLink, 3);
    EXPECT_EQ(read.params.tabindex, 2);
    EXPECT_EQ(read.params.positionLength, 12.5);
    EXPECT_EQ(read.params.filletBottom, 0.0);
    ASSERT_NE(read.GetSection(), nullptr);
    EXPECT_EQ(read.GetSection()->data.type, CS_OVAL);
    EXPECT_EQ(read.GetSection()->data.productArea, 700.0);
    // The section must point back to the position that read it, not to the one that was written.
    EXPECT_EQ(read.GetSection()->host, &read);

    // With no nodes at all the position keeps its constructed length of 1.0 and gets no section.
    CArchiveNode empty;
    CWalzposition defaults;
    defaults.ReadText(empty);
    EXPECT_EQ(defaults.params.positionLength, 1.0);
    EXPECT_EQ(defaults.GetSection(), nullptr);

    // Once the rollposition node exists, a missing length reads as 0 and no longer as the default
    // 1.0.
    CArchiveNode withoutLength;
    withoutLength.AddChild("rollposition").SetDouble("volume", 3.0);
    CWalzposition zero;
    zero.ReadText(withoutLength);
    EXPECT_EQ(zero.params.positionLength, 0.0);
    EXPECT_EQ(zero.params.volume, 3.0);

    // A type that names no shape yields no section, so callers must expect GetSection to return
    // null after reading.
    CArchiveNode unknownShape;
    unknownShape.AddChild("crosssection").SetDword("type", 7);
    CWalzposition none;
    none.ReadText(unknownShape);
    EXPECT_EQ(none.GetSection(), nullptr);
}

TEST(RollPositionCopy, ClonesTheSectionWithoutSelectionOrCaches)
{
    SCSData data;
    data.Reset();
    data.type = CS_SQUARE;
    data.productArea = 400.0;
    CWalzposition original(SPositionParams{}, data);
    original.GetSection()->selected = true;
    original.productTemplate = std::make_unique<FakeTemplate>(1);
    // The copy owns a section of its own with host set to the copy; sharing the original's would
    // leave two positions editing one section.
    CWalzposition copy(original);
    ASSERT_NE(copy.GetSection(), nullptr);
    EXPECT_NE(copy.GetSection(), original.GetSection());
    EXPECT_FALSE(copy.GetSection()->selected);
    EXPECT_EQ(copy.GetSection()->host, &copy);
    EXPECT_EQ(copy.productTemplate, nullptr);
    // Selection and cached drawings do not count for equality: the original is selected and holds
    // a template, the copy has neither, and still they are equal.
    EXPECT_TRUE(copy.IsEqual(original));
    copy.params.positionLength += 1.0;
    EXPECT_FALSE(copy.IsEqual(original));
}

TEST_F(RollPositionTest, SectionEditsDropTheCachedDrawings)
{
    CWalzposition& position = At(1, 2);
    position.productTemplate = std::make_unique<FakeTemplate>(1);
    position.grooveTemplate = std::make_unique<FakeTemplate>(2);
    CWalzposition& next = At(2, 2);
    next.grooveTemplate = std::make_unique<FakeTemplate>(3);
    // Discarding the product contour drops the position's product drawing alone.
    // InvalidateContours goes further and also clears the groove drawings, here and at the same
    // position of the next pass.
    position.GetSection()->DiscardProductContour();
    EXPECT_EQ(position.productTemplate, nullptr);
    EXPECT_NE(position.grooveTemplate, nullptr);
    position.GetSection()->InvalidateContours();
    EXPECT_EQ(position.grooveTemplate, nullptr);
    EXPECT_EQ(next.grooveTemplate, nullptr) << "the next pass draws this section in its groove";
}

} // namespace

// The spread of a pass from its reduction: the round-to-oval model after a
// round pass, the table read from the previous pass's equivalent reduction
// after a long pass, and the plain table otherwise. Hand-computed values.
TEST(RollPositionWidthToHeight, FollowsTheTables)
{
    CKaliberplan plan;
    plan.BuildDefaultPlan();
    AddProduct(plan, 0, CS_CIRCLE, {2000, 2000, 2000, 2000});
    AddProduct(plan, 1, CS_OVAL, {1500, 1500, 1500, 1500});
    AddProduct(plan, 2, CS_OVAL, {1100, 1100, 1100, 1100});
    AddProduct(plan, 3, CS_CIRCLE, {1000, 1000, 1000, 1000});
    ASSERT_EQ(plan.lastProduct, 3);
    // Sets the reduction, lets the position derive its ratio and returns it. The ratio stays in
    // the section, so the order of calls counts: the value for pass 2 is read from what the last
    // call left in pass 1.
    auto spread = [&](int product, double reduction) {
        CWalzposition& position = *plan.GetPosition(product, 2);
        SCSData data = position.GetSection()->data;
        data.reduction = reduction;
        SetCSdata(*position.GetSection(), data, false);
        EXPECT_TRUE(position.UpdateWidthToHeight());
        return position.GetSection()->data.widthToHeight;
    };

    // Oval after the round billet (d = 2 sqrt(2000 / pi), outer roll diameter
    // 370): u = 0.5, v = (370 / d - 6) / 8, and w = 1 (no neck: the product is
    // uniform), so only the control values of length ratio 2.0 count.
    const double d = 2.0 * std::sqrt(2000.0 / std::numbers::pi);
    // For an area of 2000, d is about 50.46 and v about 0.167.
    const double v = (370.0 / d - 6.0) * 0.125;
    // Bernstein weights, cubic in u and quadratic in v; each set adds up to 1. The rows of values
    // belong to v and the columns to u.
    const double bu[4] = {0.125, 0.375, 0.375, 0.125};
    const double bv[3] = {(1 - v) * (1 - v), 2 * v * (1 - v), v * v};
    const double values[3][4] = {{1.0, 1.07156, 1.68992, 2.89687},
                                 {1.0, 1.24466, 1.69281, 3.7063},
                                 {1.0, 1.20433, 1.86453, 4.17259}};
    double roundOval = 0.0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            roundOval += bu[i] * bv[j] * values[j][i];
    const double first = spread(1, 0.25);
    // The sum comes to about 1.577, which lies between the table rows 1.51 and 1.6 used for the
    // next pass.
    EXPECT_NEAR(first, roundOval, 1e-12);

    // Oval after that oval: the equivalent reduction of the first pass's ratio
    // in table 0 (between the rows of ratio 1.51 and 1.6), then the ratio of
    // the remaining reduction (between the rows of 0.175 and 0.2).
    const double l = 0.117 + (first - 1.51) / 0.09 * 0.017;
    // Reductions combine by multiplying what remains: (1 - l) * (1 - rest) = 1 - 0.3. With l about
    // 0.130 the rest is about 0.196, and the expected ratio about 1.70.
    const double rest = (0.3 - l) / (1.0 - l);
    EXPECT_NEAR(spread(2, 0.3), 1.6 + (rest - 0.175) / 0.025 * 0.12, 1e-12);

    // Without the round-to-oval model the plain table: 25 % gives 1.97.
    plan.roundOvalModel = false;
    // The switch takes effect at the next update, without rebuilding the plan: the same 25 % gave
    // about 1.577 before.
    EXPECT_NEAR(spread(1, 0.25), 1.97, 1e-12);
}

// The leading groove's radius is at least the side radius of the previous
// pass (the top radius of a round one); the first pre-pass has no previous
// pass but the billet and measures against itself.
TEST(RollPositionLeadingGroove, RadiusFollowsThePreviousPass)
{
    CKaliberplan plan;
    plan.prePassCount = 2;
    BuildPlanFromCurve(plan, TargetCurve(5), 5, 0.01, true);
    const SToolDimensions& tools = *plan.GetToolDimensionData();
    const int j = 2;
    // Pass `product` with a leading groove, widened to the ratio 2.
    auto grooved = [&](int product) -> const SCSData& {
        CQuerschnitt& section = *plan.GetPosition(product, j)->GetSection();
        SCSData data = section.data;
        data.type |= CS_LEADING_GROOVE;
        data.widthToHeight = 2.0;
        EXPECT_EQ(SetCSdata(section, data, false), 0);
        section.UpdateProductContour();
        return section.data;
    };
    // The radius is the largest of 1, groove depth, cutter radius and the previous pass's radius
    // e, or -1 when it does not fit. With e = 5 as the largest, a half width of 20 and a top
    // radius of 12, the limits are 12 and 6, so 5 stands; e = 7 would give -1.
    auto expected = [&](const SCSData& previous, const SCSData& own) {
        const double e = (previous.type & CS_SHAPE_MASK) == CS_CIRCLE ? previous.radiusTop : previous.radiusSide;
        const double g = std::max({1.0, tools.grooveDepth, tools.cutterRadius, e});
        return g > 0.6 * own.halfWidth || g > own.radiusTop / 2.0 ? -1.0 : g;
    };

    // Makes sure that pass 1 is an oval, so that its side radius is the one compared. The mask
    // strips flags such as the leading groove from the type.
    ASSERT_EQ(plan.GetPosition(1, j)->GetSection()->data.type & CS_SHAPE_MASK, CS_OVAL);
    const SCSData& first = grooved(1);
    const double firstRadius = plan.GetPosition(1, j)->GetSection()->GetLeadingGrooveRadius();
    EXPECT_DOUBLE_EQ(firstRadius, expected(first, first));
    // Against the round billet there would be no room for the groove.
    plan.GetPosition(0, j)->RefreshProductContour();
    EXPECT_EQ(expected(plan.GetPosition(0, j)->GetSection()->data, first), -1.0);
    EXPECT_GT(firstRadius, 0.0);

    const SCSData& second = grooved(2);
    // From the second pass on the real predecessor counts; first still refers to pass 1 with its
    // groove and widened ratio, which the edit of pass 2 follows.
    EXPECT_DOUBLE_EQ(plan.GetPosition(2, j)->GetSection()->GetLeadingGrooveRadius(), expected(first, second));
}
