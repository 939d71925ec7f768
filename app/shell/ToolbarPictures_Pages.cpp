// The pictures of a project window's page toolbars: mass distribution, 2D
// drawing, calibration plan, tool segments, roller products, pass parts and
// the sketcher.

#include "app/shell/ToolbarPictureKit.h"

#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CPath2D.h"
#include "platform/gfx2d/CSolidBrush.h"

#include <cmath>

namespace toolpic {

namespace {

// --- mass distribution -----------------------------------------------------

void ShowHideCurves(CGraphics2D& g)
{
    CurveOverAxes(g, kGrey);
    // An eye over the chart.
    CPath2D eye;
    eye.MoveTo({5.0f, 11.0f});
    eye.CubicTo({7.5f, 7.5f}, {12.5f, 7.5f}, {15.0f, 11.0f});
    eye.CubicTo({12.5f, 14.5f}, {7.5f, 14.5f}, {5.0f, 11.0f});
    eye.Close();
    g.FillPath(CSolidBrush{kWhite}, eye);
    g.DrawPath(Pen(kInk), eye);
    Disc(g, {10.0f, 11.0f}, 2.0f, kBlue, kBlue);
}

void CurveLabels(CGraphics2D& g)
{
    CurveOverAxes(g);
    // A label box with its leader to the curve's peak.
    g.DrawLine(Pen(kInk), 8.0f, 4.0f, 11.0f, 1.5f);
    Box(g, {10, 0, 5, 4}, kYellow);
}

void ShiftCurve(CGraphics2D& g)
{
    CurveOverAxes(g, kBlue, false);
    Arrow(g, {8.0f, 13.0f}, {1.0f, 13.0f}, kOrange, 1.5f, 3.5f);
    Arrow(g, {7.0f, 13.0f}, {15.0f, 13.0f}, kOrange, 1.5f, 3.5f);
}

void MassDisProfile(CGraphics2D& g)
{
    // A profile of settings: a card with three sliders.
    Box(g, {1, 1, 13, 13}, kPaper);
    const float knobs[] = {9.0f, 5.0f, 11.0f};
    for (int i = 0; i < 3; ++i) {
        const float y = 4.0f + i * 4.0f;
        g.DrawLine(Pen(kGrey), 3.0f, y, 12.0f, y);
        g.FillRectangle(CSolidBrush{kBlue}, SRectF{knobs[i] - 1.0f, y - 1.5f, 2.0f, 3.0f});
    }
}

void AxialStrips(CGraphics2D& g)
{
    // Slices across a straight axis, the quantity of each under the curve.
    const auto top = [](float x) { return 12.0f - 9.0f * std::sin((x - 1.0f) / 13.0f * 3.14159265f * 0.85f); };
    std::vector<SPointF> area{{1.0f, 14.0f}};
    for (float x = 1.0f; x <= 14.0f; x += 0.5f)
        area.push_back({x, top(x)});
    area.push_back({14.0f, 14.0f});
    g.FillPolygon(CSolidBrush{kLightBlue}, area);
    for (float x = 3.0f; x < 14.0f; x += 2.5f)
        g.DrawLine(Pen(kBlue, 0.8f), x, 14.0f, x, top(x));
    g.DrawPolygon(Pen(kInk), area);
}

// A bent part with its spine line.
void BentPart(CGraphics2D& g)
{
    CPath2D part;
    part.MoveTo({0.0f, 5.0f});
    part.CubicTo({6.0f, 5.0f}, {9.0f, 1.0f}, {15.0f, 1.0f});
    part.LineTo({15.0f, 8.0f});
    part.CubicTo({10.0f, 8.0f}, {7.0f, 13.0f}, {0.0f, 13.0f});
    part.Close();
    g.FillPath(CSolidBrush{Lighter(kSteel, 0.55f)}, part);
    g.DrawPath(Pen(kSteel), part);
    CPath2D spine;
    spine.MoveTo({0.0f, 9.0f});
    spine.CubicTo({6.5f, 9.0f}, {8.5f, 4.5f}, {15.0f, 4.5f});
    g.DrawPath(DashedPen(kRed), spine);
}

void SpineSlices(CGraphics2D& g)
{
    BentPart(g);
    // Cuts square to the spine line.
    g.DrawLine(Pen(kBlue, 1.3f), 3.0f, 5.0f, 3.0f, 13.0f);
    g.DrawLine(Pen(kBlue, 1.3f), 6.5f, 3.5f, 8.5f, 11.5f);
    g.DrawLine(Pen(kBlue, 1.3f), 11.5f, 1.0f, 11.5f, 8.0f);
}

void FlowLines(CGraphics2D& g)
{
    BentPart(g);
    // The shortest lines the material flows along, fanning through the bend.
    for (float dy : {-2.5f, 2.5f}) {
        CPath2D flow;
        flow.MoveTo({0.0f, 9.0f + dy});
        flow.CubicTo({6.5f + dy * 0.4f, 9.0f + dy}, {8.5f - dy * 0.4f, 4.5f + dy * 0.9f}, {15.0f, 4.5f + dy * 0.9f});
        g.DrawPath(Pen(kOrange, 1.1f), flow);
    }
}

void TurnedPart(CGraphics2D& g)
{
    // A part of revolution about its axis, the turn arrow around the end.
    Polygon(g, {{1, 5}, {6, 3}, {13, 3}, {13, 12}, {6, 12}, {1, 10}}, Lighter(kSteel, 0.55f), kSteel);
    g.FillEllipse(CSolidBrush{Lighter(kSteel, 0.3f)}, SRectF{11.0f, 3.0f, 4.0f, 9.0f});
    g.DrawEllipse(Pen(kSteel), SRectF{11.0f, 3.0f, 4.0f, 9.0f});
    CPen2D axis = DashedPen(kRed);
    axis.customDash = {3.0f, 1.5f, 1.0f, 1.5f};
    g.DrawLine(axis, 0.0f, 7.5f, 15.0f, 7.5f);
    g.DrawArc(Pen(kBlue, 1.4f), SRectF{4.0f, 0.5f, 5.0f, 14.0f}, 100.0f, 200.0f);
    Arrow(g, {5.0f, 3.0f}, {6.5f, 0.5f}, kBlue, 1.4f, 3.0f);
}

} // namespace

void MassDisModePicture(CGraphics2D& g, int mode)
{
    switch (mode) {
    case 2:
        SpineSlices(g);
        break;
    case 3:
        FlowLines(g);
        break;
    case 4:
        TurnedPart(g);
        break;
    default:
        AxialStrips(g);
    }
}

namespace {

void AddMassDisPictures(PainterTable& t)
{
    t[20640] = ShowHideCurves;
    t[20665] = [](CGraphics2D& g) {
        CurveOverAxes(g);
        BadgeStar(g, {12.5f, 3.5f});
    };
    t[20661] = CurveLabels;
    t[20650] = ShiftCurve;
    t[20669] = MassDisProfile;
    t[20626] = [](CGraphics2D& g) { MassDisModePicture(g, 1); };
}

// --- 2D drawing, export and view profiles ------------------------------------

void CrossSectionView(CGraphics2D& g)
{
    Section(g, ESectionShape::Square, {2, 2, 11, 11});
    CPen2D centre = DashedPen(kRed);
    centre.customDash = {3.0f, 1.5f, 1.0f, 1.5f};
    g.DrawLine(centre, 0.0f, 7.5f, 15.0f, 7.5f);
    g.DrawLine(centre, 7.5f, 0.0f, 7.5f, 15.0f);
}

void SideView(CGraphics2D& g)
{
    // The bar seen from the side, thinner after each stand.
    Polygon(g, {{0, 4}, {5, 4}, {7, 5}, {10, 5}, {12, 6}, {15, 6}, {15, 10}, {12, 10}, {10, 11}, {7, 11}, {5, 12}, {0, 12}},
            kSteel);
    CPen2D centre = DashedPen(kRed);
    centre.customDash = {3.0f, 1.5f, 1.0f, 1.5f};
    g.DrawLine(centre, 0.0f, 8.0f, 15.0f, 8.0f);
}

void Export3D(CGraphics2D& g)
{
    Cube(g, 0, 4, 7, kSteel);
    Arrow(g, {8.0f, 5.0f}, {15.0f, 1.0f}, kGreen, 1.6f, 4.0f);
}

void ViewSetup(CGraphics2D& g)
{
    // A camera on its tripod: how the tool segments are looked at.
    Box(g, {1, 3, 10, 7}, kGrey);
    Polygon(g, {{11, 5}, {15, 3}, {15, 10}, {11, 8}}, kInk);
    Disc(g, {6.0f, 6.5f}, 2.0f, kLightBlue);
    g.DrawLine(Pen(kInk), 6.0f, 10.0f, 3.0f, 15.0f);
    g.DrawLine(Pen(kInk), 6.0f, 10.0f, 9.0f, 15.0f);
}

void AddDrawingPictures(PainterTable& t)
{
    t[33176] = CrossSectionView;
    t[33177] = SideView;
    t[2495] = Export3D;
    t[33184] = Export3D;
    t[33185] = ViewSetup;
}

// --- roller products and pass parts -----------------------------------------

void ProductList(CGraphics2D& g)
{
    const ESectionShape shapes[] = {ESectionShape::Square, ESectionShape::Oval, ESectionShape::Circle};
    for (int i = 0; i < 3; ++i) {
        const float y = 1.0f + i * 5.0f;
        Section(g, shapes[i], {0, y, 4, 4});
        g.DrawLine(Pen(kGrey, 1.2f), 6.0f, y + 2.0f, 15.0f, y + 2.0f);
    }
}

void Play(CGraphics2D& g)
{
    Polygon(g, {{3, 1}, {14, 7.5f}, {3, 14}}, kGreen, 0xFF1E6A28);
}

// A pass's section with a sign: the pass the buttons act on.
void PassSection(CGraphics2D& g, float x = 1.0f)
{
    Section(g, ESectionShape::Oval, {x, 3, 11, 7});
}

void MovePass(CGraphics2D& g, bool towardsFinish)
{
    PassSection(g, 2.0f);
    if (towardsFinish)
        Arrow(g, {4.0f, 13.0f}, {15.0f, 13.0f}, kBlue, 1.6f, 4.0f);
    else
        Arrow(g, {11.0f, 13.0f}, {0.0f, 13.0f}, kBlue, 1.6f, 4.0f);
}

void AddPassPictures(PainterTable& t)
{
    t[3956] = ProductList;
    t[3960] = Play;
    t[2461] = [](CGraphics2D& g) {
        PassSection(g, 4.0f);
        Arrow(g, {7.0f, 6.5f}, {0.0f, 6.5f}, kBlue, 1.6f, 4.0f);
    };
    t[2462] = [](CGraphics2D& g) {
        PassSection(g);
        BadgePlus(g);
    };
    t[2463] = [](CGraphics2D& g) {
        PassSection(g);
        BadgeCross(g);
    };
    t[2464] = [](CGraphics2D& g) {
        Section(g, ESectionShape::Oval, {0, 1, 10, 6}, Lighter(kSteel, 0.5f));
        Section(g, ESectionShape::Oval, {5, 8, 10, 6});
    };
    t[2466] = [](CGraphics2D& g) { MovePass(g, true); };
    t[2467] = [](CGraphics2D& g) { MovePass(g, false); };
    t[2481] = [](CGraphics2D& g) { Section(g, ESectionShape::Rectangle, {1, 3, 13, 9}); };
    t[2482] = [](CGraphics2D& g) {
        // The product's body: a bar in oblique view.
        Polygon(g, {{1, 7}, {5, 3}, {15, 3}, {11, 7}}, Lighter(kSteel, 0.5f));
        Polygon(g, {{11, 7}, {15, 3}, {15, 9}, {11, 13}}, kSteel);
        Polygon(g, {{1, 7}, {11, 7}, {11, 13}, {1, 13}}, Lighter(kSteel, 0.25f));
    };
}

// --- sketcher ----------------------------------------------------------------

void Sketch(CGraphics2D& g)
{
    PointChain(g, {{1, 14}, {1, 6}, {6, 2}, {10, 6}});
    // A pencil drawing the next corner.
    Polygon(g, {{9, 9}, {13, 5}, {15, 7}, {11, 11}}, kYellow);
    Polygon(g, {{9, 9}, {11, 11}, {8, 12}}, 0xFFF0D8B0);
}

void SketchOriginX(CGraphics2D& g)
{
    // The sketch's origin moved along X over its background picture.
    Box(g, {0, 2, 15, 12}, 0xFFCFE3F5, kGrey);
    g.DrawLine(Pen(kInk), 4.0f, 3.0f, 4.0f, 13.0f);
    g.DrawLine(Pen(kInk), 1.0f, 10.0f, 6.0f, 10.0f);
    Disc(g, {4.0f, 10.0f}, 1.5f, kWhite);
    Arrow(g, {6.0f, 6.0f}, {15.0f, 6.0f}, kRed, 1.6f, 4.0f);
}

void SketchGrid(CGraphics2D& g)
{
    // The millimetre grid with its axes through the sketch's origin.
    Box(g, {0, 1, 15, 14}, kWhite, kGrey);
    for (float at : {3.5f, 11.5f}) {
        g.DrawLine(Pen(kGrey), at, 2.0f, at, 14.0f);
        g.DrawLine(Pen(kGrey), 1.0f, at, 15.0f, at);
    }
    g.DrawLine(Pen(kBlue), 7.5f, 2.0f, 7.5f, 14.0f);
    g.DrawLine(Pen(kBlue), 1.0f, 7.5f, 15.0f, 7.5f);
}

void AddSketcherPictures(PainterTable& t)
{
    t[2454] = Sketch;
    t[2442] = SketchGrid;
    t[2455] = SketchOriginX;
}

} // namespace

void AddPagePictures(PainterTable& table)
{
    AddMassDisPictures(table);
    AddDrawingPictures(table);
    AddPassPictures(table);
    AddSketcherPictures(table);
}

} // namespace toolpic
