/*
 * Checks the mass distribution profile through its life: constructed values, presets, node round
 * trip, and the built-in list merged with profiles from a file. The settings live in the base
 * SMassDisValues, so tests can compare them apart from name and identifier by casting to it.
 * Constructed values and reader fallbacks are two separate sets, which differ in the corner
 * radius: 100 for a new profile, 50 for a node without the key.
 */
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SMassDisProfile.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"

#include <gtest/gtest.h>

using lumo::SMassDisProfile;

TEST(MassDisProfile, NewProfileValues)
{
    const SMassDisProfile p;
    EXPECT_EQ(p.name, "Unnamed mass distribution profile");
    EXPECT_EQ(p.identifier, 1);
    EXPECT_FALSE(p.current);
    EXPECT_EQ(p.cornerRadius, 100.0);
    EXPECT_EQ(p.firstRadius, 3.0);
    EXPECT_EQ(p.otherRadius, 30.0);
    EXPECT_EQ(p.symmetry, 15);
    EXPECT_EQ(p.mainDirection, 1);
    EXPECT_EQ(p.forgeDirection, 3);
    EXPECT_TRUE(p.autoDirection);
    EXPECT_EQ(p.scheme, 1);
    EXPECT_EQ(p.csType, 1);
    EXPECT_EQ(p.scanFiles, 100);
    EXPECT_TRUE(p.scanSubfolders && p.scanShiftZero && p.scanLabel);
    EXPECT_FALSE(p.scanFullPath || p.filter2 || p.filter4 || p.shiftZero || p.autoColor);
    EXPECT_EQ(p.scanConvert, 0);
    EXPECT_EQ(p.scanMin, 0.0);
    EXPECT_EQ(p.scanMax, 1000.0);
}

TEST(MassDisProfile, Presets)
{
    struct Case {
        int kind;
        const char* name;
        // Lists what a preset changes relative to constructed values. A plain function pointer is
        // enough because the lambdas capture nothing.
        void (*adjust)(lumo::SMassDisValues&);
    };
    const Case cases[] = {
        {2, "Long Part Auto Mode", [](lumo::SMassDisValues&) {}},
        {3, "Spineline Perpendicular", [](lumo::SMassDisValues& v) { v.scheme = 2; }},
        {4, "Spineline Shortest Flow Line", [](lumo::SMassDisValues& v) { v.scheme = 3; }},
        {5, "Scan Projects < 50mm",
         [](lumo::SMassDisValues& v) { v.scanMax = 50.0, v.shiftZero = true, v.autoColor = true; }},
        {6, "Scan Projects > 50mm",
         [](lumo::SMassDisValues& v) { v.scanMin = 50.0, v.shiftZero = true, v.autoColor = true; }},
        {7, "FEM Simulation",
         [](lumo::SMassDisValues& v) { v.shiftZero = true, v.autoColor = true, v.filter4 = true; }},
        {8, "Rotational Symmetric", [](lumo::SMassDisValues& v) { v.scheme = 4; }},
    };
    for (const Case& c : cases) {
        // Start from a profile that differs everywhere: the preset resets first.
        SMassDisProfile p;
        // These leftovers must be gone after ApplyPreset; scheme 9, for example, has to return to
        // 1 for kind 2, which sets no scheme of its own.
        p.cornerRadius = 1.0;
        p.scheme = 9;
        p.scanMin = 7.0;
        p.filter2 = true;
        p.ApplyPreset(c.kind);
        lumo::SMassDisValues expected;
        c.adjust(expected);
        // The cast limits the comparison to the settings; name and identifier are checked
        // separately since they vary with the preset.
        EXPECT_EQ(static_cast<const lumo::SMassDisValues&>(p), expected) << c.kind;
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.identifier, c.kind);
    }

    SMassDisProfile other;
    other.identifier = 5;
    other.name = "Mine";
    other.scheme = 3;
    other.ApplyPreset(9); // not a preset: only the reset, identifier unchanged
    EXPECT_EQ(other.identifier, 5);
    EXPECT_EQ(other.name, "Unnamed mass distribution profile");
    EXPECT_EQ(other.scheme, 1);
}

TEST(MassDisProfile, NodeRoundTripAndReaderDefaults)
{
    SMassDisProfile p;
    p.identifier = 6;
    p.cornerRadius = 12.5;
    p.firstRadius = 1.5;
    p.otherRadius = 22.0;
    p.symmetry = 3;
    p.mainDirection = 2;
    p.forgeDirection = 1;
    p.autoDirection = false;
    p.scheme = 4;
    // 200 fits in an unsigned byte but not in a signed one, so it would come back negative if the
    // value were narrowed to signed.
    p.csType = 200;
    p.filter2 = p.filter4 = p.shiftZero = p.autoColor = true;
    p.scanFiles = 7;
    p.scanSubfolders = p.scanShiftZero = p.scanLabel = false;
    p.scanFullPath = true;
    p.scanConvert = 2;
    p.scanMin = 10.0;
    p.scanMax = 20.0;
    CArchiveNode node;
    p.WriteNode(node);
    // One value for each of the 22 fields set above. The name is not among them, which is why it
    // is copied to the other profile before comparing.
    EXPECT_EQ(node.m_values.size(), 22u);
    SMassDisProfile back;
    back.name = p.name;
    back.ReadNode(node);
    EXPECT_EQ(back, p);

    // An empty node reads the reader defaults, which differ from a new profile
    // in the corner radius; wrong types read as defaults too.
    CArchiveNode wrong;
    wrong.SetInt("def_corner_radius", 70);
    wrong.SetDouble("symmetry", 3.0);
    wrong.SetInt("auto_direction", 0);
    const CArchiveNode empty;
    for (const CArchiveNode* n : {static_cast<const CArchiveNode*>(&wrong), &empty}) {
        SMassDisProfile r;
        // The identifier does not keep the 4 it held: without the key it reads as 1.
        r.identifier = 4;
        r.ReadNode(*n);
        lumo::SMassDisValues expected;
        expected.cornerRadius = 50.0;
        EXPECT_EQ(static_cast<const lumo::SMassDisValues&>(r), expected);
        EXPECT_EQ(r.identifier, 1);
    }

    CArchiveNode bytes;
    // Both fields keep the low byte: 257 - 256 = 1 and 513 - 2 * 256 = 1. The identifier 5 is
    // taken as stored, whatever the profile is called.
    bytes.SetInt("cs_type", 257);
    bytes.SetInt("scan_convert", 513);
    bytes.SetInt("identifier", 5);
    SMassDisProfile b;
    b.name = "Something else";
    b.ReadNode(bytes);
    EXPECT_EQ(b.csType, 1);
    EXPECT_EQ(b.scanConvert, 1);
    EXPECT_EQ(b.identifier, 5);
}

TEST(MassDisProfile, BuiltInListAndFileMerge)
{
    CConfigStorage<SMassDisProfile> list;
    InitDefaultMassDisProfiles(list);
    ASSERT_EQ(list.GetCount(), 7u);
    const char* names[] = {"Long Part Auto Mode", "Spineline Perpendicular", "Spineline Shortest Flow Line",
                           "Scan Projects < 50mm", "Scan Projects > 50mm", "FEM Simulation",
                           "Rotational Symmetric"};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(list[i].name, names[i]);
        // List positions 0 to 6 correspond to preset kinds 2 to 8, so reordering the built-in list
        // breaks this relation.
        EXPECT_EQ(list[i].identifier, static_cast<int>(i) + 2);
        EXPECT_EQ(list[i].current, i == 0);
    }
    // Filling in the built-in profiles counts as a change to the list.
    EXPECT_TRUE(list.IsModified());

    // A new profile in the English interface collides with its own constructor name.
    CConfigStorage<SMassDisProfile> fresh;
    fresh.Add(-1);
    EXPECT_EQ(fresh[0].name, "Unnamed mass distribution profile (1)");
    EXPECT_EQ(fresh[0].cornerRadius, 100.0);

    // A file profile with a preset's name overwrites the preset in place.
    CArchiveNode root;
    CArchiveNode& profiles = root.AddChild("profiles");
    profiles.AddChild("Long Part Auto Mode").SetInt("symmetry", 3);
    profiles.AddChild("A new one").SetInt("identifier", 5);
    list.ReadProfiles(root);
    // Seven presets plus one new name make eight; the node with the preset's name adds no entry.
    ASSERT_EQ(list.GetCount(), 8u);
    EXPECT_EQ(list[0].name, "Long Part Auto Mode");
    EXPECT_EQ(list[0].symmetry, 3);
    EXPECT_EQ(list[0].identifier, 1); // the node lacks "identifier"
    EXPECT_EQ(list[7].name, "A new one");
    EXPECT_EQ(list[7].identifier, 5);
    // A profile that enters through a file gets the reader's 50 for the missing key, whereas one
    // created with Add(-1) has 100.
    EXPECT_EQ(list[7].cornerRadius, 50.0);
}
