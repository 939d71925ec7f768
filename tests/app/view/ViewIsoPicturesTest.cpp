// The plan's product bodies in every iso mode (the surface quantities and
// the rolling quantities along the passes), rendered off-screen at 160 x 120
// and laid side by side into one picture that is compared with the stored
// one.

#include "support/ProjectView.h"
#include "support/StoredPicture.h"

#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "geometry/surfaces/CSurface.h"
#include "render/IsoColors.h"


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
            PasteTile(actual, tile, int(i % kColumns) * kTileW, int(i / kColumns) * kTileH);
        }
        ExpectLikeStoredPicture(actual, name);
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

// The diagram and the drawing sheet of a new project, exported as a
// picture each, side by side.
TEST_F(ProjectViewFixture, TheDiagramAndTheSheetExportLikeTheStoredPictures)
{
    ASSERT_TRUE(WaitForPlanCurves());
    constexpr int kW = 320, kH = 240;
    CImage2D actual(2 * kW, kH);
    int x = 0;
    for (int page : {20351, 20358}) {
        SCOPED_TRACE(page);
        view->OnCommand(page);
        CImage2D image(1, 1);
        ASSERT_TRUE(view->RenderToImage(image, kW, kH));
        PasteTile(actual, image, x, 0);
        x += kW;
    }
    ExpectLikeStoredPicture(actual, "diagram_and_sheet");
}

} // namespace
