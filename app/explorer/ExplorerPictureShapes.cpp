/*
 * Draws the explorer's pictures as vector shapes, in fixed coordinates within a field of about 25
 * by 25 units with y growing downwards. The functions set no transform of their own, so place and
 * size come from the context they are given. They keep no state; each picture is built from back
 * to front, and the order of the calls decides what covers what. Small helpers for a sheet, a
 * cube, an arrow and a sample curve are shared, so a change to one of them shows in several
 * pictures.
 */
#include "app/explorer/ExplorerPictureShapes.h"

#include "Lumo_Dialog/api/PictureStrokes.h"
#include "Lumo_Dialog/api/SymmetryPicture.h"

#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CPath2D.h"
#include "platform/gfx2d/CPen2D.h"
#include "platform/gfx2d/CSolidBrush.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace explorerpic {

namespace {

constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kPaper = 0xFFFAFAF6;
constexpr ARGB kLightGrey = 0xFFD8D8D8;

// Outlines sit on half units so they stay sharp.
using picture::Box;
using picture::Disc;
using picture::Lighter;
using picture::Pen;
using picture::Polygon;
using picture::Text;

// A sheet of paper with a folded corner.
void Sheet(CGraphics2D& g, const SRectF& r)
{
    // The fold follows the width alone. For the 16 wide sheet at (4.5, 2.5) it is 4.8, so the cut
    // runs from (15.7, 2.5) to (20.5, 7.3).
    const float fold = r.w * 0.3f;
    Polygon(g, {{r.x, r.y}, {r.Right() - fold, r.y}, {r.Right(), r.y + fold}, {r.Right(), r.Bottom()}, {r.x, r.Bottom()}},
            kPaper);
    // The crease comes after the paper, whose fill would otherwise cover it.
    g.DrawLines(Pen(kOutline), std::vector<SPointF>{{r.Right() - fold, r.y}, {r.Right() - fold, r.y + fold},
                                                     {r.Right(), r.y + fold}});
}

// A small cube seen from above and the side.
void Cube(CGraphics2D& g, float x, float y, float s, ARGB color)
{
    // The depth adds 0.4 of s to both directions, so a cube takes 1.4 times s each way: s = 10 at
    // (2.5, 8.5) reaches (16.5, 22.5). The top is lightest, the front a little lighter than the
    // colour, and the side has the colour itself.
    const float d = s * 0.4f;
    Polygon(g, {{x, y + d}, {x + d, y}, {x + s + d, y}, {x + s, y + d}}, Lighter(color, 0.45f));
    Polygon(g, {{x + s, y + d}, {x + s + d, y}, {x + s + d, y + s}, {x + s, y + s + d}}, color);
    Box(g, SRectF{x, y + d, s, s}, Lighter(color, 0.2f));
}

// The two points must differ, because the direction is divided by their distance. The head's tip
// lies 1.5 beyond `to`, its base 4 behind it and 2.8 to either side. From (13, 17) to (22, 8) the
// direction is (0.71, -0.71) and the tip lands near (23.1, 6.9).
void Arrow(CGraphics2D& g, SPointF from, SPointF to, ARGB color)
{
    CPen2D pen = Pen(color, 2.0f);
    g.DrawLine(pen, from, to);
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float len = std::hypot(dx, dy);
    const float ux = dx / len, uy = dy / len;
    const float head = 4.0f;
    g.FillPolygon(CSolidBrush{color}, std::vector<SPointF>{{to.x + ux * 1.5f, to.y + uy * 1.5f},
                                                           {to.x - ux * head - uy * head * 0.7f, to.y - uy * head + ux * head * 0.7f},
                                                           {to.x - ux * head + uy * head * 0.7f, to.y - uy * head - ux * head * 0.7f}});
}

// A falling then rising curve through the chart rectangle (area over length).
std::vector<SPointF> CurvePoints(const SRectF& r)
{
    std::vector<SPointF> points;
    for (int i = 0; i <= 12; ++i) {
        const float t = i / 12.0f;
        // v is the height as a share of the rectangle, and the shrinking factor damps the swing
        // towards the right. It starts at 0.55 + 0.35 = 0.90, falls to about 0.29 at i = 7 and
        // ends near 0.61, so the curve stays inside the rectangle.
        const float v = 0.55f + 0.35f * std::cos(t * 1.6f * std::numbers::pi_v<float>) * (1.0f - 0.4f * t);
        points.push_back({r.x + t * r.w, r.Bottom() - v * r.h});
    }
    return points;
}

} // namespace

// ---- folders and sheets -----------------------------------------------------------

void Folder(CGraphics2D& g, ARGB color, EFolderMark mark)
{
    Polygon(g, {{2.5f, 5.5f}, {9.5f, 5.5f}, {11.5f, 7.5f}, {22.5f, 7.5f}, {22.5f, 20.5f}, {2.5f, 20.5f}}, color);
    // The lighter front covers the body from y = 10.5 down, which leaves the full colour only on
    // the tab and the strip below it. The mark goes on top of this front.
    Polygon(g, {{2.5f, 10.5f}, {22.5f, 10.5f}, {22.5f, 20.5f}, {2.5f, 20.5f}}, Lighter(color, 0.35f));
    switch (mark) {
    case EFolderMark::None:
        break;
    case EFolderMark::Cube:
        Cube(g, 12.5f, 12.5f, 7.0f, kSteel);
        break;
    case EFolderMark::Curve:
        g.DrawLines(Pen(kRed, 1.6f), CurvePoints(SRectF{5.0f, 12.0f, 15.0f, 7.0f}));
        break;
    case EFolderMark::Sliders:
        for (int i = 0; i < 3; ++i) {
            const float y = 13.0f + i * 2.8f;
            g.DrawLine(Pen(kOutline), 6.0f, y, 19.0f, y);
            // The factor (i * 2) % 3 gives 0, 2, 1, so the knobs sit at x = 8, 16 and 12 and do
            // not line up.
            g.FillRectangle(CSolidBrush{kBlue}, SRectF{8.0f + 4.0f * ((i * 2) % 3), y - 1.2f, 2.4f, 2.4f});
        }
        break;
    case EFolderMark::Export3D:
        Cube(g, 5.5f, 13.0f, 6.0f, kSteel);
        Arrow(g, {14.0f, 17.0f}, {21.0f, 13.0f}, kGreen);
        break;
    case EFolderMark::Export2D:
        Sheet(g, SRectF{5.5f, 12.5f, 6.5f, 7.5f});
        Arrow(g, {14.0f, 17.0f}, {21.0f, 13.0f}, kGreen);
        break;
    case EFolderMark::Sheet:
        Sheet(g, SRectF{12.5f, 11.5f, 8.0f, 10.0f});
        g.DrawLine(Pen(kBlue), 14.0f, 16.0f, 19.0f, 16.0f);
        g.DrawLine(Pen(kBlue), 14.0f, 18.5f, 17.5f, 18.5f);
        break;
    }
}

void SheetLayout(CGraphics2D& g)
{
    Sheet(g, SRectF{4.5f, 2.5f, 16.0f, 20.0f});
    g.DrawRectangle(Pen(kBlue), SRectF{6.5f, 7.5f, 12.0f, 13.0f});
    g.DrawRectangle(Pen(kGrey), SRectF{8.5f, 9.5f, 4.0f, 4.0f});
    g.DrawEllipse(Pen(kGrey), SRectF{13.5f, 14.5f, 4.0f, 4.0f});
}

void SheetTitleblock(CGraphics2D& g)
{
    Sheet(g, SRectF{4.5f, 2.5f, 16.0f, 20.0f});
    // The block ends at x = 20.5 and y = 22.5, the sheet's own right and bottom edges; moving the
    // sheet means moving the block too.
    Box(g, SRectF{10.5f, 15.5f, 10.0f, 7.0f}, 0xFFCFE2F3);
    g.DrawLine(Pen(kOutline), 10.5f, 19.0f, 20.5f, 19.0f);
    g.DrawLine(Pen(kOutline), 15.5f, 15.5f, 15.5f, 19.0f);
    for (float y : {7.0f, 10.0f})
        g.DrawLine(Pen(kGrey), 7.0f, y, 15.0f, y);
}

void CardStack(CGraphics2D& g)
{
    // The rearmost card comes first. Each later one lies 3 further left and 4 lower, so a strip of
    // the cards behind stays visible.
    Box(g, SRectF{8.5f, 2.5f, 14.0f, 11.0f}, 0xFFB6D7A8);
    Box(g, SRectF{5.5f, 6.5f, 14.0f, 11.0f}, 0xFFFFE599);
    Box(g, SRectF{2.5f, 10.5f, 14.0f, 11.0f}, kPaper);
    for (float y : {14.0f, 16.5f, 19.0f})
        g.DrawLine(Pen(kGrey), 5.0f, y, 13.0f, y);
}

void ExportProfile(CGraphics2D& g, bool solid)
{
    if (solid)
        Cube(g, 2.5f, 8.5f, 10.0f, kSteel);
    else
        Sheet(g, SRectF{2.5f, 3.5f, 12.0f, 16.0f});
    if (!solid) {
        g.DrawLine(Pen(kBlue), 4.5f, 10.0f, 11.0f, 10.0f);
        g.DrawRectangle(Pen(kBlue), SRectF{5.0f, 12.5f, 5.0f, 4.0f});
    }
    // Drawn after the body because the shaft starts at (13, 17), which lies inside both the cube
    // and the sheet.
    Arrow(g, {13.0f, 17.0f}, {22.0f, 8.0f}, kGreen);
    // The profile's settings: a slider under the arrow.
    g.DrawLine(Pen(kOutline), 12.0f, 22.0f, 23.0f, 22.0f);
    g.FillRectangle(CSolidBrush{kBlue}, SRectF{18.5f, 20.5f, 3.0f, 3.0f});
}

// ---- settings -------------------------------------------------------------------------

void Gear(CGraphics2D& g)
{
    std::vector<SPointF> teeth;
    const SPointF c{12.5f, 12.5f};
    for (int i = 0; i < 32; ++i) {
        // 8 teeth: two outer and two inner points each.
        const float angle = (i + 0.5f) * std::numbers::pi_v<float> * 2 / 32;
        // The 32 points are 11.25 degrees apart. Of each four, the first two lie on the outer
        // radius and the next two on the inner one: i = 0 and 1 make the first tooth, at 5.6 and
        // 16.9 degrees. The outer radius keeps the gear between 2 and 23.
        const float radius = (i % 4) < 2 ? 10.5f : 7.5f;
        teeth.push_back({c.x + radius * std::cos(angle), c.y + radius * std::sin(angle)});
    }
    Polygon(g, teeth, 0xFF8E9EB0);
    Disc(g, SRectF{8.5f, 8.5f, 8.0f, 8.0f}, 0xFFBFCAD6);
    // The bright hole goes on last, over the hub, which itself covers the middle of the toothed
    // wheel.
    Disc(g, SRectF{10.5f, 10.5f, 4.0f, 4.0f}, kWhite);
}

void Globe(CGraphics2D& g, bool speech)
{
    // With the speech bubble the globe shrinks from 20 to 16 units and moves up and left, which
    // frees the lower right corner.
    const SRectF r = speech ? SRectF{1.5f, 1.5f, 16.0f, 16.0f} : SRectF{2.5f, 2.5f, 20.0f, 20.0f};
    Disc(g, r, 0xFF9FC5E8);
    const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    g.DrawEllipse(Pen(kBlue), SRectF{cx - r.w / 4, r.y, r.w / 2, r.h});
    g.DrawLine(Pen(kBlue), r.x, cy, r.Right(), cy);
    g.DrawLine(Pen(kBlue), cx, r.y, cx, r.Bottom());
    // The inset of 0.1 keeps both parallels just inside the circle: at a diameter of 20 they lie
    // 5.4 from the centre, where half the chord is about 8.4, and they reach 8.
    g.DrawLine(Pen(kBlue), r.x + r.w * 0.1f, cy - r.h * 0.27f, r.Right() - r.w * 0.1f, cy - r.h * 0.27f);
    g.DrawLine(Pen(kBlue), r.x + r.w * 0.1f, cy + r.h * 0.27f, r.Right() - r.w * 0.1f, cy + r.h * 0.27f);
    if (speech) {
        Polygon(g, {{12.5f, 13.5f}, {23.5f, 13.5f}, {23.5f, 21.5f}, {18.5f, 21.5f}, {15.5f, 24.0f}, {16.0f, 21.5f},
                    {12.5f, 21.5f}},
                kWhite);
        Text(g, "A", {18.0f, 17.5f}, 6.5f, kOutline);
    }
}

void Printer(CGraphics2D& g)
{
    Box(g, SRectF{6.5f, 2.5f, 12.0f, 8.0f}, kPaper);
    // The body hides the lowest unit of the sheet behind it, so the paper seems to go in. The
    // second sheet is drawn after the body and seems to come out in front.
    Box(g, SRectF{2.5f, 9.5f, 20.0f, 9.0f}, 0xFF9A9A9A);
    g.FillEllipse(CSolidBrush{kGreen}, SRectF{18.0f, 11.0f, 2.5f, 2.5f});
    Box(g, SRectF{6.5f, 15.5f, 12.0f, 7.0f}, kPaper);
    g.DrawLine(Pen(kGrey), 8.5f, 18.5f, 16.5f, 18.5f);
    g.DrawLine(Pen(kGrey), 8.5f, 20.5f, 14.5f, 20.5f);
}

void Isolines(CGraphics2D& g)
{
    // The iso ramp from blue over green to red, with contour lines across.
    constexpr ARGB kRamp[] = {0xFF3050D0, 0xFF30A0D0, 0xFF40B040, 0xFFE0D030, 0xFFE04020};
    for (int i = 0; i < 5; ++i)
        g.FillRectangle(CSolidBrush{kRamp[i]}, SRectF{2.5f + i * 4.0f, 2.5f, 4.0f, 20.0f});
    CPath2D a;
    a.MoveTo({5.0f, 22.5f});
    a.CubicTo({6.0f, 14.0f}, {14.0f, 12.0f}, {22.5f, 5.0f});
    CPath2D b;
    b.MoveTo({2.5f, 12.0f});
    b.CubicTo({8.0f, 8.0f}, {10.0f, 4.0f}, {12.0f, 2.5f});
    CPath2D c;
    c.MoveTo({13.0f, 22.5f});
    c.CubicTo({16.0f, 17.0f}, {19.0f, 16.0f}, {22.5f, 15.0f});
    for (const CPath2D* path : {&a, &b, &c})
        g.DrawPath(Pen(kOutline), *path);
    // The frame is drawn last, over the stripes' outer edges and the contour ends, which all lie
    // on it.
    g.DrawRectangle(Pen(kOutline), SRectF{2.5f, 2.5f, 20.0f, 20.0f});
}

void Photo(CGraphics2D& g)
{
    Box(g, SRectF{2.5f, 4.5f, 20.0f, 16.0f}, 0xFFCFE2F3);
    // The hills stay one unit inside the picture's left, right and bottom edges, so its border
    // remains visible.
    Polygon(g, {{3.5f, 19.5f}, {10.0f, 10.5f}, {14.0f, 15.5f}, {16.5f, 13.0f}, {21.5f, 19.5f}}, kGreen);
    g.FillEllipse(CSolidBrush{0xFFF1C232}, SRectF{15.5f, 6.5f, 4.0f, 4.0f});
}

void Pencil(CGraphics2D& g)
{
    // A ruler across, a pencil drawing on it.
    Polygon(g, {{2.5f, 17.5f}, {17.5f, 2.5f}, {22.5f, 7.5f}, {7.5f, 22.5f}}, 0xFFFFE599);
    for (int i = 1; i < 6; ++i) {
        const float t = i / 6.0f;
        // The marks start on the ruler's upper left edge and run inwards at a right angle to it.
        // Counting from 1 to 5 leaves the corners free; i = 3 starts at (10, 10) and ends at
        // (11.8, 11.8).
        const SPointF a{2.5f + 15.0f * t, 17.5f - 15.0f * t};
        g.DrawLine(Pen(kOutline), a, SPointF{a.x + 1.8f, a.y + 1.8f});
    }
    Polygon(g, {{9.0f, 20.5f}, {20.5f, 9.0f}, {23.0f, 11.5f}, {11.5f, 23.0f}}, kOrange);
    // The tip shares the edge from (9, 20.5) to (11.5, 23) with the shaft, so the two must be
    // moved together.
    Polygon(g, {{9.0f, 20.5f}, {11.5f, 23.0f}, {7.5f, 24.0f}}, 0xFFF6D7B0);
}

void Monitor(CGraphics2D& g)
{
    Box(g, SRectF{2.5f, 3.5f, 20.0f, 14.0f}, 0xFF404040);
    // The screen leaves a border of 1.5 units on all four sides of the casing.
    g.FillRectangle(CSolidBrush{0xFF6FA8DC}, SRectF{4.0f, 5.0f, 17.0f, 11.0f});
    Polygon(g, {{10.5f, 17.5f}, {14.5f, 17.5f}, {15.5f, 21.5f}, {9.5f, 21.5f}}, 0xFF909090);
    g.DrawLine(Pen(kOutline, 1.5f), 7.0f, 21.8f, 18.0f, 21.8f);
}

void Palette(CGraphics2D& g)
{
    CPath2D outline;
    // The last curve returns to the starting point, so Close adds no visible edge. The third and
    // second curves meet at (15.5, 18), which forms the notch at the lower right.
    outline.MoveTo({12.5f, 2.5f});
    outline.CubicTo({20.0f, 2.5f}, {23.5f, 8.0f}, {22.5f, 13.0f});
    outline.CubicTo({21.5f, 17.0f}, {16.0f, 15.0f}, {15.5f, 18.0f});
    outline.CubicTo({15.0f, 21.5f}, {14.0f, 22.5f}, {11.0f, 22.5f});
    outline.CubicTo({5.0f, 22.5f}, {2.5f, 17.5f}, {2.5f, 12.5f});
    outline.CubicTo({2.5f, 6.5f}, {6.5f, 2.5f}, {12.5f, 2.5f});
    outline.Close();
    g.FillPath(CSolidBrush{0xFFF3E3C3}, outline);
    g.DrawPath(Pen(kOutline), outline);
    constexpr struct {
        float x, y;
        ARGB color;
    } kBlobs[] = {{6.0f, 9.0f, kRed}, {11.0f, 5.5f, 0xFFF1C232}, {16.5f, 7.0f, kGreen}, {6.5f, 15.0f, kBlue}};
    // x and y are the centres of the blobs, hence the shift by half the diameter of 4.4.
    for (const auto& blob : kBlobs)
        g.FillEllipse(CSolidBrush{blob.color}, SRectF{blob.x - 2.2f, blob.y - 2.2f, 4.4f, 4.4f});
}

void CurveSettings(CGraphics2D& g)
{
    Box(g, SRectF{2.5f, 2.5f, 20.0f, 13.0f}, kWhite);
    g.DrawLines(Pen(kRed, 1.6f), CurvePoints(SRectF{4.0f, 4.0f, 17.0f, 10.0f}));
    for (int i = 0; i < 2; ++i) {
        const float y = 18.5f + i * 3.5f;
        g.DrawLine(Pen(kOutline), 3.0f, y, 22.0f, y);
        // The knobs sit at different places, right on the upper slider and left on the lower, and
        // are centred on their lines.
        Box(g, SRectF{i == 0 ? 14.5f : 6.5f, y - 1.5f, 3.0f, 3.0f}, kBlue);
    }
}

// ---- mass-distribution curves --------------------------------------------------------

void CurveChart(CGraphics2D& g, ARGB color, ECurveMark mark, const std::string& digit)
{
    Box(g, SRectF{1.5f, 1.5f, 22.0f, 22.0f}, kWhite, 0xFF9A9A9A);
    const SRectF area{3.0f, 8.0f, 19.0f, 13.0f};
    // The curve runs from left to right, so the lower right corner must be added before the lower
    // left one; the other order would make the outline cross itself.
    std::vector<SPointF> fill = CurvePoints(area);
    fill.push_back({area.Right(), area.Bottom()});
    fill.push_back({area.x, area.Bottom()});
    g.FillPolygon(CSolidBrush{Lighter(color, 0.6f)}, fill);
    // The line is drawn over the pale area, whose fill would otherwise cover half its width.
    g.DrawLines(Pen(color, 2.0f), CurvePoints(area));
    g.DrawLine(Pen(kOutline), 3.0f, 21.5f, 22.5f, 21.5f);
    // The marks use the upper left corner, up to x = 12 and y = 8.5. The curve is highest at its
    // left end, at y = 21 - 0.9 * 13 = 9.3, and so stays below them.
    const CPen2D markPen = Pen(kOutline, 1.4f);
    switch (mark) {
    case ECurveMark::None:
        break;
    case ECurveMark::Axis: {
        CPen2D axis = Pen(kOutline);
        axis.dash = EDashStyle::DashDot;
        g.DrawLine(axis, 3.0f, 5.0f, 12.0f, 5.0f);
        break;
    }
    case ECurveMark::Mesh:
        g.DrawPolygon(markPen, std::vector<SPointF>{{3.5f, 7.5f}, {7.0f, 3.0f}, {10.5f, 7.5f}});
        g.DrawLine(markPen, 7.0f, 3.0f, 7.0f, 7.5f);
        break;
    case ECurveMark::Check:
        g.DrawLines(Pen(kGreen, 2.0f), std::vector<SPointF>{{3.5f, 5.0f}, {6.0f, 7.5f}, {11.0f, 2.5f}});
        break;
    case ECurveMark::Table:
        g.DrawRectangle(markPen, SRectF{3.5f, 3.0f, 7.0f, 4.5f});
        g.DrawLine(markPen, 3.5f, 5.2f, 10.5f, 5.2f);
        g.DrawLine(markPen, 7.0f, 3.0f, 7.0f, 7.5f);
        break;
    case ECurveMark::Dots:
        for (float x : {4.5f, 7.5f, 10.5f})
            g.FillEllipse(CSolidBrush{kOutline}, SRectF{x - 1.0f, 4.0f, 2.0f, 2.0f});
        break;
    case ECurveMark::Plus:
        g.DrawLine(Pen(kOutline, 1.8f), 7.0f, 2.5f, 7.0f, 8.5f);
        g.DrawLine(Pen(kOutline, 1.8f), 4.0f, 5.5f, 10.0f, 5.5f);
        break;
    case ECurveMark::Target:
        g.DrawEllipse(markPen, SRectF{3.5f, 2.5f, 6.0f, 6.0f});
        g.FillEllipse(CSolidBrush{kRed}, SRectF{5.5f, 4.5f, 2.0f, 2.0f});
        break;
    case ECurveMark::Rotation:
        // The sweep of 280 degrees from 200 ends at 120 and leaves a gap of 80 degrees on the
        // left, where the arrowhead goes.
        g.DrawArc(markPen, SRectF{3.5f, 2.5f, 7.0f, 6.0f}, 200.0f, 280.0f);
        g.FillPolygon(CSolidBrush{kOutline}, std::vector<SPointF>{{2.5f, 4.0f}, {5.5f, 4.0f}, {4.0f, 7.0f}});
        break;
    }
    // The digit takes the same corner as the marks and would be drawn over one, so it suits
    // ECurveMark::None.
    if (!digit.empty())
        Text(g, digit, {7.0f, 6.5f}, 11.0f, kOutline);
}

// ---- the calibration plan -----------------------------------------------------------------

void PlanTable(CGraphics2D& g)
{
    Box(g, SRectF{2.5f, 3.5f, 20.0f, 18.0f}, kWhite);
    g.FillRectangle(CSolidBrush{0xFF6FA8DC}, SRectF{3.0f, 4.0f, 19.0f, 4.0f});
    for (float y : {8.0f, 12.5f, 17.0f})
        g.DrawLine(Pen(kOutline), 2.5f, y, 22.5f, y);
    g.DrawLine(Pen(kOutline), 9.5f, 3.5f, 9.5f, 21.5f);
    // Each row a pass: a shrinking cross section.
    for (int i = 0; i < 3; ++i) {
        // The diameters are 3.2, 2.5 and 1.8. The centres, at y = 10.2, 14.7 and 19.2, follow the
        // row height of 4.5, and x = 6 is the middle of the first column.
        const float s = 3.2f - i * 0.7f;
        g.FillEllipse(CSolidBrush{kSteel}, SRectF{6.0f - s / 2, 10.2f + i * 4.5f - s / 2, s, s});
    }
}

void Billet(CGraphics2D& g)
{
    // A square bar, glowing from the furnace.
    Polygon(g, {{2.5f, 12.5f}, {8.5f, 6.5f}, {22.5f, 6.5f}, {16.5f, 12.5f}}, 0xFFF6B26B);
    Polygon(g, {{16.5f, 12.5f}, {22.5f, 6.5f}, {22.5f, 12.5f}, {16.5f, 18.5f}}, 0xFFCC4125);
    // The front's upper and right edges are shared with the two faces above; three shades of the
    // colour tell the faces apart.
    Box(g, SRectF{2.5f, 12.5f, 14.0f, 6.0f}, 0xFFE69138);
}

void Gauge(CGraphics2D& g)
{
    CPath2D dial;
    dial.MoveTo({2.5f, 18.5f});
    // The arc begins at 180 degrees, which is (12.5 - 10, 18.5), the point MoveTo has set, so no
    // joining line appears. Close then draws the base.
    dial.ArcTo({12.5f, 18.5f}, 10.0f, 180.0f, 180.0f);
    dial.Close();
    g.FillPath(CSolidBrush{kWhite}, dial);
    g.DrawPath(Pen(kOutline), dial);
    // The three coloured arcs have the dial's centre, (12.5, 18.5), and a radius of 8. Each starts
    // where the one before ends: 180, 240, 300.
    g.DrawArc(Pen(kGreen, 2.0f), SRectF{4.5f, 10.5f, 16.0f, 16.0f}, 180.0f, 60.0f);
    g.DrawArc(Pen(0xFFF1C232, 2.0f), SRectF{4.5f, 10.5f, 16.0f, 16.0f}, 240.0f, 60.0f);
    g.DrawArc(Pen(kRed, 2.0f), SRectF{4.5f, 10.5f, 16.0f, 16.0f}, 300.0f, 60.0f);
    g.DrawLine(Pen(kOutline, 1.8f), 12.5f, 18.5f, 17.0f, 11.0f);
    // The hub covers the needle's lower end.
    g.FillEllipse(CSolidBrush{kOutline}, SRectF{11.0f, 17.0f, 3.0f, 3.0f});
    g.DrawLine(Pen(kOutline), 2.5f, 21.5f, 22.5f, 21.5f);
}

void RollPass(CGraphics2D& g)
{
    // Two rolls with the stock between them.
    Disc(g, SRectF{5.5f, 0.5f, 14.0f, 9.0f}, 0xFFA0A8B0);
    Disc(g, SRectF{5.5f, 15.5f, 14.0f, 9.0f}, 0xFFA0A8B0);
    // The stock from y = 10 to 15 leaves half a unit to each roll, which end at 9.5 and start at
    // 15.5.
    Box(g, SRectF{1.5f, 10.0f, 22.0f, 5.0f}, 0xFFE69138);
}

void FinishedBar(CGraphics2D& g)
{
    Polygon(g, {{2.5f, 11.5f}, {6.5f, 7.5f}, {19.5f, 7.5f}, {15.5f, 11.5f}}, 0xFFB7C3CF);
    Polygon(g, {{15.5f, 11.5f}, {19.5f, 7.5f}, {19.5f, 12.5f}, {15.5f, 16.5f}}, 0xFF7F8FA0);
    Box(g, SRectF{2.5f, 11.5f, 13.0f, 5.0f}, 0xFF9FADBC);
    // The badge goes over the bar's lower right corner, so it has to follow all three faces.
    Disc(g, SRectF{13.5f, 13.5f, 10.0f, 10.0f}, kGreen, 0xFF2A6A2A);
    g.DrawLines(Pen(kWhite, 1.8f), std::vector<SPointF>{{15.8f, 18.5f}, {18.0f, 20.8f}, {21.3f, 16.0f}});
}

void Section(CGraphics2D& g, ESection shape)
{
    DrawCrossSection(g, shape, SRectF{2.0f, 2.0f, 21.0f, 21.0f}, 0xFF7C9CC0, kOutline);
}

// ---- imported geometry ------------------------------------------------------------------

void GeoSolidGroup(CGraphics2D& g)
{
    Cube(g, 1.5f, 9.5f, 9.0f, kSteel);
    // The second cube overlaps the first between x = 11.5 and 14.1 and is drawn later, so it
    // stands in front.
    Cube(g, 11.5f, 5.5f, 8.0f, 0xFF6AA84F);
}

void GeoGroup(CGraphics2D& g)
{
    // Braces around three members.
    CPen2D brace = Pen(kOutline, 1.6f);
    CPath2D left;
    left.MoveTo({7.0f, 3.0f});
    left.CubicTo({3.0f, 3.0f}, {6.0f, 12.0f}, {2.5f, 12.5f});
    left.CubicTo({6.0f, 13.0f}, {3.0f, 22.0f}, {7.0f, 22.0f});
    // The right brace is the left one mirrored at x = 12.5, each x becoming 25 - x, as 7 becomes
    // 18. A change to one brace needs the same change in the other.
    CPath2D right;
    right.MoveTo({18.0f, 3.0f});
    right.CubicTo({22.0f, 3.0f}, {19.0f, 12.0f}, {22.5f, 12.5f});
    right.CubicTo({19.0f, 13.0f}, {22.0f, 22.0f}, {18.0f, 22.0f});
    g.DrawPath(brace, left);
    g.DrawPath(brace, right);
    g.FillEllipse(CSolidBrush{kBlue}, SRectF{8.5f, 6.5f, 4.0f, 4.0f});
    g.FillRectangle(CSolidBrush{kGreen}, SRectF{12.5f, 11.0f, 4.0f, 4.0f});
    g.FillPolygon(CSolidBrush{kOrange}, std::vector<SPointF>{{10.5f, 15.5f}, {13.0f, 19.5f}, {8.0f, 19.5f}});
}

void GeoSurface(CGraphics2D& g)
{
    CPath2D patch;
    patch.MoveTo({2.5f, 8.5f});
    patch.CubicTo({8.0f, 3.0f}, {14.0f, 7.0f}, {17.5f, 2.5f});
    patch.LineTo({22.5f, 15.5f});
    patch.CubicTo({18.0f, 21.0f}, {12.0f, 17.0f}, {7.5f, 22.5f});
    patch.Close();
    g.FillPath(CSolidBrush{0xFF93C47D}, patch);
    CPen2D iso = Pen(0xFF38761D);
    // This line joins the middles of the two straight sides: (2.5 + 7.5) / 2 = 5 and (8.5 + 22.5)
    // / 2 = 15.5 on the left, (20, 9) on the right.
    g.DrawLine(iso, 5.0f, 15.5f, 20.0f, 9.0f);
    g.DrawLine(iso, 10.0f, 5.5f, 15.0f, 19.5f);
    // The outline comes after the inner lines and covers their ends.
    g.DrawPath(Pen(kOutline), patch);
}

void GeoMesh(CGraphics2D& g)
{
    const std::vector<SPointF> top{{2.5f, 6.5f}, {9.5f, 3.5f}, {16.5f, 5.5f}, {22.5f, 3.5f}};
    const std::vector<SPointF> bottom{{3.5f, 20.5f}, {10.5f, 21.5f}, {15.5f, 19.5f}, {22.5f, 21.5f}};
    // Both rows need the same number of points, as one index serves both. Four points give three
    // columns, each split from the upper right to the lower left into two triangles, six in all.
    // The two shades change places from one column to the next.
    for (size_t i = 0; i + 1 < top.size(); ++i) {
        Polygon(g, {top[i], top[i + 1], bottom[i]}, i % 2 ? 0xFFB4A7D6 : 0xFFD9D2E9);
        Polygon(g, {top[i + 1], bottom[i + 1], bottom[i]}, i % 2 ? 0xFFD9D2E9 : 0xFFB4A7D6);
    }
}

void GeoOther(CGraphics2D& g)
{
    Box(g, SRectF{5.5f, 5.5f, 14.0f, 14.0f}, kLightGrey, kGrey);
    g.FillEllipse(CSolidBrush{kOutline}, SRectF{10.5f, 10.5f, 4.0f, 4.0f});
}

void GeoCurve(CGraphics2D& g)
{
    CPath2D spline;
    spline.MoveTo({2.5f, 20.5f});
    spline.CubicTo({6.0f, 2.0f}, {18.0f, 24.0f}, {22.5f, 4.5f});
    CPen2D hull = Pen(kGrey);
    hull.dash = EDashStyle::Dot;
    // The dotted line joins the spline's start, two control points and end, so these numbers must
    // match the MoveTo and CubicTo above. It is drawn first and the curve lies over it.
    g.DrawLines(hull, std::vector<SPointF>{{2.5f, 20.5f}, {6.0f, 2.0f}, {18.0f, 24.0f}, {22.5f, 4.5f}});
    g.DrawPath(Pen(kBlue, 2.0f), spline);
    for (SPointF p : {SPointF{2.5f, 20.5f}, SPointF{22.5f, 4.5f}})
        g.FillRectangle(CSolidBrush{kOutline}, SRectF{p.x - 1.5f, p.y - 1.5f, 3.0f, 3.0f});
}

void GeoComposite(CGraphics2D& g)
{
    CPen2D pen = Pen(kBlue, 2.0f);
    g.DrawLine(pen, 2.5f, 20.5f, 9.5f, 13.5f);
    // The box gives a centre of (14.5, 11.5) and a radius of 5. The arc ends at 135 + 180 = 315
    // degrees, about (18.04, 7.96), where the next line starts.
    g.DrawArc(pen, SRectF{9.5f, 6.5f, 10.0f, 10.0f}, 135.0f, 180.0f);
    g.DrawLine(pen, 18.0f, 8.0f, 22.5f, 3.0f);
    for (SPointF p : {SPointF{2.5f, 20.5f}, SPointF{9.5f, 13.5f}, SPointF{18.0f, 8.0f}, SPointF{22.5f, 3.0f}})
        g.FillRectangle(CSolidBrush{kOutline}, SRectF{p.x - 1.5f, p.y - 1.5f, 3.0f, 3.0f});
}

void GeoCircle(CGraphics2D& g)
{
    g.DrawEllipse(Pen(kBlue, 2.0f), SRectF{3.5f, 3.5f, 18.0f, 18.0f});
    // The small cross marks the centre, 3.5 + 18 / 2 = 12.5 in both directions.
    g.DrawLine(Pen(kGrey), 10.5f, 12.5f, 14.5f, 12.5f);
    g.DrawLine(Pen(kGrey), 12.5f, 10.5f, 12.5f, 14.5f);
}

void GeoEdge(CGraphics2D& g)
{
    g.DrawLine(Pen(kBlue, 2.0f), 4.0f, 21.0f, 21.0f, 4.0f);
    for (SPointF p : {SPointF{4.0f, 21.0f}, SPointF{21.0f, 4.0f}})
        Disc(g, SRectF{p.x - 2.0f, p.y - 2.0f, 4.0f, 4.0f}, kWhite);
}

void Spineline(CGraphics2D& g)
{
    CPath2D spine;
    spine.MoveTo({2.5f, 17.5f});
    spine.CubicTo({9.0f, 3.0f}, {15.0f, 23.0f}, {22.5f, 7.5f});
    CPen2D centre = Pen(kRed, 2.0f);
    centre.dash = EDashStyle::DashDot;
    centre.startCap = centre.endCap = ELineCap::Flat;
    g.DrawPath(centre, spine);
    // The middle disc is placed by hand near the curve's own midpoint, about (12.1, 12.9); new
    // control points need a new place for it.
    for (SPointF p : {SPointF{2.5f, 17.5f}, SPointF{12.5f, 12.5f}, SPointF{22.5f, 7.5f}})
        Disc(g, SRectF{p.x - 2.0f, p.y - 2.0f, 4.0f, 4.0f}, kWhite, kRed);
}

// ---- state pictures ------------------------------------------------------------------------

void HiddenEye(CGraphics2D& g)
{
    CPath2D eye;
    eye.MoveTo({2.0f, 12.5f});
    eye.CubicTo({7.0f, 5.0f}, {18.0f, 5.0f}, {23.0f, 12.5f});
    // The lower lid mirrors the upper one at y = 12.5, its control points at 20 instead of 5.
    eye.CubicTo({18.0f, 20.0f}, {7.0f, 20.0f}, {2.0f, 12.5f});
    eye.Close();
    g.FillPath(CSolidBrush{kWhite}, eye);
    g.DrawPath(Pen(kGrey, 1.4f), eye);
    g.FillEllipse(CSolidBrush{kGrey}, SRectF{9.5f, 9.5f, 6.0f, 6.0f});
    // Struck through: the object is hidden.
    g.DrawLine(Pen(kWhite, 4.0f), 4.0f, 21.0f, 21.0f, 4.0f);
    // The white stroke beneath is 4 wide and this one 2.2, which leaves a rim of 0.9 on either
    // side that sets the red apart from the grey eye.
    g.DrawLine(Pen(kRed, 2.2f), 4.0f, 21.0f, 21.0f, 4.0f);
}

void CurrentMark(CGraphics2D& g)
{
    Disc(g, SRectF{2.5f, 2.5f, 20.0f, 20.0f}, kGreen, 0xFF2A6A2A);
    // The tick must follow the disc, which would cover it.
    g.DrawLines(Pen(kWhite, 2.6f), std::vector<SPointF>{{7.0f, 12.5f}, {11.0f, 16.5f}, {18.0f, 8.5f}});
}

void Quadrants(CGraphics2D& g, int mask, bool disc)
{
    // The mask is handed on unchanged; `disc` changes only the outline's shape and the fill
    // colour.
    DrawSymmetryQuadrants(g, mask, SRectF{3.5f, 3.5f, 18.0f, 18.0f},
                          disc ? ESymmetryOutline::Disc : ESymmetryOutline::Square, disc ? kOrange : kBlue, kOutline);
}

void SchemeMark(CGraphics2D& g, int scheme)
{
    Box(g, SRectF{3.5f, 3.5f, 18.0f, 18.0f}, 0xFFFFF2CC, kOrange);
    // The text size is fixed at 14, so a number with more digits grows wider and is not shrunk to
    // fit the box.
    Text(g, std::to_string(scheme), {12.5f, 12.5f}, 14.0f, kOutline);
}

} // namespace explorerpic
