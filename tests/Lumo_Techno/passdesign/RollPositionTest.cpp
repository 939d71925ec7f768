// Roll positions: checked parameter edits with their change hints, section
// type changes, and the stored form.

#include "PlanTestUtil.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/passdesign/CPChangeHint.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

using namespace plantest;

namespace {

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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWalzposition& position = At(c.product, c.position);
        const SPositionParams before = position.params;
        SPositionParams next = before;
        c.edit(next);
        owner.hints.clear();
        EXPECT_EQ(position.SetParameters(next), c.result);
        EXPECT_EQ(owner.HintsOf(c.product), c.hints);
        if (c.result > SPR_UNCHANGED) {
            EXPECT_EQ(std::memcmp(&position.params, &before, sizeof before), 0) << "a rejected block stays intact";
            EXPECT_TRUE(owner.hints.empty());
        } else {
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
    EXPECT_EQ(owner.hints[0], (SHint{CPH_PASS_BODIES, -1, 2}));
}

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
    const CQuerschnitt* oval = position.GetSection();
    owner.hints.clear();

    EXPECT_EQ(position.ChangeCrossSectionType(CS_CIRCLE), 0);
    EXPECT_NE(position.GetSection(), oval);
    EXPECT_EQ(position.GetSection()->data.type, CS_CIRCLE);
    EXPECT_DOUBLE_EQ(position.GetSection()->data.productArea, area);
    EXPECT_TRUE(position.GetSection()->selected);
    EXPECT_EQ(position.GetSection()->host, &position);
    ASSERT_FALSE(owner.hints.empty());
    EXPECT_EQ(owner.hints.back(), (SHint{CPH_PASSES_AT, -1, 2}));

    EXPECT_EQ(position.ChangeCrossSectionType(CS_CIRCLE), 1);
    EXPECT_EQ(position.ChangeCrossSectionType(0x7), 2);
    // Within one shape the section stays and the section update decides.
    const CQuerschnitt* circle = position.GetSection();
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
    EXPECT_EQ(read.GetSection()->host, &read);

    CArchiveNode empty;
    CWalzposition defaults;
    defaults.ReadText(empty);
    EXPECT_EQ(defaults.params.positionLength, 1.0);
    EXPECT_EQ(defaults.GetSection(), nullptr);

    CArchiveNode withoutLength;
    withoutLength.AddChild("rollposition").SetDouble("volume", 3.0);
    CWalzposition zero;
    zero.ReadText(withoutLength);
    EXPECT_EQ(zero.params.positionLength, 0.0);
    EXPECT_EQ(zero.params.volume, 3.0);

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
    CWalzposition copy(original);
    ASSERT_NE(copy.GetSection(), nullptr);
    EXPECT_NE(copy.GetSection(), original.GetSection());
    EXPECT_FALSE(copy.GetSection()->selected);
    EXPECT_EQ(copy.GetSection()->host, &copy);
    EXPECT_EQ(copy.productTemplate, nullptr);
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
    position.GetSection()->DiscardProductContour();
    EXPECT_EQ(position.productTemplate, nullptr);
    EXPECT_NE(position.grooveTemplate, nullptr);
    position.GetSection()->InvalidateContours();
    EXPECT_EQ(position.grooveTemplate, nullptr);
    EXPECT_EQ(next.grooveTemplate, nullptr) << "the next pass draws this section in its groove";
}

} // namespace
