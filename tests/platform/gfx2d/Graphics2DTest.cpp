/*
 * Draws into small off-screen images and reads the pixels back to pin down the rules of
 * CGraphics2D: where coordinates fall, how transforms and clips combine, and what happens to
 * values it cannot draw. The helpers supply an opaque white image and find ink as whatever differs
 * from the background, so a partly covered pixel counts too. Text is judged by its measures and
 * ink box, not by exact glyph pixels. PDF output is finished first and then read with external
 * tools, and the last test follows pictures through a process-wide cache.
 */
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CImage2D.h"
#include "platform/gfx2d/PictureCache.h"
#include "platform/gfx2d/CPath2D.h"
#include "platform/gfx2d/CPdfDocument2D.h"
#include "platform/gfx2d/ResourceCache.h"

#include "Gfx2DTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <vector>

namespace {

constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kBlack = 0xFF000000;
constexpr ARGB kRed = 0xFFFF0000;

CPen2D Pen(ARGB color, float width, EDashStyle dash = EDashStyle::Solid)
{
    CPen2D pen;
    pen.color = color;
    pen.width = width;
    pen.dash = dash;
    return pen;
}

const CFont2D kSans{"Arial", 16.0f, 0};

// Pixels of the image that are not the background.
int CountInk(const CImage2D& image, ARGB background, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1)
{
    // A negative x1 or y1 stands for the image's far edge, so the defaults cover the whole image;
    // both upper bounds are exclusive.
    if (x1 < 0)
        x1 = image.GetWidth();
    if (y1 < 0)
        y1 = image.GetHeight();
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += image.GetPixel(x, y) != background;
    return n;
}

// The edges are inclusive pixel indices. The start values are inside out, so the first ink pixel
// sets all four sides, and an image without ink keeps right and bottom at -1.
struct SInkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

SInkBox InkBox(const CImage2D& image, ARGB background)
{
    SInkBox box;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetPixel(x, y) != background) {
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
            }
    return box;
}

CImage2D WhiteImage(int w, int h)
{
    CImage2D image(w, h);
    image.Clear(kWhite);
    return image;
}

} // namespace

TEST(Graphics2D, WholeCoordinatesArePixelCentres)
{
    CImage2D image = WhiteImage(20, 20);
    CGraphics2D g(image);
    // A hairline pen is widened to one pixel and lies on exactly one column.
    g.DrawLine(Pen(kBlack, 0.175f), 5, 2, 5, 17);
    // Exact black between exact white neighbours also rules out a line half a pixel off, which
    // would leave grey on two columns.
    EXPECT_EQ(image.GetPixel(5, 10), kBlack);
    EXPECT_EQ(image.GetPixel(4, 10), kWhite);
    EXPECT_EQ(image.GetPixel(6, 10), kWhite);
    // A fill from 10 to 15 covers the pixels 10 to 14 completely.
    g.FillRectangle({kRed}, {10, 0, 5, 20});
    for (int x = 10; x < 15; ++x)
        EXPECT_EQ(image.GetPixel(x, 10), kRed) << x;
    // The right edge 10 + 5 = 15 is exclusive, and neither neighbour may get even a partly covered
    // edge.
    EXPECT_EQ(image.GetPixel(9, 10), kWhite);
    EXPECT_EQ(image.GetPixel(15, 10), kWhite);
}

TEST(Graphics2D, PenWidthsDashesAndArrowCaps)
{
    CImage2D image = WhiteImage(60, 40);
    CGraphics2D g(image);
    g.DrawLine(Pen(kBlack, 0.175f, EDashStyle::Dot), 0, 5, 59, 5);
    // A dotted one-pixel line alternates ink and gaps.
    int ink = 0;
    for (int x = 0; x < 60; ++x)
        ink += image.GetPixel(x, 5) == kBlack;
    // Even alternation blackens about 30 of the 60 pixels; a solid line would give 60.
    EXPECT_GT(ink, 20);
    EXPECT_LT(ink, 40);

    g.DrawLine(Pen(kBlack, 4.0f), 0, 20, 59, 20);
    // Four pixels about y 20 reach from 18 to 22. Rows 19 to 21 are covered fully, while rows 18
    // and 22 are covered by half and so are not probed.
    for (int y = 19; y <= 21; ++y)
        EXPECT_EQ(image.GetPixel(30, y), kBlack) << y;
    EXPECT_EQ(image.GetPixel(30, 17), kWhite);
    EXPECT_EQ(image.GetPixel(30, 23), kWhite);

    CPen2D arrow = MakeLineTypePen(kBlack, 1, 2);
    // The line runs along row 32 to x 50, so both probes look beside it: (48, 33) close to the tip
    // and (20, 34) far back on the shaft.
    g.DrawLine(arrow, 10, 32, 50, 32);
    // The head widens the line just before its tip only.
    EXPECT_NE(image.GetPixel(48, 33), kWhite);
    EXPECT_EQ(image.GetPixel(20, 34), kWhite);
}

TEST(Graphics2D, ClipTransformAndState)
{
    CImage2D image = WhiteImage(40, 40);
    CGraphics2D g(image);
    g.SetClip({10, 10, 10, 10});
    g.FillRectangle({kRed}, {0, 0, 40, 40});
    // 10 by 10 pixels make 100. A clip with soft edges would give more, because faintly tinted
    // pixels count as ink.
    EXPECT_EQ(CountInk(image, kWhite), 100) << "only the clip rectangle is painted";
    g.ResetClip();

    g.Save();
    g.TranslateTransform(25, 25);
    // The later call acts on the points first: the turn takes (x, y) to (-y, x), then the shift
    // adds 25 to both. The 10 by 2 rectangle thus covers x 23 to 25 and y 25 to 35.
    g.RotateTransform(90);
    g.FillRectangle({kBlack}, {0, 0, 10, 2}); // turned to run down from (25, 25)
    g.Restore();
    EXPECT_EQ(image.GetPixel(24, 30), kBlack);
    // This pixel would be black if the rotation had been lost.
    EXPECT_EQ(image.GetPixel(30, 25), kWhite);
    g.ScaleTransform(0.0f, 1.0f); // refused: the transform stays usable
    // Landing at its plain coordinates shows both that Restore removed the shift and turn and that
    // the zero scale left no trace.
    g.FillRectangle({kBlack}, {0, 35, 2, 2});
    EXPECT_EQ(image.GetPixel(0, 35), kBlack);
}

TEST(Graphics2D, WorldTransformIsReadAndSetOnTopOfTheTarget)
{
    CImage2D image = WhiteImage(40, 40);
    CGraphics2D g(image);
    EXPECT_EQ(g.GetWorldTransform(), SMatrix2D{});
    g.TranslateTransform(10, 5);
    g.ScaleTransform(2, 2);
    const SMatrix2D m = g.GetWorldTransform();
    // The offset stays 10, 5 and is not doubled, because the scale added last acts on the points
    // before the shift.
    EXPECT_EQ(m, (SMatrix2D{2, 0, 0, 2, 10, 5}));

    g.ResetTransform();
    g.SetWorldTransform(m);
    // The corner (2, 2) maps to 2 * 2 + 10 = 14 and 2 * 2 + 5 = 9, so the white probes at x 15 and
    // y 10 lie just outside.
    g.FillRectangle({kBlack}, {0, 0, 2, 2}); // about pixels 9..13 x 4..8
    EXPECT_EQ(image.GetPixel(11, 6), kBlack);
    EXPECT_EQ(image.GetPixel(15, 6), kWhite);
    EXPECT_EQ(image.GetPixel(11, 10), kWhite);
    EXPECT_EQ(g.GetLastStatus(), EGfxStatus::Ok);

    // Refused transforms leave the current one and their status, which asking resets.
    g.SetWorldTransform(SMatrix2D{0, 0, 0, 0, 1, 1});
    // Reading clears the status, so the first read must be the one that looks for the refusal.
    EXPECT_EQ(g.GetLastStatus(), EGfxStatus::InvalidParameter);
    EXPECT_EQ(g.GetLastStatus(), EGfxStatus::Ok);
    g.SetWorldTransform(SMatrix2D{1, 0, 0, 1, std::numeric_limits<double>::infinity(), 0});
    g.DrawString("x", kSans, {kBlack}, SPointF{std::nanf(""), 0});
    EXPECT_EQ(g.GetLastStatus(), EGfxStatus::InvalidParameter);
    // Neither the matrix without area nor the one with an infinite offset has replaced m.
    EXPECT_EQ(g.GetWorldTransform(), m);

    // An image without pixels gives a graphics object that can still be called: measuring reports
    // WrongState and the transform reads as identity.
    CImage2D none(0, 0);
    CGraphics2D onNothing(none);
    onNothing.MeasureString("abc", kSans);
    EXPECT_EQ(onNothing.GetLastStatus(), EGfxStatus::WrongState);
    EXPECT_EQ(onNothing.GetWorldTransform(), SMatrix2D{});
}

TEST(Graphics2D, ShapesPathsAndImages)
{
    CImage2D image = WhiteImage(100, 100);
    CGraphics2D g(image);
    g.FillEllipse({kRed}, {10, 10, 20, 20});
    EXPECT_EQ(image.GetPixel(20, 20), kRed);
    // The ellipse has its centre at (20, 20) and radius 10; this corner pixel lies about 12.7 away
    // from it.
    EXPECT_EQ(image.GetPixel(11, 11), kWhite);

    // A quarter arc from 0 to 90 degrees runs clockwise on screen, through the bottom right.
    g.DrawArc(Pen(kBlack, 1.0f), {40, 10, 40, 40}, 0, 90);
    // The arc's centre is (60, 30) and its radius 20, so its middle at 45 degrees is 14.14 away on
    // each axis: pixel (74, 44). The mirrored pixel (74, 16) would be inked if angles ran the
    // other way.
    const float d = 20.0f * std::sqrt(0.5f);
    EXPECT_NE(image.GetPixel(static_cast<int>(std::lround(60 + d)), static_cast<int>(std::lround(30 + d))), kWhite);
    EXPECT_EQ(image.GetPixel(static_cast<int>(std::lround(60 + d)), static_cast<int>(std::lround(30 - d))), kWhite);

    CPath2D path;
    path.MoveTo({10, 60});
    path.LineTo({30, 60});
    // Half a turn about (30, 70) from -90 degrees leads from (30, 60) through (40, 70) to (30,
    // 80), so the outline bulges to x 40, between the probes at 38 and 42.
    path.ArcTo({30, 70}, 10, -90, 180);
    path.LineTo({10, 80});
    path.Close();
    g.FillPath({kBlack}, path);
    EXPECT_EQ(image.GetPixel(20, 70), kBlack);
    EXPECT_EQ(image.GetPixel(38, 70), kBlack) << "inside the arc";
    EXPECT_EQ(image.GetPixel(42, 70), kWhite);

    CImage2D stamp(2, 2);
    stamp.Clear(0xFF00FF00);
    // The 2 by 2 stamp is stretched tenfold. Its single colour stays exact under interpolation,
    // and nothing may bleed past the left edge at 60.
    g.DrawImage(stamp, {60, 60, 20, 20});
    EXPECT_EQ(image.GetPixel(70, 70), 0xFF00FF00);
    EXPECT_EQ(image.GetPixel(59, 70), kWhite);
}

TEST(Graphics2D, ValuesThatAreNotFiniteDrawNothing)
{
    CImage2D image = WhiteImage(20, 20);
    CGraphics2D g(image);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    g.FillRectangle({kBlack}, {nan, 0, 10, 10});
    g.DrawLine(Pen(kBlack, nan), 0, 0, inf, 5);
    g.DrawString("x", kSans, {kBlack}, SPointF{nan, 0});
    // This must be refused and not stored, or the polyline below would miss its pixels.
    g.TranslateTransform(inf, 0);
    // The arc's box ends at y 10, clear of row 15, which is probed below.
    g.DrawArc(Pen(kBlack, 1), {0, 0, 10, 10}, 0, 1e30f);
    g.DrawString("text", CFont2D{"Arial", inf, 0}, {kBlack}, SRectF{0, 0, 20, 20}, {});
    // A polyline with a point that is not finite is broken there, not dropped.
    const std::vector<SPointF> pts{{2, 15}, {8, 15}, {nan, nan}, {12, 15}, {18, 15}};
    g.DrawLines(Pen(kBlack, 1), pts);
    EXPECT_EQ(image.GetPixel(5, 15), kBlack);
    // Joining the neighbours of the bad point, 8 and 12, would put ink here.
    EXPECT_EQ(image.GetPixel(10, 15), kWhite);
    EXPECT_EQ(image.GetPixel(15, 15), kBlack);
    // One bad edge is enough to make an image invalid, whether it is zero or one beyond kMaxEdge.
    CImage2D none(0, 10), huge(CImage2D::kMaxEdge + 1, 1);
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(huge.IsValid());
    CGraphics2D onNothing(none);
    onNothing.DrawLine(Pen(kBlack, 1), 0, 0, 1, 1);
    EXPECT_EQ(onNothing.MeasureString("abc", kSans).w, 0.0f);
}

TEST(Graphics2D, TextMeasuresAndAligns)
{
    CImage2D image = WhiteImage(300, 120);
    CGraphics2D g(image);
    const SRectF small = g.MeasureString("0123456789-", kSans);
    const SRectF big = g.MeasureString("0123456789-", CFont2D{"Arial", 32.0f, 0});
    EXPECT_GT(small.w, 50.0f);
    EXPECT_NEAR(big.w, 2.0f * small.w, 0.5f) << "unhinted widths scale with the size";
    // A line is higher than the 16 pixels of its font size but less than one and a half times
    // that.
    EXPECT_GT(small.h, 16.0f);
    EXPECT_LT(small.h, 24.0f);
    EXPECT_GT(g.MeasureString("mm", CFont2D{"Arial", 16.0f, FONT_STYLE_BOLD}).w, g.MeasureString("mm", kSans).w);
    // Chinese texts find their glyphs: each is one em wide.
    EXPECT_NEAR(g.MeasureString("\u51b7\u6001", kSans).w, 32.0f, 2.0f);
    // Bytes that are not UTF-8 are laid out as replacement characters.
    EXPECT_GT(g.MeasureString("a\xff\xfe", kSans).w, g.MeasureString("a", kSans).w);

    SStringFormat centred;
    centred.align = ETextAlign::Center;
    centred.lineAlign = ETextAlign::Center;
    // With centred alignment the point is the middle of the text, not its top left corner.
    g.DrawString("HHHH", kSans, {kBlack}, SPointF{150, 60}, centred);
    const SInkBox box = InkBox(image, kWhite);
    EXPECT_NEAR((box.left + box.right) / 2.0, 150.0, 2.0);
    // Capitals fill only part of the line's height, so their ink may sit a little off the line's
    // middle; the tolerance is wider here than across.
    EXPECT_NEAR((box.top + box.bottom) / 2.0, 60.0, 3.0);

    // Earlier ink would widen the next box, so the image is cleared before each new text.
    image.Clear(kWhite);
    SStringFormat far;
    far.align = ETextAlign::Far;
    g.DrawString("HHHH", kSans, {kBlack}, SPointF{100, 10}, far);
    EXPECT_LE(InkBox(image, kWhite).right, 100);
    // The text ends at x 100, but the last glyph keeps a small blank margin. The lower bound also
    // fails if nothing was drawn.
    EXPECT_GT(InkBox(image, kWhite).right, 95);

    image.Clear(kWhite);
    SStringFormat turned;
    turned.angleDeg = 90.0f;
    g.DrawString("HHHHHH", kSans, {kBlack}, SPointF{50, 10}, turned);
    const SInkBox tall = InkBox(image, kWhite);
    // A blank image has equal spans both ways and so fails this as well.
    EXPECT_GT(tall.bottom - tall.top, tall.right - tall.left) << "turned text runs downward";

    image.Clear(kWhite);
    g.DrawString("HHHHHHHHHHHHHHHHHHHH", kSans, {kBlack}, SRectF{10, 10, 60, 20}, SStringFormat{.wrap = false});
    const SInkBox clipped = InkBox(image, kWhite);
    // Without wrapping, the twenty capitals are far wider than the 60 pixels given; the clip ends
    // at 10 + 60 = 70, exclusive.
    EXPECT_LT(clipped.right, 70) << "text in a layout rectangle is clipped to it";
}

// A printer's page drawn scaled down into a preview's picture: a line
// without text (a table's empty cell, the line after a closing line break)
// is as high as a line with text, at every scale, as on paper.
TEST(Graphics2D, EmptyLinesMeasureAsLinesWithTextUnderAScaledTransform)
{
    CImage2D image = WhiteImage(8, 8);
    CGraphics2D g(image);
    for (const double shrink : {1.0, 0.25, 0.125}) {
        SCOPED_TRACE(shrink);
        g.Save();
        g.ScaleTransform(float(shrink), float(shrink));
        // Dividing by the scale keeps the text at 16 pixels on the target: at 0.125 the font size
        // is 128 units, and 128 * 0.125 = 16.
        const CFont2D font{"Arial", float(16.0 / shrink), 0};
        const float line = g.MeasureString("0", font).h;
        // Measures are in world units, so the factor brings this height back to that of the plain
        // 16 unit font.
        EXPECT_NEAR(line * shrink, g.MeasureString("0", kSans).h, 0.5);
        EXPECT_NEAR(g.MeasureString("", font).h, line, 0.01 * line);
        EXPECT_FLOAT_EQ(g.MeasureString("", font).w, 0.0f);
        // The closing line break opens a second, empty line that counts in full; in the next text
        // the empty line in the middle makes three.
        EXPECT_NEAR(g.MeasureString("ab\n", font).h, 2.0f * line, 0.01 * line);
        EXPECT_NEAR(g.MeasureString("ab\n\ncd", font).h, 3.0f * line, 0.01 * line);
        g.Restore();
    }
}

// Text far larger on the target than the font engine builds glyphs (a 2D
// view zoomed in, or fitted to a box of next to nothing): drawn at its size
// or not at all, and every text after it, on any target, still shows.
TEST(Graphics2D, HugeTextIsDrawnAtItsSizeAndSpoilsNoLaterText)
{
    const CFont2D ten{"Arial", 10.0f, 0};
    // Each call builds a new target, so a different result at the end would mean that the huge
    // text had changed something shared between targets.
    const auto measureUnscaled = [&] {
        CImage2D image = WhiteImage(50, 50);
        return CGraphics2D(image).MeasureString("H", ten);
    };
    const SRectF plain = measureUnscaled();
    {
        // 1000 pixels a unit: a cap height of about 700 pixels.
        CImage2D image = WhiteImage(1000, 900);
        CGraphics2D g(image);
        g.ScaleTransform(100.0f, 100.0f);
        const SRectF scaled = g.MeasureString("H", ten);
        EXPECT_NEAR(scaled.w, plain.w, 0.01f * plain.w) << "world units whatever the transform";
        EXPECT_NEAR(scaled.h, plain.h, 0.01f * plain.h);
        g.DrawString("H", ten, {kBlack}, SPointF{0, 0});
        EXPECT_EQ(g.GetLastStatus(), EGfxStatus::Ok);
        const SInkBox box = InkBox(image, kWhite);
        // At 100 times the size 10, a capital H is roughly 700 pixels high; glyphs capped at some
        // smaller size would fall short of 600.
        EXPECT_GT(box.bottom - box.top, 600);
        EXPECT_LT(box.bottom - box.top, 800);
        // The glyph's ink ends before its advance.
        EXPECT_GT(box.right, 0.7 * 100.0 * plain.w);
        // The advance on the target is the unscaled width times 100.
        EXPECT_LT(box.right, 100.0 * plain.w);
    }
    {
        // 61,500 pixels a unit, the size a degenerate fit gave a view.
        CImage2D image = WhiteImage(100, 100);
        CGraphics2D g(image);
        g.ScaleTransform(6150.0f, 6150.0f);
        g.DrawString("0123", ten, {kBlack}, SPointF{0, 0});
        // Text in a layout rectangle is tried at this size too, with wrapping on.
        g.DrawString("0123", ten, {kBlack}, SRectF{0, 0, 1, 1}, SStringFormat{.wrap = true});
        // A million times larger still: nothing legible, nothing drawn.
        g.ScaleTransform(1e6f, 1e6f);
        g.DrawString("0123", ten, {kBlack}, SPointF{0, 0});
        // This text is refused with a status, while measuring just below still answers in world
        // units.
        EXPECT_EQ(g.GetLastStatus(), EGfxStatus::InvalidParameter);
        EXPECT_NEAR(g.MeasureString("H", ten).w, plain.w, 0.05f * plain.w);
    }
    // A new image and graphics object, so missing ink here could only come from state that
    // outlived the earlier ones.
    CImage2D after = WhiteImage(200, 40);
    CGraphics2D g(after);
    g.DrawString("after 123", ten, {kBlack}, SPointF{5, 5});
    EXPECT_GT(CountInk(after, kWhite), 50) << "a later paint lost its text";
    EXPECT_NEAR(measureUnscaled().w, plain.w, 0.01f);

    // A printout's fonts are embedded when it ends: none of them may have failed.
    gfx2d_test::CScratchDir dir;
    CPdfDocument2D pdf(dir.Path() / "after.pdf", 100.0, 100.0);
    pdf.Graphics().DrawString("printed 456", CFont2D{"Arial", 40.0f, 0}, {kBlack}, SPointF{50, 50});
    std::string error;
    ASSERT_TRUE(pdf.Finish(&error)) << error;
    // The text can be read only after Finish. PdfText returns an empty string when the tool yields
    // nothing, so that fails here as well.
    EXPECT_NE(gfx2d_test::PdfText(dir.Path() / "after.pdf").find("printed 456"), std::string::npos);
}

TEST(Graphics2D, ImageWritesPngBesideTheTarget)
{
    gfx2d_test::CScratchDir dir;
    CImage2D image = WhiteImage(8, 4);
    // Half-transparent red shows that alpha is kept, both in the image and through the file.
    image.SetPixel(1, 1, 0x80FF0000);
    EXPECT_EQ(image.GetPixel(1, 1), 0x80FF0000);
    const auto path = dir.Path() / "out.png";
    std::string error;
    ASSERT_TRUE(image.SavePng(path, &error)) << error;
    std::ifstream in(path, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    // A PNG file starts with one non-text byte followed by these three letters.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary left";

    // The absent folder is not created; saving fails and the error names the path.
    EXPECT_FALSE(image.SavePng(dir.Path() / "missing" / "out.png", &error));
    EXPECT_NE(error.find("missing"), std::string::npos);

    // Read back pixel for pixel; what is no PNG reads as an empty image.
    const CImage2D back = CImage2D::LoadPng(path);
    ASSERT_TRUE(back.IsValid());
    EXPECT_EQ(back.GetWidth(), 8);
    EXPECT_EQ(back.GetHeight(), 4);
    EXPECT_EQ(back.GetPixel(1, 1), 0x80FF0000);
    EXPECT_EQ(back.GetPixel(0, 0), image.GetPixel(0, 0));
    // The unnamed stream closes at the end of this statement, so its text is in the file before
    // LoadPng opens it.
    std::ofstream(dir.Path() / "not.png") << "no picture";
    EXPECT_FALSE(CImage2D::LoadPng(dir.Path() / "not.png").IsValid());
    EXPECT_FALSE(CImage2D::LoadPng(dir.Path() / "absent.png").IsValid());
}

TEST(Graphics2D, PdfPagesHoldTheirText)
{
    gfx2d_test::CScratchDir dir;
    const auto path = dir.Path() / "print.pdf";
    {
        CPdfDocument2D pdf(path, 297.0, 210.0, 300.0);
        ASSERT_TRUE(pdf.IsOpen());
        // 297 mm at 300 dots per inch: 297 / 25.4 * 300 = 3507.9, rounded to 3508.
        EXPECT_EQ(pdf.GetWidthPixels(), 3508);
        EXPECT_TRUE(pdf.Graphics().IsPrinter());
        pdf.Graphics().DrawString("first 1250 mm\u00b2", CFont2D{"Arial", 60.0f, 0}, {kBlack}, SPointF{300, 300});
        // What was drawn so far stays on the first page; later drawing goes to the second.
        pdf.NewPage();
        pdf.Graphics().DrawString("\u51b7\u6001 second", CFont2D{"Arial", 60.0f, 0}, {kBlack}, SPointF{300, 300});
        EXPECT_FALSE(std::filesystem::exists(path)) << "nothing under the name before the end";
        std::string error;
        ASSERT_TRUE(pdf.Finish(&error)) << error;
    }
    EXPECT_EQ(gfx2d_test::PdfPageCount(path), 2);
    const std::string text = gfx2d_test::PdfText(path);
    EXPECT_NE(text.find("first 1250 mm\u00b2"), std::string::npos) << text;
    EXPECT_NE(text.find("\u51b7\u6001 second"), std::string::npos) << text;

    const auto dropped = dir.Path() / "dropped.pdf";
    {
        CPdfDocument2D pdf(dropped, 100.0, 100.0);
        pdf.Graphics().DrawLine(Pen(kBlack, 1), 0, 0, 10, 10);
    }
    // Leaving the scope without Finish discards the document, and print.pdf remains the folder's
    // only entry.
    EXPECT_FALSE(std::filesystem::exists(dropped));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    CPdfDocument2D bad(dir.Path() / "x.pdf", -1.0, 100.0);
    EXPECT_FALSE(bad.IsOpen());
    // A document that never opened reports failure from Finish, here without an error string to
    // fill.
    EXPECT_FALSE(bad.Finish());
}

TEST(PictureCache, PngResourcesDecodeOnceAndMissingOnesGiveNull)
{
    gfx2d_test::CScratchDir dir;
    CImage2D source = WhiteImage(3, 2);
    source.SetPixel(2, 1, 0xFF0000FFu);
    ASSERT_TRUE(source.SavePng(dir.Path() / "p.png"));
    std::ifstream in(dir.Path() / "p.png", std::ios::binary);
    static std::vector<unsigned char> bytes; // registered bytes live for the process
    bytes.assign(std::istreambuf_iterator<char>(in), {});

    // Asking before registration gives null, and that miss must not stick: the same number works
    // once its bytes are registered.
    EXPECT_EQ(GetCachedPngBitmap(9101), nullptr);
    RegisterPngResource(9101, bytes.data(), bytes.size());
    const CImage2D* picture = GetCachedPngBitmap(9101);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 3);
    EXPECT_EQ(picture->GetPixel(2, 1), 0xFF0000FFu);
    // The same pointer, not merely an equal picture, shows that the cached one is handed out
    // again.
    EXPECT_EQ(GetCachedPngBitmap(9101), picture) << "decoded once";

    static const unsigned char notPng[] = {'n', 'o', 'p', 'e'};
    RegisterPngResource(9102, notPng, sizeof notPng);
    EXPECT_EQ(GetCachedPngBitmap(9102), nullptr);
    EXPECT_EQ(GetCachedPngBitmap(9102), nullptr);
    // Registering again must also clear the remembered failure of the earlier bytes.
    RegisterPngResource(9102, bytes.data(), bytes.size()); // fixed later: now it decodes
    EXPECT_NE(GetCachedPngBitmap(9102), nullptr);

    // A picture the program draws: drawn at its first use only, and an
    // empty drawing gives null as a broken PNG does.
    int drawn = 0;
    // The callback holds a reference to the local counter, so it must not run after this test has
    // ended.
    RegisterDrawnPicture(9103, [&drawn] {
        ++drawn;
        return WhiteImage(4, 4);
    });
    EXPECT_EQ(drawn, 0);
    const CImage2D* drawing = GetCachedPngBitmap(9103);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->GetWidth(), 4);
    EXPECT_EQ(GetCachedPngBitmap(9103), drawing);
    EXPECT_EQ(drawn, 1);
    RegisterDrawnPicture(9104, [] { return CImage2D(0, 0); });
    EXPECT_EQ(GetCachedPngBitmap(9104), nullptr);
    // A PNG registered under the number replaces the drawing.
    RegisterPngResource(9103, bytes.data(), bytes.size());
    // The drawing of width 4 was already cached, so width 3 shows that registering the PNG also
    // drops the cached picture.
    EXPECT_EQ(GetCachedPngBitmap(9103)->GetWidth(), 3);
}
