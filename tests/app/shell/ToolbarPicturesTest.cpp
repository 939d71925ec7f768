// The toolbar pictures: every button of every toolbar has one, each is drawn
// and each is its own; a dense screen gets a finer drawing.

#include "tests/support/PictureChecks.h"
#include "app/shell/ToolbarPictures.h"
#include "app/shell/ToolbarResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

using namespace picturetest;

namespace {

std::vector<const SToolbarResource*> AllToolbars()
{
    std::vector<const SToolbarResource*> bars;
    for (const SToolbarResource& bar : GetFrameToolbars())
        bars.push_back(&bar);
    for (const SToolbarResource& bar : GetPageToolbars())
        bars.push_back(&bar);
    for (int id : {480, 475, 471, 472})
        bars.push_back(FindToolbarResource(id));
    return bars;
}

// Saves all pictures, each pixel doubled, for a reader to look at.
void SaveSheet(const std::vector<int>& commands, const std::vector<CImage2D>& pictures)
{
    const int columns = 12, cell = 40;
    CImage2D sheet(columns * cell, static_cast<int>((commands.size() + columns - 1) / columns) * cell);
    sheet.Clear(0xFFF0F0F0);
    for (size_t i = 0; i < commands.size(); ++i)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const ARGB p = pictures[i].GetPixel(x / 2, y / 2);
                if (AlphaOf(p) > 0)
                    sheet.SetPixel(static_cast<int>(i % columns) * cell + 4 + x,
                                   static_cast<int>(i / columns) * cell + 4 + y, p);
            }
    sheet.SavePng(std::filesystem::temp_directory_path() / "toolbar_pictures.png");
}

TEST(ToolbarPictures, EveryButtonHasADrawnPictureOfItsOwn)
{
    std::set<int> buttons;
    for (const SToolbarResource* bar : AllToolbars()) {
        ASSERT_NE(bar, nullptr);
        for (const SToolButton& b : bar->buttons)
            if (b.kind != EToolButton::Separator && b.kind != EToolButton::Slider) {
                EXPECT_TRUE(HasToolPicture(b.command)) << bar->id << " button " << b.command << " " << b.label;
                buttons.insert(b.command);
            }
    }
    const std::vector<int>& commands = ToolPictureCommands();
    EXPECT_EQ(std::set<int>(commands.begin(), commands.end()), buttons) << "no picture without a button";

    std::vector<CImage2D> pictures;
    for (int command : commands) {
        pictures.push_back(DrawToolPicture(command, 16));
        ASSERT_TRUE(pictures.back().IsValid()) << command;
        // Something a reader can see, but not a filled square.
        const int inked = CountInked(pictures.back());
        EXPECT_GT(inked, 16 * 16 / 8) << command;
        EXPECT_LT(inked, 16 * 16) << command;
    }
    // The two export-profile buttons do the same on two pages and look alike.
    const std::set<std::pair<int, int>> alike{{2495, 33184}};
    for (size_t i = 0; i < commands.size(); ++i)
        for (size_t j = i + 1; j < commands.size(); ++j)
            if (!alike.count({commands[i], commands[j]})) {
                EXPECT_GT(CountDiffering(pictures[i], pictures[j]), 8)
                    << commands[i] << " looks like " << commands[j];
            }

    // The mode button's four quantity modes: each its own, the first the
    // button's picture before any curve is derived.
    for (int mode = 1; mode <= 4; ++mode) {
        pictures.push_back(DrawMassDisModePicture(mode, 16));
        EXPECT_GT(CountInked(pictures.back()), 16 * 16 / 8) << "mode " << mode;
        for (int other = 1; other < mode; ++other)
            EXPECT_GT(CountDiffering(pictures.back(), pictures[pictures.size() - 1 - (mode - other)]), 8)
                << "mode " << mode << " looks like mode " << other;
    }
    EXPECT_EQ(CountDiffering(DrawMassDisModePicture(1, 16), DrawToolPicture(20626, 16)), 0);
    EXPECT_EQ(CountDiffering(DrawMassDisModePicture(7, 16), DrawToolPicture(20626, 16)), 0) << "unknown as 1";
    ASSERT_NE(GetMassDisModePicture(3, 16), nullptr);
    EXPECT_NE(GetMassDisModePicture(3, 16), GetMassDisModePicture(4, 16));

    if (std::getenv("UPDATE_GOLDENS")) {
        std::vector<int> shown = commands;
        for (int mode = 1; mode <= 4; ++mode)
            shown.push_back(-mode);
        SaveSheet(shown, pictures);
    }
}

TEST(ToolbarPictures, DenseScreensGetFinerDrawingsFromTheCache)
{
    const CImage2D fine = DrawToolPicture(20350, 32);
    EXPECT_EQ(fine.GetWidth(), 32);
    EXPECT_GT(CountInked(fine), 3 * CountInked(DrawToolPicture(20350, 16)));
    EXPECT_FALSE(DrawToolPicture(12345, 16).IsValid());
    EXPECT_FALSE(DrawToolPicture(20350, 0).IsValid());

    // Each size has its own cache entry, and an earlier size stays valid.
    const CImage2D* small = GetToolPicture(20501, 16);
    const CImage2D* large = GetToolPicture(20501, 24);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(small->GetWidth(), 16);
    EXPECT_EQ(large->GetWidth(), 24);
    EXPECT_EQ(GetToolPicture(20501, 16), small);
    EXPECT_NE(ToolPictureId(20501, 16), ToolPictureId(20502, 16));
    EXPECT_EQ(GetToolPicture(12345, 16), nullptr);
    EXPECT_EQ(ToolPictureId(20501, 0), 0u);
}

} // namespace
