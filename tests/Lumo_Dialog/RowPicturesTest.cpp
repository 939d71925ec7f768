// The pictures of the grid's picture rows, drawn without a display: every
// image of every strip drawn, each its own, found in the picture cache, and
// the section outlines shaped as the rolled shapes are.

#include "tests/support/PictureChecks.h"
#include <gtest/gtest.h>

#include "Lumo_Dialog/api/CrossSectionPicture.h"
#include "Lumo_Dialog/api/ListPictures.h"
#include "Lumo_Dialog/api/RowPictures.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/PictureCache.h"
#include "Lumo_Basic/profiles/IsoColorSettings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace picturetest;

namespace {

// One image cut from its strip.
CImage2D Cut(const CImage2D& strip, int index, int width)
{
    CImage2D image(width, strip.GetHeight());
    for (int y = 0; y < strip.GetHeight(); ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, y, strip.GetPixel(index * width + x, y));
    return image;
}

} // namespace

TEST(RowPictures, EveryImageIsDrawnAndDiffersFromTheOthersOfItsStrip)
{
    RegisterRowPictures();
    std::vector<std::pair<uint32_t, CImage2D>> all;
    for (uint32_t id : RowPictureIds()) {
        SCOPED_TRACE(id);
        const CImage2D* strip = GetCachedPngBitmap(id);
        ASSERT_NE(strip, nullptr);
        const int width = RowPictureImageWidth(id);
        ASSERT_GT(width, 0);
        ASSERT_EQ(strip->GetWidth(), width * RowPictureCount(id));
        std::vector<CImage2D> images;
        for (int i = 0; i < RowPictureCount(id); ++i) {
            images.push_back(Cut(*strip, i, width));
            const int inked = CountInked(images.back());
            const int area = width * strip->GetHeight();
            EXPECT_GT(inked, area / 12) << "image " << i << " is all but empty";
            EXPECT_LT(inked, area * 9 / 10) << "image " << i << " fills its cell";
        }
        for (size_t i = 0; i < images.size(); ++i)
            for (size_t j = i + 1; j < images.size(); ++j)
                EXPECT_GT(CountDiffering(images[i], images[j]), width / 2) << i << " looks like " << j;
        all.emplace_back(id, DrawRowPictureStrip(id));
    }
    // The bottom skews are the top ones upside down, not the same pictures.
    const CImage2D* top = GetCachedPngBitmap(kPicTopSkews);
    const CImage2D* bottom = GetCachedPngBitmap(kPicBottomSkews);
    EXPECT_GT(CountDiffering(Cut(*top, 1, 48), Cut(*bottom, 1, 48)), 20);
    EXPECT_GT(CountDiffering(Cut(*top, 0, 48), Cut(*bottom, 0, 48)), 20) << "the top half framed, or the bottom one";
    EXPECT_EQ(GetCachedPngBitmap(12345), nullptr);
    EXPECT_EQ(RowPictureImageWidth(12345), 0);
    EXPECT_FALSE(DrawRowPictureStrip(12345).IsValid());

    // UPDATE_GOLDENS=1 leaves the strips, each pixel tripled, to look at.
    if (std::getenv("UPDATE_GOLDENS")) {
        int height = 0, widest = 0;
        for (const auto& [id, strip] : all) {
            height += strip.GetHeight() * 3 + 6;
            widest = std::max(widest, strip.GetWidth() * 3);
        }
        CImage2D sheet(widest, height);
        sheet.Clear(0xFFFFFFFF);
        int y0 = 0;
        for (const auto& [id, strip] : all) {
            for (int y = 0; y < strip.GetHeight() * 3; ++y)
                for (int x = 0; x < strip.GetWidth() * 3; ++x) {
                    const ARGB p = strip.GetPixel(x / 3, y / 3);
                    if (AlphaOf(p) > 0)
                        sheet.SetPixel(x, y0 + y, p);
                }
            y0 += strip.GetHeight() * 3 + 6;
        }
        sheet.SavePng(std::filesystem::temp_directory_path() / "row_pictures.png");
    }
}

TEST(CrossSectionPicture, OutlinesHaveTheRolledProportions)
{
    const SRectF box{0, 0, 100, 100};
    struct SCase {
        ESectionShape shape;
        float widthToHeight; // of the outline's bounds
        bool cornerOnTop;    // the top is one point on the axis, not a flat side
    } const cases[] = {
        {ESectionShape::Circle, 1.0f, false},   {ESectionShape::Oval, 2.0f, false},
        {ESectionShape::Lens, 1.67f, false},     {ESectionShape::Square, 1.0f, true},
        {ESectionShape::SquareFlat, 1.0f, false}, {ESectionShape::Rectangle, 1.67f, false},
        {ESectionShape::Rhomb, 1.67f, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        const std::vector<SPointF> points = CrossSectionOutline(c.shape, box);
        ASSERT_GT(points.size(), 8u);
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const SPointF& p : points) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        EXPECT_NEAR((x1 - x0) / (y1 - y0), c.widthToHeight, 0.08f);
        EXPECT_NEAR(std::max(x1 - x0, y1 - y0), 100.0f, 0.5f) << "fitted into the box";
        EXPECT_NEAR((x0 + x1) / 2, 50.0f, 0.5f);
        EXPECT_NEAR((y0 + y1) / 2, 50.0f, 0.5f);
        // How wide the outline is one twentieth below its top.
        float left = 1e9f, right = -1e9f;
        for (const SPointF& p : points)
            if (p.y <= y0 + (y1 - y0) / 20) {
                left = std::min(left, p.x);
                right = std::max(right, p.x);
            }
        if (c.cornerOnTop) {
            EXPECT_LT(right - left, (x1 - x0) * 0.25f);
        } else if (c.shape == ESectionShape::SquareFlat || c.shape == ESectionShape::Rectangle) {
            EXPECT_GT(right - left, (x1 - x0) * 0.5f);
        }
    }
    EXPECT_TRUE(CrossSectionOutline(ESectionShape::Unknown, box).empty());
}

TEST(CrossSectionPicture, SkewsFormOnlyTheirHalf)
{
    const SRectF box{0, 0, 200, 135}; // the framing's own proportions
    const auto extent = [&](ESectionSkew skew, bool bottom) {
        float y0 = 1e9f, y1 = -1e9f;
        for (const SPointF& p : SkewedSectionOutline(skew, bottom, box)) {
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        return std::pair{y0, y1};
    };
    const auto plain = extent(ESectionSkew::None, false);
    const auto plainBottom = extent(ESectionSkew::None, true);
    // The formed half fills most of the box, touching its edge.
    EXPECT_NEAR(SkewedSectionPartingY(false, box), 100.0f, 3.0f);
    EXPECT_NEAR(SkewedSectionPartingY(true, box), 35.0f, 3.0f);
    EXPECT_NEAR(plain.first, 0.0f, 2.0f);
    EXPECT_NEAR(plainBottom.second, 135.0f, 2.0f);
    for (ESectionSkew skew : {ESectionSkew::Flat, ESectionSkew::Spheric, ESectionSkew::Nose, ESectionSkew::Disc}) {
        SCOPED_TRACE(static_cast<int>(skew));
        const auto top = extent(skew, false);
        EXPECT_GT(top.first, plain.first + 2.0f) << "the top is lower than the plain corner";
        EXPECT_NEAR(top.second, plain.second, 0.01f) << "the bottom stays";
        const auto bottom = extent(skew, true);
        EXPECT_NEAR(bottom.first, plainBottom.first, 0.01f);
        EXPECT_LT(bottom.second, plainBottom.second - 2.0f);
    }
}

// The symmetry pictures fill exactly the quadrants their case models: 1 upper
// left, 2 upper right, 4 lower right, 8 lower left, as the mass distribution
// and the export read the mask (9 the side x <= 0, the left half).
TEST(RowPictures, SymmetryCasesFillTheirModelledQuadrants)
{
    const CImage2D strip = DrawRowPictureStrip(kPicSymmetryCases);
    const int width = RowPictureImageWidth(kPicSymmetryCases);
    ASSERT_EQ(RowPictureCount(kPicSymmetryCases), 9);
    const auto filled = [](ARGB p) { return BlueOf(p) > RedOf(p) + 40; };
    constexpr struct {
        int bit;
        int dx, dy; // from the cell's centre
    } kCorners[] = {{1, -5, -5}, {2, 5, -5}, {4, 5, 5}, {8, -5, 5}};
    for (int i = 0; i < RowPictureCount(kPicSymmetryCases); ++i) {
        const int mask = kSymmetryStripMasks[i];
        SCOPED_TRACE(mask);
        for (const auto& c : kCorners) {
            const ARGB p = strip.GetPixel(i * width + width / 2 + c.dx, strip.GetHeight() / 2 + c.dy);
            EXPECT_EQ(filled(p), (mask & c.bit) != 0) << "quadrant " << c.bit;
        }
    }
}

// Every quantity the iso-colour list offers has its own picture, in the
// list's order; the sign variants of the radius modes are shown as their
// family and have none.
TEST(RowPictures, IsoModesHaveTheirPicturesInListOrder)
{
    IsoModeTable table;
    MergeIsoModeTables(table);
    int position = 0;
    for (const auto& [mode, info] : table) {
        SCOPED_TRACE(mode);
        const bool signVariant = mode == 5 || mode == 6 || mode == 8 || mode == 9 || mode == 11 || mode == 12;
        EXPECT_EQ(IsoModePictureIndex(mode), signVariant ? -1 : position);
        position += signVariant ? 0 : 1;
    }
    EXPECT_EQ(RowPictureCount(kPicIsoModes), position);
    EXPECT_EQ(IsoModePictureIndex(0), -1);
    EXPECT_EQ(IsoModePictureIndex(99), -1);
    EXPECT_EQ(RowPictureCount(kPicMassDisMethods), kMassDisMethodCount);
}
