// Raw material: sizes by stage, start sections, checked edits with their
// hints, and the stored form.

#include "PlanTestUtil.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/passdesign/CPChangeHint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace plantest;

namespace {

// Checks the raw material's derived sizes, its start section, its edit path and its stored form.
// The tests set values on a CAusgangsmaterial that hangs in a plan and compare what GetSize,
// GetStartSection and ApplyChanges make of them. LinkOwners comes after the raw material is put
// into the plan and before it is used, because stage 4 and the hints need the plan behind it. An
// edit is a changed copy of values handed to ApplyChanges, which either takes it and informs the
// plan's listener or leaves everything as it was.
TEST(RawMaterial, SizesByStage)
{
    CKaliberplan plan;
    plan.rawMaterial = std::make_unique<CAusgangsmaterial>();
    plan.LinkOwners();
    CAusgangsmaterial& raw = *plan.rawMaterial;
    raw.values.cooling = 0.01;
    plan.lastProduct = 4;
    EXPECT_DOUBLE_EQ(raw.GetSize(0), 50.0);
    EXPECT_DOUBLE_EQ(raw.GetSize(1), 50.55);
    // Default size 50, expansion 0.015 and oxide 0.1 give 50 * 1.015 - 2 * 0.1 = 50.55 for stage
    // 1; stage 3 divides the expansion out again, 50.55 / 1.015 = 49.803.
    EXPECT_NEAR(raw.GetSize(3), 49.8030, 5e-5);
    EXPECT_DOUBLE_EQ(raw.GetSize(2), (1.015 - 0.01) * 50.55 / 1.015);
    // The contraction grows in proportion to the product index: product 2 of 4 has half of 0.01,
    // so the factor is 1.015 - 0.005 = 1.01.
    EXPECT_DOUBLE_EQ(raw.GetSize(4, 2), 50.55 / 1.015 * (1.015 - 2 * 0.01 / 4));
    EXPECT_EQ(raw.GetSize(7), 0.0);
    // A plan of the finished product alone: no NaN, the finished stage.
    plan.lastProduct = 0;
    EXPECT_DOUBLE_EQ(raw.GetSize(4, 0), raw.GetSize(2));
    EXPECT_DOUBLE_EQ(plan.ThermalFactor(0), 1.015 - 0.01);
}

TEST(RawMaterial, StartSections)
{
    CKaliberplan plan;
    plan.rawMaterial = std::make_unique<CAusgangsmaterial>();
    plan.LinkOwners();
    CAusgangsmaterial& raw = *plan.rawMaterial;
    // The default round bar of size 50 has the area pi * 25 * 25 = 625 pi, so size is the diameter
    // here.
    SCSData round = raw.GetStartSection(0);
    EXPECT_EQ(round.type, 1u);
    EXPECT_DOUBLE_EQ(round.productArea, 625.0 * std::numbers::pi);
    EXPECT_EQ(round.flashRadiusLeft, 1.0);
    raw.values.type = 2;
    EXPECT_NEAR(raw.GetStartSection(0).productArea, 2454.20625, 1e-9);
}

TEST(RawMaterial, EditsSendTheirHintsInOrder)
{
    CKaliberplan plan;
    RecordingOwner owner;
    plan.listener = &owner;
    plan.rawMaterial = std::make_unique<CAusgangsmaterial>();
    plan.LinkOwners();
    CAusgangsmaterial& raw = *plan.rawMaterial;

    SRawMaterialData edit = raw.values;
    edit.size = 60.0;
    edit.density = 7000.0;
    EXPECT_TRUE(raw.ApplyChanges(edit));
    ASSERT_EQ(owner.hints.size(), 1u) << "hint 0 carries no work and is not forwarded";
    EXPECT_EQ(owner.hints[0].hint, CPH_RAW_MATERIAL_SIZE);
    EXPECT_EQ(raw.values.size, 60.0);
    EXPECT_EQ(raw.values.density, 7000.0);

    const SRawMaterialData before = raw.values;
    struct Case {
        const char* name;
        void (*edit)(SRawMaterialData&);
    };
    // ApplyChanges returns false both for values it refuses and for a change too small to count,
    // such as 5e-7 on the size. The cooling of 0.02 is refused because it exceeds the expansion of
    // 0.015.
    const Case refused[] = {
        {"contraction above expansion", [](SRawMaterialData& d) { d.cooling = 0.02; }},
        {"same with a new type", [](SRawMaterialData& d) { d.cooling = 0.02; d.type = 2; }},
        {"negative expansion", [](SRawMaterialData& d) { d.expansion = -0.01; }},
        {"effective of a round bar", [](SRawMaterialData& d) { d.effective = 0.95; }},
        {"size within 1e-6", [](SRawMaterialData& d) { d.size += 5e-7; }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        SRawMaterialData next = before;
        c.edit(next);
        owner.hints.clear();
        EXPECT_FALSE(raw.ApplyChanges(next));
        EXPECT_TRUE(owner.hints.empty());
        EXPECT_TRUE(raw.values.Matches(before));
        // The second case pairs a bad cooling with a type that is fine by itself; the type must
        // not change either, so an edit is taken whole or not at all.
        EXPECT_EQ(raw.values.type, before.type);
    }
}

// One edit changes shape and size together; each billet position must then carry the new type and
// the new start area, and the first pass must follow.
TEST(RawMaterial, ShapeAndSizeEditsReachTheBillet)
{
    CKaliberplan plan;
    BuildPlanFromCurve(plan, TargetCurve(4), 3, 0.0, false);
    SRawMaterialData edit = plan.rawMaterial->values;
    edit.type = 2;
    edit.size = 40.0;
    ASSERT_TRUE(plan.rawMaterial->ApplyChanges(edit));
    const CWalzprodukt& billet = *plan.GetBillet();
    for (int j = 0; j < billet.GetCount(); ++j) {
        EXPECT_EQ(billet.GetAt(j)->GetSection()->data.type, 2u);
        EXPECT_NEAR(billet.GetAt(j)->GetSection()->data.productArea, plan.GetStartArea(), 1e-9);
    }
    EXPECT_EQ(plan.GetPosition(1, 0)->GetSection()->data.type, 2u);
    // The first pass measures its reduction against the start area, so a value left from the old
    // billet would fail: a pass of 800 after a start of 1000 has 0.2.
    const double first = plan.GetPosition(1, 2)->GetSection()->data.reduction;
    EXPECT_NEAR(first, 1.0 - AreaOf(plan.GetPosition(1, 2)) / plan.GetStartArea(), 1e-12);
}

TEST(RawMaterial, StoredForm)
{
    CAusgangsmaterial raw;
    raw.values.type = 4;
    raw.values.size = 42.0;
    raw.values.oxide = 0.3;
    CArchiveNode parent;
    raw.WriteText(parent);
    CAusgangsmaterial read;
    read.ReadText(parent);
    EXPECT_TRUE(read.values.Matches(raw.values));
    EXPECT_EQ(read.values.type, 4);

    // A rawmat node that lacks a field is read differently from a missing node: here the oxide
    // becomes 0, while without any node the default 0.1 stays, as the last block checks.
    CArchiveNode withoutOxide;
    withoutOxide.AddChild("rawmat").SetDouble("size", 30.0);
    CAusgangsmaterial old;
    old.ReadText(withoutOxide);
    EXPECT_EQ(old.values.oxide, 0.0);
    EXPECT_EQ(old.values.size, 30.0);

    CArchiveNode hostile;
    CArchiveNode& node = hostile.AddChild("rawmat");
    node.SetDword("type", 7);
    // NaN fails every ordered comparison, so a plain test for too small or too large would let it
    // through; reading has to fall back to 0.015, just as type 7 falls back to 1.
    node.SetDouble("expansion", std::nan(""));
    CAusgangsmaterial guarded;
    guarded.ReadText(hostile);
    EXPECT_EQ(guarded.values.type, 1);
    EXPECT_EQ(guarded.values.expansion, 0.015);

    CAusgangsmaterial untouched;
    untouched.ReadText(CArchiveNode());
    EXPECT_EQ(untouched.values.oxide, 0.1);
}

} // namespace
