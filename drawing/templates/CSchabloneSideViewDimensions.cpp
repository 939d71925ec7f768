// The dimensions of a product side view and of a sketched product outline:
// caption, pass lengths and running distances along a line below the
// drawing, the section heights at the stations (one for two equal
// neighbours, as a diameter where the section is round) and the radii of
// the profile's arcs.
//
// A product of many short passes (a long forging has two hundred stations
// and more) would carry a dimension at every station, their texts a block
// of ink. When the stations stand on average closer than two text heights
// the view dimensions fewer of them: the first and the last always, then
// those where the section changes most, each at least a gap from the ones
// kept, the gap growing until no two texts overlap at the drawing's scale.
// The caption hangs below the station texts when it would lie on them, and
// any text that still collides (a few close stations, the radii of close
// fillets) is left out.

#include "drawing/templates/CSchablone.h"

#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "drawing/dimension/CBemGde.h"
#include "drawing/dimension/CBemHorz.h"
#include "drawing/dimension/CBemRadius.h"
#include "drawing/dimension/CBemRising.h"
#include "drawing/dimension/CBemText.h"
#include "drawing/dimension/CBemVert.h"
#include "drawing/layout/TemplateLayout.h"
#include "drawing/templates/CTemplateDimensioning.h"
#include "drawing/templates/TemplateRoles.h"
#include "geometry/core/BoundingBox.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CRoundedPolygon.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <numeric>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t kSideCaptionColor = 0x01000017; // colour-setup entry 23
// Arcs below a hundredth of a degree or closing the full circle are no
// fillets worth a radius.
constexpr double kMinSweep = 1.7453292519943296e-4;
constexpr double kMaxSweep = 6.283010774254387;
constexpr double kMinRadius = 1.0;
constexpr double kMaxRadius = 2000.0;
constexpr double kSideMaxLeader = 15.0;

struct SStation {
    double x = 0.0;
    double l = 0.0; // lower half-height
    double u = 0.0; // upper half-height
    bool circle = false;
    // A sketched outline's corner: the ids its dimensions carry, so that the
    // sketcher finds a dimension's corner again after every rebuild (all 0
    // for a rolled product's station).
    const QPoint* corner = nullptr;
    std::size_t source = 0; // index among all stations
};

// Growth of the least distance between dimensioned stations per try.
constexpr double kGapGrowth = 1.25;

// The page boxes of the annotation's texts, as tall as they print at the scale.
std::vector<BoundingBox2D> TextBoxesOf(const CBem& d, double scale)
{
    std::vector<BoundingBox2D> boxes;
    for (const auto& item : d.items) {
        if (!item || item->style.itemType != BEM_ITEM_TEXT)
            continue;
        BoundingBox2D box = item->GetRotatedTextBox(scale);
        if (box.IsEmpty())
            continue;
        box.xmin += item->p1.x;
        box.xmax += item->p1.x;
        box.ymin += item->p1.y;
        box.ymax += item->p1.y;
        boxes.push_back(box);
    }
    return boxes;
}

bool Overlap(const BoundingBox2D& a, const BoundingBox2D& b)
{
    constexpr double kTouch = 1e-6;
    return a.xmin < b.xmax - kTouch && b.xmin < a.xmax - kTouch && a.ymin < b.ymax - kTouch &&
           b.ymin < a.ymax - kTouch;
}

bool OverlapsAny(const std::vector<BoundingBox2D>& boxes, const std::vector<BoundingBox2D>& kept)
{
    for (const BoundingBox2D& b : boxes)
        for (const BoundingBox2D& k : kept)
            if (Overlap(b, k))
                return true;
    return false;
}

// Marks a dimension of a sketched outline with its own id (one of the
// corner's, stable across rebuilds) and its corner's id.
void TagWithCorner(CBem& d, const QPoint* corner, std::int32_t dimensionId)
{
    if (!corner)
        return;
    d.id = dimensionId;
    d.carriedWord = corner->pointId;
}

bool RadiusInRange(double r)
{
    return std::fabs(r) >= kMinRadius && std::fabs(r) <= kMaxRadius;
}

class CSideViewDimensioning : CTemplateDimensioning {
public:
    CSideViewDimensioning(CSchablone& t, const TemplateLayout& layout)
        : CTemplateDimensioning(t, layout, BEM_TA_TOP | BEM_TA_LEFT)
    {
    }

    // The sketched outline: every corner a station, heights compared alone
    // and always shown as diameters, every corner with a height of its own.
    bool outline = false;
    bool symmetric = true;
    double y0 = 0.0;
    double xmin = 0.0;
    std::vector<SStation> stations;

    // The drawing scale the texts are measured at (their printed height stays).
    double scale = 1.0;
    // The value a dimension shows per unit of the drawing.
    double valuePerUnit = 1.0;

    // The arcs to annotate, each with the sketched corner it rounds (null
    // for a rolled product's profile).
    void Run(const std::vector<std::pair<const CCircle*, const QPoint*>>& arcs)
    {
        m_all = std::move(stations);
        for (std::size_t i = 0; i < m_all.size(); ++i)
            m_all[i].source = i;
        const SBemStyle plain = S;
        const double textHeight = H / scale;
        // Stations that stand on average closer than two text heights are
        // too many for one dimension each; a few close ones among wider
        // passes keep their own (the texts that still collide are left out).
        const bool crowded = m_all.size() > 2 && std::fabs(m_all.back().x - m_all.front().x) <
                                                     2.0 * textHeight * static_cast<double>(m_all.size() - 1);
        for (double gap = crowded ? textHeight : 0.0;; gap *= kGapGrowth) {
            S = plain;
            m_t.annotations.clear();
            stations = Thinned(gap);
            AddStationDimensions();
            if (gap == 0.0 || stations.size() <= 2 || !StationTextsOverlap())
                break;
        }
        // The caption goes first, in the plain style: the annotations keep their order.
        const SBemStyle afterStations = S;
        S = plain;
        AddCaption();
        S = afterStations;
        std::rotate(m_t.annotations.begin(), std::prev(m_t.annotations.end()), m_t.annotations.end());
        LowerCaptionBelowStationTexts();
        LeaveOutCollidingTexts();
        for (const auto& [arc, corner] : arcs)
            if (arc)
                AddArcRadius(*arc, corner);
    }

private:
    void AddStationDimensions()
    {
        AddPassLengths();
        AddRunningDistances();
        std::vector<bool> marked(stations.size(), false);
        AddEqualNeighbours(marked);
        AddRemainingHeights(marked);
    }

    // How much the section changes at the station: the larger step in
    // half-heights to either neighbour.
    double SectionChange(std::size_t i) const
    {
        double change = 0.0;
        for (std::size_t j : {i - 1, i + 1})
            if (j < m_all.size())
                change = std::max(change, std::fabs(m_all[i].l - m_all[j].l) + std::fabs(m_all[i].u - m_all[j].u));
        return change;
    }

    // The stations to dimension: all of them for no gap; else the first and
    // the last, then by falling section change (in their order where it is
    // equal) every station at least the gap from those already taken.
    std::vector<SStation> Thinned(double gap) const
    {
        if (gap <= 0.0 || m_all.size() <= 2)
            return m_all;
        std::vector<std::size_t> order(m_all.size() - 2);
        std::iota(order.begin(), order.end(), std::size_t{1});
        std::vector<double> change(m_all.size(), 0.0);
        for (std::size_t i : order)
            change[i] = SectionChange(i);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return change[a] > change[b]; });
        std::set<double> taken{m_all.front().x, m_all.back().x};
        std::vector<bool> keep(m_all.size(), false);
        keep.front() = keep.back() = true;
        for (std::size_t i : order) {
            const double x = m_all[i].x;
            const auto above = taken.lower_bound(x);
            if (above != taken.end() && *above - x < gap)
                continue;
            if (above != taken.begin() && x - *std::prev(above) < gap)
                continue;
            taken.insert(x);
            keep[i] = true;
        }
        std::vector<SStation> kept;
        for (std::size_t i = 0; i < m_all.size(); ++i)
            if (keep[i])
                kept.push_back(m_all[i]);
        return kept;
    }

    bool StationTextsOverlap() const
    {
        std::vector<std::pair<BoundingBox2D, std::size_t>> boxes;
        for (std::size_t i = 0; i < m_t.annotations.size(); ++i)
            for (const BoundingBox2D& b : TextBoxesOf(*m_t.annotations[i], scale))
                boxes.emplace_back(b, i);
        std::sort(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) { return a.first.xmin < b.first.xmin; });
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size() && boxes[j].first.xmin < boxes[i].first.xmax; ++j)
                if (boxes[i].second != boxes[j].second && Overlap(boxes[i].first, boxes[j].first))
                    return true;
        return false;
    }

    // The caption starts where the running distances of the first stations
    // stand: when it would lie on their texts it hangs below all of them.
    void LowerCaptionBelowStationTexts()
    {
        CBem& caption = *m_t.annotations.front();
        const std::vector<BoundingBox2D> own = TextBoxesOf(caption, scale);
        std::vector<BoundingBox2D> others;
        double lowest = y0;
        for (std::size_t i = 1; i < m_t.annotations.size(); ++i)
            for (const BoundingBox2D& b : TextBoxesOf(*m_t.annotations[i], scale)) {
                others.push_back(b);
                lowest = std::min(lowest, b.ymin);
            }
        if (!OverlapsAny(own, others) || caption.style.textHeight <= 0.0)
            return;
        const double top = lowest - 0.5 * H / scale;
        caption.style.textOffset = (top - y0) / caption.style.textHeight;
        caption.RebuildGeometry();
    }

    // Drops every annotation whose text lies on the text of one before it.
    void LeaveOutCollidingTexts()
    {
        auto& list = m_t.annotations;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const std::unique_ptr<CBem>& d) { return !d || !Keep(*d); }),
                   list.end());
    }

    // Whether the annotation's texts are clear of those kept so far; if so they are kept too.
    bool Keep(const CBem& d)
    {
        const std::vector<BoundingBox2D> boxes = TextBoxesOf(d, scale);
        if (OverlapsAny(boxes, m_keptTexts))
            return false;
        m_keptTexts.insert(m_keptTexts.end(), boxes.begin(), boxes.end());
        return true;
    }

    // Whether the stations a and b of the thinned list and all those between them have equal half-heights.
    bool EqualThrough(const SStation& a, const SStation& b) const
    {
        for (std::size_t k = a.source + 1; k <= b.source && k < m_all.size(); ++k) {
            const SStation& p = m_all[k - 1];
            const SStation& q = m_all[k];
            if (std::fabs(p.l - q.l) >= 0.01 || (!outline && std::fabs(p.u - q.u) >= 0.01))
                return false;
        }
        return true;
    }

    // A dimension that measured its value from the drawing shows it at the value per unit.
    void ShowValuePerUnit(CBem& d) const
    {
        if (valuePerUnit == 1.0)
            return;
        d.value *= valuePerUnit;
        d.RebuildGeometry();
    }

    std::vector<SStation> m_all;
    std::vector<BoundingBox2D> m_keptTexts;

    void AddVertical(const SStation& owner, double x, double yLow, double yHigh, double yLine, double textOffset,
                     std::uint32_t flags)
    {
        auto* d = new CBemVert;
        if (owner.corner)
            TagWithCorner(*d, owner.corner, owner.corner->attachIds[2]);
        d->style = S.WithOffsetAndFlags(textOffset, flags);
        d->p1 = CVertex(x, yLow, 0.0);
        d->p2 = CVertex(x, yHigh, 0.0);
        d->p3 = CVertex(x, yLine, 0.0);
        d->value = valuePerUnit * std::fabs(yHigh - yLow);
        d->RebuildGeometry();
        Add(d);
    }

    void AddCaption()
    {
        auto* caption = new CBemText;
        caption->style = S.WithOffsetAndFlags(-3.6, 0);
        caption->style.textHeight = 1.666 * H;
        caption->style.color = kSideCaptionColor;
        caption->position = CVertex(xmin, y0, 0.0);
        caption->direction = 0.0;
        caption->alignWord = 0;
        caption->texts[0] = m_t.name;
        caption->RebuildGeometry();
        Add(caption);
    }

    void AddPassLengths()
    {
        for (size_t i = 1; i < stations.size(); ++i) {
            const SStation& a = stations[i - 1];
            const SStation& b = stations[i];
            auto* d = new CBemHorz(S.WithOffsetAndFlags(-2.0, BEM_TEXT_INSIDE), CVertex(a.x, -a.l, 0.0),
                                   CVertex(b.x, -b.l, 0.0), CVertex(0.0, y0, 0.0));
            if (b.corner)
                TagWithCorner(*d, b.corner, b.corner->attachIds[1]);
            ShowValuePerUnit(*d);
            Add(d);
        }
    }

    // Distances from the first station, shown at a station unless a
    // neighbour closer than half a text height stands lower there.
    void AddRunningDistances()
    {
        const size_t n = stations.size();
        for (size_t i = 2; i <= n; ++i) {
            const SStation& a = stations[i - 2];
            const SStation& b = stations[i - 1];
            SStation c;
            if (i < n)
                c = stations[i];
            else
                c.x = H + b.x + 1.0;
            const bool leftClose = std::fabs(a.x - b.x) < H / 2.0;
            const bool rightClose = std::fabs(c.x - b.x) < H / 2.0;
            const double nearerLower = leftClose ? a.l : c.l;
            if ((leftClose || rightClose) && nearerLower > b.l)
                continue;
            auto* d = new CBemRising;
            d->style = S.WithOffsetAndFlags(-4.0, 0);
            d->style.textAlign = BEM_TA_BASELINE;
            d->p1 = CVertex(stations[0].x, 0.0, 0.0);
            d->p2 = CVertex(b.x, -b.l, 0.0);
            d->p3 = CVertex(0.0, y0, 0.0);
            d->centre = CVertex(0.0, 0.0, 0.0);
            d->value = valuePerUnit * std::fabs(b.x - stations[0].x);
            d->RebuildGeometry();
            Add(d);
            // Every annotation from the first running distance on sits on its baseline.
            S.textAlign = BEM_TA_BASELINE;
        }
    }

    void AddEqualNeighbours(std::vector<bool>& marked)
    {
        for (size_t i = 1; i < stations.size(); ++i) {
            const SStation& a = stations[i - 1];
            const SStation& b = stations[i];
            if (!EqualThrough(a, b))
                continue;
            std::uint32_t flags = BEM_NO_WITNESS1 | BEM_NO_WITNESS2;
            if (outline || (symmetric && a.circle))
                flags |= BEM_PREFIX_DIAMETER;
            const double low = -(a.l + b.l) / 2.0;
            const double high = (a.u + b.u) / 2.0;
            AddVertical(a, (a.x + b.x) / 2.0, low, high, (low + high) / 2.0, 0.5, flags);
            marked[i - 1] = marked[i] = true;
        }
    }

    void AddRemainingHeights(const std::vector<bool>& marked)
    {
        // The first station of a product is the billet's end: no height of its own.
        for (size_t i = outline ? 0 : 1; i < stations.size(); ++i) {
            if (marked[i])
                continue;
            const SStation& s = stations[i];
            AddVertical(s, s.x, -s.l, s.u, (s.u - s.l) / 2.0, 2.0, 0);
        }
    }

    void AddArcRadius(const CCircle& arc, const QPoint* corner)
    {
        const double sweep = std::fabs(arc.GetSweepAngle());
        if (sweep < kMinSweep || sweep > kMaxSweep || !RadiusInRange(arc.radius))
            return;
        const CVertex& C = arc.center;
        const CVertex& S0 = arc.start;
        double sigma = C.x < S0.x ? -1.0 : 1.0;
        std::uint32_t flags = 0;
        if (C.y < S0.y) {
            flags = BEM_OUTSIDE;
            sigma = -sigma;
        }
        const CVertex P = arc.PointAt(0.5 + 0.2 * sigma);
        const CVektor toCentre = C - P;
        const double length = toCentre.Length();
        const CVektor u = length < 1e-20 ? toCentre : CVektor((1.0 / length) * toCentre);
        const CVertex Q = P + std::min(std::fabs(arc.radius), kSideMaxLeader) * u;
        auto d = std::make_unique<CBemRadius>(S.WithOffsetAndFlags(0.0, flags), P, Q, C);
        if (corner)
            TagWithCorner(*d, corner, corner->attachIds[0]);
        ShowValuePerUnit(*d);
        if (Keep(*d))
            Add(d.release());
    }

};

} // namespace

void CSchablone::AddProductDimensions(CWalzprodukt& source, const TemplateLayout& layout)
{
    sideViewStations.clear();
    sideViewSymmetric = source.IsSymmetric();
    for (int i = 0; i < source.GetCount(); ++i) {
        CWalzposition* position = source.GetAt(i);
        if (!position)
            continue;
        position->RefreshProductContour();
        SSideViewStation s;
        s.x = position->params.productPosition;
        if (CQuerschnitt* section = position->GetSection()) {
            s.l = section->GetDimension(CF_PRODUCT | CF_LOWER);
            s.u = sideViewSymmetric ? s.l : section->GetDimension(CF_PRODUCT | CF_UPPER);
            s.circle = (section->data.type & CS_SHAPE_MASK) == CS_CIRCLE;
        }
        sideViewStations.push_back(s);
    }
    const double m = std::fabs(source.GetMaxProductSize());
    const double d = std::max(0.02 * 2.0 * m, 10.0);
    sideViewLine = -m - d;
    valuePerUnit = 1.0;
    const double scale = layout.Value(TLV_SCALE_PRODUCT_SIDE_VIEW);
    FitSideViewDimensions(layout, std::isfinite(scale) && scale > 0.0 ? scale : 1.0);
}

void CSchablone::FitSideViewDimensions(const TemplateLayout& layout, double scale)
{
    if (sideViewStations.empty())
        return;
    annotations.clear();
    CSideViewDimensioning dims(*this, layout);
    dims.scale = scale;
    dims.valuePerUnit = valuePerUnit;
    dims.symmetric = sideViewSymmetric;
    for (const SSideViewStation& r : sideViewStations) {
        SStation s;
        s.x = r.x;
        s.l = r.l;
        s.u = r.u;
        s.circle = r.circle;
        dims.stations.push_back(s);
    }
    dims.y0 = sideViewLine;
    const BoundingBox2D B = GetBoundingBox(false);
    dims.xmin = B.IsEmpty() ? 0.0 : B.xmin;

    std::vector<std::pair<const CCircle*, const QPoint*>> arcs;
    if (geometry)
        if (auto* upper = dynamic_cast<CComposite*>(geometry->FindByIdent(ROLE_UPPER_PROFILE)))
            for (int k = 1; k < upper->GetSize(); ++k)
                if (const CGeo* element = upper->GetAt(k); element && element->IsCircle())
                    arcs.emplace_back(static_cast<const CCircle*>(element), nullptr);
    dims.Run(arcs);
}

void CSchablone::AddContourDimensions(CRoundedPolygon& contour, const TemplateLayout& layout)
{
    annotations.clear();
    sideViewStations.clear(); // an outline is no product's side view
    contour.UpdateCornerRadii();
    CSideViewDimensioning dims(*this, layout);
    dims.outline = true;
    if (const double scale = layout.Value(TLV_SCALE_PRODUCT_SIDE_VIEW); std::isfinite(scale) && scale > 0.0)
        dims.scale = scale;
    for (const QPoint& corner : contour.GetCorners()) {
        SStation s;
        s.x = corner.x;
        s.l = s.u = std::fabs(corner.y);
        s.corner = &corner;
        dims.stations.push_back(s);
    }
    const BoundingBox box = contour.GetBoundingBox();
    if (!box.IsEmpty()) {
        const double d = std::max(0.02 * (box.ymax - box.ymin), 10.0);
        dims.y0 = -box.ymax - d;
        dims.xmin = box.xmin;
    }

    std::vector<std::unique_ptr<CCircle>> owned;
    std::vector<std::pair<const CCircle*, const QPoint*>> arcs;
    const auto& corners = contour.GetCorners();
    for (int i = 1; i + 1 < contour.GetCornerCount(); ++i) {
        if (!RadiusInRange(corners[static_cast<size_t>(i)].effectiveRadius))
            continue;
        if (CCircle* arc = contour.GetCornerCircle(i)) {
            owned.emplace_back(arc);
            arcs.emplace_back(arc, &corners[static_cast<size_t>(i)]);
        }
    }
    dims.Run(arcs);
}
