/*
 * Exercises the pen, font and brush cache, the mapping of a font face to a list of families, and
 * the shortening of text to a pixel width. The cache tests compare returned pointers, since
 * sharing is part of the contract: equal keys must give the same object, and a changed key field
 * another one. The tests that shorten text measure with a small image's graphics context, so they
 * derive their limits from the measured width instead of fixed pixel counts.
 */
#include "platform/gfx2d/CFont2D.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CImage2D.h"
#include "platform/gfx2d/ResourceCache.h"

#include <gtest/gtest.h>

TEST(ResourceCache, PensFollowTheLineTypeTable)
{
    // Type 99 is not in the table and has to fall back to the thin solid pen of type 0.
    struct SCase {
        unsigned type;
        float width;
        EDashStyle dash;
    } cases[] = {
        {0, 0.175f, EDashStyle::Solid},  {1, 0.175f, EDashStyle::Solid},   {2, 0.35f, EDashStyle::Solid},
        {3, 1.5f, EDashStyle::Solid},    {4, 2.0f, EDashStyle::Solid},     {5, 4.0f, EDashStyle::Solid},
        {6, 0.175f, EDashStyle::Dash},   {7, 0.35f, EDashStyle::Dash},     {8, 0.175f, EDashStyle::Dot},
        {9, 0.35f, EDashStyle::Dot},     {10, 0.175f, EDashStyle::DashDot}, {11, 0.35f, EDashStyle::DashDot},
        {99, 0.175f, EDashStyle::Solid},
    };
    for (const SCase& c : cases) {
        const CPen2D* pen = GetCachedGdiplusPen(0xFF102030, c.type, 0);
        EXPECT_FLOAT_EQ(pen->width, c.width) << c.type;
        EXPECT_EQ(pen->dash, c.dash) << c.type;
        EXPECT_EQ(pen->startCap, ELineCap::Round);
        EXPECT_EQ(pen->join, ELineJoin::Bevel);
        EXPECT_EQ(pen, GetCachedGdiplusPen(0xFF102030, c.type, 0)) << "one pen per key";
    }
    // Colour and type are the same in these calls, so the third argument must be part of the key:
    // 3 puts arrows at both ends, while 2 leaves the start round.
    const CPen2D* arrows = GetCachedGdiplusPen(0xFF000000, 1, 3);
    EXPECT_EQ(arrows->startCap, ELineCap::ArrowAnchor);
    EXPECT_EQ(arrows->endCap, ELineCap::ArrowAnchor);
    EXPECT_EQ(GetCachedGdiplusPen(0xFF000000, 1, 2)->startCap, ELineCap::Round);
    EXPECT_NE(GetCachedGdiplusPen(0xFF000000, 1, 2), arrows);
}

TEST(ResourceCache, FontsAndBrushesAreSharedPerKey)
{
    const CFont2D* font = GetCachedGdiplusFont("Segoe UI", 16.0f, 0);
    EXPECT_EQ(font, GetCachedGdiplusFont("Segoe UI", 16.0f, 0));
    // A size of -1 keeps the font's own size, here 16, and a style of -1 keeps its style. With
    // both at -1 the key is unchanged, so the very same font comes back.
    const CFont2D* bold = GetCachedFontVariant(*font, -1.0f, FONT_STYLE_BOLD);
    EXPECT_EQ(bold->family, "Segoe UI");
    EXPECT_EQ(bold->size, 16.0f);
    EXPECT_EQ(bold->style, FONT_STYLE_BOLD);
    EXPECT_EQ(GetCachedFontVariant(*bold, 20.0f, -1)->style, FONT_STYLE_BOLD);
    EXPECT_EQ(GetCachedFontVariant(*bold, -1.0f, -1), bold);
    EXPECT_EQ(GetCachedSolidBrush(0xFF87CEEB), GetCachedSolidBrush(0xFF87CEEB));
    EXPECT_EQ(GetCachedSolidBrush(0xFF87CEEB)->color, 0xFF87CEEBu);
}

TEST(ResourceCache, FacesMapToInstalledTwins)
{
    // rfind with position 0 can match at the start alone, so this reads "begins with". The comma
    // pins the whole family name.
    EXPECT_EQ(CFont2D{"Arial"}.InstalledFamilies().rfind("Liberation Sans,", 0), 0u);
    EXPECT_EQ(CFont2D{"times new roman"}.InstalledFamilies().rfind("Liberation Serif,", 0), 0u);
    EXPECT_EQ(CFont2D{"SimSun"}.InstalledFamilies().rfind("WenQuanYi Zen Hei,", 0), 0u);
    // An unknown face stays first, and a comma in it cannot add families.
    EXPECT_EQ(CFont2D{"My,Face"}.InstalledFamilies().rfind("My Face,", 0), 0u);
    EXPECT_NE(CFont2D{""}.InstalledFamilies().find("WenQuanYi"), std::string::npos);
}

TEST(ResourceCache, EllipsizeShortensToTheWidth)
{
    CImage2D image(10, 10);
    CGraphics2D g(image);
    const CFont2D font{"Arial", 16.0f, 0};
    EXPECT_EQ(EllipsizeStringToWidth(g, "", 0, font), "");
    EXPECT_EQ(EllipsizeStringToWidth(g, "short", 1000, font), "short");
    const std::string name = "Finished product (cold): 1234.5 cm\u00b3";
    const int full = static_cast<int>(g.MeasureString(name, font).w);
    // Half the measured width forces a cut, whatever fonts are installed.
    const std::string cut = EllipsizeStringToWidth(g, name, full / 2, font);
    EXPECT_LE(g.MeasureString(cut, font).w, full / 2);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    EXPECT_EQ(name.rfind(cut.substr(0, cut.size() - 3), 0), 0u) << "a prefix of the text";
    // One more character would not fit.
    const std::string longer = name.substr(0, cut.size() - 3 + 1) + "...";
    EXPECT_GT(g.MeasureString(longer, font).w, full / 2);
    // One pixel is too narrow even for the dots, yet the first character is kept, so a result may
    // exceed the limit. In UTF-8 that character takes two bytes, and a cut between them would
    // leave invalid text.
    EXPECT_EQ(EllipsizeStringToWidth(g, "\u00e4bcdef", 1, font), "\u00e4...") << "whole characters only";
    const std::string huge(100000, 'x');
    EXPECT_LE(g.MeasureString(EllipsizeStringToWidth(g, huge, 200, font), font).w, 200.0f);
}
