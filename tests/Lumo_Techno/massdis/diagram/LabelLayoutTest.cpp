#include "Lumo_Techno/massdis/SMassDisLabel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A label with a text of n characters measured 8 pixels each and 16 high.
struct SLaidOut {
    SRectF box;
    SPointF pts[20];
};

SLaidOut Lay(int kind, int ax, int ay, int bx, int by, float charWidth = 8.0f)
{
    SMassDisLabel label(kind, CVertex(0, 0, 0), CVertex(0, 0, 0));
    label.text = std::string(10, 'x');
    SLaidOut out;
    out.box = {0, 0, 10 * charWidth, 16.0f};
    label.Layout(ax, ay, bx, by, out.box, out.pts);
    return out;
}

SPointF P(float x, float y) { return {x, y}; }

} // namespace

TEST(LabelLayout, PointLabelsLeadFromTheCurveToTheText)
{
    // Right of the point: knee g = 8 pixels before B, box right of B, centred on B.
    SLaidOut r = Lay(1, 100, 200, 150, 120);
    EXPECT_EQ(r.pts[0], P(100, 200));
    EXPECT_EQ(r.pts[1], P(142, 120));
    EXPECT_EQ(r.pts[3], P(150, 120));
    EXPECT_EQ(r.box, (SRectF{150, 112, 88, 16}));
    // Left of the point: knee g right of B, box left of B.
    SLaidOut l = Lay(2, 100, 200, 50, 120);
    EXPECT_EQ(l.pts[1], P(58, 120));
    EXPECT_EQ(l.box, (SRectF{-38, 112, 88, 16}));
    // Almost above: a vertical leader to the height of B.
    SLaidOut a = Lay(1, 100, 200, 105, 120);
    EXPECT_EQ(a.pts[1], P(100, 120));
    // The octagon marker of radius 2u (u = 8 / 5 = 1) around A.
    EXPECT_EQ(r.pts[4], P(102, 201));
    EXPECT_EQ(r.pts[19], P(102, 201));
}

TEST(LabelLayout, DimensionArrowsStandInsideOrOutside)
{
    // Kind 3, 30 pixels apart (3g = 24): the tips point outward at A and B, heads between.
    SLaidOut in = Lay(3, 100, 300, 130, 300);
    EXPECT_EQ(in.pts[2], P(115, 300));
    EXPECT_EQ(in.pts[3], P(115, 295)) << "tick up by m / 3";
    EXPECT_EQ(in.box, (SRectF{71, 279, 88, 16}));
    EXPECT_EQ(in.pts[5], P(106, 299)) << "head toward +x from A";
    EXPECT_EQ(in.pts[19], P(120, 300)) << "tail toward -x from B";
    // 20 pixels apart: the arrows are exchanged and stand outside.
    SLaidOut out = Lay(3, 100, 300, 120, 300);
    EXPECT_EQ(out.pts[5], P(94, 301));
    EXPECT_EQ(out.pts[19], P(130, 300));
    // Kind 4 downward on screen from A to B, the text right of the tick.
    SLaidOut v = Lay(4, 100, 100, 100, 200);
    EXPECT_EQ(v.pts[3], P(108, 150));
    EXPECT_EQ(v.box, (SRectF{108, 142, 88, 16}));
    EXPECT_EQ(v.pts[11], P(100, 110)) << "tail toward +y from A";
    // Characters below 5 pixels: u = 0, the shapes collapse onto the points.
    SLaidOut tiny = Lay(4, 100, 100, 100, 200, 4.0f);
    for (int i = 4; i < 12; ++i)
        EXPECT_EQ(tiny.pts[i], P(100, 100)) << i;
}
