#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Basic/settings/CConfigStorage.h"

#include <gtest/gtest.h>

using lumo::CColorSetup;
using lumo::GetColorSetups;

namespace {
// The colour setups are one process-wide list; every test starts it empty.
class ColorSetupTest : public ::testing::Test {
protected:
    void SetUp() override { GetColorSetups() = CConfigStorage<CColorSetup>(); }
    void TearDown() override { GetColorSetups() = CConfigStorage<CColorSetup>(); }
    CConfigStorage<CColorSetup>& list = GetColorSetups();
};
} // namespace

TEST_F(ColorSetupTest, NewSetupAndDefaults)
{
    const CColorSetup s;
    EXPECT_EQ(s.name, "Screen");
    EXPECT_EQ(s.GetUsedFor(), 0);
    EXPECT_EQ(s.m_option1, 1);
    EXPECT_EQ(s.m_option2, 5);
    EXPECT_EQ(s.GetFont().height, -16);
    EXPECT_EQ(s.GetColor(CT_BACKGROUND), 0xF0F0F0u);
    EXPECT_EQ(s.GetColor(CT_SHADE_GEO), RGBColor(200, 200, 200));
    EXPECT_EQ(s.GetColor(CT_RESERVED_12), 0x00FF00u);
    for (int row = 31; row < CColorSetup::kSlotCount; ++row)
        EXPECT_EQ(s.GetSlot(row), 0u);

    CColorSetup p;
    p.ApplyDefaults(OUTPUT_PRINTER);
    EXPECT_EQ(p.name, "Printer");
    EXPECT_EQ(p.GetColor(CT_BACKGROUND), 0xFFFFFFu);
    EXPECT_EQ(p.GetColor(CT_SHADE_SELECT), 0x646464u);
    EXPECT_EQ(p.GetColor(CT_MD_LABEL), 0xE6E6E6u);

    // Types without a row: fixed colours, for a setup and for the table alike.
    const struct {
        int type;
        COLORREF color;
    } fixed[] = {{16, 0x0000FF}, {17, 0x00FF00}, {18, 0xFF0000}, {19, 0xFFFFFF},
                 {20, 0xFFFFFF}, {21, 0x000000}, {0, 0xFFFFFF},  {99, 0xFFFFFF}};
    for (const auto& f : fixed) {
        EXPECT_EQ(s.GetColor(f.type), f.color) << f.type;
        EXPECT_EQ(lumo::GetDefaultColor(f.type, 2), f.color) << f.type;
    }
    EXPECT_EQ(lumo::GetDefaultColor(CT_BACKGROUND_GRADIENT, 1), 0xAA6464u);
    EXPECT_EQ(lumo::GetDefaultColor(CT_BACKGROUND_GRADIENT, 7), 0xFFFFFFu);
}

TEST_F(ColorSetupTest, BuiltInSetupsAndUsedFor)
{
    const int32_t printerId = lumo::GetColorSetupIdFor(OUTPUT_PRINTER);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(printerId, list[1].id);
    EXPECT_EQ(list[0].name, "Screen");
    EXPECT_EQ(list[1].name, "Printer");
    EXPECT_TRUE(list[0].IsUsedFor(1) && list[0].current);
    EXPECT_TRUE(list[1].IsUsedFor(2) && !list[1].IsUsedFor(1));
    EXPECT_EQ(list[1].GetColor(CT_WIRE_GEO), 0x000000u);

    // A copy carries the screen mark too; the first marked setup still answers.
    ASSERT_TRUE(list.Add(0));
    EXPECT_TRUE(list[2].IsUsedFor(1));
    EXPECT_EQ(lumo::GetColorSetupIdFor(1), list[0].id);
    EXPECT_FALSE(list[2].SetUsedFor(1));
    EXPECT_FALSE(list[0].SetUsedFor(1));
    ASSERT_TRUE(list.Add(-1));
    list.SetModified(false);
    EXPECT_TRUE(list[3].SetUsedFor(1));
    EXPECT_TRUE(list.IsModified());
    EXPECT_EQ(list.GetCurrentIndex(), 3);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(list[i].IsUsedFor(1)) << i;
    EXPECT_EQ(lumo::GetColorSetupIdFor(1), list[3].id);
}

TEST_F(ColorSetupTest, NodeRoundTripAndReaderDefaults)
{
    lumo::InitDefaultColorSetups();
    CColorSetup s = list[1];
    s.SetColor(CT_OLD_FINISHED, 0x123456);
    lumo::SLogFont font;
    font.faceName = "Arial";
    font.height = -20;
    font.weight = 700;
    font.italic = font.underline = font.strikeOut = true;
    font.quality = 4; // what a font made from the stored fields has
    s.SetFont(font);
    CArchiveNode node;
    s.WriteNode(node);
    EXPECT_EQ(node.m_values.size(), 29u); // two marks and 27 colours
    EXPECT_EQ(node.GetValue("old_finished")->GetType(), AVT_DWORD);

    CColorSetup back;
    back.ApplyDefaults(OUTPUT_PRINTER);
    back.ReadNode(node);
    EXPECT_EQ(back.GetFont(), font);
    EXPECT_EQ(back, s) << "colours and font";

    // Missing keys and keys of another type read as the reader defaults;
    // rows without a key keep their slot; no "font" child keeps the font.
    CArchiveNode bare;
    bare.SetInt("background", 0x00FF00);
    CColorSetup r;
    r.SetColor(CT_RESERVED_11, 0xABCDEF);
    r.ReadNode(bare);
    EXPECT_EQ(r.GetColor(CT_BACKGROUND), 0x801010u);
    EXPECT_EQ(r.GetColor(CT_SHADE_GEO), 0xB49696u);
    EXPECT_EQ(r.GetColor(CT_WIRE_MARKED), 0xE6E600u);
    EXPECT_EQ(r.GetColor(CT_RESERVED_11), 0xABCDEFu);
    EXPECT_EQ(r.GetFont().height, -16);
    EXPECT_EQ(r.GetUsedFor(), 0);
}

TEST_F(ColorSetupTest, BlockReadingMarksAndNewEntries)
{
    lumo::InitDefaultColorSetups();
    CArchiveNode root;
    CArchiveNode& profiles = root.AddChild("profiles");
    // Two setups marked for the screen: the later in name order wins.
    profiles.AddChild("A dark one").SetBool("usedfor_screen", true);
    CArchiveNode& b = profiles.AddChild("B printer-like");
    b.SetBool("usedfor_screen", true);
    CColorSetup printer;
    printer.ApplyDefaults(OUTPUT_PRINTER);
    CArchiveNode& c = profiles.AddChild("C scheme");
    printer.WriteNode(c);
    c.SetBool("usedfor_printer", true);
    list.ReadProfiles(root);

    ASSERT_EQ(list.GetCount(), 5u);
    EXPECT_EQ(list[3].name, "B printer-like");
    EXPECT_TRUE(list[3].IsUsedFor(1));
    EXPECT_FALSE(list[0].IsUsedFor(1));
    EXPECT_FALSE(list[2].IsUsedFor(1));
    EXPECT_FALSE(list.IsModified());
    // A setup new to the list starts from the screen colours: rows without keys keep them.
    EXPECT_EQ(list[4].GetColor(CT_BACKGROUND), 0xFFFFFFu);
    EXPECT_EQ(list[4].GetColor(CT_RESERVED_11), 0x0000FFu);
    EXPECT_TRUE(list[4].IsUsedFor(2)); // the stored printer mark
    EXPECT_FALSE(list[1].IsUsedFor(2));
}

TEST_F(ColorSetupTest, EqualityIgnoresIdCurrentAndMarks)
{
    CColorSetup a;
    CColorSetup b = a;
    b.id = a.id + 1;
    b.current = true;
    list.Add(-1);
    list[0].SetUsedFor(2);
    CColorSetup c = list[0];
    c.name = a.name;
    c.identifier = a.identifier;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    b.m_option2 = 9;
    EXPECT_FALSE(a == b);
    b = a;
    lumo::SLogFont f = a.GetFont();
    f.charSet = 0;
    b.SetFont(f);
    EXPECT_FALSE(a == b);
    b = a;
    b.SetSlot(37, 1); // unused slots are compared too
    EXPECT_FALSE(a == b);
}
