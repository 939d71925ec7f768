/*
 * Pins down the behaviour of TemplateLayout as a settings record and as the source of the sheet's
 * geometry. The tests start from a default record, change a few slots and compare the result with
 * literal numbers, so a changed default shows up in several of them. Storage is checked both by
 * looking at single keys in the archive tree and by a full round trip through bytes. The later
 * tests derive the frame box, the title block box and the component visibility from the same
 * paper, switch and layout fields.
 */
#include "drawing/layout/TemplateLayout.h"

#include "drawing/dimension/SBemStyle.h"

#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The project file keeps the settings under "2DDrawing"; a round trip goes
// through the stored bytes of both archive forms.
TemplateLayout ReadBack(const TemplateLayout& written, int mode)
{
    CArchiveNode project;
    written.Save(project.AddChild("2DDrawing"));
    const std::string bytes = CArchive2::SaveToString(project, mode);

    // Reading goes into a fresh tree and a fresh record, so nothing from the written one can hide
    // a value that was not stored.
    CArchiveNode loaded;
    CArchive2 archive("memory");
    archive.LoadFromMemory(bytes.data(), bytes.size(), loaded);
    TemplateLayout read;
    const CArchiveNode* drawing = loaded.GetChild("2DDrawing");
    // EXPECT is used because ASSERT cannot return from a function with a result. If the group is
    // missing, the default record comes back.
    EXPECT_NE(drawing, nullptr);
    if (drawing)
        read.Load(*drawing);
    return read;
}

} // namespace

TEST(TemplateLayout, NewRecordHoldsTheDefaultSheet)
{
    const TemplateLayout a;
    // The second record exists only to show that each construction draws its own id.
    const TemplateLayout b;
    EXPECT_EQ(a.version, 1);
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(a.modified);
    EXPECT_EQ(a.layout, LAYOUT_TOOLSEGMENT_PRODUCT);
    EXPECT_EQ(a.paper.format, 30979);
    EXPECT_EQ(a.paper.width, 594.0);
    EXPECT_EQ(a.paper.height, 841.0);
    EXPECT_TRUE(a.landscape);
    EXPECT_EQ(a.language, 1u);
    // The paper is stored in portrait sizes, 594 by 841, and landscape swaps them: the X extent is
    // 841 and the Y extent 594.
    EXPECT_EQ(a.PaperExtentX(), 841.0);
    EXPECT_EQ(a.PaperExtentY(), 594.0);

    EXPECT_EQ(a.Value(TLV_SCALE_PRODUCT_SIDE_VIEW), 1.0);
    EXPECT_EQ(a.Value(TLV_MARGIN_TITLEBLOCK_LEFT), 10.0);
    EXPECT_EQ(a.Value(TLV_LINE_WIDTH_CONTOUR), 0.7);
    EXPECT_EQ(a.Value(TLV_LINE_WIDTH_ANNOTATION), 0.25);
    EXPECT_EQ(a.Value(TLV_HATCH_ANGLE_MID_CROSSSECTION), std::numbers::pi / 4);
    EXPECT_EQ(a.Value(TLV_HATCH_DIST_SIDE_VIEW), 15.0);
    EXPECT_EQ(a.Value(TLV_HATCH_DIST_THEO_CROSSSECTION), 10.0);
    EXPECT_EQ(a.Value(TLV_GENERAL_TEXT_HEIGHT), 4.5);
    EXPECT_EQ(a.Value(TLV_TITLEBLOCK_TITLE_TEXT_HEIGHT), 7.2);
    // Slots past the named ones are spare and must start at zero, since equality compares them
    // too.
    for (int i = TLV_NAMED_COUNT; i < TemplateLayout::kValueSlots; ++i)
        EXPECT_EQ(a.values[i], 0.0) << i;

    EXPECT_TRUE(a.Switch(TLS_SHOW_SIDE_VIEW_PRODUCT));
    EXPECT_FALSE(a.Switch(TLS_SHOW_REAL_CROSSSECTION_PRODUCT));
    EXPECT_TRUE(a.Switch(TLS_SHOW_FRONT_VIEW_IMPRESSION));
    EXPECT_FALSE(a.Switch(TLS_SHOW_PAGE_BORDER));
    EXPECT_TRUE(a.Switch(TLS_DOUBLE_FRAME));
    EXPECT_FALSE(a.Switch(TLS_STAPLE_MARKER));
    EXPECT_TRUE(a.Switch(TLS_MARK_ARC_CENTER));
    EXPECT_FALSE(a.Switch(TLS_TITLEBLOCK_BIG_GRID));
    EXPECT_TRUE(a.Switch(TLS_SHOW_PASS5));
    for (int i = TLS_NAMED_COUNT; i < TemplateLayout::kSwitchSlots; ++i)
        EXPECT_FALSE(a.switches[i]) << i;

    // Only the date is filled in; the title-block builder fills the page later.
    for (int i = 0; i < TitleblockText::kCount; ++i)
        EXPECT_EQ(a.texts.texts[i].empty(), i != 6) << TitleblockText::Key(i);
    EXPECT_EQ(std::string(TitleblockText::Key(6)), "time");
    EXPECT_EQ(std::string(TitleblockText::Key(17)), "die");
}

// SetDefaults resets layout, orientation, language, values and switches, spare slots included, but
// leaves id, modified, version and the texts alone.
TEST(TemplateLayout, SetDefaultsKeepsIdentityAndTexts)
{
    TemplateLayout a;
    a.values[TLV_ARROW_LENGTH] = 9.0;
    a.values[35] = 1.0;
    a.switches[TLS_SHOW_FRAME] = false;
    a.switches[39] = true;
    a.layout = 7;
    a.landscape = false;
    a.language = 3;
    a.modified = true;
    a.version = 4;
    a.texts.texts[0] = "Designer";
    const int32_t id = a.id;

    a.SetDefaults();
    TemplateLayout fresh;
    // Equality includes the texts, which SetDefaults keeps, so the fresh record has to borrow them
    // for the comparison below to hold.
    fresh.texts = a.texts;
    EXPECT_EQ(a, fresh);
    EXPECT_EQ(a.values[35], 0.0);
    EXPECT_FALSE(a.switches[39]);
    // Equality ignores id, modified and version, so that they were kept needs checks of their own.
    EXPECT_EQ(a.id, id);
    EXPECT_TRUE(a.modified);
    EXPECT_EQ(a.version, 4);
    EXPECT_EQ(a.texts.texts[0], "Designer");
}

TEST(TemplateLayout, DimensionStyleTakesArrowAndTextSizeFromTheSheet)
{
    TemplateLayout t;
    t.values[TLV_ARROW_LENGTH] = 2.5;
    t.values[TLV_DIM_TEXT_HEIGHT] = 5.0;
    // Set apart from the dimension text height so that taking the wrong slot would give 9.0
    // instead of 5.0.
    t.values[TLV_GENERAL_TEXT_HEIGHT] = 9.0;
    SBemStyle expected;
    expected.arrowLength = 2.5;
    expected.textHeight = 5.0;
    EXPECT_EQ(t.GetDimensionStyle(), expected);
}

TEST(TemplateLayout, LayoutNamesAreThePropertyGridTexts)
{
    EXPECT_STREQ(LayoutKindName(0), "Toolsegment standard");
    EXPECT_STREQ(LayoutKindName(2), "Toolsegment + Product");
    EXPECT_STREQ(LayoutKindName(8), "Calibration plan cold");
    // An index past the last name yields an empty string and not a null pointer; EXPECT_STREQ
    // tells the two apart.
    EXPECT_STREQ(LayoutKindName(9), "");
}

TEST(TemplateLayout, EqualityIgnoresIdentityAndToleratesPaperSize)
{
    TemplateLayout a;
    TemplateLayout b;
    b.modified = true;
    b.version = 7;
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a, b);

    TemplateLayout copy = a;
    EXPECT_EQ(copy.id, a.id);
    EXPECT_EQ(copy, a);

    struct Case {
        const char* what;
        void (*change)(TemplateLayout&);
        bool equal;
    };
    // Only the paper width and height have a tolerance: a difference of 0.01 is still equal, 0.02
    // is not. Everything else is compared exactly, so 1e-12 in a spare value slot is enough to
    // make two records differ.
    const Case cases[] = {
        {"width +0.005", [](TemplateLayout& t) { t.paper.width += 0.005; }, true},
        {"height -0.01", [](TemplateLayout& t) { t.paper.height -= 0.01; }, true},
        {"width +0.02", [](TemplateLayout& t) { t.paper.width += 0.02; }, false},
        {"format", [](TemplateLayout& t) { t.paper.format = 30978; }, false},
        {"spare value", [](TemplateLayout& t) { t.values[39] = 1e-12; }, false},
        {"spare switch", [](TemplateLayout& t) { t.switches[34] = true; }, false},
        {"value", [](TemplateLayout& t) { t.values[TLV_DIM_TEXT_HEIGHT] = 3.5000001; }, false},
        {"NaN value", [](TemplateLayout& t) { t.values[TLV_MARGIN_FRAME] = std::nan(""); }, false},
        {"layout", [](TemplateLayout& t) { t.layout = 0; }, false},
        {"orientation", [](TemplateLayout& t) { t.landscape = false; }, false},
        {"language", [](TemplateLayout& t) { t.language = 2; }, false},
        {"text", [](TemplateLayout& t) { t.texts.texts[1] = "a"; }, false},
    };
    for (const Case& c : cases) {
        TemplateLayout changed = a;
        c.change(changed);
        // Checked in both directions, because the tolerance and the NaN case must not depend on
        // which record stands on the left.
        EXPECT_EQ(changed == a, c.equal) << c.what;
        EXPECT_EQ(a == changed, c.equal) << c.what;
    }
    // Texts are compared with case.
    TemplateLayout lower = a;
    TemplateLayout upper = a;
    lower.texts.texts[1] = "walze";
    upper.texts.texts[1] = "Walze";
    EXPECT_NE(lower, upper);
    // A NaN never equals itself, so a record holding one differs even from its copy.
    TemplateLayout nan = a;
    nan.values[TLV_MARGIN_FRAME] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(nan, TemplateLayout(nan));
}

TEST(TemplateLayout, StoresUnderItsKeysAndReadsBackInBothForms)
{
    TemplateLayout a;
    a.layout = LAYOUT_CALIBRATION_PLAN_COLD;
    a.paper = {30975, 210.0, 297.0};
    a.landscape = false;
    a.language = 2;
    a.values[TLV_SCALE_TOOL_FRONT] = 0.5;
    // One third has no finite decimal or binary form, so it shows whether a form stores the value
    // exactly or rounds it.
    a.values[TLV_HATCH_ANGLE_SIDE_VIEW] = 1.0 / 3.0;
    a.values[TLV_TITLEBLOCK_NAME_TEXT_HEIGHT] = 6.25;
    a.switches[TLS_SHOW_PAGE_BORDER] = true;
    a.switches[TLS_SHOW_PASS3] = false;
    a.switches[TLS_TITLEBLOCK_REVISION] = true;
    a.texts.texts[0] = "Ä. Müller";
    a.texts.texts[5] = "Z-4711";
    a.texts.texts[17] = "";

    CArchiveNode drawing;
    a.Save(drawing);
    const CArchiveNode* root = drawing.GetChild("TemplateLayout");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetDword("version", 0), 1u);
    EXPECT_EQ(root->GetDword("layout", 0), 8u);
    // The fallback 9 differs from the expected 0, so a missing key cannot pass as portrait. The
    // other lookups choose their fallbacks in the same way.
    EXPECT_EQ(root->GetDword("orientation", 9), 0u);
    EXPECT_EQ(root->GetDword("language", 0), 2u);
    ASSERT_NE(root->GetChild("PaperFormat"), nullptr);
    EXPECT_EQ(root->GetChild("PaperFormat")->GetInt("format", 0), 30975);
    // The key is spelled "heigt" in the file, as "blockRevison" is below. Stored files are found
    // by these spellings, so changing one would make the value read as missing.
    EXPECT_EQ(root->GetChild("PaperFormat")->GetDouble("heigt", 0), 297.0);
    EXPECT_EQ(root->GetChild("Scale")->GetDouble("toolFront", 0), 0.5);
    EXPECT_EQ(root->GetChild("Frame")->GetInt("showPageBorder", 0), 1);
    EXPECT_EQ(root->GetChild("PassComponents")->GetInt("showPass3", 1), 0);
    EXPECT_EQ(root->GetChild("Titleblock")->GetInt("blockRevison", 0), 1);
    EXPECT_EQ(root->GetChild("ProductComponents")->GetInt("showMidCrosssectionCSProduct", 1), 0);
    EXPECT_EQ(root->GetChild("TitleblockText")->GetString("drawingNumber"), "Z-4711");
    // The record's identity and the document's flag are not stored.
    EXPECT_EQ(root->GetValue("id"), nullptr);
    EXPECT_EQ(root->GetValue("modified"), nullptr);

    for (int mode : {CArchive2::modeBinary, CArchive2::modeText}) {
        const TemplateLayout b = ReadBack(a, mode);
        // The text form keeps 13 digits, so the hatch angles come back close, not exact.
        if (mode == CArchive2::modeBinary) {
            EXPECT_EQ(b, a);
        }
        // Cutting one third to 13 digits leaves an error of about 3e-14, well inside this
        // tolerance.
        for (int i = 0; i < TemplateLayout::kValueSlots; ++i)
            EXPECT_NEAR(b.values[i], a.values[i], 1e-12) << i;
        EXPECT_EQ(b.switches, a.switches);
        EXPECT_EQ(b.texts.texts, a.texts.texts);
        EXPECT_EQ(b.layout, a.layout);
        EXPECT_EQ(b.paper.format, a.paper.format);
        EXPECT_EQ(b.paper.height, a.paper.height);
        EXPECT_EQ(b.language, a.language);
        EXPECT_FALSE(b.landscape);
        EXPECT_TRUE(b.switches[TLS_SHOW_PAGE_BORDER]);
        EXPECT_EQ(b.texts.texts[0], "Ä. Müller");
        EXPECT_NEAR(b.values[TLV_HATCH_ANGLE_SIDE_VIEW], 1.0 / 3.0, 1e-12);
    }
}

// Load leaves the record untouched when the node has no "TemplateLayout" child; it does not reset
// it to defaults.
TEST(TemplateLayout, ReadingWithoutTheRecordKeepsTheSettings)
{
    TemplateLayout current;
    current.layout = 5;
    current.values[TLV_ARROW_LENGTH] = 2.0;
    const TemplateLayout before = current;

    CArchiveNode drawing;
    drawing.AddChild("Other").SetInt("x", 1);
    current.Load(drawing);
    EXPECT_EQ(current, before);
}

// Fallback works on two levels. In a group that is present, a missing or wrongly typed key takes
// its fallback and overwrites what the record held. A group that is absent is skipped, so its
// members keep their current values.
TEST(TemplateLayout, MissingKeysFallBackAndMissingGroupsKeepTheirMembers)
{
    // An older file: a few keys, a paper group without width, no orientation,
    // values stored with other types than asked for.
    CArchiveNode drawing;
    CArchiveNode& root = drawing.AddChild("TemplateLayout");
    root.SetDword("version", 0);
    root.SetInt("layout", 6); // an int where a dword belongs counts as missing
    root.AddChild("PaperFormat").SetDouble("heigt", 420.0);
    root.AddChild("Frame").SetInt("showFrame", 0);
    root.AddChild("Annotation").SetInt("arrowLength", 5); // not a double
    root.AddChild("TitleblockText").SetString("title1", "Walze");

    TemplateLayout t;
    t.switches[TLS_SHOW_PAGE_BORDER] = true;          // group "Frame" present: falls back to off
    t.switches[TLS_SHOW_PASS2] = false;               // group "PassComponents" missing: stays
    t.values[TLV_SCALE_TOOL_CENTER] = 2.0;            // group "Scale" missing: stays
    t.values[TLV_GENERAL_TEXT_HEIGHT] = 9.0;          // group "Annotation" present: default
    t.texts.texts[0] = "old designer";                // texts group present: empty default
    t.Load(drawing);

    // The stored 6 is an int and therefore ignored, which leaves the fallback 2.
    EXPECT_EQ(t.layout, 2u);
    EXPECT_EQ(t.paper.format, 30979);
    // The fallback for a key need not be the constructor's default: the missing width reads as 0,
    // not 594, while the missing format still reads as 30979.
    EXPECT_EQ(t.paper.width, 0.0);
    EXPECT_EQ(t.paper.height, 420.0);
    EXPECT_FALSE(t.landscape); // no orientation key reads as portrait
    EXPECT_EQ(t.language, 1u);
    EXPECT_FALSE(t.switches[TLS_SHOW_FRAME]);
    EXPECT_FALSE(t.switches[TLS_SHOW_PAGE_BORDER]);
    EXPECT_TRUE(t.switches[TLS_DOUBLE_FRAME]);
    EXPECT_FALSE(t.switches[TLS_SHOW_PASS2]);
    EXPECT_EQ(t.values[TLV_SCALE_TOOL_CENTER], 2.0);
    EXPECT_EQ(t.values[TLV_ARROW_LENGTH], 3.5);
    EXPECT_EQ(t.values[TLV_GENERAL_TEXT_HEIGHT], 4.5);
    EXPECT_EQ(t.texts.texts[0], "");
    EXPECT_EQ(t.texts.texts[1], "Walze");
    // The constructor fills in the date, but the texts group is present without that key, so the
    // empty fallback replaces it.
    EXPECT_EQ(t.texts.time(), "");

    // Portrait paper of zero width: the frame is degenerate along x, the
    // title block lies at negative x.
    const BoundingBox2D frame = t.GetFrameExtents();
    // The double frame takes 10 from each side of a width of 0, giving xmin 10 and xmax -10.
    EXPECT_GT(frame.xmin, frame.xmax);
    const BoundingBox2D block = t.GetTitleBlockExtents();
    // The block's far corner lies 5 inside the paper: 0 - 5 in x and 420 - 5 in y.
    EXPECT_DOUBLE_EQ(block.xmax, -5.0);
    EXPECT_LT(block.xmin, 0.0);
    EXPECT_DOUBLE_EQ(block.ymax, 415.0);
}

// A double frame is inset by 10 on all four sides, whatever the grid markers say. A single frame
// is inset by 5, or by 10 on a side that carries grid markers.
TEST(TemplateLayout, FrameInsetsFollowDoubleFrameAndGridMarkers)
{
    TemplateLayout t; // A1 landscape: 841 x 594
    // The box lists xmin, xmax, ymin, ymax: 841 - 10 = 831 and 594 - 10 = 584.
    EXPECT_EQ(t.GetFrameExtents(), (BoundingBox2D{10.0, 831.0, 10.0, 584.0}));
    for (int side : {TLS_GRID_MARKERS_TOP, TLS_GRID_MARKERS_BOT, TLS_GRID_MARKERS_LEFT, TLS_GRID_MARKERS_RIGHT})
        t.switches[side] = false;
    EXPECT_EQ(t.GetFrameExtents(), (BoundingBox2D{10.0, 831.0, 10.0, 584.0})); // the double frame wins

    t.switches[TLS_GRID_MARKERS_RIGHT] = true;
    t.switches[TLS_GRID_MARKERS_BOT] = true;

    t.switches[TLS_DOUBLE_FRAME] = false;
    // Only right and bottom have markers: xmax is 841 - 10 = 831 and ymin is 10, while left stays
    // at 5 and top at 594 - 5 = 589.
    EXPECT_EQ(t.GetFrameExtents(), (BoundingBox2D{5.0, 831.0, 10.0, 589.0}));

    t.landscape = false;
    t.switches[TLS_GRID_MARKERS_RIGHT] = false;
    t.switches[TLS_GRID_MARKERS_BOT] = false;
    EXPECT_EQ(t.GetFrameExtents(), (BoundingBox2D{5.0, 589.0, 5.0, 836.0}));

    // A negative paper size still gives a box between 0 and the size.
    t.paper.width = -100.0;
    // The smaller of 0 and the width is the lower edge, so the insets give -100 + 5 = -95 and 0 -
    // 5 = -5.
    EXPECT_EQ(t.GetFrameExtents().xmin, -95.0);
    EXPECT_EQ(t.GetFrameExtents().xmax, -5.0);
}

TEST(TemplateLayout, TitleBlockBoxFollowsGridAndColumns)
{
    struct Case {
        bool revision, usage, big;
        double w, h;
    };
    // The base block has 51 columns and 9 rows; revision widens it to 72 columns and usage raises
    // it to 13 rows. A cell is 2.54 by 4.23 on the small grid and 3.6 by 5.6 on the big one, so
    // the first case gives 51 * 2.54 = 129.54 and 9 * 4.23 = 38.07.
    const Case cases[] = {
        {false, false, false, 129.54, 38.07},
        {true, true, true, 259.2, 72.8},
        {true, false, false, 72 * 2.54, 38.07},
        {false, true, true, 51 * 3.6, 13 * 5.6},
    };
    for (const Case& c : cases) {
        TemplateLayout t;
        t.switches[TLS_TITLEBLOCK_REVISION] = c.revision;
        t.switches[TLS_TITLEBLOCK_USAGE] = c.usage;
        t.switches[TLS_TITLEBLOCK_BIG_GRID] = c.big;
        const BoundingBox2D box = t.GetTitleBlockExtents();
        // The corner at xmax and ymax stays 5 inside the landscape paper for every block size, 841
        // - 5 and 594 - 5; the block grows towards smaller x and y.
        EXPECT_DOUBLE_EQ(box.xmax, 836.0);
        EXPECT_DOUBLE_EQ(box.ymax, 589.0);
        EXPECT_NEAR(box.Width(), c.w, 1e-9);
        EXPECT_NEAR(box.Height(), c.h, 1e-9);
    }

    TemplateLayout portrait;
    portrait.landscape = false;
    EXPECT_DOUBLE_EQ(portrait.GetTitleBlockExtents().xmax, 589.0);
    EXPECT_DOUBLE_EQ(portrait.GetTitleBlockExtents().ymax, 836.0);

    // Without a title block the box is empty, so callers have to test IsEmpty before they use its
    // edges.
    portrait.switches[TLS_SHOW_TITLE_BLOCK] = false;
    EXPECT_TRUE(portrait.GetTitleBlockExtents().IsEmpty());
}

TEST(TemplateLayout, ComponentVisibilityByPassKindAndLayout)
{
    TemplateLayout t;
    t.switches[TLS_SHOW_PASS3] = false;
    // The pass index counts from 0, so 2 is governed by TLS_SHOW_PASS3. An index of -1 is not tied
    // to a pass, and the same kind stays visible.
    EXPECT_FALSE(t.IsComponentShown(2, 1));
    EXPECT_TRUE(t.IsComponentShown(-1, 1));
    EXPECT_TRUE(t.IsComponentShown(5, 1)); // no pass switch beyond the fifth
    EXPECT_FALSE(t.IsComponentShown(-1, 2));
    EXPECT_FALSE(t.IsComponentShown(-1, 3));
    EXPECT_TRUE(t.IsComponentShown(-1, 4));
    EXPECT_FALSE(t.IsComponentShown(-1, 5));
    t.switches[TLS_SHOW_FRAME] = false;
    EXPECT_FALSE(t.IsComponentShown(0, 1));

    // Drawing kinds by layout 0..9: which layouts show them.
    struct Case {
        int kind;
        const char* shownIn; // one character per layout 0..9
    };
    // The position in each string is the layout number: kind 6 is shown in layouts 3 to 8 and
    // hidden in 0 to 2. Layout 9 lies past the last named layout and shows none of these kinds.
    const Case cases[] = {
        {6, "...xxxxxx."}, {7, "..xxxxxxx."}, {8, "xxx......."}, {9, "xxx......."},
        {10, "xxx......."}, {13, ".xx......."}, {14, ".xx......."}, {11, ".........."},
        {12, ".........."}, {0, ".........."},
    };
    for (const Case& c : cases)
        for (uint32_t layout = 0; layout < 10; ++layout) {
            t.layout = layout;
            // Passing -1 keeps the third pass, still switched off above, from affecting the
            // result.
            EXPECT_EQ(t.IsComponentShown(-1, c.kind), c.shownIn[layout] == 'x') << c.kind << " " << layout;
        }
}
