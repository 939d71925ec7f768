// The title block: lines per area, captions per language and the user's
// texts with their special placements, in the block's own millimetres.

#include "SheetPartTestHelpers.h"

#include "drawing/dimension/DimensionTextMeasure.h"

#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Basic/util/FormatText.h"
#include "Lumo_Basic/util/ProductTitle.h"

namespace {

// Small grid: 0.254 mm per table unit across, 0.423 up.
constexpr double kU = 0.254, kV = 0.423;

TemplateLayout BlockSheet(bool usage, bool revision, bool big)
{
    TemplateLayout layout = BareSheet(594.0, 841.0, true);
    layout.switches[TLS_SHOW_TITLE_BLOCK] = true;
    layout.switches[TLS_TITLEBLOCK_USAGE] = usage;
    layout.switches[TLS_TITLEBLOCK_REVISION] = revision;
    layout.switches[TLS_TITLEBLOCK_BIG_GRID] = big;
    for (std::string& text : layout.texts.texts)
        text.clear();
    return layout;
}

void ExpectText(const CSchablone& block, const std::string& s, double x, double y, double height, std::uint32_t align)
{
    SCOPED_TRACE(s);
    const CBemText* t = FindText(block, s);
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->position.x, x, 1e-9);
    EXPECT_NEAR(t->position.y, y, 1e-9);
    EXPECT_DOUBLE_EQ(t->style.textHeight, height);
    EXPECT_EQ(t->style.textAlign, align);
    EXPECT_EQ(t->alignWord, static_cast<std::int32_t>(align));
    EXPECT_DOUBLE_EQ(t->style.textLift, 0.0);
    EXPECT_EQ(t->style.color, 0x01000017u);
}

} // namespace

TEST(TitleBlock, DefaultBlockLinesCaptionsAndFields)
{
    TemplateLayout layout = BlockSheet(false, false, false);
    const char* values[] = {"D. Signer", "Roll pass", "Gauges", "Works", "Forge road 1", "ZN-42", "2026-12-14", "",
                            "ZN-41", "ZN-43", "Usage", "Tol", "Fin", "1:1", "12 kg", "42CrMo4", "B-7", "G-9"};
    for (int i = 0; i < TitleblockText::kCount; ++i)
        layout.texts.texts[static_cast<std::size_t>(i)] = values[i];
    const auto block = layout.BuildTitleBlock(0);
    EXPECT_EQ(block->kind, TEMPLATE_TITLEBLOCK);
    EXPECT_EQ(block->name, "TITLEBLOCK");

    const std::vector<SSheetLine> lines = SheetLines(*block);
    ASSERT_EQ(lines.size(), 14u);
    const BoundingBox2D box = block->GetBoundingBox(false);
    EXPECT_NEAR(box.Width(), 129.54, 1e-9);
    EXPECT_NEAR(box.Height(), 38.07, 1e-9);
    EXPECT_NEAR(box.xmax, 720 * kU, 1e-9);
    EXPECT_NEAR(box.ymin, 0.0, 1e-9);
    EXPECT_EQ(lines[0].lineType, 2); // thick top edge
    EXPECT_EQ(lines[1].lineType, 1);
    EXPECT_TRUE(lines[13].Joins(670 * kU, 40 * kV, 670 * kU, 10 * kV));
    EXPECT_EQ(lines[13].lineType, 2);
    for (const SSheetLine& l : lines)
        EXPECT_EQ(l.color, 0x01000018u);

    // Captions 9 to 15 and 20 to 22, then the fields of the base block; the
    // usage and revision fields are not built.
    std::vector<std::string> texts;
    for (const CBemText* t : SheetTexts(*block))
        texts.push_back(t->texts[0]);
    const std::string program = FormatText(LoadResourceString(31855), GetProductTitle());
    const std::vector<std::string> expected = {"Date",      "Name",  "Dr. by",         "Ck. by",      "Norm",
                                               "Page",      "Ps.",   program,          "Substitute for",
                                               "Substitute by", "D. Signer", "Roll pass", "Gauges",  "Works",
                                               "Forge road 1",  "ZN-42", "1",           "ZN-41",       "ZN-43",
                                               "2026-12-14"};
    EXPECT_EQ(texts, expected);
    EXPECT_NE(program.find("Version"), std::string::npos);

    ExpectText(*block, "Date", 254 * kU, 80 * kV, 2.5, 8);
    // The program line is written smaller where it is wider than its cell.
    const CBemText* programLine = FindText(*block, program);
    ASSERT_NE(programLine, nullptr);
    EXPECT_LE(programLine->style.textHeight, 2.8);
    EXPECT_LE(MeasureDimensionText(program, programLine->style.textHeight), (380 - 210) * kU - 1.0 + 1e-9);
    ExpectText(*block, "Roll pass", 550 * kU, 64 * kV, 7.0, 14);
    ExpectText(*block, "Works", 295 * kU, 25 * kV, 4.5, 14);
    ExpectText(*block, "1", 695 * kU, 21 * kV, 3.5, 14);
    // The date is wider than its cell at 2.5 mm when each character counts
    // 0.65 of the height: it is written smaller, at its place.
    const CBemText* date = FindText(*block, "2026-12-14");
    ASSERT_NE(date, nullptr);
    EXPECT_NEAR(date->position.x, 254 * kU, 1e-9);
    EXPECT_NEAR(date->position.y, 71 * kV, 1e-9);
    EXPECT_NEAR(MeasureDimensionText("2026-12-14", date->style.textHeight), (310 - 254) * kU - 0.5, 1e-9);
    ExpectText(*block, "ZN-43", 618 * kU, 0.0, 3.0, 8);
}

TEST(TitleBlock, AreasFollowTheirSwitches)
{
    // Everything on the big grid: all 35 lines, 259.2 x 72.8 mm.
    TemplateLayout layout = BlockSheet(true, true, true);
    layout.texts.texts[10] = "Spindle";
    auto block = layout.BuildTitleBlock(0);
    EXPECT_EQ(SheetLines(*block).size(), 35u);
    BoundingBox2D box = block->GetBoundingBox(false);
    EXPECT_NEAR(box.xmin, 0.0, 1e-9);
    EXPECT_NEAR(box.Width(), 259.2, 1e-9);
    EXPECT_NEAR(box.Height(), 72.8, 1e-9);
    EXPECT_NE(FindText(*block, "Useage"), nullptr);
    ExpectText(*block, "Spindle", 105 * 0.36, 99 * 0.56, 7.0, 14); // heights do not grow with the grid
    EXPECT_NE(FindText(*block, "Org."), nullptr);
    EXPECT_EQ(SheetTexts(*block).size(), 22u + 2u); // every caption, the usage text and the page number

    // Usage without revision: lines 1 to 20; the corner's caption and text need both areas.
    layout = BlockSheet(true, false, false);
    layout.texts.texts[10] = "Spindle";
    block = layout.BuildTitleBlock(0);
    const std::vector<SSheetLine> lines = SheetLines(*block);
    EXPECT_EQ(lines.size(), 20u);
    EXPECT_EQ(CountLines(lines, 0, 130 * kV, 210 * kU, 130 * kV), 0);
    EXPECT_EQ(FindText(*block, "Useage"), nullptr);
    EXPECT_EQ(FindText(*block, "Spindle"), nullptr);
    EXPECT_NE(FindText(*block, "Weight"), nullptr);
    EXPECT_EQ(FindText(*block, "Org."), nullptr);
    box = block->GetBoundingBox(false);
    EXPECT_NEAR(box.Height(), 13 * 4.23, 1e-9);
}

TEST(TitleBlock, CaptionLanguageByCode)
{
    struct SCase {
        std::uint32_t code;
        const char* page;
        const char* substitute;
    };
    const SCase cases[] = {{2, "Blatt", "Ersatz für"}, {4, "Feuille", "Substitut pour:"}, {7, "页", "更改"},
                           {1, "Page", "Substitute for"}, {3, "Page", "Substitute for"}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.code);
        TemplateLayout layout = BlockSheet(false, false, false);
        layout.language = c.code;
        const auto block = layout.BuildTitleBlock(0);
        EXPECT_NE(FindText(*block, c.page), nullptr);
        EXPECT_NE(FindText(*block, c.substitute), nullptr);
    }
}

TEST(TitleBlock, CompanyLinesAndPageNumber)
{
    TemplateLayout layout = BlockSheet(false, false, false);
    layout.texts.texts[3] = "Works";
    auto block = layout.BuildTitleBlock(2);
    ExpectText(*block, "Works", 295 * kU, 18 * kV, 5.0, 14); // one line in the middle of the cell
    ExpectText(*block, "3", 695 * kU, 21 * kV, 3.5, 14);

    layout.texts.texts[3].clear();
    layout.texts.page() = "7 of 9";
    block = layout.BuildTitleBlock(2);
    EXPECT_EQ(FindText(*block, "3"), nullptr);
    EXPECT_NE(FindText(*block, "7 of 9"), nullptr);
    // Captions stay, empty fields are left out: the ten base captions and the page.
    EXPECT_EQ(SheetTexts(*block).size(), 11u);
}

// The sheet tells the block what the layout does not hold: the number of
// pages goes into the cell of "Ps.", the project and the part name the
// titles the user left empty, and every text stays inside its cell, clear
// of the block's lines, however long the names.
TEST(TitleBlock, NamesTheProjectAndThePartAndCountsThePagesInsideItsCells)
{
    TemplateLayout layout = BlockSheet(false, false, false);
    STitleBlockContext context;
    context.pageCount = 12;
    context.project = "Project1";
    context.part = "K1_shell_newLever_mm with a name longer than its cell";
    auto block = layout.BuildTitleBlock(2, context);
    ExpectText(*block, "Project1", 550 * kU, 64 * kV, 7.0, 14);
    const CBemText* part = FindText(*block, context.part);
    ASSERT_NE(part, nullptr);
    EXPECT_LT(part->style.textHeight, 7.0) << "written smaller to fit";
    ExpectText(*block, "12", 687 * kU, 11 * kV, 3.0, 14);
    ExpectText(*block, "3", 695 * kU, 21 * kV, 3.5, 14);

    // No text's box (as wide as the texts are measured, as tall as the
    // face's line of text) crosses a line of the block.
    const std::vector<SSheetLine> lines = SheetLines(*block);
    for (const CBemText* t : SheetTexts(*block)) {
        const double h = t->style.textHeight;
        const double w = MeasureDimensionText(t->texts[0], h);
        const double x0 = t->style.textAlign == 14 ? t->position.x - w / 2.0 : t->position.x;
        const double y0 = t->position.y;
        const double x1 = x0 + w, y1 = y0 + 1.117 * h;
        for (const SSheetLine& l : lines) {
            const bool vertical = l.x0 == l.x1;
            const bool crosses =
                vertical ? l.x0 > x0 + 0.01 && l.x0 < x1 - 0.01 && std::max(l.y0, l.y1) > y0 + 0.01 &&
                               std::min(l.y0, l.y1) < y1 - 0.01
                         : l.y0 > y0 + 0.01 && l.y0 < y1 - 0.01 && std::max(l.x0, l.x1) > x0 + 0.01 &&
                               std::min(l.x0, l.x1) < x1 - 0.01;
            EXPECT_FALSE(crosses) << t->texts[0] << " and the line " << l.x0 << "," << l.y0 << " " << l.x1 << ","
                                  << l.y1;
        }
    }

    // A title the user gave stays.
    layout.texts.texts[1] = "Roll pass";
    block = layout.BuildTitleBlock(0, context);
    EXPECT_NE(FindText(*block, "Roll pass"), nullptr);
    EXPECT_EQ(FindText(*block, "Project1"), nullptr);
}
