#include "drawing/sheet/DrawingPieces.h"

#include "drawing/dimension/CBem.h"
#include "drawing/dimension/CBemGde.h"
#include "drawing/dimension/CBemText.h"
#include "drawing/layout/SheetLineStyle.h"
#include "drawing/core/WireSegments.h"
#include "drawing/templates/CSchablone.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/mesh/CWireframe.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace {

// The label above each piece that tells which piece of how many it is.
constexpr double kPieceLabelHeight = 2.5;
constexpr double kPieceLabelGap = 1.0;

// A piece may end this much short of the width to find a cut between texts.
constexpr double kShortestShare = 0.5;

struct SLine {
    double x0, y0, x1, y1;
    std::uint32_t color;
    int lineType;
};

// The drawn lines of the entity's visible leaves with their colours and pens.
void CollectLines(CGeo& geo, std::uint32_t inherited, std::vector<SLine>& out)
{
    const std::uint32_t color = geo.GetColor() != 0 ? geo.GetColor() : inherited;
    if (geo.IsGroup()) {
        for (CGeo* member : static_cast<CGroupArray&>(geo).GetMembers())
            if (member)
                CollectLines(*member, color, out);
        return;
    }
    if (!geo.IsVisible())
        return;
    const CDrawAttachment* style = geo.GetAttachment<CDrawAttachment>();
    const int lineType = style ? style->m_nLineType : 1;
    if (lineType == 0)
        return;
    ForEachWireSegment(geo, [&](const auto& p, const auto& q) {
        out.push_back({p[0], p[1], q[0], q[1], color, lineType});
    });
}

// The x range of the annotation's texts; empty without texts.
BoundingBox2D TextRangeOf(const CBem& d)
{
    BoundingBox2D range;
    for (const auto& item : d.items) {
        if (!item || item->style.itemType != BEM_ITEM_TEXT)
            continue;
        BoundingBox2D box = item->GetRotatedTextBox(1.0);
        if (box.IsEmpty())
            continue;
        range.Add(box.xmin + item->p1.x, box.ymin + item->p1.y);
        range.Add(box.xmax + item->p1.x, box.ymax + item->p1.y);
    }
    return range;
}

// Where to cut after the start: as far as the width allows, moved left of
// any text the cut would run through, but not closer to the start than a
// share of the width.
double NextCut(double start, double width, const std::vector<BoundingBox2D>& texts)
{
    const double target = start + width;
    double cut = target;
    for (bool moved = true; moved;) {
        moved = false;
        for (const BoundingBox2D& t : texts)
            if (t.xmin < cut && cut < t.xmax) {
                cut = t.xmin;
                moved = true;
            }
        if (cut < start + kShortestShare * width)
            return target;
    }
    return cut;
}

std::unique_ptr<CSchablone> PieceOf(const CSchablone& drawing, const std::vector<SLine>& lines, double a, double b)
{
    auto piece = std::make_unique<CSchablone>();
    piece->kind = drawing.kind;
    piece->cold = drawing.cold;
    piece->name = drawing.name;
    piece->product = drawing.product;
    piece->position = drawing.position;
    piece->geometry = std::make_unique<CGroupArray>();
    for (const SLine& l : lines) {
        // The stretch of the line between x = a and x = b.
        double t0 = 0.0, t1 = 1.0;
        const double dx = l.x1 - l.x0;
        if (dx == 0.0) {
            if (l.x0 < a || l.x0 > b)
                continue;
        } else {
            const double ta = (a - l.x0) / dx, tb = (b - l.x0) / dx;
            t0 = std::max(t0, std::min(ta, tb));
            t1 = std::min(t1, std::max(ta, tb));
            if (t0 >= t1)
                continue;
        }
        const double dy = l.y1 - l.y0;
        auto* edge = new CEdge(CVertex(l.x0 + t0 * dx, l.y0 + t0 * dy, 0.0), CVertex(l.x0 + t1 * dx, l.y0 + t1 * dy, 0.0));
        edge->SetColor(l.color);
        edge->SetLineStyle(l.lineType);
        piece->AddGeometry(edge);
    }
    constexpr double kSlack = 1e-6;
    for (const auto& d : drawing.annotations) {
        if (!d || !d->visible)
            continue;
        const BoundingBox2D box = d->GetBoundingBox();
        if (box.IsEmpty() || box.xmin < a - kSlack || box.xmax > b + kSlack)
            continue;
        if (CBem* copy = d->Clone())
            piece->AddDimension(copy);
    }
    return piece;
}

} // namespace

std::vector<std::unique_ptr<CSchablone>> CutIntoPieces(const CSchablone& drawing, double width)
{
    std::vector<std::unique_ptr<CSchablone>> pieces;
    const BoundingBox2D all = drawing.GetBoundingBox(true);
    if (all.IsEmpty() || !(width > 0.0) || all.Width() <= width)
        return pieces;
    std::vector<SLine> lines;
    if (drawing.geometry)
        CollectLines(*drawing.geometry, 0, lines);
    std::vector<BoundingBox2D> texts;
    for (const auto& d : drawing.annotations)
        if (d && d->visible)
            if (const BoundingBox2D t = TextRangeOf(*d); !t.IsEmpty())
                texts.push_back(t);
    std::vector<double> starts;
    for (double a = all.xmin; a < all.xmax;) {
        const double b = a + width >= all.xmax ? all.xmax : NextCut(a, width, texts);
        pieces.push_back(PieceOf(drawing, lines, a, b));
        starts.push_back(a);
        a = b;
    }
    // Pieces of a plain bar look all alike: each says which it is, above its
    // left end, so that the reader can follow the drawing from page to page.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string label = (drawing.name.empty() ? std::string() : drawing.name + " ") +
                                  std::to_string(i + 1) + "/" + std::to_string(pieces.size());
        pieces[i]->AddDimension(NewSheetText(starts[i], all.ymax + kPieceLabelGap, label, kPieceLabelHeight,
                                             kSheetTextLeftBottom, 0.0));
    }
    return pieces;
}
