// Marks over the pages, checked on the colours of the frame: the cold/warm
// badge of the sketch page, the flag at the plan's selected pass, and the
// spine line's points, lines and sketch on the CAD page.

#include "support/ProjectView.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "geometry/core/CVertexArray.h"

#include <algorithm>
#include <cmath>

using namespace viewtest;

namespace {

class ViewMarks : public ProjectViewFixture {
protected:
    void TearDown() override
    {
        GetGlobalSettings().coldWarm = savedColdWarm;
        ProjectViewFixture::TearDown();
    }
    // The run of `color` in row y that ends at the right edge (a pixel of
    // slack): its length, 0 when the row ends otherwise.
    int RunAtRightEdge(int y, ARGB color) const
    {
        int x = host.width - 1;
        while (x > host.width - 4 && PixelAt(x, y) != color)
            --x;
        int run = 0;
        for (; x >= 0 && PixelAt(x, y) == color; --x)
            ++run;
        return run;
    }
    uint8_t savedColdWarm = GetGlobalSettings().coldWarm;
};

TEST_F(ViewMarks, TheSketchPageShowsTheColdOrWarmBadgeInItsColour)
{
    view->OnCommand(20353);
    ASSERT_EQ(view->GetViewMode(), VIEWMODE_DIGITIZE);
    const struct {
        uint8_t coldWarm;
        ARGB color;
    } cases[] = {{1, 0xFF87CEEBu}, {0, 0xFFFFC864u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.coldWarm));
        GetGlobalSettings().coldWarm = c.coldWarm;
        ASSERT_TRUE(Frame());
        // Above the lower-case letters the badge's own colour shows, across
        // the text's width and up to the right edge.
        int longest = 0;
        for (int y = 1; y < 24; ++y)
            longest = std::max(longest, RunAtRightEdge(y, c.color));
        EXPECT_GT(longest, 20);
        EXPECT_NE(PixelAt(host.width / 2, 8), c.color);
    }
}

TEST_F(ViewMarks, TheFlagMarksTheSelectedPassAndFollowsTheSelection)
{
    view->OnCommand(20354);
    ASSERT_TRUE(view->Is3DState());
    CPlanLockGuard lock(*doc); // the worker keeps the plan as it is
    CKaliberplan* plan = doc->GetPlan();
    ASSERT_NE(plan, nullptr);
    for (int p = 0; p <= plan->lastProduct; ++p)
        for (int q = 0; plan->GetProduct(p) && q < plan->GetProduct(p)->GetCount(); ++q)
            if (plan->GetPosition(p, q) && plan->GetPosition(p, q)->GetSection())
                plan->GetPosition(p, q)->GetSection()->selected = false;
    ASSERT_TRUE(Frame());
    const std::vector<uint8_t> plain = pixels;
    // The white pixels the flag adds, with their extent.
    const auto flag = [&]() {
        struct {
            int count = 0, left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
        } box;
        for (int y = 0; y < host.height; ++y)
            for (int x = 0; x < host.width; ++x) {
                const size_t i = (size_t(y) * host.width + x) * 4;
                if (PixelAt(x, y) == 0xFFFFFFFFu && (plain[i] != 0xFF || plain[i + 1] != 0xFF || plain[i + 2] != 0xFF)) {
                    ++box.count;
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
            }
        return box;
    };
    ASSERT_GE(plan->lastProduct, 1);
    ASSERT_GE(plan->GetFinishedProduct()->GetCount(), 2);
    ASSERT_TRUE(plan->SelectPosition(plan->lastProduct, 0));
    ASSERT_TRUE(Frame());
    const auto first = flag();
    // A white tag 40 x 23 pixels, less its outline and the number.
    EXPECT_GT(first.count, 400);
    EXPECT_NEAR(first.right - first.left, 38, 3);
    EXPECT_NEAR(first.bottom - first.top, 21, 3);

    ASSERT_TRUE(plan->SelectPosition(plan->lastProduct, 1));
    ASSERT_TRUE(Frame());
    const auto next = flag();
    EXPECT_GT(next.count, 0);
    EXPECT_GT(next.left, first.left) << "the flag moves to the pass selected";
}

TEST_F(ViewMarks, TheSpineLineShowsItsNumberedPointsAndTheLineBeingSketched)
{
    view->OnCommand(20350);
    ASSERT_EQ(view->GetViewMode(), VIEWMODE_CAD);
    CMassenverteilung* md = doc->GetMassDistribution();
    ASSERT_NE(md, nullptr);
    ASSERT_TRUE(Frame());
    // Three corners well apart on the screen.
    const auto world = [&](int x, int y) {
        return view->RenderContext()->ScreenToWorld(x, y, 0, 0, host.width, host.height, 0.0);
    };
    CVertexArray corners;
    corners.Add(world(60, 80));
    corners.Add(world(260, 80));
    corners.Add(world(260, 180));
    md->SetSpine(corners, {});
    ASSERT_TRUE(Frame());
    std::vector<SPointF> at;
    for (int i = 0; i < corners.GetSize(); ++i) {
        at.push_back(view->ProjectToClient(corners[i], host.width, host.height));
        ASSERT_GT(at.back().x, 20);
        ASSERT_LT(at.back().x, host.width - 20);
    }
    // The discs beside their numbers, the yellow band beside the line.
    for (const SPointF& p : at)
        EXPECT_EQ(PixelAt(int(std::lround(p.x)) + 11, int(std::lround(p.y))), 0xFFB47800u);
    const float mx = (at[0].x + at[1].x) / 2, my = (at[0].y + at[1].y) / 2;
    EXPECT_EQ(PixelAt(int(mx), int(my) + 3), 0xFFFFFF00u);
    EXPECT_EQ(PixelAt(int(mx), int(my) - 3), 0xFFFFFF00u);

    // A line being sketched: two pixels of black along it.
    md->SetSpine(CVertexArray(), {});
    md->SketchSpineLine(world(60, 140), 1);
    md->SketchSpineLine(world(260, 140), 1);
    ASSERT_TRUE(Frame());
    const SPointF a = view->ProjectToClient(world(160, 140), host.width, host.height);
    const int y = int(std::floor(a.y));
    EXPECT_TRUE(PixelAt(160, y) == 0xFF000000u || PixelAt(160, y + 1) == 0xFF000000u);
    EXPECT_NE(PixelAt(160, y + 4), 0xFF000000u);
}

} // namespace
