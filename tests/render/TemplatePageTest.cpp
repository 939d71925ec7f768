// The 2D mode of the draw path on a whole sheet page: frame, title block and
// two template drawings (one with a dimension text) painted through the
// installed template renderer, compared with a stored picture.
#include "drawing/dimension/CBemGde.h"
#include "drawing/sheet/C2DTemplate.h"
#include "drawing/sheet/C2DTemplateContainer.h"
#include "drawing/sheet/SheetParts.h"
#include "drawing/templates/CSchablone.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/DrawDefaults.h"
#include "geometry/curves/CCircle.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CImage2D.h"
#include "render/CTemplateRenderer2D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

const std::filesystem::path kGolden = std::filesystem::path(KESTROVA_FIXTURES) / "render/template_page.png";

// Builds a template holding a closed rectangle of four edges, given by its x and y limits in
// millimetres.
std::unique_ptr<CSchablone> BoxTemplate(TemplateKind kind, double x0, double x1, double y0, double y1)
{
    auto t = std::make_unique<CSchablone>();
    t->kind = kind;
    const CVertex c[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    for (int i = 0; i < 4; ++i) {
        // The modulo closes the outline: the edge for i = 3 runs from corner 3 back to corner 0.
        auto* edge = new CEdge(c[i], c[(i + 1) % 4]);
        GetOrCreateDrawAttachment(*edge)->m_nLineType = 3; // heavy outline
        edge->SetColor(0x01000000u | 24);                    // the contour colour of the setup
        t->AddGeometry(edge);
    }
    return t;
}

// Describes an A4 sheet on its side. Switches that affect the picture are set one way or the
// other, so that it does not hang on their defaults.
TemplateLayout Paper()
{
    TemplateLayout layout;
    layout.paper = {0, 210.0, 297.0};
    layout.landscape = true;
    layout.layout = LAYOUT_FINISHED_PART_WARM;
    for (TemplateLayoutSwitch s : {TLS_GRID_MARKERS_TOP, TLS_GRID_MARKERS_BOT, TLS_GRID_MARKERS_LEFT,
                                   TLS_GRID_MARKERS_RIGHT, TLS_DOUBLE_FRAME})
        layout.switches[s] = false;
    for (TemplateLayoutSwitch s : {TLS_SHOW_TITLE_BLOCK, TLS_SHOW_FRAME, TLS_SHOW_PAGE_BORDER})
        layout.switches[s] = true;
    return layout;
}

// Builds the page and paints it into an image. The layout is set before the sheet parts are
// derived from it, and the frame and title block are added before the two drawings. The renderer
// has to be installed before Paint and is taken out again once the image is done.
CImage2D RenderPage()
{
    C2DTemplateContainer sheet;
    sheet.GetLayout() = Paper();
    sheet.BeginPage();
    for (auto& part : SheetParts(sheet.GetLayout()).ForPage(0))
        sheet.AddChild(std::make_unique<C2DTemplate>(*part, 1.0), part->kind);
    auto side = BoxTemplate(TEMPLATE_PRODUCT_SIDE_VIEW, 0, 150, -20, 20);
    // A red centre line and a blue circle in their own colours.
    auto* axis = new CEdge(CVertex(-5, 0, 0), CVertex(155, 0, 0));
    // These colours carry red in the lowest byte, unlike the ARGB pixels read later, so this is
    // red and 0x00FF0000 on the disc is blue.
    axis->SetColor(0x000000FF);
    side->AddGeometry(axis);
    auto section = BoxTemplate(TEMPLATE_PRODUCT_CROSSSECTION, -30, 30, -30, 30);
    auto* disc = new CCircle(CVertex(0, 0, 0), 15.0);
    disc->SetColor(0x00FF0000);
    section->AddGeometry(disc);
    sheet.AddChild(std::make_unique<C2DTemplate>(*side, 1.0), TEMPLATE_PRODUCT_SIDE_VIEW);
    sheet.AddChild(std::make_unique<C2DTemplate>(*section, 1.0), TEMPLATE_PRODUCT_CROSSSECTION);

    InstallTemplateRenderer2D();
    // The landscape page is 297 x 210 mm, which gives 594 x 420 pixels.
    CImage2D image(594, 420); // 2 pixels a millimetre
    CGraphics2D graphics(image);
    image.Clear(0xFFFFFFFFu);
    // Matches the image size above, so the page can be painted in millimetres.
    graphics.ScaleTransform(2.0f, 2.0f);
    Paint(sheet, graphics, DrawContext2D{});
    // The renderer is installed globally; clearing it keeps this test from affecting others.
    SetTemplateRenderer2D(nullptr);
    return image;
}

// Returns the largest difference among the four channels instead of a sum. Two pixels 3 apart in
// each channel still count as 3 and stay within the limit used below.
int ChannelDifference(ARGB a, ARGB b)
{
    int worst = 0;
    for (int shift : {0, 8, 16, 24})
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

TEST(TemplatePage, PaintsLikeTheStoredPicture)
{
    CImage2D actual = RenderPage();
    ASSERT_TRUE(actual.IsValid());
    // In update mode the new picture is stored and the test reports itself as skipped, since
    // comparing the picture with itself would prove nothing.
    if (std::getenv("UPDATE_GOLDENS")) {
        ASSERT_TRUE(actual.SavePng(kGolden));
        GTEST_SKIP() << "stored " << kGolden;
    }
    CImage2D golden = CImage2D::LoadPng(kGolden);
    ASSERT_TRUE(golden.IsValid()) << kGolden << " (UPDATE_GOLDENS=1 writes it)";
    // The loop reads both pictures at the same coordinates, so a difference in size has to stop
    // the test here.
    ASSERT_EQ(golden.GetWidth(), actual.GetWidth());
    ASSERT_EQ(golden.GetHeight(), actual.GetHeight());
    // Text rasterises slightly differently from one font build to the next:
    // +-3 per channel, and a few pixels (0.5 %) may differ more.
    int differing = 0;
    CImage2D diff(actual.GetWidth(), actual.GetHeight());
    for (int y = 0; y < actual.GetHeight(); ++y)
        for (int x = 0; x < actual.GetWidth(); ++x) {
            const bool off = ChannelDifference(actual.GetPixel(x, y), golden.GetPixel(x, y)) > 3;
            differing += off ? 1 : 0;
            // Marks differing pixels red on white, which shows at a glance where the pictures
            // part.
            diff.SetPixel(x, y, off ? 0xFFFF0000u : 0xFFFFFFFFu);
        }
    // For 594 x 420 = 249480 pixels this allows 1247 to differ.
    const int allowed = actual.GetWidth() * actual.GetHeight() / 200;
    if (differing > allowed) {
        const auto out = std::filesystem::temp_directory_path();
        actual.SavePng(out / "template_page.actual.png");
        diff.SavePng(out / "template_page.diff.png");
    }
    EXPECT_LE(differing, allowed) << "actual and diff pictures in " << std::filesystem::temp_directory_path();

    // Independent of the picture: the red centre line and the blue disc.
    auto isRed = [](ARGB c) { return ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 80 && (c & 0xFF) < 80; };
    // These two checks still fail if a picture without the line or the disc was stored as the
    // reference.
    bool redFound = false, blueFound = false;
    for (int y = 0; y < actual.GetHeight(); ++y)
        for (int x = 0; x < actual.GetWidth(); ++x) {
            const ARGB c = actual.GetPixel(x, y);
            redFound = redFound || isRed(c);
            // The limit of 220 on red and green keeps out the white paper, whose blue channel is
            // also above 200.
            blueFound = blueFound || ((c & 0xFF) > 200 && ((c >> 16) & 0xFF) < 220 && ((c >> 8) & 0xFF) < 220);
        }
    EXPECT_TRUE(redFound);
    EXPECT_TRUE(blueFound);
}

} // namespace
