// The plan's product bodies in every iso mode (the surface quantities and
// the rolling quantities along the passes), rendered off-screen at 160 x 120
// and laid side by side into one picture that is compared with the stored
// one.

#include "support/ProjectView.h"

#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "geometry/surfaces/CSurface.h"
#include "render/IsoColors.h"

#include <cstdlib>
#include <filesystem>

using namespace viewtest;

namespace {

constexpr int kTileW = 160;
constexpr int kTileH = 120;
constexpr int kColumns = 6;

class IsoPictures : public ProjectViewFixture {
protected:
    void SetUp() override
    {
        saved = GetIsoColorSettings();
        // The modes with their default limits, as the program starts; the
        // legend along the left edge of a window of the tile's size.
        ResetIsoColorSettings(GetIsoColorSettings());
        GetIsoColorSettings().placement = 0;
        host.width = kTileW;
        host.height = kTileH;
        ProjectViewFixture::SetUp();
    }
    void TearDown() override
    {
        GetIsoColorSettings() = saved;
        ProjectViewFixture::TearDown();
    }

    // The page in iso mode `mode` once the idle work has given every shown
    // surface its values.
    CImage2D Render(int mode)
    {
        GetIsoColorSettings().isoMode = mode;
        view->ApplyIsoRamp();
        CImage2D image(1, 1);
        // A surface per round of idle work, until a picture shows all of them.
        for (int round = 0; round < 8; ++round) {
            EXPECT_TRUE(view->RenderToImage(image, kTileW, kTileH));
            CGeo* shown = view->GetDisplayedGeometry();
            if (!shown || !shown->FindIf([mode](const CGeo* e) {
                    const auto* surface = dynamic_cast<const CSurface*>(e);
                    return surface && surface->CanShowIsoValues(mode);
                }))
                break;
            DrainUIThreadTasks();
        }
        if (CGeo* shown = view->GetDisplayedGeometry())
            shown->FindIf([mode](const CGeo* e) {
                const auto* surface = dynamic_cast<const CSurface*>(e);
                if (surface && surface->GetIdent() != 0) {
                    EXPECT_FALSE(surface->CanShowIsoValues(mode)) << "every product body has its values";
                }
                return false;
            });
        return image;
    }

    // All tiles of the modes into one picture, compared with the stored one.
    void ExpectLikeStored(const std::vector<int>& modes, const std::string& name)
    {
        const int rows = (int(modes.size()) + kColumns - 1) / kColumns;
        CImage2D actual(kColumns * kTileW, rows * kTileH);
        for (size_t i = 0; i < modes.size(); ++i) {
            SCOPED_TRACE(modes[i]);
            const CImage2D tile = Render(modes[i]);
            ASSERT_EQ(tile.GetWidth(), kTileW);
            const int x0 = int(i % kColumns) * kTileW, y0 = int(i / kColumns) * kTileH;
            for (int y = 0; y < kTileH; ++y)
                for (int x = 0; x < kTileW; ++x)
                    actual.SetPixel(x0 + x, y0 + y, tile.GetPixel(x, y) | 0xFF000000u);
        }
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
        if (differing > allowed)
            actual.SavePng(std::filesystem::temp_directory_path() / (name + ".actual.png"));
        EXPECT_LE(differing, allowed) << "actual picture in " << std::filesystem::temp_directory_path();
    }

    IsoColorSettings saved;
};

TEST_F(IsoPictures, ThePlansProductsInEveryMode)
{
    view->OnCommand(20354); // the plan page
    view->OnCommand(CMD_STYLE_ISOLINES);
    ASSERT_TRUE(view->GetDisplayFlags() & DISPLAY_ISOLINES);
    // The worker may rebuild the bodies meanwhile: held here, the plan lock
    // keeps the same bodies for all tiles.
    CPlanLockGuard lock(*doc);
    std::vector<int> modes;
    for (const auto& [mode, row] : GetIsoModeTable())
        modes.push_back(mode);
    ASSERT_EQ(modes.size(), 30u);
    ExpectLikeStored(modes, "iso_plan_modes");
}

} // namespace
