// The axis triad in the lower left corner: drawn from the process's
// coordinate symbol, fixed in size and place while the model zooms, and a
// click on one of its arrows turns the view to look along that axis.

#include "support/HeadlessView.h"

#include "render/CCoordSymbol.h"

#include <optional>
#include <set>

using namespace viewtest;

namespace {

class ViewTriad : public ViewFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SharedBinder().IsOK() && SharedBinder().MakeCurrent());
        CCoordSymbol::Create(100.0);
        ViewFixture::SetUp();
    }
    void TearDown() override
    {
        ViewFixture::TearDown();
        SharedBinder().MakeCurrent(); // its buffers are freed with a context
        CCoordSymbol::Destroy();
    }

    // The pixels of the last frame that show a part of the symbol.
    std::set<std::pair<int, int>> TriadPixels() const
    {
        std::set<std::pair<int, int>> found;
        for (int y = 0; y < kHeight; y += 2)
            for (int x = 0; x < kWidth; x += 2)
                if (PartAt(x, y))
                    found.insert({x, y});
        return found;
    }
    // A pixel showing the symbol part of the ident, if any.
    std::optional<std::pair<int, int>> PixelOf(GeoIdent ident) const
    {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (const CGeo* part = PartAt(x, y); part && part->GetIdent() == ident)
                    return std::pair{x, y};
        return std::nullopt;
    }
    const CGeo* PartAt(int x, int y) const
    {
        const CGeo* e = CGeo::FindByUIDGlobal(PickAt(x, y));
        return e && CCoordSymbol::Get()->Contains(e) ? e : nullptr;
    }
};

TEST_F(ViewTriad, SitsInTheLowerLeftCornerAndKeepsItsSizeWhileTheModelZooms)
{
    const auto before = TriadPixels();
    ASSERT_FALSE(before.empty()) << "the triad is drawn and pickable";
    for (const auto& [x, y] : before) {
        EXPECT_LT(x, kWidth / 2);
        EXPECT_GT(y, kHeight / 3);
    }
    const double zoom = Camera().zoom;
    const CVertex pan = Camera().pan;
    Camera().zoom = zoom * 3.0;
    view->RenderContext()->UploadMatrices();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(TriadPixels(), before);
    EXPECT_DOUBLE_EQ(Camera().zoom, zoom * 3.0) << "the model's camera is given back after the triad";
    EXPECT_DOUBLE_EQ(Camera().pan.x, pan.x);
    EXPECT_DOUBLE_EQ(Camera().pan.y, pan.y);
}

TEST_F(ViewTriad, ClickingAnArrowLooksAlongItsAxisAndShiftAgainstIt)
{
    const auto yArrow = PixelOf(SYMBOL_ARROW_Y);
    ASSERT_TRUE(yArrow.has_value());
    Click(yArrow->first, yArrow->second);
    // Looking along +Y: the screen's depth axis is -Y, X stays horizontal.
    EXPECT_EQ(Camera().axis1, 1);
    EXPECT_EQ(Camera().axis2, 3);
    EXPECT_FALSE(left->IsSelected() || right->IsSelected()) << "the triad is no geometry to select";

    ASSERT_TRUE(Frame());
    const auto xArrow = PixelOf(SYMBOL_ARROW_X);
    ASSERT_TRUE(xArrow.has_value());
    host.modifiers[ViewModifier::Shift] = true;
    Click(xArrow->first, xArrow->second);
    // Along -X, parallel to the horizontal axis: the vertical axis keeps
    // the frame defined (horizontal -Y, vertical -Z).
    EXPECT_EQ(Camera().axis1, 5);
    EXPECT_EQ(Camera().axis2, 6);
}

TEST_F(ViewTriad, NoTriadInThePlanarDisplay)
{
    view->OnCommand(20358); // the drawing sheet: a flat page
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(TriadPixels().empty());
}

} // namespace
