/*
 * Tests the view setups and tool dimensions as plain values: their defaults, the view presets, and
 * the way both go into an archive node and come back. The round trips fill an object, write it to
 * a node, read that into a second object and compare the two. Reading from an empty or unsuitable
 * node shows which default each reader falls back on. The list test covers what a new storage
 * holds and what the default setups put in its place.
 */
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"

#include <gtest/gtest.h>

using kest::SViewSetup;
using pard::SPDTooldim;

TEST(ViewSetup, Presets)
{
    struct Case {
        int kind;
        const char* name;
        double refDist;
        bool showRef;
        int refNumber;
        bool toolSolid, toolFlat, showProduct, showIc;
        int icExtraAngle;
    };
    const Case cases[] = {
        {9, "Standard view", 50.0, true, 0, false, false, false, false, 0},
        {10, "Classic view", 0.0, false, 0, false, false, false, false, 0},
        {11, "Product view", 50.0, true, 1, true, false, true, true, 2},
        {12, "Flat view", 0.0, false, 0, false, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SViewSetup s;
        // These four start at values no preset leaves behind, so a preset that failed to reset one
        // of them would show below.
        s.extraAngle = 1.0;
        s.toolWire = true;
        s.productSolid = false;
        s.icSamePos = true;
        s.ApplyPreset(c.kind);
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.identifier, c.kind);
        EXPECT_EQ(s.refDist, c.refDist) << c.kind;
        EXPECT_EQ(s.showRef, c.showRef) << c.kind;
        EXPECT_EQ(s.refNumber, c.refNumber) << c.kind;
        EXPECT_EQ(s.toolSolid, c.toolSolid) << c.kind;
        EXPECT_EQ(s.toolFlat, c.toolFlat) << c.kind;
        EXPECT_EQ(s.showProduct, c.showProduct) << c.kind;
        EXPECT_EQ(s.showIc, c.showIc) << c.kind;
        EXPECT_EQ(s.icExtraAngle, c.icExtraAngle) << c.kind;
        // Reset by every preset.
        EXPECT_EQ(s.extraAngle, 0.0);
        EXPECT_FALSE(s.toolWire || s.icSamePos);
        EXPECT_TRUE(s.productSolid && s.productWire);
        EXPECT_EQ(s.toolSymmetry, 12);
        EXPECT_EQ(s.productSymmetry, 15u);
        // The name alone leads back to the kind, which ReadNode relies on when a node has no
        // identifier.
        EXPECT_EQ(s.IdentifierFromName(), c.kind);
    }

    SViewSetup untouched;
    untouched.refDist = 7.0;
    const SViewSetup before = untouched;
    // 13 is one past the last preset: an unknown kind must change nothing, not even the name.
    untouched.ApplyPreset(13);
    EXPECT_EQ(untouched, before);
    // Checked on its own as well, so the result does not rest on the comparison operator alone.
    EXPECT_EQ(untouched.refDist, 7.0);
}

TEST(ViewSetup, NodeReading)
{
    SViewSetup s;
    // Preset 11 has many values away from the defaults, such as refNumber 1 and icExtraAngle 2, so
    // a value lost on the way would make the comparison fail.
    s.ApplyPreset(11);
    s.name = "Mine";
    s.identifier = 1;
    s.icSamePos = true;
    CArchiveNode node;
    s.WriteNode(node);
    EXPECT_EQ(node.m_values.size(), 16u);
    SViewSetup back;
    back.name = "Mine";
    back.ReadNode(node);
    EXPECT_EQ(back, s);

    // The identifier defaults from the name held at the time of reading.
    CArchiveNode bare;
    bare.SetInt("product_symmetry", 3); // an int, not a dword: the default
    bare.SetInt("ic_extra_angle", 2);   // likewise
    SViewSetup flat;
    flat.name = "Flat view";
    flat.ReadNode(bare);
    EXPECT_EQ(flat.identifier, 12);
    EXPECT_EQ(flat.productSymmetry, 15u);
    EXPECT_EQ(flat.icExtraAngle, 0);
    // The cast compares just the base part and leaves out what SViewSetup adds to it.
    EXPECT_EQ(static_cast<const kest::SViewSetupValues&>(flat), kest::SViewSetupValues{});

    SViewSetup other;
    // Names are matched with regard to case: "flat view" is not "Flat view", so the identifier
    // becomes 1 instead of 12.
    other.name = "flat view";
    other.ReadNode(bare);
    EXPECT_EQ(other.identifier, 1);
}

TEST(ViewSetup, ListDefaults)
{
    // A storage is never without an entry here: a new one already holds one default setup as the
    // current one, and this does not count as a modification.
    CConfigStorage<SViewSetup> empty;
    EXPECT_EQ(empty.GetCurrentIndex(), 0);
    ASSERT_EQ(empty.GetCount(), 1u);
    EXPECT_EQ(empty[0].name, "Unnamed Profile");
    EXPECT_EQ(static_cast<const kest::SViewSetupValues&>(empty[0]), kest::SViewSetupValues{});
    EXPECT_FALSE(empty.IsModified());

    CConfigStorage<SViewSetup> list;
    // The four presets replace that first entry, since the count is 4 and not 5. They stand in the
    // order of their kinds, 9 to 12, with the first one current.
    InitDefaultViewSetups(list);
    ASSERT_EQ(list.GetCount(), 4u);
    EXPECT_EQ(list[0].name, "Standard view");
    EXPECT_EQ(list[3].name, "Flat view");
    EXPECT_TRUE(list[0].current);
    EXPECT_EQ(list[3].identifier, 12);

    EXPECT_FALSE(kViewSetupsEnabled);
    EXPECT_FALSE(kToolDimProfilesEnabled);
}

TEST(ToolDim, DefaultsAndNode)
{
    const SPDTooldim d;
    EXPECT_EQ(d.name, "Unnamed Profile");
    EXPECT_EQ(d.toolWidth, 600.0);
    EXPECT_EQ(d.toolLength, 1800.0);
    EXPECT_EQ(d.entryAngle, 0.08726646259971647);
    EXPECT_EQ(d.radiusCutter, 5.1);
    EXPECT_EQ(d.flags, (std::array<bool, 4>{false, true, true, true}));

    SPDTooldim p;
    // The numbers 1 to 11 differ from field to field, so a writer and a reader that disagree on a
    // key cannot give equal objects by chance. The count of 11 values below matches them.
    p.toolWidth = 1, p.toolHeight = 2, p.toolLength = 3, p.toolChamfer = 4, p.entryLength = 5;
    p.entryAngle = 6, p.toolReserve = 7, p.toolCuttingLength = 8, p.diameterOuter = 9;
    p.diameterInner = 10, p.radiusCutter = 11;
    CArchiveNode node;
    p.WriteNode(node);
    EXPECT_EQ(node.m_values.size(), 11u);
    SPDTooldim back;
    back.ReadNode(node);
    EXPECT_EQ(back, p);

    SPDTooldim fromEmpty;
    // With no value in the node, each field gets the reader's own default.
    fromEmpty.ReadNode(CArchiveNode());
    SPDTooldim expected;
    expected.toolLength = 1500.0; // the reader's default differs from a new profile's
    EXPECT_EQ(fromEmpty, expected);
}
