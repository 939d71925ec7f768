#include "drawing/templates/CTextClearance.h"

#include "drawing/core/WireSegments.h"
#include "drawing/dimension/CBem.h"
#include "drawing/dimension/CBemGde.h"
#include "drawing/dimension/DimensionTextMeasure.h"
#include "drawing/templates/CSchablone.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CWireframeAttachment.h"
#include "geometry/mesh/CWireframe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

// The drawn line of text: the face's ascent above the baseline and its
// descent below, in text heights.
constexpr double kAscent = 0.905;
constexpr double kDescent = 0.212;
constexpr double kLineHeight = kAscent + kDescent;
// A line or text that only touches a text box does not count.
constexpr double kTouch = 0.005;
// Moves tried along a text's line, in text widths, and across it, in text heights.
constexpr double kAlong[] = {0.0, 0.55, -0.55, 1.1, -1.1, 1.7, -1.7, 2.4, -2.4, 3.2, -3.2};
constexpr double kAcross[] = {0.0, -1.3, 1.3, -2.6, 2.6};

struct SSegment {
    double x0, y0, x1, y1;
    int owner; // index of the annotation drawing it; -1 for the drawing's geometry
};

// A text's box turned with the text about its anchor.
struct STextBox {
    double ax = 0.0, ay = 0.0; // anchor
    double c = 1.0, s = 0.0;   // cosine and sine of the text angle
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0; // in the text's axes, relative to the anchor

    std::array<std::array<double, 2>, 4> Corners() const
    {
        std::array<std::array<double, 2>, 4> p{};
        const double xs[4] = {x0, x1, x1, x0};
        const double ys[4] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; ++i)
            p[static_cast<std::size_t>(i)] = {ax + c * xs[i] - s * ys[i], ay + s * xs[i] + c * ys[i]};
        return p;
    }
    BoundingBox2D Bounds() const
    {
        BoundingBox2D b;
        for (const auto& p : Corners())
            b.Add(p[0], p[1]);
        return b;
    }
    STextBox Moved(double dx, double dy) const
    {
        STextBox m = *this;
        m.ax += dx;
        m.ay += dy;
        return m;
    }
};

STextBox BoxOf(const CBemGde& item)
{
    const double h = item.style.textHeight;
    const double w = MeasureDimensionText(item.GetDisplayText(), h);
    STextBox box;
    box.ax = item.p1.x;
    box.ay = item.p1.y;
    box.c = std::cos(item.style.textAngle);
    box.s = std::sin(item.style.textAngle);
    switch (item.style.textAlign & BEM_TA_HORZ_MASK) {
    case BEM_TA_CENTER: box.x0 = -w / 2.0; break;
    case BEM_TA_RIGHT: box.x0 = -w; break;
    default: box.x0 = 0.0; break;
    }
    box.x1 = box.x0 + w;
    // As the drawing draws it: the baseline on the anchor, or the line's
    // bottom or top edge there.
    switch (item.style.textAlign & BEM_TA_VERT_MASK) {
    case BEM_TA_BASELINE: box.y0 = -kDescent * h; break;
    case BEM_TA_BOTTOM: box.y0 = 0.0; break;
    default: box.y0 = -kLineHeight * h; break;
    }
    box.y1 = box.y0 + kLineHeight * h;
    // Touching edges are no overlap.
    const double e = kTouch * h;
    box.x0 += e;
    box.x1 -= e;
    box.y0 += e;
    box.y1 -= e;
    return box;
}

// Whether the segment passes through the box (clipped in the text's axes).
bool Crosses(const SSegment& seg, const STextBox& box)
{
    auto local = [&](double x, double y, double& u, double& v) {
        const double dx = x - box.ax, dy = y - box.ay;
        u = box.c * dx + box.s * dy;
        v = -box.s * dx + box.c * dy;
    };
    double u0, v0, u1, v1;
    local(seg.x0, seg.y0, u0, v0);
    local(seg.x1, seg.y1, u1, v1);
    double t0 = 0.0, t1 = 1.0;
    const double du = u1 - u0, dv = v1 - v0;
    auto clip = [&](double p, double q) {
        if (p == 0.0)
            return q >= 0.0;
        const double r = q / p;
        if (p < 0.0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    return clip(-du, u0 - box.x0) && clip(du, box.x1 - u0) && clip(-dv, v0 - box.y0) && clip(dv, box.y1 - v0) &&
           t0 <= t1;
}

// Whether two texts overlap. A turned text is taken by the upright box round
// it: that is the box a reader of the printed page (and a PDF's text layer)
// gives the word, and two such boxes on one another read as one blot.
bool Overlap(const STextBox& a, const STextBox& b)
{
    const BoundingBox2D p = a.Bounds(), q = b.Bounds();
    return p.xmin < q.xmax && q.xmin < p.xmax && p.ymin < q.ymax && q.ymin < p.ymax;
}

// Ids by the square cells of the plane their boxes touch.
class CCellIndex {
public:
    explicit CCellIndex(double cell) : m_cell(cell) {}

    void Insert(const BoundingBox2D& b, int id)
    {
        ForCells(b, [&](std::uint64_t key) { m_cells[key].push_back(id); });
        if (static_cast<std::size_t>(id) >= m_seen.size())
            m_seen.resize(static_cast<std::size_t>(id) + 1, 0);
    }

    // Calls f with every id whose cells meet the box, each once; stops at the first true.
    template <class F>
    bool Any(const BoundingBox2D& b, F f)
    {
        ++m_stamp;
        bool found = false;
        ForCells(b, [&](std::uint64_t key) {
            if (found)
                return;
            const auto it = m_cells.find(key);
            if (it == m_cells.end())
                return;
            for (int id : it->second) {
                std::uint32_t& seen = m_seen[static_cast<std::size_t>(id)];
                if (seen == m_stamp)
                    continue;
                seen = m_stamp;
                if (f(id)) {
                    found = true;
                    return;
                }
            }
        });
        return found;
    }

private:
    template <class F>
    void ForCells(const BoundingBox2D& b, F f) const
    {
        const auto cellOf = [&](double v) { return static_cast<std::int64_t>(std::floor(v / m_cell)); };
        const std::int64_t x0 = cellOf(b.xmin), x1 = cellOf(b.xmax), y0 = cellOf(b.ymin), y1 = cellOf(b.ymax);
        for (std::int64_t x = x0; x <= x1; ++x)
            for (std::int64_t y = y0; y <= y1; ++y)
                f((static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
                  static_cast<std::uint32_t>(y));
    }

    double m_cell;
    std::unordered_map<std::uint64_t, std::vector<int>> m_cells;
    std::vector<std::uint32_t> m_seen;
    std::uint32_t m_stamp = 0;
};

// The drawn lines of an entity: the strips of its wireframe, for every
// visible leaf that draws lines or fills.
void CollectLines(CGeo& geo, int owner, std::vector<SSegment>& out)
{
    if (geo.IsGroup()) {
        for (CGeo* member : static_cast<CGroupArray&>(geo).GetMembers())
            if (member)
                CollectLines(*member, owner, out);
        return;
    }
    if (!geo.IsVisible())
        return;
    if (const CDrawAttachment* style = geo.GetAttachment<CDrawAttachment>())
        if (style->m_nLineType == 0 && style->m_nDisplayKind != 2)
            return;
    ForEachWireSegment(geo, [&](const auto& p, const auto& q) { out.push_back({p[0], p[1], q[0], q[1], owner}); });
}

BoundingBox2D BoundsOf(const SSegment& s)
{
    return {std::min(s.x0, s.x1), std::max(s.x0, s.x1), std::min(s.y0, s.y1), std::max(s.y0, s.y1)};
}

} // namespace

CTextClearance::CTextClearance(CSchablone& drawing) : m_drawing(drawing) {}

std::size_t CTextClearance::Run()
{
    auto& annotations = m_drawing.annotations;
    std::vector<SSegment> segments;
    if (m_drawing.geometry)
        CollectLines(*m_drawing.geometry, -1, segments);
    double textHeight = 0.0;
    for (std::size_t i = 0; i < annotations.size(); ++i) {
        const CBem* d = annotations[i].get();
        if (!d || !d->visible)
            continue;
        for (const auto& item : d->items) {
            if (!item)
                continue;
            if (item->style.itemType == BEM_ITEM_TEXT)
                textHeight = std::max(textHeight, item->style.textHeight);
            if (item->geometry)
                CollectLines(*item->geometry, static_cast<int>(i), segments);
        }
    }
    if (textHeight <= 0.0)
        return 0;

    // Cells about two text heights wide; fewer on a drawing so large that
    // they would run into the millions.
    BoundingBox2D all;
    for (const SSegment& s : segments)
        all.Add(BoundsOf(s));
    double cell = 2.0 * textHeight;
    if (!all.IsEmpty())
        cell = std::max(cell, std::sqrt(all.Width() * all.Height() / 1e6));
    CCellIndex lineIndex(cell);
    for (std::size_t i = 0; i < segments.size(); ++i)
        lineIndex.Insert(BoundsOf(segments[i]), static_cast<int>(i));

    std::vector<bool> dropped(annotations.size(), false);
    std::vector<STextBox> kept;
    CCellIndex textIndex(cell);
    std::size_t droppedCount = 0;

    auto clearOfLines = [&](const STextBox& box) {
        return !lineIndex.Any(box.Bounds(), [&](int id) {
            const SSegment& s = segments[static_cast<std::size_t>(id)];
            return !(s.owner >= 0 && dropped[static_cast<std::size_t>(s.owner)]) && Crosses(s, box);
        });
    };
    auto clearOfTexts = [&](const STextBox& box) {
        return !textIndex.Any(box.Bounds(), [&](int id) { return Overlap(kept[static_cast<std::size_t>(id)], box); });
    };

    for (std::size_t i = 0; i < annotations.size(); ++i) {
        CBem* d = annotations[i].get();
        if (!d || !d->visible)
            continue;
        std::vector<CBemGde*> texts;
        std::vector<STextBox> boxes;
        for (const auto& item : d->items)
            if (item && item->style.itemType == BEM_ITEM_TEXT && !item->GetDisplayText().empty()) {
                texts.push_back(item.get());
                boxes.push_back(BoxOf(*item));
            }
        if (texts.empty())
            continue;
        // The moves are those of the first text, along its line and across it.
        const STextBox& lead = boxes.front();
        const double w = lead.x1 - lead.x0;
        const double h = texts.front()->style.textHeight;
        struct SMove {
            double dx, dy, cost;
        };
        std::vector<SMove> moves;
        for (double across : kAcross)
            for (double along : kAlong) {
                const double a = along * w, b = across * h;
                moves.push_back({lead.c * a - lead.s * b, lead.s * a + lead.c * b,
                                 std::fabs(along) + 0.6 * std::fabs(across)});
            }
        std::stable_sort(moves.begin(), moves.end(), [](const SMove& x, const SMove& y) { return x.cost < y.cost; });

        bool placed = false;
        for (const SMove& m : moves) {
            bool clear = true;
            for (const STextBox& box : boxes) {
                const STextBox moved = box.Moved(m.dx, m.dy);
                if (!clearOfLines(moved) || !clearOfTexts(moved)) {
                    clear = false;
                    break;
                }
            }
            if (!clear)
                continue;
            for (std::size_t k = 0; k < texts.size(); ++k) {
                texts[k]->p1.x += m.dx;
                texts[k]->p1.y += m.dy;
                const STextBox moved = boxes[k].Moved(m.dx, m.dy);
                kept.push_back(moved);
                textIndex.Insert(moved.Bounds(), static_cast<int>(kept.size() - 1));
            }
            placed = true;
            break;
        }
        if (!placed) {
            dropped[i] = true;
            ++droppedCount;
        }
    }

    // A dimension left out goes with its lines; the texts kept were tested
    // against those lines too, and leaving lines out only clears them more.
    std::size_t next = 0;
    for (std::size_t i = 0; i < annotations.size(); ++i)
        if (!dropped[i])
            annotations[next++] = std::move(annotations[i]);
    annotations.resize(next);
    return droppedCount;
}
