#include "Lumo_Dialog/api/CrossSectionPicture.h"

#include "Lumo_Dialog/api/PictureStrokes.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CPen2D.h"
#include "platform/gfx2d/CSolidBrush.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The outlines are built as the shapes are: a quarter contour in the upper
// right quadrant (y up) from the top point on the axis of symmetry, running
// clockwise to the parting line, then mirrored into the other quadrants.
using Points = std::vector<SPointF>;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kSqrt2 = std::numbers::sqrt2_v<float>;

float Radians(float degrees)
{
    return degrees * kPi / 180.0f;
}

// Points of the arc from angle a0 to a1 (degrees, counter-clockwise positive
// as in the y-up frame), both ends included.
void AppendArc(Points& out, SPointF centre, float radius, float a0, float a1)
{
    const int steps = std::max(2, static_cast<int>(std::ceil(std::abs(a1 - a0) / 6.0f)));
    for (int i = 0; i <= steps; ++i) {
        const float a = Radians(a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps));
        out.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
}

SPointF Unit(SPointF from, SPointF to)
{
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float len = std::hypot(dx, dy);
    return len > 0 ? SPointF{dx / len, dy / len} : SPointF{0, 0};
}

float AngleOf(SPointF centre, SPointF p)
{
    return std::atan2(p.y - centre.y, p.x - centre.x) * 180.0f / kPi;
}

// A quarter through the corners, the first on the axis of symmetry, the last
// on the parting line, each rounded with its radius (0: sharp). The corner on
// the axis gets only the half of its rounding right of the axis, the one on
// the parting line the half above it.
Points RoundedQuarter(const Points& corners, const std::vector<float>& radii)
{
    Points out;
    const size_t n = corners.size();
    for (size_t i = 0; i < n; ++i) {
        const SPointF p = corners[i];
        if (radii[i] <= 0.0f || n < 2) {
            out.push_back(p);
            continue;
        }
        const SPointF prev = i == 0 ? SPointF{-corners[1].x, corners[1].y} : corners[i - 1];
        const SPointF next = i + 1 == n ? SPointF{corners[n - 2].x, -corners[n - 2].y} : corners[i + 1];
        const SPointF u = Unit(p, prev), v = Unit(p, next);
        const float cosAngle = std::clamp(u.x * v.x + u.y * v.y, -1.0f, 1.0f);
        const float half = std::acos(cosAngle) / 2.0f;
        const SPointF b = Unit({0, 0}, {u.x + v.x, u.y + v.y});
        const float r = radii[i];
        const SPointF c{p.x + b.x * r / std::sin(half), p.y + b.y * r / std::sin(half)};
        const float reach = r / std::tan(half);
        float a0 = AngleOf(c, {p.x + u.x * reach, p.y + u.y * reach});
        float a1 = AngleOf(c, {p.x + v.x * reach, p.y + v.y * reach});
        if (i == 0)
            a0 = 90.0f;
        if (i + 1 == n)
            a1 = 0.0f;
        // Clockwise: the angle falls from a0 to a1.
        while (a1 > a0)
            a1 -= 360.0f;
        AppendArc(out, c, r, a0, a1);
    }
    return out;
}

// The whole outline from the quarters of the upper and the lower half (the
// lower one given as if it were an upper one), clockwise from the top.
Points Mirrored(const Points& upper, const Points& lower)
{
    Points out = upper;
    for (auto it = lower.rbegin(); it != lower.rend(); ++it)
        out.push_back({it->x, -it->y});
    for (const SPointF& p : lower)
        out.push_back({-p.x, -p.y});
    for (auto it = upper.rbegin(); it != upper.rend(); ++it)
        out.push_back({-it->x, it->y});
    return out;
}

Points CircleQuarter()
{
    Points q;
    AppendArc(q, {0, 0}, 1.0f, 90.0f, 0.0f);
    return q;
}

// A top arc of large radius R meeting a side arc of radius s tangentially.
Points OvalQuarter()
{
    const float h = 0.5f, w = 1.0f, s = 0.4f;
    const float big = ((w - s) * (w - s) + h * h - s * s) / (2.0f * (h - s));
    const SPointF top{0, h - big}, side{w - s, 0};
    const float junction = AngleOf(top, side);
    Points q;
    AppendArc(q, top, big, 90.0f, junction);
    AppendArc(q, side, s, junction, 0.0f);
    return q;
}

// One arc from the top to the edge near the parting line, ending in the
// short flank of the flash.
Points LensQuarter()
{
    const float h = 0.6f, w = 1.0f, edge = 0.03f;
    const float radius = (w * w + (h - edge) * (h - edge)) / (2.0f * (h - edge));
    const SPointF centre{0, h - radius};
    Points q;
    AppendArc(q, centre, radius, 90.0f, AngleOf(centre, {w, edge}));
    q.push_back({w, 0});
    return q;
}

constexpr float kDiamondRadius = 0.16f;

Points DiamondQuarter()
{
    return RoundedQuarter({{0, 1}, {1, 0}}, {kDiamondRadius, kDiamondRadius});
}

Points Quarter(ESectionShape shape)
{
    switch (shape) {
    case ESectionShape::Circle:
        return CircleQuarter();
    case ESectionShape::Oval:
        return OvalQuarter();
    case ESectionShape::Lens:
        return LensQuarter();
    case ESectionShape::Square:
        return DiamondQuarter();
    case ESectionShape::SquareFlat:
        return RoundedQuarter({{0, 0.82f}, {0.82f, 0.82f}, {0.82f, 0}}, {0, 0.24f, 0});
    case ESectionShape::Rectangle:
        return RoundedQuarter({{0, 0.6f}, {1, 0.6f}, {1, 0}}, {0, 0.2f, 0});
    case ESectionShape::Rhomb:
        return RoundedQuarter({{0, 0.6f}, {1, 0}}, {0.2f, 0.1f});
    case ESectionShape::Unknown:
        break;
    }
    return {};
}

// The upper quarter of the square standing on its corner, formed by the skew.
Points SkewQuarter(ESectionSkew skew)
{
    Points q;
    switch (skew) {
    case ESectionSkew::None:
        return DiamondQuarter();
    case ESectionSkew::Flat:
        // Cut flat at a height, the new corner rounded.
        return RoundedQuarter({{0, 0.58f}, {0.42f, 0.58f}, {1, 0}}, {0, 0.08f, kDiamondRadius});
    case ESectionSkew::Spheric: {
        // A dome of its own radius on the axis that meets the flank at an angle.
        const float top = 0.76f, radius = 0.8f;
        const float c = top - radius;
        // Where the dome meets the flank x + y = 1.
        const float a = 2.0f, b = -2.0f * (1.0f - c), k = (1.0f - c) * (1.0f - c) - radius * radius;
        const float x = (-b - std::sqrt(std::max(0.0f, b * b - 4 * a * k))) / (2 * a);
        const SPointF centre{0, c};
        AppendArc(q, centre, radius, 90.0f, AngleOf(centre, {x, 1.0f - x}));
        q.pop_back();
        const Points rest = RoundedQuarter({{x, 1.0f - x}, {1, 0}}, {0, kDiamondRadius});
        q.insert(q.end(), rest.begin(), rest.end());
        return q;
    }
    case ESectionSkew::Nose: {
        // A narrow nose on a flat shoulder, joined by a hollow fillet.
        AppendArc(q, {0, 0.66f}, 0.17f, 90.0f, 0.0f);
        AppendArc(q, {0.27f, 0.59f}, 0.1f, 180.0f, 270.0f);
        q.pop_back();
        const Points rest = RoundedQuarter({{0.27f, 0.49f}, {0.51f, 0.49f}, {1, 0}}, {0, 0.05f, kDiamondRadius});
        q.insert(q.end(), rest.begin(), rest.end());
        return q;
    }
    case ESectionSkew::Disc: {
        // A large round top touching both flanks.
        const float radius = 0.75f;
        const float c = 1.0f - radius * kSqrt2;
        const SPointF touch{(1.0f - c) / 2.0f, (1.0f + c) / 2.0f};
        AppendArc(q, {0, c}, radius, 90.0f, 45.0f);
        q.pop_back();
        const Points rest = RoundedQuarter({touch, {1, 0}}, {0, kDiamondRadius});
        q.insert(q.end(), rest.begin(), rest.end());
        return q;
    }
    }
    return DiamondQuarter();
}

SRectF Bounds(const Points& points)
{
    if (points.empty())
        return {};
    float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const SPointF& p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// From the y-up frame of `reference` into the box, proportions kept, centred.
Points Fit(const Points& points, const SRectF& reference, const SRectF& box)
{
    if (reference.w <= 0 || reference.h <= 0)
        return {};
    const float scale = std::min(box.w / reference.w, box.h / reference.h);
    const float cx = box.x + box.w / 2, cy = box.y + box.h / 2;
    const float rx = reference.x + reference.w / 2, ry = reference.y + reference.h / 2;
    Points out;
    out.reserve(points.size());
    for (const SPointF& p : points)
        out.push_back({cx + (p.x - rx) * scale, cy - (p.y - ry) * scale});
    return out;
}

using picture::Pen;

} // namespace

std::vector<SPointF> CrossSectionOutline(ESectionShape shape, const SRectF& box)
{
    const Points q = Quarter(shape);
    if (q.empty())
        return {};
    const Points whole = Mirrored(q, q);
    return Fit(whole, Bounds(whole), box);
}

namespace {

// The formed half and this much of the other one, in the y-up frame.
constexpr float kOtherHalfShown = 0.35f;

SRectF SkewFrame(bool bottom)
{
    // The plain section's reach with its rounded corners.
    const float b = Bounds(Mirrored(DiamondQuarter(), DiamondQuarter())).h / 2.0f;
    return bottom ? SRectF{-b, -b, 2.0f * b, b + kOtherHalfShown}
                  : SRectF{-b, -kOtherHalfShown, 2.0f * b, b + kOtherHalfShown};
}

} // namespace

std::vector<SPointF> SkewedSectionOutline(ESectionSkew skew, bool bottom, const SRectF& box)
{
    Points whole = Mirrored(SkewQuarter(skew), DiamondQuarter());
    if (bottom)
        for (SPointF& p : whole)
            p.y = -p.y;
    // Every skew framed as the plain square is, so the list's pictures line up.
    return Fit(whole, SkewFrame(bottom), box);
}

float SkewedSectionPartingY(bool bottom, const SRectF& box)
{
    return Fit({{0.0f, 0.0f}}, SkewFrame(bottom), box)[0].y;
}

void DrawCrossSection(CGraphics2D& g, ESectionShape shape, const SRectF& box, ARGB fill, ARGB outline,
                      float penWidth)
{
    const Points points = CrossSectionOutline(shape, box);
    if (points.empty()) {
        CPen2D dashed = Pen(outline, penWidth);
        dashed.dash = EDashStyle::Dash;
        const float side = std::min(box.w, box.h) * 0.8f;
        const SRectF frame{box.x + (box.w - side) / 2, box.y + (box.h - side) / 2, side, side};
        g.DrawRectangle(dashed, frame);
        SStringFormat format;
        format.align = ETextAlign::Center;
        format.lineAlign = ETextAlign::Center;
        format.wrap = false;
        g.DrawString("?", CFont2D{"DejaVu Sans", side * 0.7f, FONT_STYLE_BOLD}, CSolidBrush{outline},
                     SPointF{box.x + box.w / 2, box.y + box.h / 2}, format);
        return;
    }
    g.FillPolygon(CSolidBrush{fill}, points);
    g.DrawPolygon(Pen(outline, penWidth), points);
}

void DrawSkewedSection(CGraphics2D& g, ESectionSkew skew, bool bottom, const SRectF& box, ARGB fill, ARGB outline,
                       ARGB stress)
{
    const float unit = std::min(box.w, box.h);
    const float thin = std::max(1.0f, unit / 30.0f);
    g.Save();
    g.SetClip(box);
    if (skew != ESectionSkew::None) {
        // The corner of the plain section that the skew takes away.
        CPen2D removed = Pen(0xFF8A8A8A, thin);
        removed.dash = EDashStyle::Dot;
        g.DrawPolygon(removed, SkewedSectionOutline(ESectionSkew::None, bottom, box));
    }
    const Points points = SkewedSectionOutline(skew, bottom, box);
    g.FillPolygon(CSolidBrush{fill}, points);
    g.DrawPolygon(Pen(outline, thin), points);
    // The parting line of the rolls.
    CPen2D parting = Pen(0xFF505050, thin);
    parting.dash = EDashStyle::DashDot;
    parting.startCap = parting.endCap = ELineCap::Flat;
    const float mid = SkewedSectionPartingY(bottom, box);
    g.DrawLine(parting, box.x, mid, box.Right(), mid);
    if (skew != ESectionSkew::None) {
        // The formed half's contour beyond the flanks' middle, stressed. The
        // outline starts on the axis in the formed half: its last run (the
        // left side up to the axis) and its first run (on to the right) join.
        const float limit = std::abs(SkewedSectionOutline(ESectionSkew::None, bottom, box)[0].y - mid) * 0.4f;
        const auto inFormed = [&](const SPointF& p) { return bottom ? p.y > mid + limit : p.y < mid - limit; };
        size_t head = 0;
        while (head < points.size() && inFormed(points[head]))
            ++head;
        size_t tail = points.size();
        while (tail > head && inFormed(points[tail - 1]))
            --tail;
        Points formed(points.begin() + static_cast<std::ptrdiff_t>(tail), points.end());
        formed.insert(formed.end(), points.begin(), points.begin() + static_cast<std::ptrdiff_t>(head));
        if (formed.size() >= 2)
            g.DrawLines(Pen(stress, thin * 2.2f), formed);
    }
    g.Restore();
}
