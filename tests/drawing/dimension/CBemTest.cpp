/*
 * Tests what the dimension classes share through CBem: composing the display text, measuring and
 * turning its box, collecting the bounding box, cloning, and creation by class name. In texts,
 * entry 0 holds the number, 1 the prefix and 3 the override text. UpdateValueText has to run
 * before the display text reflects a new value or new flags. The text measure is global state, so
 * the test that installs one also removes it.
 */
#include "drawing/dimension/CBem.h"

#include "drawing/dimension/CBemGde.h"
#include "drawing/dimension/CBemGuideText.h"
#include "drawing/dimension/CBemWinkel.h"
#include "drawing/dimension/DimensionTextMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Two bytes in UTF-8 but one character, which lets the tests tell byte counts from character
// counts.
const std::string kDiameter = "\xC3\x98";
const std::string kDegree = "\xC2\xB0";

void ExpectBox(const BoundingBox2D& box, double xmin, double xmax, double ymin, double ymax)
{
    EXPECT_NEAR(box.xmin, xmin, 1e-12);
    EXPECT_NEAR(box.xmax, xmax, 1e-12);
    EXPECT_NEAR(box.ymin, ymin, 1e-12);
    EXPECT_NEAR(box.ymax, ymax, 1e-12);
}

} // namespace

TEST(CBem, ValueTextFollowsFlagsDecimalsAndOverride)
{
    struct Case {
        double value;
        int decimals;
        std::uint32_t flags;
        std::string number;
        std::string display;
    };
    // The half flag doubles the value only together with the diameter prefix: 6 gives 12, but 6
    // without it. With both prefixes set the diameter wins. A whole number drops its decimals, so
    // -2.0 with three gives "-2", while 0.5 with two keeps its zero as "0.50".
    const Case cases[] = {
        {6.0, 1, BEM_PREFIX_DIAMETER | BEM_HALF, "12", kDiameter + "12"},
        {6.0, 1, BEM_HALF, "6", "6"},
        {12.5, 1, BEM_PREFIX_RADIUS | BEM_PARENTHESES, "12.5", "(R12.5)"},
        {8.0, 1, BEM_PREFIX_RADIUS | BEM_PREFIX_DIAMETER, "8", kDiameter + "8"},
        {90.0, 0, BEM_SUFFIX_DEGREE, "90", "90" + kDegree},
        {0.5, 2, 0, "0.50", "0.50"},
        {-2.0, 3, 0, "-2", "-2"},
        {0.0, 2, 0, "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        CBem bem;
        bem.value = c.value;
        bem.style.decimals = c.decimals;
        bem.style.flags = c.flags;
        const int n = bem.UpdateValueText();
        EXPECT_EQ(bem.texts[0], c.number);
        EXPECT_EQ(bem.GetDisplayText(), c.display);
        EXPECT_EQ(n, CountTextCharacters(c.display));
    }
}

TEST(CBem, MakersPrefixStaysWhenItsBitIsClearAndOverrideTextStandsAlone)
{
    CBem bem;
    bem.value = 20.0;
    // A prefix entered by hand survives the update because no prefix flag asks for another one.
    bem.texts[1] = "M";
    bem.UpdateValueText();
    EXPECT_EQ(bem.GetDisplayText(), "M20");

    bem.style.flags = BEM_PARENTHESES;
    bem.style.useOverrideText = 1;
    bem.texts[3] = "see detail";
    // The override replaces the whole text, so the parentheses flag adds nothing to its 10
    // characters.
    EXPECT_EQ(bem.UpdateValueText(), 10);
    EXPECT_EQ(bem.GetDisplayText(), "see detail");
}

TEST(CBem, CharacterCountTakesUtf8SequencesAsOneAndStrayBytesSingly)
{
    EXPECT_EQ(CountTextCharacters(""), 0);
    EXPECT_EQ(CountTextCharacters(kDiameter + "12"), 3);
    EXPECT_EQ(CountTextCharacters("\xE2\x82\xAC"), 1);
    EXPECT_EQ(CountTextCharacters("\xC3"), 1);
    // The sequence announces three bytes but breaks off at the x, so its two bytes count singly: 2
    // + 1 = 3.
    EXPECT_EQ(CountTextCharacters("\xE2\x82x"), 3);
    EXPECT_EQ(CountTextCharacters("\x80\x80"), 2);
}

TEST(CBem, TextBoxFollowsAlignmentHeightAndScale)
{
    CBem bem;
    bem.style.useOverrideText = 1;

    bem.style.textAlign = BEM_TA_TOP;
    // Empty text has no width but keeps the full height of 3, hanging down from a top anchor.
    ExpectBox(bem.GetTextBox(1.0), 0.0, 0.0, -3.0, 0.0);

    bem.texts[3] = "abcd";
    bem.style.textHeight = 3.5;
    bem.style.textAlign = BEM_TA_BASELINE | BEM_TA_CENTER;
    // Four characters are 4 * 0.65 * 3.5 = 9.1 wide, half on each side. A baseline anchor leaves a
    // fifth of the height below it, 0.7, and 2.8 above. The scale divides these sizes.
    ExpectBox(bem.GetTextBox(1.0), -4.55, 4.55, -0.7, 2.8);
    ExpectBox(bem.GetTextBox(2.0), -2.275, 2.275, -0.35, 1.4);

    bem.style.textAlign = BEM_TA_BOTTOM | BEM_TA_RIGHT;
    ExpectBox(bem.GetTextBox(1.0), -9.1, 0.0, 0.0, 3.5);

    // A mirrored scale keeps each interval ordered.
    bem.style.textAlign = BEM_TA_BOTTOM;
    ExpectBox(bem.GetTextBox(-1.0), -9.1, 0.0, -3.5, 0.0);
}

TEST(CBem, RotatedTextBoxTurnsAboutTheAnchorAndIgnoresTinyAngles)
{
    CBem bem;
    bem.style.useOverrideText = 1;
    bem.texts[3] = "ab";
    bem.style.textAlign = BEM_TA_BOTTOM;
    bem.style.textAngle = 1e-13;
    // The comparison is exact: below some small angle the box is returned without going through
    // sine and cosine, which would leave rounding errors.
    EXPECT_EQ(bem.GetRotatedTextBox(1.0), bem.GetTextBox(1.0));

    bem.style.textAngle = std::numbers::pi / 2.0;
    // A quarter turn takes (x, y) to (-y, x), so the 3.9 by 3 box extends 3 to the left and 3.9
    // up.
    ExpectBox(bem.GetRotatedTextBox(1.0), -3.0, 0.0, 0.0, 3.9);
}

TEST(CBem, InstalledMeasureReplacesThePerCharacterRule)
{
    // This measure counts bytes, 2 * 3 = 6, where the built-in rule sees one character, 0.65 * 3 =
    // 1.95.
    SetDimensionTextMeasure([](std::string_view text, double height) { return text.size() * height; });
    CBem bem;
    bem.style.useOverrideText = 1;
    bem.texts[3] = kDiameter;
    bem.style.textAlign = BEM_TA_BOTTOM;
    const BoundingBox2D measured = bem.GetTextBox(1.0);
    // Removed before the checks, since the second box needs the built-in rule and later tests
    // would otherwise inherit this one.
    SetDimensionTextMeasure(nullptr);
    ExpectBox(measured, 0.0, 6.0, 0.0, 3.0);
    ExpectBox(bem.GetTextBox(1.0), 0.0, 1.95, 0.0, 3.0);
}

TEST(CBem, TextCornersComeFromTheFirstTextItem)
{
    CBem bem;
    // Without a text item the result is a pair of unit vectors, so callers still get usable
    // directions.
    auto [w0, h0] = bem.ComputeDimensionTextCorners(1.0);
    EXPECT_EQ(w0, CVektor(1, 0, 0));
    EXPECT_EQ(h0, CVektor(0, 1, 0));

    SBemStyle s;
    s.itemType = BEM_ITEM_LINE;
    bem.items.push_back(std::make_unique<CBemGde>(s, CVertex(0, 0, 0), CVertex(5, 0, 0)));
    s.textAngle = std::numbers::pi / 2.0;
    // The style passed in still says line, yet the item built from texts is the one found as text.
    bem.items.push_back(std::make_unique<CBemGde>(s, CVertex(1, 1, 0), std::array<std::string, 4>{"10", "", "", ""}));
    auto [w, h] = bem.ComputeDimensionTextCorners(1.0);
    EXPECT_NEAR(w.x, 0.0, 1e-12);
    EXPECT_NEAR(w.y, 3.9, 1e-12);
    EXPECT_NEAR(h.x, -3.0, 1e-12);
    EXPECT_NEAR(h.y, 0.0, 1e-12);
}

TEST(CBem, BoundingBoxAddsTextBoxesAndGroupsAndSkipsTheRadiusCross)
{
    CBem bem;
    // No items means an empty box, not one at the origin.
    EXPECT_TRUE(bem.GetBoundingBox().IsEmpty());

    SBemStyle s;
    s.itemType = BEM_ITEM_LINE;
    bem.items.push_back(std::make_unique<CBemGde>(s, CVertex(0, 0, 0), CVertex(10, 0, 0)));
    s.itemType = BEM_ITEM_CROSS;
    bem.items.push_back(std::make_unique<CBemGde>(s, CVertex(50, 50, 0), CVertex(0, 0, 0)));
    s.textAlign = BEM_TA_BASELINE;
    bem.items.push_back(std::make_unique<CBemGde>(s, CVertex(2, 5, 0), std::array<std::string, 4>{"12", "", "", ""}));
    // Text box: x 2 .. 2 + 3.9, y 5 - 0.6 .. 5 + 2.4.
    ExpectBox(bem.GetBoundingBox(), 0.0, 51.0, -0.0, 51.0);

    // The cross at 50 reached to 51 before. Setting the kind alone leaves it out, so the decision
    // rests on the kind field and not on the class. The top is now the text's, 5 + 2.4 = 7.4.
    bem.kind = BEM_KIND_RADIUS;
    ExpectBox(bem.GetBoundingBox(), 0.0, 10.0, 0.0, 7.4);
}

TEST(CBem, CloneKeepsKindIdAndItemsAndRefusesKindZero)
{
    CBem base;
    EXPECT_EQ(base.Clone(), nullptr);
    CBemWinkel winkel;
    EXPECT_EQ(winkel.kind, BEM_KIND_WINKEL);
    EXPECT_EQ(winkel.Clone(), nullptr);

    CBemGuideText guide;
    guide.value = 4.0;
    guide.texts = {"a", "b", "c", "d"};
    guide.exportIndex = 17;
    guide.visible = false;
    SBemStyle s;
    s.itemType = BEM_ITEM_LINE;
    guide.items.push_back(std::make_unique<CBemGde>(s, CVertex(0, 0, 0), CVertex(1, 0, 0)));
    // Clone returns a raw pointer that the caller has to own. The id is carried over, so original
    // and copy share it, while the items are separate objects.
    std::unique_ptr<CBem> copy(guide.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsKindOf(KS_RUNTIME_CLASS(CBemGuideText)));
    EXPECT_EQ(copy->kind, BEM_KIND_GUIDE_TEXT);
    EXPECT_EQ(copy->id, guide.id);
    EXPECT_EQ(copy->value, 4.0);
    EXPECT_EQ(copy->texts, guide.texts);
    EXPECT_EQ(copy->exportIndex, 17);
    EXPECT_FALSE(copy->visible);
    ASSERT_EQ(copy->items.size(), 1u);
    EXPECT_NE(copy->items[0].get(), guide.items[0].get());
    EXPECT_EQ(copy->items[0]->p2, CVertex(1, 0, 0));

    // An unknown code clones nothing, whatever the class.
    guide.kind = 11;
    EXPECT_EQ(guide.Clone(), nullptr);
}

TEST(CBem, EveryKindIsCreatableByClassNameWithItsKindAndANewId)
{
    struct Case {
        const char* name;
        std::uint8_t kind;
    };
    const Case cases[] = {{"CBem", 0}, {"CBemWinkel", 0}, {"CBemGuideText", 5}, {"CBemGde", 7}};
    // Starting from 0 also requires the first id to be nonzero. Each id is compared with the one
    // just before it.
    int previousId = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CObject> obj(CRuntimeClass::CreateObject(c.name));
        const CBem* bem = KsDynamicDowncast<CBem>(obj.get());
        ASSERT_NE(bem, nullptr);
        EXPECT_EQ(bem->kind, c.kind);
        EXPECT_NE(bem->id, previousId);
        previousId = bem->id;
        EXPECT_EQ(bem->style, SBemStyle{});
        EXPECT_TRUE(bem->visible);
    }
}
