// The explorer's own pictures: each one drawn, each one its own, and every
// picture an entry of a real tree asks for found in the picture cache.

#include "tests/support/PictureChecks.h"
#include "tests/app/explorer/ExplorerTestSupport.h"

#include "app/explorer/CEntryImageCache.h"
#include "app/explorer/ExplorerPictures.h"
#include "platform/gfx2d/PictureCache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace explorertest;

using namespace picturetest;

namespace {

TEST(ExplorerPictures, EachPictureIsDrawnAndDiffersFromEveryOther)
{
    const std::vector<std::int32_t>& ids = ExplorerPictureIds();
    ASSERT_GE(ids.size(), 70u);
    std::vector<CImage2D> pictures;
    for (std::int32_t id : ids) {
        pictures.push_back(DrawExplorerPicture(id, 25));
        ASSERT_TRUE(pictures.back().IsValid()) << id;
        // Something a reader can see, but not a filled square.
        const int inked = CountInked(pictures.back());
        EXPECT_GT(inked, 25 * 25 / 10) << id;
        EXPECT_LT(inked, 25 * 25) << id;
    }
    for (size_t i = 0; i < ids.size(); ++i)
        for (size_t j = i + 1; j < ids.size(); ++j)
            EXPECT_GT(CountDiffering(pictures[i], pictures[j]), 12) << ids[i] << " looks like " << ids[j];

    // A finer screen gets a finer drawing of the same picture.
    CImage2D fine = DrawExplorerPicture(954, 50);
    EXPECT_EQ(fine.GetWidth(), 50);
    EXPECT_GT(CountInked(fine), 3 * CountInked(DrawExplorerPicture(954, 25)));
    EXPECT_FALSE(DrawExplorerPicture(12345, 25).IsValid());
    EXPECT_FALSE(DrawExplorerPicture(954, 0).IsValid());

    // UPDATE_GOLDENS=1 leaves a sheet of all pictures to look at.
    if (std::getenv("UPDATE_GOLDENS")) {
        const int columns = 12, cell = 54;
        CImage2D sheet(columns * cell, static_cast<int>((ids.size() + columns - 1) / columns) * cell);
        sheet.Clear(0xFFFFFFFF);
        for (size_t i = 0; i < ids.size(); ++i) {
            // As the tree shows them, each pixel doubled.
            const CImage2D& small = pictures[i];
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 50; ++x)
                    if (AlphaOf(small.GetPixel(x / 2, y / 2)) > 0)
                        sheet.SetPixel(static_cast<int>(i % columns) * cell + x, static_cast<int>(i / columns) * cell + y,
                                       small.GetPixel(x / 2, y / 2));
        }
        sheet.SavePng(std::filesystem::temp_directory_path() / "explorer_pictures.png");
    }
}

// A profile's symmetry picture shows the quadrants its mask models as the
// grid's symmetry list does: 1006 is mask 9, the left half (x <= 0).
TEST(ExplorerPictures, SymmetryPicturesFillTheModelledSide)
{
    const auto filled = [](ARGB p) { return BlueOf(p) > RedOf(p) + 40; };
    const CImage2D leftHalf = DrawExplorerPicture(1006, 25);
    EXPECT_TRUE(filled(leftHalf.GetPixel(8, 8)));
    EXPECT_TRUE(filled(leftHalf.GetPixel(8, 17)));
    EXPECT_FALSE(filled(leftHalf.GetPixel(17, 8)));
    EXPECT_FALSE(filled(leftHalf.GetPixel(17, 17)));
    const CImage2D upperLeft = DrawExplorerPicture(1008, 25);
    EXPECT_TRUE(filled(upperLeft.GetPixel(8, 8)));
    EXPECT_FALSE(filled(upperLeft.GetPixel(17, 8)));
}

// Every row of a project with curves, a plan and geometry, and of both fixed
// folders, finds its picture and its state pictures.
using ExplorerPicturesOfEntries = ExplorerProjectTest;

TEST_F(ExplorerPicturesOfEntries, EveryEntryFindsItsPictures)
{
    pane->AddDefaultEntries();
    p1->SetVisible(false);
    int checked = 0;
    for (CProjectExplorerEntry* entry : pane->ListEntries()) {
        SCOPED_TRACE(entry->GetText());
        ASSERT_GT(entry->GetImage(), 0);
        EXPECT_NE(GetCachedPngBitmap(static_cast<unsigned>(entry->GetImage())), nullptr) << entry->GetImage();
        for (std::int32_t state : entry->GetStateImages())
            EXPECT_NE(GetCachedPngBitmap(static_cast<unsigned>(state)), nullptr) << state;
        ++checked;
    }
    EXPECT_GT(checked, 30);
    EXPECT_EQ(GeoItem(p1)->GetStateImages(), std::vector<std::int32_t>{PIC_HIDDEN});
}

} // namespace

// A picture keeps the index it got first; a number without a picture gets
// none and is not remembered, so it gets one once the picture exists.
TEST(EntryImageCache, IndicesFollowFirstRequestsAndSkipMissingPictures)
{
    RegisterDrawnPicture(99101, [] { return CImage2D(4, 4); });
    RegisterDrawnPicture(99102, [] { return CImage2D(4, 4); });
    CEntryImageCache cache;
    EXPECT_EQ(cache.GetImageIndex(99102), 0);
    EXPECT_EQ(cache.GetImageIndex(99101), 1);
    EXPECT_EQ(cache.GetImageIndex(99102), 0);
    EXPECT_EQ(cache.GetImageIndex(99103), -1);
    EXPECT_EQ(cache.GetImage(-1), nullptr);
    EXPECT_EQ(cache.GetImage(2), nullptr);
    ASSERT_NE(cache.GetImage(1), nullptr);
    EXPECT_EQ(cache.GetImage(1)->GetWidth(), 4);

    RegisterDrawnPicture(99103, [] { return CImage2D(4, 4); });
    EXPECT_EQ(cache.GetImageIndex(99103), 2);
}
