#pragma once
// Compares a rendered picture with the stored one under tests/fixtures/app/view:
// ±3 per channel, at most one pixel in 200 differing; a differing picture is
// saved beside the temporary files, UPDATE_GOLDENS=1 stores it instead.

#include "platform/gfx2d/CImage2D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace viewtest {

inline void ExpectLikeStoredPicture(const CImage2D& actual, const std::string& name)
{
    const std::filesystem::path golden = std::filesystem::path(KESTROVA_FIXTURES) / "app/view" / (name + ".png");
    if (std::getenv("UPDATE_GOLDENS")) {
        ASSERT_TRUE(actual.SavePng(golden));
        GTEST_SKIP() << "stored " << golden;
    }
    const CImage2D stored = CImage2D::LoadPng(golden);
    ASSERT_TRUE(stored.IsValid()) << golden << " (UPDATE_GOLDENS=1 writes it)";
    ASSERT_EQ(stored.GetWidth(), actual.GetWidth());
    ASSERT_EQ(stored.GetHeight(), actual.GetHeight());
    int differing = 0;
    for (int y = 0; y < actual.GetHeight(); ++y)
        for (int x = 0; x < actual.GetWidth(); ++x) {
            const ARGB p = actual.GetPixel(x, y), q = stored.GetPixel(x, y);
            for (int shift : {0, 8, 16})
                if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 3) {
                    ++differing;
                    break;
                }
        }
    const int allowed = actual.GetWidth() * actual.GetHeight() / 200;
    const std::filesystem::path saved = std::filesystem::temp_directory_path() / (name + ".actual.png");
    if (differing > allowed)
        actual.SavePng(saved);
    EXPECT_LE(differing, allowed) << "actual picture in " << saved;
}

// Copies `tile` into `into` with its top left corner at (x0, y0), opaque.
inline void PasteTile(CImage2D& into, const CImage2D& tile, int x0, int y0)
{
    for (int y = 0; y < tile.GetHeight(); ++y)
        for (int x = 0; x < tile.GetWidth(); ++x)
            into.SetPixel(x0 + x, y0 + y, tile.GetPixel(x, y) | 0xFF000000u);
}

} // namespace viewtest
