/*
 * Checks what the 3D and 2D export profiles hold when constructed, what survives a write to a
 * CArchiveNode and a read back, and which fields equality compares. The list tests go through
 * CConfigStorage, which keeps its entries as children of "profiles" keyed by profile name. Reading
 * has its own fallbacks for missing or mistyped keys, and these differ in places from the values
 * of a constructed profile. Lists and nodes are local to each test, so test order does not matter.
 */
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SExportProfiles.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"

#include <gtest/gtest.h>

using lumo::S2DExportProfile;
using lumo::S3DExportProfile;

namespace {
// Assigns 21 fields, as many as the values counted in a written 3D node, so a setting lost between
// writer and reader shows up as an inequality. The tolerance and the switches stay as constructed.
S3DExportProfile Changed3D()
{
    S3DExportProfile p;
    p.precision = 200;
    p.exportNurbs = false;
    p.export3DBoundary = false;
    p.decimalPoint = false;
    p.useDataReduce = p.stlAscii = true;
    p.stlSektol = 0.02;
    p.stlTrisize = 55.0;
    p.newFile = p.deleteFlashArea = p.deleteFrontFace = p.rotationAxis = true;
    p.rotateContact = p.translateContact = p.minusD2 = p.flatTool = true;
    p.elements = 6;
    p.exportSolid = 1;
    p.symmetry = 12;
    p.segmentDisplacement = 2;
    p.displacement = 250.0;
    return p;
}
} // namespace

TEST(ExportProfile3D, NewProfileValues)
{
    const S3DExportProfile p;
    EXPECT_EQ(p.name, "Unnamed Profile");
    EXPECT_EQ(p.precision, 0);
    EXPECT_TRUE(p.exportNurbs && p.export3DBoundary && p.decimalPoint);
    EXPECT_FALSE(p.useDataReduce || p.stlAscii || p.newFile || p.rotationAxis || p.flatTool);
    EXPECT_EQ(p.stlSektol, 0.1);
    EXPECT_EQ(p.stlTrisize, 1000.0);
    EXPECT_EQ(p.tolerance, 0.001);
    EXPECT_EQ(p.elements, 1);
    EXPECT_EQ(p.symmetry, 15);
    EXPECT_EQ(p.displacement, 100.0);
    for (bool s : p.switches)
        EXPECT_TRUE(s);
}

TEST(ExportProfile3D, EverySettingSurvivesTheSectionFile)
{
    // The profile nodes carry every key, so a restart keeps all 3D export settings.
    CConfigStorage<S3DExportProfile> list;
    InitDefault3DExportProfiles(list);
    // Add(-1) appends a newly constructed profile at index 1, behind the built-in one.
    list.Add(-1);
    S3DExportProfile changed = Changed3D();
    // The entry's own name is kept because the name is the node key used for the lookup below.
    changed.name = list[1].name;
    changed.id = list[1].id;
    ASSERT_TRUE(list.UpdateById(changed.id, changed));
    ASSERT_TRUE(list.SetCurrent(1));

    CArchiveNode root;
    ASSERT_TRUE(list.WriteProfiles(root));
    const CArchiveNode* node = root.GetChild("profiles")->GetChild(changed.name);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_values.size(), 21u);
    // The profile holds a bool here but the node stores an int, which is why the reader has to
    // convert other integers too.
    EXPECT_EQ(node->GetValue("rotation_axis")->GetType(), AVT_INT);
    EXPECT_EQ(node->GetInt("elements", 0), 6);

    CConfigStorage<S3DExportProfile> restarted;
    // The second list already holds the built-in profile, so reading two nodes must end with two
    // entries, not three: the matching name is updated in place.
    InitDefault3DExportProfiles(restarted);
    restarted.ReadProfiles(root);
    ASSERT_EQ(restarted.GetCount(), 2u);
    EXPECT_EQ(restarted.GetCurrentIndex(), 1);
    EXPECT_EQ(restarted[1], changed);
    EXPECT_EQ(restarted[0], list[0]);
}

TEST(ExportProfile3D, ReaderDefaultsAndConversions)
{
    // Start from changed values so that a field that was reset can be told from one that was kept.
    S3DExportProfile held = Changed3D();
    held.ReadNode(CArchiveNode());
    // Booleans and ints take fixed defaults; the three doubles keep the value held.
    EXPECT_EQ(held.precision, 0);
    // The reader falls back to false for this field and for decimalPoint, although a constructed
    // profile has both true.
    EXPECT_FALSE(held.exportNurbs);
    EXPECT_TRUE(held.export3DBoundary);
    EXPECT_FALSE(held.decimalPoint);
    EXPECT_FALSE(held.rotationAxis || held.flatTool || held.newFile);
    EXPECT_EQ(held.elements, 1);
    EXPECT_EQ(held.symmetry, 15);
    EXPECT_EQ(held.stlSektol, 0.02);
    EXPECT_EQ(held.stlTrisize, 55.0);
    EXPECT_EQ(held.displacement, 250.0);

    // The bool follows the low byte of the stored int: 256 has low byte 0 and gives false, -1 has
    // 255 and gives true.
    const struct {
        int rotationAxis;
        bool expected;
    } axes[] = {{0, false}, {1, true}, {3, true}, {256, false}, {-1, true}};
    for (const auto& c : axes) {
        CArchiveNode n;
        n.SetInt("rotation_axis", c.rotationAxis);
        n.SetInt("precision", 300);
        n.SetInt("export_solid", 257);
        n.SetInt("elements", -2);
        n.SetBool("symmetry", true); // wrong type
        S3DExportProfile p;
        p.ReadNode(n);
        EXPECT_EQ(p.rotationAxis, c.expected) << c.rotationAxis;
        // Precision is also cut to its low byte, 300 - 256 = 44, and export_solid 257 becomes 1,
        // while elements keeps the full int -2.
        EXPECT_EQ(p.precision, 44);
        EXPECT_EQ(p.exportSolid, 1);
        EXPECT_EQ(p.elements, -2);
        EXPECT_EQ(p.symmetry, 15);
    }
}

TEST(ExportProfile3D, CopyKeepsSwitchesAndEqualityIgnoresThem)
{
    CConfigStorage<S3DExportProfile> list;
    list.Add(-1);
    // Values unlike those of a new profile prove that the entry was copied and not constructed
    // afresh.
    list[0].switches[5] = false;
    list[0].tolerance = 0.5;
    ASSERT_TRUE(list.AddCopyById(list[0].id));
    EXPECT_EQ(list[1].switches, list[0].switches);
    EXPECT_EQ(list[1].tolerance, 0.5);
    EXPECT_NE(list[1].id, list[0].id);

    S3DExportProfile a = list[0], b = list[0];
    b.switches[0] = false;
    b.current = !a.current;
    b.id = a.id + 1;
    EXPECT_EQ(a, b);
    b.tolerance = 0.25;
    EXPECT_FALSE(a == b);
}

TEST(ExportProfile2D, DefaultsRoundTripAndName)
{
    const S2DExportProfile d;
    EXPECT_EQ(d.igesFont, 8);
    EXPECT_EQ(d.entity230, 1);
    EXPECT_TRUE(d.bemInPart && d.showPreviousContour && d.showProductContour);
    EXPECT_FALSE(d.useDrawing || d.arcPoint);
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces.
    EXPECT_EQ((std::array{d.colorContour, d.colorHelpline, d.colorDashed, d.colorCenterline, d.colorAnnotation,
                          d.colorDimtext, d.colorText, d.colorHatch, d.colorArcpoint}),
              (std::array{8, 5, 7, 4, 7, 7, 5, 2, 6}));

    S2DExportProfile p;
    p.name = "Shop floor";
    p.igesFont = 1;
    p.degreeSign = 2;
    p.entity230 = 0;
    p.splineConvert = 0;
    p.useDrawing = p.arcPoint = true;
    p.bemInPart = p.showPreviousContour = p.showProductContour = false;
    p.colorContour = 1, p.colorHelpline = 2, p.colorDashed = 3, p.colorCenterline = 5;
    p.colorAnnotation = 6, p.colorDimtext = 8, p.colorText = 1, p.colorHatch = 9, p.colorArcpoint = 3;
    CArchiveNode node;
    p.WriteNode(node);
    // The nine plain settings, nine colours and the name make 19; unlike the 3D node, this one
    // stores the name itself.
    EXPECT_EQ(node.m_values.size(), 19u);
    EXPECT_EQ(node.GetString("name"), "Shop floor");
    S2DExportProfile back;
    back.ReadNode(node);
    EXPECT_EQ(back, p);
    EXPECT_EQ(back.colorHatch, 9); // no range check

    // An empty node gives the defaults; the block reader renames after the node.
    CArchiveNode root;
    CArchiveNode& child = root.AddChild("profiles").AddChild("Node name");
    child.SetString("name", "Stored name");
    // A double under an integer key counts as the wrong type, so igesFont falls back to 8 and does
    // not become 3.
    child.SetDouble("iges_font", 3.0);
    CConfigStorage<S2DExportProfile> list;
    list.ReadProfiles(root);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list[0].name, "Node name");
    // The cast compares the settings without the name, which was taken from the node.
    EXPECT_EQ(static_cast<const lumo::S2DExportValues&>(list[0]), lumo::S2DExportValues{});
}
