// The pictures of the property pages' toolbars: settings profiles, the spine
// line, a mass-distribution curve's filters and composites, and the stations
// of a finished part.

#include "app/shell/ToolbarPictureKit.h"

#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CPath2D.h"
#include "platform/gfx2d/CSolidBrush.h"

namespace toolpic {

namespace {

// --- settings profiles -------------------------------------------------------

void ProfileCard(CGraphics2D& g, float x = 1.0f, float y = 1.0f)
{
    // With the default corner the sheet covers x 1 to 11 and y 1 to 14. The text lines are placed
    // relative to the same corner, 2 units in from either side, so a shifted card keeps its
    // layout.
    Sheet(g, {x, y, 10, 13});
    TextLines(g, x + 2, x + 8, y + 5, 3);
}

void AddProfilePictures(PainterTable& t)
{
    t[20260] = [](CGraphics2D& g) {
        ProfileCard(g);
        BadgeStar(g, {12.0f, 3.5f});
    };
    t[20261] = [](CGraphics2D& g) {
        Sheet(g, {1, 1, 9, 11});
        // Drawn second so that it overlaps the sheet behind: this card covers x 5 to 15, the other
        // one x 1 to 10.
        ProfileCard(g, 5, 2);
    };
    t[20262] = [](CGraphics2D& g) {
        ProfileCard(g);
        BadgeCross(g);
    };
}

// --- the spine line ------------------------------------------------------------

const std::vector<SPointF> kSpine{{1, 13}, {4, 6}, {9, 4}, {14, 1}};

void AddSpinePictures(PainterTable& t)
{
    // The painters run after this function has returned. They can use kSpine without capturing it
    // because it lives at namespace scope.
    t[20300] = [](CGraphics2D& g) {
        PointChain(g, kSpine);
        // The cross-hair that picks the points in the view.
        const CPen2D hair = Pen(kRed, 1.2f);
        // The circle's centre is 8.5 + 6 / 2 = 11.5 on both axes. Both hairs run through 11.5 and
        // reach 4.5 to either side, from 7 to 16, so all three calls must move together.
        g.DrawEllipse(hair, SRectF{8.5f, 8.5f, 6.0f, 6.0f});
        g.DrawLine(hair, 11.5f, 7.0f, 11.5f, 16.0f);
        g.DrawLine(hair, 7.0f, 11.5f, 16.0f, 11.5f);
    };
    t[20301] = [](CGraphics2D& g) {
        PointChain(g, {{1, 14}, {3, 7}, {8, 4}});
        // Starts at the chain's last point, (8, 4), so the dashes read as the segment about to be
        // added.
        g.DrawLine(DashedPen(kGreen), 8.0f, 4.0f, 13.0f, 2.0f);
        BadgePlus(g, {11.5f, 11.5f});
    };
    t[20302] = [](CGraphics2D& g) {
        PointChain(g, kSpine);
        // The cross sits on the third point of kSpine; if that point moves, this position has to
        // follow.
        BadgeCross(g, {9.0f, 4.0f});
    };
    t[20303] = [](CGraphics2D& g) {
        PointChain(g, {{1, 13}, {14, 1}});
        // The disc lies at the midpoint of the two ends: (1 + 14) / 2 = 7.5 and (13 + 1) / 2 = 7.
        Disc(g, {7.5f, 7.0f}, 2.0f, kGreen, kGreen);
        BadgePlus(g, {12.0f, 12.0f});
    };
    t[20304] = [](CGraphics2D& g) {
        PointChain(g, kSpine);
        // White goes first at width 4 and red over it at width 2, which leaves a white rim of 1
        // unit on each side of the red strokes. In the reverse order the white would hide the red.
        for (ARGB color : {kWhite, kRed}) {
            const float w = color == kWhite ? 4.0f : 2.0f;
            g.DrawLine(Pen(color, w), 2.0f, 2.0f, 14.0f, 14.0f);
            g.DrawLine(Pen(color, w), 2.0f, 14.0f, 14.0f, 2.0f);
        }
    };
    t[20305] = [](CGraphics2D& g) {
        Folder(g, false);
        PointChain(g, {{3, 12}, {6, 9}, {12, 8}}, kBlue, kBlue);
        Arrow(g, {14.0f, 0.0f}, {9.0f, 4.0f}, kGreen, 1.6f, 3.5f);
    };
    t[20306] = [](CGraphics2D& g) {
        // Computed from the part: the spine drawn through the bar by itself.
        Polygon(g, {{0, 9}, {6, 3}, {15, 3}, {15, 8}, {8, 14}, {0, 14}}, Lighter(kSteel, 0.45f), kSteel);
        // The line enters and leaves at the middle of the bar's end faces: (9 + 14) / 2 = 11.5 on
        // the left and (3 + 8) / 2 = 5.5 on the right.
        g.DrawLines(Pen(kBlue, 1.5f), std::vector<SPointF>{{0, 11.5f}, {6, 8}, {15, 5.5f}});
        BadgeStar(g, {3.5f, 3.5f});
    };
}

// --- a mass-distribution curve ------------------------------------------------

void Composites(CGraphics2D& g)
{
    CurveOverAxes(g);
    for (float x : {5.0f, 10.0f})
        g.DrawLine(DashedPen(kOrange, 1.2f), x, 1.0f, x, 14.0f);
}

void AddCurvePictures(PainterTable& t)
{
    t[20682] = [](CGraphics2D& g) {
        // The first point moved onto the vertical axis.
        CurveOverAxes(g, kBlue, false);
        g.DrawLine(Pen(kInk), 1.0f, 0.0f, 1.0f, 15.0f);
        Arrow(g, {8.0f, 13.5f}, {2.0f, 13.5f}, kOrange, 1.5f, 3.5f);
        Text(g, "0", {1.0f, 2.5f}, 6.0f, kInk);
    };
    const struct {
        int command;
        const char* factor;
    } filters[] = {{20683, "1"}, {20684, "2"}, {20685, "4"}};
    for (const auto& f : filters) {
        // The painter outlives both the loop and the local array, so it keeps its own copy of the
        // factor; a captured reference to f would dangle.
        const std::string factor = f.factor;
        t[f.command] = [factor](CGraphics2D& g) {
            Funnel(g, {0, 1, 10, 13});
            BadgeDigit(g, factor, {11.5f, 11.0f});
        };
    }
    t[20686] = [](CGraphics2D& g) {
        Funnel(g, {0, 1, 10, 13});
        BadgeCross(g);
    };
    t[20687] = Composites;
    t[20688] = [](CGraphics2D& g) {
        Composites(g);
        BadgeCross(g);
    };
}

// --- the stations of a finished part ------------------------------------------

// The part seen from the side, its stations as cuts across it.
void Stations(CGraphics2D& g, std::initializer_list<float> cuts, ARGB cutColor = kBlue)
{
    Polygon(g, {{0, 4}, {15, 2}, {15, 13}, {0, 11}}, Lighter(kSteel, 0.55f), kSteel);
    // Both ends of a cut follow the sloping edges of the polygon above. At x = 0 the cut runs from
    // 4 to 11, at x = 7.5 from 3 to 12 and at x = 15 from 2 to 13. Changing the polygon's corners
    // means changing this formula too.
    for (float x : cuts)
        g.DrawLine(Pen(cutColor, 1.5f), x, 2.0f + (15.0f - x) * 2.0f / 15.0f, x, 13.0f - (15.0f - x) * 2.0f / 15.0f);
}

// The two directions mirror each other about x = 7.5. With toEnd the tip stops one unit earlier,
// at 12 instead of 13 or at 3 instead of 2, to make room for the 2 unit wide bar centred on x = 14
// or x = 1.
void StepArrow(CGraphics2D& g, bool forward, bool toEnd)
{
    Stations(g, {3.0f, 7.5f, 12.0f}, kGrey);
    const float y = 7.5f;
    if (forward) {
        Arrow(g, {2.0f, y}, {toEnd ? 12.0f : 13.0f, y}, kBlue, 2.0f, 5.0f);
        if (toEnd)
            g.DrawLine(Pen(kBlue, 2.0f), 14.0f, 3.5f, 14.0f, 11.5f);
    } else {
        Arrow(g, {13.0f, y}, {toEnd ? 3.0f : 2.0f, y}, kBlue, 2.0f, 5.0f);
        if (toEnd)
            g.DrawLine(Pen(kBlue, 2.0f), 1.0f, 3.5f, 1.0f, 11.5f);
    }
}

void AddStationPictures(PainterTable& t)
{
    t[20050] = [](CGraphics2D& g) {
        Stations(g, {3.0f, 7.0f});
        BadgePlus(g, {12.0f, 7.5f});
    };
    t[20051] = [](CGraphics2D& g) {
        Stations(g, {5.0f, 8.0f}, kGrey);
        // The coloured cuts stand 1.5 to the right of the grey ones, 5 to 6.5 and 8 to 9.5. Both
        // use the fixed height 3 to 12, which matches the part's edges exactly only at x = 7.5.
        g.DrawLine(Pen(kBlue, 1.5f), 6.5f, 3.0f, 6.5f, 12.0f);
        g.DrawLine(Pen(kGreen, 1.5f), 9.5f, 3.0f, 9.5f, 12.0f);
    };
    t[20052] = [](CGraphics2D& g) {
        // One section between two stations split by a new one in its middle.
        Stations(g, {2.0f, 13.0f});
        // Halfway between the two cuts, (2 + 13) / 2 = 7.5, and longer than the part is high so
        // that it stands out.
        g.DrawLine(DashedPen(kRed, 1.5f), 7.5f, 0.0f, 7.5f, 15.0f);
    };
    t[20053] = [](CGraphics2D& g) {
        Stations(g, {2.0f, 7.5f, 13.0f}, kGrey);
        // Both arrows stop 1 unit short of the middle cut at 7.5, which stays visible between the
        // tips.
        Arrow(g, {2.0f, 7.5f}, {6.5f, 7.5f}, kBlue, 1.5f, 3.5f);
        Arrow(g, {13.0f, 7.5f}, {8.5f, 7.5f}, kBlue, 1.5f, 3.5f);
    };
    t[20054] = [](CGraphics2D& g) {
        Stations(g, {4.0f, 10.0f});
        BadgeCross(g, {10.0f, 7.5f});
    };
    t[20055] = [](CGraphics2D& g) {
        // The part mirrored about its middle.
        Polygon(g, {{0, 4}, {6, 2}, {6, 13}, {0, 11}}, Lighter(kSteel, 0.55f), kSteel);
        // Each corner is the left half's with x replaced by 15 - x, so 0 becomes 15 and 6 becomes
        // 9. The gap from 6 to 9 holds the mirror line at 7.5.
        Polygon(g, {{15, 4}, {9, 2}, {9, 13}, {15, 11}}, Lighter(kSteel, 0.55f), kSteel);
        g.DrawLine(DashedPen(kRed, 1.2f), 7.5f, 0.0f, 7.5f, 15.0f);
    };
    t[20056] = [](CGraphics2D& g) { StepArrow(g, false, true); };
    t[20057] = [](CGraphics2D& g) { StepArrow(g, false, false); };
    t[20058] = [](CGraphics2D& g) { StepArrow(g, true, false); };
    t[20059] = [](CGraphics2D& g) { StepArrow(g, true, true); };
}

} // namespace

// The four groups use separate command numbers, so their order does not matter. A number that the
// table already holds gets its painter replaced.
void AddPanePictures(PainterTable& table)
{
    AddProfilePictures(table);
    AddSpinePictures(table);
    AddCurvePictures(table);
    AddStationPictures(table);
}

} // namespace toolpic
