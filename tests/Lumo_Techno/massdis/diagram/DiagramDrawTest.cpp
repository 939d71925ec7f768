#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"
#include "Lumo_Techno/massdis/diagram/SMassDisPaintContext.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CImage2D.h"
#include "platform/gfx2d/CPdfDocument2D.h"

#include "DiagramTestUtil.h"
#include "../../../platform/gfx2d/Gfx2DTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace diagram_test;

namespace {

constexpr uint32_t kRedBgr = 0x0000FF;   // stored 0x00BBGGRR
constexpr uint32_t kBlueBgr = 0xFF0000;
constexpr ARGB kRed = 0xFFFF0000;
constexpr ARGB kBlue = 0xFF0000FF;
constexpr ARGB kColdBadge = 0xFF87CEEB;
constexpr ARGB kLabelYellow = 0xFFFFFFC6; // md_label of the screen setup

// Two curves, the blue one selected (drawn thick), and three stations.
void FillSmallCurveList(CMassenverteilung& md)
{
    md.AppendCurve(ColouredCurve(md, MCT_PLAIN, {{0, 400}, {100, 800}, {200, 500}}, "Part", kRedBgr));
    md.AppendCurve(ColouredCurve(md, MCT_PLAIN, {{0, 200}, {100, 300}, {200, 250}}, "Billet", kBlueBgr));
    CMasListItemInfo h = md.GetCurve(1).GetHeader();
    h.selected = true;
    md.GetCurve(1).SetHeader(h);
    md.SetPosLaengen({20, 80, 150});
}

bool Near(ARGB a, ARGB b, int tolerance)
{
    return std::abs(RedOf(a) - RedOf(b)) <= tolerance && std::abs(GreenOf(a) - GreenOf(b)) <= tolerance &&
           std::abs(BlueOf(a) - BlueOf(b)) <= tolerance;
}

int Brightness(ARGB c) { return RedOf(c) + GreenOf(c) + BlueOf(c); }

SMassDisPaintContext ScreenContext(CGraphics2D& g, int w, int h)
{
    SMassDisPaintContext ctx;
    ctx.graphics = &g;
    ctx.pageWidth = w;
    ctx.pageHeight = h;
    return ctx;
}

// The diagram printed on an A4 landscape page at 300 dpi: the text of the
// page, and the line height the diagram drew with.
std::string PrintDiagram(CMassDisDiagram& d, int* lineHeight = nullptr)
{
    gfx2d_test::CScratchDir dir;
    const auto path = dir.Path() / "diagram.pdf";
    {
        CPdfDocument2D pdf(path, 297.0, 210.0, 300.0);
        SMassDisPaintContext ctx;
        ctx.graphics = &pdf.Graphics();
        ctx.pageWidth = pdf.GetWidthPixels();
        ctx.pageHeight = pdf.GetHeightPixels();
        ctx.pageWidthMm = 297.0;
        ctx.pageHeightMm = 210.0;
        ctx.marginLeft = ctx.marginTop = ctx.marginRight = ctx.marginBottom = 120;
        ctx.printing = true;
        d.Draw(ctx);
        if (lineHeight)
            *lineHeight = d.GetLineHeight();
        if (!pdf.Finish())
            return {};
    }
    EXPECT_EQ(gfx2d_test::PdfPageCount(path), 1);
    if (const char* keep = std::getenv("KESTROVA_KEEP_DIAGRAM_PDF"))
        std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
    return gfx2d_test::PdfText(path);
}

} // namespace

TEST(DiagramDraw, PixelsOfTheWholeDiagram)
{
    CTestDocument doc(51);
    CHostScope host({&doc});
    massdis_test::ColdViewScope cold(true);
    FillSmallCurveList(doc.md);
    CMassDisDiagram d(51);
    CImage2D image(1600, 1000);
    CGraphics2D g(image);
    d.Draw(ScreenContext(g, 1600, 1000));
    EXPECT_EQ(doc.lockDepth, 0);
    if (const char* keep = std::getenv("KESTROVA_KEEP_DIAGRAM_PNG"))
        image.SavePng(keep);

    const SIntRect& plot = d.GetPlotRect();
    ASSERT_GT(d.GetDigitWidth(), 3);
    ASSERT_GT(d.GetLineHeight(), 10);
    // The y range runs to 816 (800 x 1.02): three digits, so the plot starts 6 digit widths in.
    EXPECT_EQ(plot.left, 6 * d.GetDigitWidth());
    // One line of legend, then the two rows of volumes, then the plot.
    EXPECT_EQ(d.GetVolumeRowsTop(), 2 * d.GetLineHeight());
    EXPECT_GE(plot.top, d.GetVolumeRowsTop() + 2 * d.GetLineHeight());
    EXPECT_EQ(plot.right, 1600 - d.GetDigitWidth());
    EXPECT_EQ(image.GetPixel(2, 2), 0xFFFFFFFF) << "page white";

    EXPECT_EQ(image.GetPixel(1600 - 2 * d.GetDigitWidth(), d.GetLineHeight()), kColdBadge)
        << "badge at the right end of the legend";

    // The grid line of x = 100 (steps of 25 mm over 0 to 202) near the bottom of the plot.
    ASSERT_DOUBLE_EQ(d.GetGridStepX(), 25.0);
    const int gy = d.ToPixelYInt(20);
    const double gx = d.ToPixelX(100);
    const ARGB onLine = image.GetPixel(static_cast<int>(std::lround(gx)), gy);
    const ARGB beside = image.GetPixel(static_cast<int>(std::lround(gx)) + 4, gy);
    EXPECT_LT(Brightness(onLine), Brightness(beside) - 60) << "grid line at its pixel";
    EXPECT_EQ(RedOf(onLine), GreenOf(onLine)) << "grey";

    // Curves: the selected one is drawn 2 pixels wide, so its vertex pixel is (nearly) pure colour.
    EXPECT_TRUE(Near(image.GetPixel(d.ToPixelXInt(100), d.ToPixelYInt(300)), kBlue, 12));
    bool redNearVertex = false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            redNearVertex |= Near(image.GetPixel(d.ToPixelXInt(100) + dx, d.ToPixelYInt(800) + dy), kRed, 40);
    EXPECT_TRUE(redNearVertex);

    // Section bands: the first band from station 1 to 2 is md_section2, outside md_section1.
    EXPECT_EQ(image.GetPixel(d.ToPixelXInt(30), d.ToPixelYInt(650)), 0xFFE6E6E6);
    EXPECT_EQ(image.GetPixel(d.ToPixelXInt(110), d.ToPixelYInt(650)), 0xFFFAFAFA);
    EXPECT_EQ(image.GetPixel(d.ToPixelXInt(180), d.ToPixelYInt(650)), 0xFFE6E6E6) << "odd count: last band to the edge";

    // Tags stack in the lower left; both curves get one, the first 4 h / 3 high at
    // bottom - 2 x 2h - h.
    const int h = d.GetLineHeight();
    const int tagTop = plot.bottom - 2 * 2 * h - h;
    const int tagLeft = plot.left + 5 * d.GetDigitWidth();
    EXPECT_EQ(image.GetPixel(tagLeft + 2, tagTop + 2), kLabelYellow);
    EXPECT_EQ(image.GetPixel(tagLeft + 2, tagTop + 2 * h + 2), kLabelYellow);

    // The legend boxes sit above the rows in the curves' colours.
    bool legendRed = false;
    for (int x = 0; x < 1600; ++x)
        legendRed |= image.GetPixel(x, d.GetVolumeRowsTop() - h) == kRed;
    EXPECT_TRUE(legendRed);
}

TEST(DiagramDraw, PrintedPageHoldsTheAxisNumbers)
{
    CTestDocument doc(52);
    CHostScope host({&doc});
    massdis_test::ColdViewScope warm(false);
    FillSmallCurveList(doc.md);
    CMassDisDiagram d(52);
    int lineHeight = 0;
    const std::string text = PrintDiagram(d, &lineHeight);
    // The font grows with the printer's resolution: 300 / 96 of the screen's.
    EXPECT_GT(lineHeight, 40);
    for (const char* number : {"25", "50", "175", "200", "100", "800", "mm\u00b2", "warm"})
        EXPECT_NE(text.find(number), std::string::npos) << number << " in\n" << text;
}

TEST(DiagramDraw, EveryRowOfSegmentVolumesSaysItsUnit)
{
    CTestDocument doc(53);
    CHostScope host({&doc});
    massdis_test::ColdViewScope warm(false);
    FillSmallCurveList(doc.md);
    CMassDisDiagram d(53);
    const std::string text = PrintDiagram(d);
    // Both rows are drawn, one below the other: the volumes between the stations.
    for (const CMasListItem& curve : doc.md.GetCurves()) {
        ASSERT_EQ(curve.GetSegmentTexts().size(), 2u);
        for (const std::string& value : curve.GetSegmentTexts())
            EXPECT_NE(text.find(value), std::string::npos) << value << " in\n" << text;
    }
    // Each curve's legend entry says its unit, and so does each curve's row of volumes.
    size_t units = 0;
    for (size_t at = text.find("cm\u00b3"); at != std::string::npos; at = text.find("cm\u00b3", at + 1))
        ++units;
    EXPECT_EQ(units, 2u + 2u) << text;
}

// The legend names every curve shown with its header, also where the y
// axis's top number stands at the top of the plot, right below the legend's
// first entry (a billet of 196.1 mm² gives a range up to 200), on a view as
// wide as the project window leaves it.
TEST(DiagramDraw, LegendNamesEveryCurveWhereverTheTopAxisNumberStands)
{
    for (const double top : {196.1, 98.0, 490.0, 800.0}) {
        CTestDocument doc(54);
        CHostScope host({&doc});
        massdis_test::ColdViewScope cold(true);
        doc.md.AppendCurve(ColouredCurve(doc.md, MCT_PLAIN, {{7, 6}, {60, 0.6 * top}, {127, 0.1 * top}},
                                         "K1_shell_newLever_mm", kRedBgr));
        doc.md.AppendCurve(ColouredCurve(doc.md, MCT_PLAIN, {{0, top}, {45.5, top}}, "Pass 0 (cold)", kBlueBgr));
        doc.md.AppendCurve(ColouredCurve(doc.md, MCT_PLAIN, {{0, 0.5 * top}, {117, 0.25 * top}},
                                         "Finished product (cold)", kBlueBgr));
        doc.md.AppendCurve(ColouredCurve(doc.md, MCT_PLAIN, {{7.6, 0.5 * top}, {124, 0.25 * top}},
                                         "Target product (cold)", kRedBgr));
        CMassDisDiagram d(54);
        CImage2D image(1000, 720);
        CGraphics2D g(image);
        std::vector<std::pair<std::string, SRectF>> texts;
        g.SetTextObserver([&](std::string_view text, const SRectF& box) { texts.emplace_back(text, box); });
        d.Draw(ScreenContext(g, 1000, 720));
        for (const CMasListItem& curve : doc.md.GetCurves()) {
            const bool listed = std::any_of(texts.begin(), texts.end(), [&](const auto& t) {
                return t.first.starts_with(curve.GetCaption()) && t.second.y < d.GetPlotRect().top;
            });
            EXPECT_TRUE(listed) << "legend lacks " << curve.GetCaption() << " with the range up to "
                                << d.GetRange().yTo;
        }
    }
}

// A plan of six curves on a window of a usual size, the part's curve
// derived before its finished product gave the stations: every curve drawn
// is named whole in the legend (the passes too, which carry no tag), the
// part's volumes stand in their row from the first interval on without a
// cold/warm toggle, no curve runs through a row of volumes, and the badge
// and every text stand whole on the page, none on another.
TEST(DiagramDraw, SixCurvesEachNamedWholeAndNoCurveThroughTheVolumeRows)
{
    CTestDocument doc(55);
    CHostScope host({&doc});
    massdis_test::ColdViewScope warm(false);
    // The part peaks at the top of the range, where the rows stand.
    doc.md.AppendCurve(ColouredCurve(doc.md, MCT_PLAIN, {{0, 900}, {20, 4000}, {60, 5200}, {100, 900}, {140, 3000}},
                                     "K1_shell_newLever_mm", kRedBgr));
    doc.md.GetCurve(0).UpdatePoints(true); // derived before there are stations
    const std::pair<int32_t, const char*> plan[] = {{MCT_BILLET, "Pass 0"},
                                                     {MCT_BILLET + 1, "Pass 1"},
                                                     {MCT_BILLET + 2, "Pass 2"},
                                                     {MCT_BILLET + 3, "Pass 3"},
                                                     {MCT_FINISHED, "Finished product"}};
    for (const auto& [type, name] : plan) {
        CMasListItem curve = ColouredCurve(doc.md, type, {{0, 1500}, {70, 2500}, {140, 1800}}, name, kBlueBgr);
        CMasListItemInfo h = curve.GetHeader();
        h.showheader = type == MCT_FINISHED ? 1 : 0;
        curve.SetHeader(h);
        doc.md.AppendCurve(curve);
    }
    doc.md.SetPosLaengen({0, 25, 55, 90, 140});

    CMassDisDiagram d(55);
    CImage2D image(900, 600);
    CGraphics2D g(image);
    std::vector<std::pair<std::string, SRectF>> texts;
    g.SetTextObserver([&](std::string_view text, const SRectF& box) { texts.emplace_back(text, box); });
    d.Draw(ScreenContext(g, 900, 600));
    const SIntRect& plot = d.GetPlotRect();

    for (const CMasListItem& curve : doc.md.GetCurves()) {
        const std::string entry = curve.GetLegend() + " cm\u00b3";
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const auto& t) {
            return t.first == entry && t.second.y + t.second.h <= d.GetVolumeRowsTop();
        })) << "legend lacks " << entry;
    }
    const CMasListItem& part = doc.md.GetCurve(0);
    ASSERT_EQ(part.GetSegmentTexts().size(), 4u) << "the part's volumes between the new stations";
    for (const std::string& volume : part.GetSegmentTexts())
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const auto& t) {
            return t.first == volume && t.second.y >= d.GetVolumeRowsTop() && t.second.y + t.second.h <= plot.top;
        })) << "row lacks " << volume;
    // The curves are drawn inside the plot only, whose top is below the rows.
    EXPECT_GE(d.ToPixelY(5200.0), plot.top);
    for (size_t i = 0; i < texts.size(); ++i) {
        const SRectF& a = texts[i].second;
        EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= 900 && a.y + a.h <= 600) << texts[i].first;
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const SRectF& b = texts[j].second;
            EXPECT_FALSE(a.x + a.w > b.x + 0.5f && b.x + b.w > a.x + 0.5f && a.y + a.h > b.y + 0.5f &&
                         b.y + b.h > a.y + 0.5f)
                << texts[i].first << " on " << texts[j].first;
        }
    }
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const auto& t) { return t.first == "warm"; }));
}
