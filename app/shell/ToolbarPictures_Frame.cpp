// The pictures of the main frame's toolbars: standard file and edit
// commands, the pages of a project window, navigation and display styles.

#include "app/shell/ToolbarPictureKit.h"

#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CPath2D.h"
#include "platform/gfx2d/CSolidBrush.h"

#include <array>

namespace toolpic {

namespace {

void NewFile(CGraphics2D& g)
{
    Sheet(g, {2, 1, 10, 14});
    // Sits over the folded corner, so it must follow the sheet.
    BadgeStar(g, {12.0f, 3.5f});
}

void SaveFile(CGraphics2D& g)
{
    // A floppy disk with one corner cut; the slider with its slot and the paper label are laid on
    // top of the blue body.
    Polygon(g, {{1, 1}, {13, 1}, {15, 3}, {15, 15}, {1, 15}}, kBlue);
    Box(g, {4, 1, 8, 5}, 0xFFDDE6F0);
    g.FillRectangle(CSolidBrush{kInk}, SRectF{9.5f, 1.5f, 1.5f, 3.5f});
    Box(g, {3, 9, 10, 6}, kPaper);
    TextLines(g, 5, 11, 11, 2);
}

void CopySheets(CGraphics2D& g)
{
    Sheet(g, {1, 1, 8, 10});
    // Shifted by (5, 4) and drawn second, so it hides part of the first sheet; the text lines
    // belong to this front sheet.
    Sheet(g, {6, 5, 8, 10});
    TextLines(g, 8, 12, 10, 3);
}

void PasteClipboard(CGraphics2D& g)
{
    Box(g, {1, 2, 10, 13}, 0xFFC89A5A);
    Box(g, {4, 1, 4, 3}, kGrey);
    // The sheet overlaps the board and runs past its right edge, so it reads as lying on the
    // clipboard.
    Sheet(g, {6, 6, 9, 9});
    TextLines(g, 8, 12, 10, 2, 2.5f);
}

void PrintPage(CGraphics2D& g)
{
    Box(g, {4, 1, 8, 5}, kPaper);
    // The body is drawn between the two papers: it covers the foot of the upper one, which seems
    // to go in behind, while the lower one comes out in front.
    Box(g, {1, 5, 14, 6}, 0xFFB0B6BE);
    Box(g, {4, 9, 8, 6}, kPaper);
    TextLines(g, 6, 10, 11, 2);
    g.FillRectangle(CSolidBrush{kGreen}, SRectF{11.5f, 6.5f, 1.5f, 1.5f});
}

void About(CGraphics2D& g)
{
    Disc(g, {7.5f, 7.5f}, 7.0f, kBlue, 0xFF1F4F90);
    Text(g, "?", {7.5f, 7.5f}, 11.0f, kWhite);
}

void AddStandardPictures(PainterTable& t)
{
    t[57600] = NewFile;
    // Folder takes a second argument, so a lambda fixes it; functions that take the graphics
    // object alone are stored directly.
    t[57601] = [](CGraphics2D& g) { Folder(g, true); };
    t[57603] = SaveFile;
    t[57634] = CopySheets;
    t[57637] = PasteClipboard;
    t[57607] = PrintPage;
    t[57664] = About;
}

// --- the pages of a project window ------------------------------------------

void InfoReport(CGraphics2D& g)
{
    Sheet(g, {2, 1, 11, 14});
    // The "i" of information drawn, not typeset: a font's at this size blurs.
    Disc(g, {6.0f, 6.0f}, 4.0f, kBlue, kBlue);
    g.FillRectangle(CSolidBrush{kWhite}, SRectF{5.5f, 2.5f, 1.0f, 1.0f});
    // Dot and stem run from y = 2.5 to 9 and so stay inside the disc, which spans 2 to 10; the
    // text lines start below it at 12.
    g.DrawLine(Pen(kWhite, 1.4f), 6.0f, 5.0f, 6.0f, 9.0f);
    TextLines(g, 4, 11, 12, 2);
}

void ToolSegment(CGraphics2D& g)
{
    // A grooved roll barrel on its neck: the tool the passes are cut into.
    Box(g, {0, 6, 3, 4}, kRoll);
    Box(g, {12, 6, 3, 4}, kRoll);
    // The barrel follows the necks and covers their inner ends where they meet.
    Polygon(g, {{3, 2}, {12, 2}, {12, 14}, {3, 14}}, Lighter(kRoll, 0.3f));
    // The two grooves mirror each other about y = 8, each narrowing from 5 units at the surface to
    // 3 at its floor; a change to one needs the same in the other.
    Polygon(g, {{5, 2}, {6, 6}, {9, 6}, {10, 2}}, kSteel);
    Polygon(g, {{5, 14}, {6, 10}, {9, 10}, {10, 14}}, kSteel);
}

void RolledProducts(CGraphics2D& g)
{
    // The pass sequence: a square bar rolled to an oval, then to a round.
    Section(g, ESectionShape::Square, {0, 2, 7, 7});
    // Each later section overlaps the one before, so the sequence reads from the upper left to the
    // lower right.
    Section(g, ESectionShape::Oval, {5, 5, 8, 5});
    Section(g, ESectionShape::Circle, {9.5f, 9.5f, 5.5f, 5.5f});
}

void DrawingSheet(CGraphics2D& g)
{
    Box(g, {0, 1, 15, 13}, kPaper);
    g.DrawRectangle(Pen(kGrey), SRectF{1.5f, 2.5f, 12, 10});
    // The title block covers the lower right corner of the grey frame, so it has to be drawn after
    // it.
    Box(g, {8, 10, 6, 3}, 0xFFDDE6F0);
    g.DrawLine(Pen(kInk), 8.0f, 11.5f, 14.0f, 11.5f);
    Section(g, ESectionShape::Circle, {3, 4, 4, 4}, kSteel);
}

void Digitise(CGraphics2D& g)
{
    // A photograph with a cross-hair placed on its outline.
    Box(g, {0, 2, 13, 11}, 0xFFCFE3F5);
    Polygon(g, {{1, 12}, {5, 6}, {8, 9}, {10, 7}, {12, 12}}, 0xFF7FAF6F, 0xFF4F7F4F);
    const CPen2D hair = Pen(kRed, 1.2f);
    // The circle is centred on (11, 4) with radius 3.5, and the two lines through that centre
    // reach 4 units each way, half a unit beyond it. All three move together.
    g.DrawEllipse(hair, SRectF{7.5f, 0.5f, 7.0f, 7.0f});
    g.DrawLine(hair, 11.0f, 0.0f, 11.0f, 8.0f);
    g.DrawLine(hair, 7.0f, 4.0f, 15.0f, 4.0f);
}

void AddViewPictures(PainterTable& t)
{
    t[20350] = [](CGraphics2D& g) { Cube(g, 1, 2, 9, kSteel); };
    t[20359] = InfoReport;
    t[20354] = [](CGraphics2D& g) { RollPair(g); };
    t[20356] = ToolSegment;
    t[20357] = RolledProducts;
    // The lambda supplies the default colour and axes: default arguments are not part of a
    // function's type, so CurveOverAxes itself does not fit a Painter.
    t[20351] = [](CGraphics2D& g) { CurveOverAxes(g); };
    t[20358] = DrawingSheet;
    t[20353] = Digitise;
}

// --- navigation ------------------------------------------------------------

void DynamicView(CGraphics2D& g)
{
    // Turning the model: an arc with an arrow around a small cube.
    Cube(g, 4, 4, 5, kSteel);
    g.DrawArc(Pen(kBlue, 1.5f), SRectF{1, 1, 13, 13}, 200.0f, 250.0f);
    // The points lie about 2.1 units apart, less than the head's 3.5, so the head's base falls
    // behind the start and the head covers nearly all of the shaft.
    Arrow(g, {2.0f, 10.5f}, {2.5f, 12.5f}, kBlue, 1.5f, 3.5f);
}

void ZoomAll(CGraphics2D& g)
{
    g.DrawRectangle(DashedPen(kGrey), SRectF{4, 4, 7, 7});
    // Each row is the start and tip of one arrow, from one unit inside the dashed frame out
    // towards a corner of the picture.
    for (const auto& [fx, fy, tx, ty] : {std::array<float, 4>{5, 5, 1, 1}, {10, 5, 14, 1}, {5, 10, 1, 14}, {10, 10, 14, 14}})
        Arrow(g, {fx, fy}, {tx, ty}, kBlue, 1.4f, 3.5f);
}

void SelectByRectangle(CGraphics2D& g)
{
    // The blue of the outline at an alpha of 0x40, about a quarter opaque, so whatever lies
    // beneath the selection still shows.
    g.FillRectangle(CSolidBrush{0x402F6FC0}, SRectF{1, 1, 11, 9});
    g.DrawRectangle(DashedPen(kBlue), SRectF{1, 1, 11, 9});
    // The mouse pointer at the corner it drags.
    Polygon(g, {{8, 6}, {8, 15}, {10, 13}, {12, 16}, {13, 15}, {11, 12}, {14, 12}}, kWhite, kInk);
}

void Viewpoint(CGraphics2D& g)
{
    // The three axes of the model as the standard views are named after them.
    const SPointF o{6.0f, 9.0f};
    Arrow(g, o, {15.0f, 9.0f}, kRed, 1.4f, 3.5f);
    Arrow(g, o, {6.0f, 0.0f}, kGreen, 1.4f, 3.5f);
    Arrow(g, o, {0.5f, 14.5f}, kBlue, 1.4f, 3.5f);
    // Drawn last to cover the point where the round ends of the three shafts meet.
    Disc(g, o, 1.3f, kInk, kInk);
}

void AddZoomPictures(PainterTable& t)
{
    t[20500] = DynamicView;
    t[20501] = [](CGraphics2D& g) { Magnifier(g, '+'); };
    t[20502] = [](CGraphics2D& g) { Magnifier(g, '-'); };
    t[20503] = ZoomAll;
    t[20506] = SelectByRectangle;
    t[20700] = Viewpoint;
}

// --- display styles --------------------------------------------------------

void ShadedSphere(CGraphics2D& g)
{
    Disc(g, {7.5f, 7.5f}, 7.0f, kBlue, 0xFF1F4F90);
    // Two highlights, the smaller and lighter one inside the larger, both shifted to the upper
    // left so that the flat disc looks lit from there.
    g.FillEllipse(CSolidBrush{Lighter(kBlue, 0.35f)}, SRectF{2.5f, 2.5f, 8.0f, 8.0f});
    g.FillEllipse(CSolidBrush{Lighter(kBlue, 0.75f)}, SRectF{3.5f, 3.5f, 4.0f, 4.0f});
}

void WireSphere(CGraphics2D& g)
{
    const CPen2D edge = Pen(kInk);
    g.DrawEllipse(edge, SRectF{0.5f, 0.5f, 14.0f, 14.0f});
    // This ellipse and the next share the centre of the outline, (7.5, 7.5), and touch it at its
    // ends, so they read as a meridian and the equator.
    g.DrawEllipse(edge, SRectF{4.5f, 0.5f, 6.0f, 14.0f});
    g.DrawEllipse(edge, SRectF{0.5f, 5.0f, 14.0f, 5.0f});
}

void Triangles(CGraphics2D& g)
{
    const std::vector<SPointF> outline{{1, 13}, {4, 3}, {11, 1}, {15, 9}, {9, 14}};
    g.FillPolygon(CSolidBrush{kLightBlue}, outline);
    const CPen2D edge = Pen(kSteel);
    // Each corner of the outline is joined to (8, 8), which makes five triangles. The corners are
    // written out again here, so a change to the outline must be repeated in these lines.
    g.DrawLine(edge, 4.0f, 3.0f, 8.0f, 8.0f);
    g.DrawLine(edge, 11.0f, 1.0f, 8.0f, 8.0f);
    g.DrawLine(edge, 15.0f, 9.0f, 8.0f, 8.0f);
    g.DrawLine(edge, 9.0f, 14.0f, 8.0f, 8.0f);
    g.DrawLine(edge, 1.0f, 13.0f, 8.0f, 8.0f);
    // The dark outline comes after the spokes and covers their outer ends.
    g.DrawPolygon(Pen(kInk), outline);
}

void Isolines(CGraphics2D& g)
{
    // Colour bands of a surface property, the lines between them drawn.
    const ARGB bands[] = {0xFF3060D0, 0xFF30B0B0, 0xFF60C040, 0xFFE0C030, 0xFFE04030};
    for (int i = 0; i < 5; ++i) {
        // The radii fall from 7 through 5.6, 4.2 and 2.8 to 1.4. Going from large to small
        // matters: each ellipse covers the middle of the one before and leaves a ring of it
        // visible.
        const float r = 7.0f - i * 1.4f;
        g.FillEllipse(CSolidBrush{bands[i]}, SRectF{7.5f - r, 8.0f - r * 0.9f, 2 * r, 1.8f * r});
        g.DrawEllipse(Pen(kInk, 0.8f), SRectF{7.5f - r, 8.0f - r * 0.9f, 2 * r, 1.8f * r});
    }
}

void View2D(CGraphics2D& g)
{
    Box(g, {0, 1, 15, 13}, kPaper, kGrey);
    Text(g, "2D", {7.5f, 7.5f}, 9.0f, kBlue);
}

void AddDrawModePictures(PainterTable& t)
{
    t[20452] = ShadedSphere;
    t[20451] = WireSphere;
    t[20454] = Triangles;
    t[20453] = Isolines;
    t[20450] = View2D;
    // Same place and side as the shaded cube of the view pictures, so the two differ in style and
    // not in size.
    t[32115] = [](CGraphics2D& g) { Cube(g, 1, 2, 9, kInk, ECubeStyle::WireHidden); };
}

} // namespace

void AddFramePictures(PainterTable& table)
{
    // The four groups share no command number, so their order is free; a number assigned twice
    // would keep the painter added last.
    AddStandardPictures(table);
    AddViewPictures(table);
    AddZoomPictures(table);
    AddDrawModePictures(table);
}

} // namespace toolpic
