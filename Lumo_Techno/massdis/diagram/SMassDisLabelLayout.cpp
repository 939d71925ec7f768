// Screen layout of a curve label: text box, leader or dimension line, marker
// and arrows, on whole pixels.

#include "Lumo_Techno/massdis/SMassDisLabel.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

// An offset from a label point in units of u, which Layout scales to pixels.
struct SStep {
    int x;
    int y;
};

// The octagon around the point of a point label, as eight edges.
constexpr SStep kMarker[16] = {{2, 1},   {1, 2},   {1, 2},   {-1, 2}, {-1, 2}, {-2, 1}, {-2, 1}, {-2, -1},
                               {-2, -1}, {-1, -2}, {-1, -2}, {1, -2}, {1, -2}, {2, -1}, {2, -1}, {2, 1}};

// Arrow shapes (tip at the point): head six units long and two wide, tail ten.
constexpr SStep kTowardPlusX[8] = {{0, 0}, {6, -1}, {6, -1}, {6, 1}, {6, 1}, {0, 0}, {0, 0}, {10, 0}};
// The names tell where the body lies: this one runs from the tip to x = -10, so the arrow points
// toward plus x.
constexpr SStep kTowardMinusX[8] = {{0, 0}, {-6, 1}, {-6, 1}, {-6, -1}, {-6, -1}, {0, 0}, {0, 0}, {-10, 0}};
constexpr SStep kTowardMinusY[8] = {{0, 0}, {-1, -6}, {-1, -6}, {1, -6}, {1, -6}, {0, 0}, {0, 0}, {0, -10}};
constexpr SStep kTowardPlusY[8] = {{0, 0}, {1, 6}, {1, 6}, {-1, 6}, {-1, 6}, {0, 0}, {0, 0}, {0, 10}};

// Halves round away from zero. NaN, infinity and magnitudes above 1e9 give 0, which keeps the cast
// within the range of int.
int RoundLabelToInt(double v)
{
    if (!std::isfinite(v) || std::fabs(v) > 1e9)
        return 0;
    return static_cast<int>(std::lround(v));
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "cm³" has four bytes but
// counts as three.
size_t CountCharacters(const std::string& text)
{
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

SPointF At(int x, int y) { return {static_cast<float>(x), static_cast<float>(y)}; }

} // namespace

// On entry only the width and height of box matter, as the measured text size; on return it is the
// placed box. The points of out are pairs, one per line segment: 0 to 3 the two lines, 4 to 19 the
// marker or the arrows. A width of 60 with ten characters gives g = 6, Wb = 66 and u = 1.
void SMassDisLabel::Layout(int ax, int ay, int bx, int by, SRectF& box, SPointF (&out)[20]) const
{
    const int W0 = RoundLabelToInt(box.w);
    const size_t n = CountCharacters(text);
    const int g = n > 0 ? RoundLabelToInt(box.w / static_cast<double>(n)) : 0; // average character width
    const int Wb = W0 + g;
    const int m = RoundLabelToInt(box.h);
    // An even height splits into equal halves around the centre line: 15 becomes 14, seven pixels
    // each way.
    const int o = (m % 2 != 0) ? m - 1 : m; // even box height
    const int u = g / 5;

    for (SPointF& p : out)
        p = {0.0f, 0.0f};

    int left = 0, right = 0, top = 0, bottom = 0;
    if (kind == 3) {
        // The leader rises from the middle of the line by a third of the text height, and the box
        // stands on its end. With ay = 50 and m = 15 the box reaches from y = 31 to 45.
        const int xm = (ax + bx) / 2;
        out[0] = At(ax, ay), out[1] = At(bx, by), out[2] = At(xm, ay), out[3] = At(xm, ay - m / 3);
        left = xm - Wb / 2;
        right = left + Wb;
        bottom = ay - m / 3;
        top = bottom - o;
    } else if (kind == 4) {
        const int ym = (ay + by) / 2;
        out[0] = At(ax, ay), out[1] = At(bx, by), out[2] = At(ax, ym), out[3] = At(ax + m / 2, ym);
        left = ax + m / 2;
        right = left + Wb;
        top = ym - o / 2;
        bottom = top + o;
    } else {
        // The knee lies one character width before b, so the last stretch is horizontal. With ax =
        // 100 and g = 6, bx = 150 puts it at 144; bx = 104 is too near, and it falls back to 100.
        const int knee = bx > ax + g ? bx - g : (bx < ax - g ? bx + g : ax);
        out[0] = At(ax, ay), out[1] = At(knee, by), out[2] = At(knee, by), out[3] = At(bx, by);
        if (bx >= ax)
            left = bx, right = bx + Wb;
        else
            left = bx - Wb, right = bx;
        top = by - o / 2;
        bottom = top + o;
    }
    box = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left),
           static_cast<float>(bottom - top)};

    if (kind == 3 || kind == 4) {
        const SStep* shapeA = nullptr;
        const SStep* shapeB = nullptr;
        int distance = 0;
        if (kind == 3) {
            shapeA = bx >= ax ? kTowardPlusX : kTowardMinusX;
            shapeB = bx >= ax ? kTowardMinusX : kTowardPlusX;
            distance = std::abs(bx - ax);
        } else {
            shapeA = by >= ay ? kTowardPlusY : kTowardMinusY;
            shapeB = by >= ay ? kTowardMinusY : kTowardPlusY;
            distance = std::abs(by - ay);
        }
        // Too close for arrows between the points: they stand outside, pointing in.
        if (distance < 3 * g)
            std::swap(shapeA, shapeB);
        // Each arrow takes eight points, so the one at a fills 4 to 11 and the one at b 12 to 19.
        for (int i = 0; i < 8; ++i) {
            out[4 + i] = At(ax + u * shapeA[i].x, ay + u * shapeA[i].y);
            out[12 + i] = At(bx + u * shapeB[i].x, by + u * shapeB[i].y);
        }
    } else {
        for (int i = 0; i < 16; ++i)
            out[4 + i] = At(ax + u * kMarker[i].x, ay + u * kMarker[i].y);
    }
}
