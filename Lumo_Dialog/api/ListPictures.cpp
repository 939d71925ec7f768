/*
 * Draws small explanatory pictures from fixed coordinates: the ways of laying sections through a
 * part, and the quantities an iso mode can show. Both drawing entry points go through InUnits,
 * which maps a cell to a canvas 32 units high, so the scene functions know nothing of the cell's
 * real size or place. A section method is picked by a switch. An iso mode is looked up in the
 * kIsoPictures table, which also supplies the mode list and the index, so the order of its entries
 * is the order callers see. Within a scene the order of calls is the stacking order, later shapes
 * covering earlier ones.
 */
#include "Lumo_Dialog/api/ListPictures.h"

#include "Lumo_Dialog/api/PictureStrokes.h"
#include "Lumo_Dialog/api/CrossSectionPicture.h"

#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CPath2D.h"
#include "platform/gfx2d/CPen2D.h"
#include "platform/gfx2d/CSolidBrush.h"

#include <algorithm>
#include <cmath>

namespace {

// Same value as picture::kPictureOutline, so change the two together or these pictures stop
// matching the others.
constexpr ARGB kOutline = 0xFF3A3A3A;
constexpr ARGB kFill = 0xFF7C9CC0;
// For shapes that are context to the main one: the mirrored half of the disc, the surface patch
// and the section before a pass.
constexpr ARGB kPale = 0xFFD6E0EC;
constexpr ARGB kRoll = 0xFFB4B4B4;
constexpr ARGB kStress = 0xFFD03030;
constexpr ARGB kWhite = 0xFFFFFFFF;

using Points = std::vector<SPointF>;

using picture::Pen;

// Flat caps replace the round ones that Pen sets, so the line ends exactly at the points given.
CPen2D AxisPen(ARGB color = kOutline)
{
    CPen2D pen = Pen(color, 0.8f);
    pen.dash = EDashStyle::DashDot;
    pen.startCap = pen.endCap = ELineCap::Flat;
    return pen;
}

void Arrow(CGraphics2D& g, SPointF from, SPointF to, ARGB color = kStress, bool both = false, float width = 1.4f)
{
    CPen2D pen = Pen(color, width);
    pen.endCap = ELineCap::ArrowAnchor;
    // The start cap is round from Pen, so a one-way arrow keeps a plain tail.
    if (both)
        pen.startCap = ELineCap::ArrowAnchor;
    g.DrawLine(pen, from, to);
}

void Shape(CGraphics2D& g, const Points& points, ARGB fill, ARGB outline = kOutline)
{
    // The outline comes second because half its width lies inside the polygon, where the fill
    // would cover it.
    g.FillPolygon(CSolidBrush{fill}, points);
    g.DrawPolygon(Pen(outline), points);
}

// Draws in units of the cell's height, the cell's own proportions kept.
template <typename F>
void InUnits(CGraphics2D& g, const SRectF& cell, float unitsHigh, F draw)
{
    g.Save();
    // The clip is set before the transform because the cell is in the caller's coordinates. Scenes
    // rely on it to cut off shapes that run past the cell.
    g.SetClip(cell);
    g.TranslateTransform(cell.x, cell.y);
    // One factor serves both directions, so a cell 64 high gives a scale of 2 and its width
    // decides how many units show across. A cell narrower than the scene crops it on the right
    // instead of squeezing it.
    const float scale = cell.h / unitsHigh;
    g.ScaleTransform(scale, scale);
    draw();
    g.Restore();
}

// ---- the spine-line methods, on 48 by 32 units ----------------------------------------------

// A forged part bent like an arch in plan view, and its middle line.
struct SArch {
    // Runs parallel to spine: normals[i] is the unit normal at spine[i].
    Points spine, normals;
    Points outline;
};

SArch Arch()
{
    // Start, control and end point of a quadratic Bezier curve. The curve does not reach the
    // control point: its top, at t = 0.5, is (24, 13), since 0.25 * 25 + 0.5 * 1 + 0.25 * 25 = 13.
    constexpr SPointF p0{5, 25}, p1{24, 1}, p2{43, 25};
    constexpr float half = 4.5f;
    SArch arch;
    constexpr int steps = 24;
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / steps, s = 1 - t;
        const SPointF p{s * s * p0.x + 2 * s * t * p1.x + t * t * p2.x, s * s * p0.y + 2 * s * t * p1.y + t * t * p2.y};
        // The derivative of the curve, which gives the tangent. Its x part is 38 for each t with
        // these points, so the length divided by below cannot be zero.
        const SPointF d{2 * s * (p1.x - p0.x) + 2 * t * (p2.x - p1.x), 2 * s * (p1.y - p0.y) + 2 * t * (p2.y - p1.y)};
        const float len = std::hypot(d.x, d.y);
        arch.spine.push_back(p);
        // The tangent turned by a quarter. With y running down, the normal at the top of the arch
        // is (0, 1) and points to the inner side.
        arch.normals.push_back({-d.y / len, d.x / len});
    }
    // The outer side goes forward and the inner side comes back, so the 50 points form one closed
    // ring that does not cross itself. At the top the two sides lie at y 8.5 and 17.5.
    for (size_t i = 0; i < arch.spine.size(); ++i)
        arch.outline.push_back({arch.spine[i].x - half * arch.normals[i].x, arch.spine[i].y - half * arch.normals[i].y});
    for (size_t i = arch.spine.size(); i-- > 0;)
        arch.outline.push_back({arch.spine[i].x + half * arch.normals[i].x, arch.spine[i].y + half * arch.normals[i].y});
    return arch;
}

// Where the vertical line at x crosses the outline: the lowest and highest y.
std::pair<float, float> VerticalSpan(const Points& outline, float x)
{
    // Start values the wrong way round: if no edge meets the line, lo stays above hi, and callers
    // test lo < hi before drawing.
    float lo = 1e9f, hi = -1e9f;
    for (size_t i = 0; i < outline.size(); ++i) {
        // The modulo joins the last point to the first, so the outline need not repeat its first
        // point.
        const SPointF a = outline[i], b = outline[(i + 1) % outline.size()];
        // Skips edges wholly on one side of the line, and vertical ones, which would divide by
        // zero. An edge that merely touches the line gives a product of 0 and counts. For the
        // diamond of ImpressionArea at x = 5, the two left edges give y 14 and 18.
        if ((a.x - x) * (b.x - x) > 0 || a.x == b.x)
            continue;
        const float y = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    return {lo, hi};
}

void AxialSections(CGraphics2D& g)
{
    const SArch arch = Arch();
    Shape(g, arch.outline, kFill);
    // Cuts straight across the main direction, whatever the part's bend.
    for (float x = 9.0f; x < 42.0f; x += 5.0f) {
        // The cuts stand at x = 9, 14 and so on to 39, symmetrical about the arch's middle at 24.
        const auto [lo, hi] = VerticalSpan(arch.outline, x);
        if (lo < hi)
            g.DrawLine(Pen(kStress, 1.1f), x, lo, x, hi);
    }
    Arrow(g, {3, 30}, {45, 30}, kOutline, false, 1.1f);
}

void SpineSections(CGraphics2D& g)
{
    const SArch arch = Arch();
    Shape(g, arch.outline, kFill);
    // Takes spine points 2, 6, 10, 14, 18 and 22 of 0 to 24, which are symmetrical about point 12
    // and leave both ends free.
    for (size_t i = 2; i < arch.spine.size() - 1; i += 4) {
        const SPointF p = arch.spine[i], n = arch.normals[i];
        // 4.5 repeats the half width in Arch; the two must stay equal for the cuts to end on the
        // outline.
        g.DrawLine(Pen(kStress, 1.1f), p.x - 4.5f * n.x, p.y - 4.5f * n.y, p.x + 4.5f * n.x, p.y + 4.5f * n.y);
    }
    g.DrawLines(AxisPen(), arch.spine);
}

void FlowLineSections(CGraphics2D& g)
{
    const SArch arch = Arch();
    // A boss on the arch: its material flows round into the spine line, not
    // straight across it.
    g.FillEllipse(CSolidBrush{kFill}, SRectF{17.5f, 1.0f, 13.0f, 13.0f});
    g.DrawEllipse(Pen(kOutline), SRectF{17.5f, 1.0f, 13.0f, 13.0f});
    Shape(g, arch.outline, kFill);
    // Painted without an outline over the arch's upper edge, so that boss and arch read as one
    // body. It is slightly smaller than the first ellipse to leave the boss's own outline
    // standing, and the spine line must follow it to stay visible.
    g.FillEllipse(CSolidBrush{kFill}, SRectF{18.0f, 1.5f, 12.0f, 11.0f});
    g.DrawLines(AxisPen(), arch.spine);
    // Both control points are c, so the curve arrives at b along the direction from c to b. The
    // arrow covers the last quarter of that straight line and therefore lies on the curve's end
    // tangent. For the first call it starts at (17.625, 13.75).
    const auto flow = [&](SPointF a, SPointF c, SPointF b) {
        CPath2D path;
        path.MoveTo(a);
        path.CubicTo(c, c, b);
        g.DrawPath(Pen(kStress, 1.0f), path);
        Arrow(g, {(c.x + 3 * b.x) / 4, (c.y + 3 * b.y) / 4}, b, kStress, false, 1.0f);
    };
    flow({19.5f, 4.0f}, {21.0f, 10.0f}, {16.5f, 15.0f});
    flow({28.5f, 4.0f}, {27.0f, 10.0f}, {31.5f, 15.0f});
    flow({10.0f, 23.0f}, {9.0f, 19.0f}, {8.5f, 19.0f});
    flow({38.0f, 23.0f}, {39.0f, 19.0f}, {39.5f, 19.0f});
}

void RotationSections(CGraphics2D& g)
{
    // A flanged disc in half section beside its axis of rotation, the other
    // half pale: the sections are taken round the axis, the curve runs over
    // the radius.
    constexpr float axis = 12.0f;
    const Points half = {{axis, 9}, {axis + 8, 9}, {axis + 8, 14}, {axis + 28, 14},
                         {axis + 28, 20}, {axis + 8, 20}, {axis + 8, 26}, {axis, 26}};
    Points mirrored;
    // Reflects x about the axis: 20 becomes 4, while the flange's 40 becomes -16 and is cut off at
    // the cell's edge.
    for (const SPointF& p : half)
        mirrored.push_back({2 * axis - p.x, p.y});
    Shape(g, mirrored, kPale, 0xFF9A9A9A);
    Shape(g, half, kFill);
    g.DrawLine(AxisPen(), axis, 2.0f, axis, 31.0f);
    CPen2D turn = Pen(kStress, 1.0f);
    turn.endCap = ELineCap::ArrowAnchor;
    g.DrawArc(turn, SRectF{axis - 6.0f, 2.0f, 12.0f, 5.0f}, 200.0f, 250.0f);
    Arrow(g, {axis, 29.5f}, {axis + 31.0f, 29.5f}, kStress, false, 1.0f);
}

// ---- the iso quantities, on 32 by 32 units --------------------------------------------------

// A patch of a part's surface, its long direction across the picture.
void Patch(CGraphics2D& g)
{
    g.FillRectangle(CSolidBrush{kPale}, SRectF{4.5f, 7.5f, 23.0f, 17.0f});
    g.DrawRectangle(Pen(kOutline), SRectF{4.5f, 7.5f, 23.0f, 17.0f});
}

// Runs from the patch's upper edge at y 7.5 to its lower one at 24.5, so it must follow any change
// to Patch. KinkAlong likewise spans x 4.5 to 27.5.
void KinkAcross(CGraphics2D& g)
{
    g.DrawLines(Pen(kStress, 1.6f), Points{{12.0f, 7.5f}, {19.0f, 16.0f}, {12.0f, 24.5f}});
}

void KinkAlong(CGraphics2D& g)
{
    g.DrawLines(Pen(kStress, 1.6f), Points{{4.5f, 12.0f}, {16.0f, 20.0f}, {27.5f, 12.0f}});
}

// The arc, the radius line and the dot share the centre (14.5, 16): the line is 8.5 long, half the
// arc's box, and so ends on the arc.
void BendAcross(CGraphics2D& g)
{
    g.DrawArc(Pen(kStress, 1.6f), SRectF{6.0f, 7.5f, 17.0f, 17.0f}, -90.0f, 180.0f);
    g.DrawLine(Pen(kStress, 1.1f), 14.5f, 16.0f, 23.0f, 16.0f);
    g.FillEllipse(CSolidBrush{kStress}, SRectF{13.5f, 15.0f, 2.0f, 2.0f});
}

void BendAlong(CGraphics2D& g)
{
    g.DrawArc(Pen(kStress, 1.6f), SRectF{5.0f, 4.0f, 22.0f, 18.0f}, 0.0f, 180.0f);
    g.DrawLine(Pen(kStress, 1.1f), 16.0f, 13.0f, 16.0f, 22.0f);
    g.FillEllipse(CSolidBrush{kStress}, SRectF{15.0f, 12.0f, 2.0f, 2.0f});
}

// An angle between a reference direction (dash-dotted) and a flank, marked.
void AngleMark(CGraphics2D& g, SPointF apex, float radius, float fromDeg, float sweepDeg)
{
    g.DrawArc(Pen(kStress, 1.4f), SRectF{apex.x - radius, apex.y - radius, 2 * radius, 2 * radius}, fromDeg, sweepDeg);
}

void Section(CGraphics2D& g, ESectionShape shape, const SRectF& box, ARGB fill = kFill)
{
    DrawCrossSection(g, shape, box, fill, kOutline);
}

// The upper roll with its groove, the groove's bottom at `depthY`.
Points UpperRollWithGroove(float depthY, float flankTop, float flankBottom)
{
    return {{2, 2}, {30, 2}, {30, 16}, {16 + flankBottom, 16}, {16 + flankTop, depthY},
            {16 - flankTop, depthY}, {16 - flankBottom, 16}, {2, 16}};
}

void DraftAngle(CGraphics2D& g)
{
    // A die wall leaning off the forging direction.
    Shape(g, {{4, 29}, {14, 6}, {28, 6}, {28, 29}}, kFill);
    g.DrawLine(AxisPen(), 4.0f, 29.0f, 4.0f, 6.0f);
    Arrow(g, {4.0f, 7.0f}, {4.0f, 1.5f}, kOutline, false, 1.1f);
    g.DrawLine(Pen(kStress, 1.4f), 4.0f, 29.0f, 14.0f, 6.0f);
    // The flank runs 10 across and 23 up from the apex, and atan(10 / 23) is 23.5 degrees, swept
    // from the vertical.
    AngleMark(g, {4, 29}, 16.0f, 270.0f, 23.5f);
}

void Reduction(CGraphics2D& g)
{
    // The section before the pass is dashed, 19 wide and 23 high. The one after is drawn over it,
    // 22 wide and 12 high, so it is both lower and wider.
    CPen2D before = Pen(0xFF707070);
    before.dash = EDashStyle::Dash;
    g.DrawRectangle(before, SRectF{6.5f, 4.5f, 19.0f, 23.0f});
    Section(g, ESectionShape::Rectangle, SRectF{5.0f, 10.0f, 22.0f, 12.0f});
    Arrow(g, {16, 1}, {16, 8.5f});
    Arrow(g, {16, 31}, {16, 23.5f});
}

void Height(CGraphics2D& g)
{
    Section(g, ESectionShape::SquareFlat, SRectF{3.0f, 6.0f, 20.0f, 20.0f});
    g.DrawLine(Pen(kStress, 1.0f), 22.0f, 7.2f, 29.0f, 7.2f);
    g.DrawLine(Pen(kStress, 1.0f), 22.0f, 24.8f, 29.0f, 24.8f);
    Arrow(g, {27.0f, 7.2f}, {27.0f, 24.8f}, kStress, true);
}

// The coordinates of Height with x and y exchanged; a change to one belongs in the other.
void Width(CGraphics2D& g)
{
    Section(g, ESectionShape::SquareFlat, SRectF{6.0f, 3.0f, 20.0f, 20.0f});
    g.DrawLine(Pen(kStress, 1.0f), 7.2f, 22.0f, 7.2f, 29.0f);
    g.DrawLine(Pen(kStress, 1.0f), 24.8f, 22.0f, 24.8f, 29.0f);
    Arrow(g, {7.2f, 27.0f}, {24.8f, 27.0f}, kStress, true);
}

void GrooveDepth(CGraphics2D& g)
{
    // The groove cut into the upper roll, its depth from the roll's face.
    Shape(g, UpperRollWithGroove(6.0f, 5.0f, 10.0f), kRoll);
    Shape(g, {{2, 21}, {30, 21}, {30, 30}, {2, 30}}, kRoll);
    g.DrawLine(Pen(kStress, 1.0f), 5.0f, 16.0f, 27.0f, 16.0f);
    Arrow(g, {16.0f, 6.0f}, {16.0f, 16.0f}, kStress, true, 1.2f);
}

void ProductDraftAngle(CGraphics2D& g)
{
    Shape(g, {{9, 6}, {23, 6}, {27, 27}, {5, 27}}, kFill);
    g.DrawLine(AxisPen(), 27.0f, 27.0f, 27.0f, 3.0f);
    // The flank leans left, so the arc starts on it and sweeps back to the vertical: atan(4 / 21)
    // is about 11 degrees, and 270 - 11 = 259.
    AngleMark(g, {27, 27}, 14.0f, 259.0f, 11.0f);
    g.DrawLine(Pen(kStress, 1.4f), 23.0f, 6.0f, 27.0f, 27.0f);
}

void FlashRadius(CGraphics2D& g)
{
    Section(g, ESectionShape::Lens, SRectF{1.5f, 7.0f, 29.0f, 18.0f});
    g.DrawLine(AxisPen(), 0.0f, 16.0f, 32.0f, 16.0f);
    // The rounding of the flash corner at the parting line.
    g.DrawEllipse(Pen(kStress, 1.2f), SRectF{21.0f, 11.0f, 10.0f, 10.0f});
    // From the circle's centre to its rim: 3.5 across and 3.5 up is about 4.95, against a radius
    // of 5.
    Arrow(g, {26.0f, 16.0f}, {29.5f, 12.5f}, kStress, false, 1.0f);
}

void ImpressionDraftAngle(CGraphics2D& g)
{
    Shape(g, UpperRollWithGroove(26.0f, 5.0f, 9.0f), kRoll);
    g.DrawLine(AxisPen(), 21.0f, 29.0f, 21.0f, 14.0f);
    g.DrawLine(Pen(kStress, 1.4f), 21.0f, 26.0f, 25.0f, 16.0f);
    // The flank joins two corners of the roll polygon, (16 + 5, 26) and (16 + 9, 16), hence atan(4
    // / 10), or 21.8 degrees.
    AngleMark(g, {21, 26}, 9.0f, 270.0f, 21.8f);
}

// The flag chooses the edge being moved, the top one or the right one. In both cases the dashed
// line stands 4 units outside the section's box.
void EdgeCorrection(CGraphics2D& g, bool vertical)
{
    CPen2D nominal = Pen(0xFF707070);
    nominal.dash = EDashStyle::Dash;
    if (vertical) {
        Section(g, ESectionShape::SquareFlat, SRectF{6.0f, 10.0f, 20.0f, 20.0f});
        g.DrawLine(nominal, 3.0f, 6.0f, 29.0f, 6.0f);
        Arrow(g, {16.0f, 1.0f}, {16.0f, 15.0f}, kStress, true);
    } else {
        Section(g, ESectionShape::SquareFlat, SRectF{2.0f, 6.0f, 20.0f, 20.0f});
        g.DrawLine(nominal, 26.0f, 3.0f, 26.0f, 29.0f);
        Arrow(g, {17.0f, 16.0f}, {31.0f, 16.0f}, kStress, true);
    }
}

void LengthCorrection(CGraphics2D& g)
{
    // The bar from the side, its end moved.
    g.FillRectangle(CSolidBrush{kFill}, SRectF{1.5f, 11.5f, 20.0f, 9.0f});
    g.DrawRectangle(Pen(kOutline), SRectF{1.5f, 11.5f, 20.0f, 9.0f});
    CPen2D nominal = Pen(0xFF707070);
    nominal.dash = EDashStyle::Dash;
    g.DrawRectangle(nominal, SRectF{21.5f, 11.5f, 6.0f, 9.0f});
    Arrow(g, {15.0f, 26.0f}, {31.0f, 26.0f}, kStress, true);
}

void RelativeMotion(CGraphics2D& g)
{
    // The roll's surface and the bar under it run at different speeds.
    g.FillEllipse(CSolidBrush{kRoll}, SRectF{6.0f, -14.0f, 24.0f, 24.0f});
    g.DrawEllipse(Pen(kOutline), SRectF{6.0f, -14.0f, 24.0f, 24.0f});
    g.FillRectangle(CSolidBrush{kFill}, SRectF{0.5f, 10.5f, 31.0f, 7.0f});
    g.DrawRectangle(Pen(kOutline), SRectF{0.5f, 10.5f, 31.0f, 7.0f});
    // The arrow lengths carry the message: 22 units for the upper one against 12 for the lower.
    Arrow(g, {6.0f, 22.0f}, {28.0f, 22.0f});
    Arrow(g, {6.0f, 28.0f}, {18.0f, 28.0f});
}

void WidthDifference(CGraphics2D& g)
{
    // The section before (an oval) against the one after, side by side.
    Section(g, ESectionShape::Oval, SRectF{1.0f, 8.0f, 30.0f, 16.0f}, kPale);
    Section(g, ESectionShape::SquareFlat, SRectF{8.0f, 6.0f, 16.0f, 20.0f});
    Arrow(g, {8.5f, 28.5f}, {1.0f, 28.5f}, kStress, false, 1.2f);
    Arrow(g, {23.5f, 28.5f}, {31.0f, 28.5f}, kStress, false, 1.2f);
}

void AttackAngle(CGraphics2D& g)
{
    // The bar entering the roll gap: the angle at the roll's centre between
    // the vertical and the first contact.
    const SPointF centre{20.0f, 2.0f};
    g.FillEllipse(CSolidBrush{kRoll}, SRectF{centre.x - 13.0f, centre.y - 13.0f, 26.0f, 26.0f});
    g.DrawEllipse(Pen(kOutline), SRectF{centre.x - 13.0f, centre.y - 13.0f, 26.0f, 26.0f});
    g.FillRectangle(CSolidBrush{kFill}, SRectF{-1.0f, 12.0f, 22.0f, 10.0f});
    g.DrawRectangle(Pen(kOutline), SRectF{-1.0f, 12.0f, 22.0f, 10.0f});
    g.DrawLine(Pen(kStress, 1.2f), centre, SPointF{20.0f, 15.0f});
    // The point where the roll's circle of radius 13 meets the bar's top, 10 below the centre:
    // sqrt(169 - 100) is 8.3, so x = 20 - 8.3 = 11.7. The angle is acos(10 / 13), or 39.7 degrees.
    g.DrawLine(Pen(kStress, 1.2f), centre, SPointF{11.7f, 12.0f});
    AngleMark(g, centre, 7.0f, 90.0f, 39.7f);
}

void FillingDegree(CGraphics2D& g)
{
    // The groove's opening between the rolls and the section filling part of it.
    g.FillRectangle(CSolidBrush{kRoll}, SRectF{1.0f, 1.0f, 30.0f, 30.0f});
    const Points opening = {{16, 2}, {30, 16}, {16, 30}, {2, 16}};
    Shape(g, opening, kWhite);
    Section(g, ESectionShape::Oval, SRectF{5.0f, 10.0f, 22.0f, 12.0f});
    // Drawn again in the stress colour after the section, so that the whole opening stays visible
    // on top.
    g.DrawPolygon(Pen(kStress, 1.2f), opening);
}

// The outline must be convex, because VerticalSpan gives one span per line and would bridge a
// notch. Lines start 2 units inside the left end, follow every 3 units and stop 0.6 short of the
// outline at both ends.
void Hatch(CGraphics2D& g, const Points& outline, ARGB fill)
{
    g.FillPolygon(CSolidBrush{fill}, outline);
    float x0 = 1e9f, x1 = -1e9f;
    for (const SPointF& p : outline) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
    }
    // Hatch lines cut to the convex outline's spans.
    for (float x = x0 + 2.0f; x < x1; x += 3.0f) {
        const auto [lo, hi] = VerticalSpan(outline, x);
        if (lo < hi)
            g.DrawLine(Pen(kStress, 1.1f), x, lo + 0.6f, x, hi - 0.6f);
    }
    g.DrawPolygon(Pen(kOutline), outline);
}

void ProductArea(CGraphics2D& g)
{
    Hatch(g, CrossSectionOutline(ESectionShape::Circle, SRectF{4.0f, 4.0f, 24.0f, 24.0f}), kFill);
}

void ImpressionArea(CGraphics2D& g)
{
    g.FillRectangle(CSolidBrush{kRoll}, SRectF{1.0f, 1.0f, 30.0f, 30.0f});
    g.DrawLine(Pen(kOutline), 0.0f, 16.0f, 2.0f, 16.0f);
    g.DrawLine(Pen(kOutline), 30.0f, 16.0f, 32.0f, 16.0f);
    Hatch(g, {{16, 3}, {29, 16}, {16, 29}, {3, 16}}, kWhite);
}

void WidthToHeight(CGraphics2D& g)
{
    Section(g, ESectionShape::Rectangle, SRectF{2.0f, 3.0f, 24.0f, 20.0f});
    Arrow(g, {2.5f, 28.0f}, {25.5f, 28.0f}, kStress, true, 1.2f);
    Arrow(g, {29.0f, 6.0f}, {29.0f, 20.0f}, kStress, true, 1.2f);
}

struct SIsoPicture {
    int mode;
    void (*draw)(CGraphics2D&);
};

// The position of an entry is the index IsoModePictureIndex returns, so inserting or moving one
// shifts the later indices. Modes may have gaps: mode 10 sits at index 5, and mode 5 has no entry.
const SIsoPicture kIsoPictures[] = {
    {1, [](CGraphics2D& g) { Patch(g); KinkAcross(g); }},
    {2, [](CGraphics2D& g) { Patch(g); KinkAlong(g); }},
    {3, [](CGraphics2D& g) { Patch(g); KinkAcross(g); KinkAlong(g); }},
    {4, [](CGraphics2D& g) { Patch(g); BendAcross(g); }},
    {7, [](CGraphics2D& g) { Patch(g); BendAlong(g); }},
    {10, [](CGraphics2D& g) { Patch(g); BendAcross(g); BendAlong(g); }},
    {13, DraftAngle},
    {14, Reduction},
    {15, Height},
    {16, Width},
    {17, GrooveDepth},
    {18, ProductDraftAngle},
    {19, FlashRadius},
    {20, ImpressionDraftAngle},
    {21, [](CGraphics2D& g) { EdgeCorrection(g, true); }},
    {22, [](CGraphics2D& g) { EdgeCorrection(g, false); }},
    {23, LengthCorrection},
    {24, RelativeMotion},
    {25, WidthDifference},
    {26, AttackAngle},
    {27, FillingDegree},
    {28, ProductArea},
    {29, ImpressionArea},
    {30, WidthToHeight},
};

} // namespace

// The scenes are 48 units wide and 32 high, so a cell of 3 to 2 shows them whole. An unknown
// method leaves the cell untouched.
void DrawMassDisMethod(CGraphics2D& g, int method, const SRectF& cell)
{
    InUnits(g, cell, 32.0f, [&] {
        switch (method) {
        case 0:
            AxialSections(g);
            break;
        case 1:
            SpineSections(g);
            break;
        case 2:
            FlowLineSections(g);
            break;
        case 3:
            RotationSections(g);
            break;
        default:
            break;
        }
    });
}

const std::vector<int>& IsoModePictureModes()
{
    // Built from the table on the first call and kept for the life of the program, so the returned
    // reference stays valid.
    static const std::vector<int> modes = [] {
        std::vector<int> out;
        for (const SIsoPicture& p : kIsoPictures)
            out.push_back(p.mode);
        return out;
    }();
    return modes;
}

int IsoModePictureIndex(int mode)
{
    const std::vector<int>& modes = IsoModePictureModes();
    const auto it = std::find(modes.begin(), modes.end(), mode);
    return it == modes.end() ? -1 : int(it - modes.begin());
}

void DrawIsoModePicture(CGraphics2D& g, int mode, const SRectF& cell)
{
    const int index = IsoModePictureIndex(mode);
    // Must come before the table access, since -1 is no index.
    if (index < 0)
        return;
    InUnits(g, cell, 32.0f, [&] { kIsoPictures[index].draw(g); });
}
