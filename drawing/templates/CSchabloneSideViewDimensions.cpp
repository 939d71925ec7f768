// The dimensions of a product side view and of a sketched product outline:
// caption, pass lengths and running distances along a line below the
// drawing, the section heights at the stations (one for two equal
// neighbours, as a diameter where the section is round) and the radii of
// the profile's arcs.

#include "drawing/templates/CSchablone.h"

#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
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
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t kCaptionColor = 0x01000017; // colour-setup entry 23
// Arcs below a hundredth of a degree or closing the full circle are no
// fillets worth a radius.
constexpr double kMinSweep = 1.7453292519943296e-4;
constexpr double kMaxSweep = 6.283010774254387;
constexpr double kMinRadius = 1.0;
constexpr double kMaxRadius = 2000.0;
constexpr double kMaxLeader = 15.0;

struct SStation {
    double x = 0.0;
    double l = 0.0; // lower half-height
    double u = 0.0; // upper half-height
    bool circle = false;
    // A sketched outline's corner: the ids its dimensions carry, so that the
    // sketcher finds a dimension's corner again after every rebuild (all 0
    // for a rolled product's station).
    const QPoint* corner = nullptr;
};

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

    // The arcs to annotate, each with the sketched corner it rounds (null
    // for a rolled product's profile).
    void Run(const std::vector<std::pair<const CCircle*, const QPoint*>>& arcs)
    {
        AddCaption();
        AddPassLengths();
        AddRunningDistances();
        std::vector<bool> marked(stations.size(), false);
        AddEqualNeighbours(marked);
        AddRemainingHeights(marked);
        for (const auto& [arc, corner] : arcs)
            if (arc)
                AddArcRadius(*arc, corner);
    }

private:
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
        d->value = std::fabs(yHigh - yLow);
        d->RebuildGeometry();
        Add(d);
    }

    void AddCaption()
    {
        auto* caption = new CBemText;
        caption->style = S.WithOffsetAndFlags(-3.6, 0);
        caption->style.textHeight = 1.666 * H;
        caption->style.color = kCaptionColor;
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
            d->value = std::fabs(b.x - stations[0].x);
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
            if (std::fabs(a.l - b.l) >= 0.01 || (!outline && std::fabs(a.u - b.u) >= 0.01))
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
        const CVertex Q = P + std::min(std::fabs(arc.radius), kMaxLeader) * u;
        auto* d = new CBemRadius(S.WithOffsetAndFlags(0.0, flags), P, Q, C);
        if (corner)
            TagWithCorner(*d, corner, corner->attachIds[0]);
        Add(d);
    }

};

} // namespace

void CSchablone::AddProductDimensions(CWalzprodukt& source, const TemplateLayout& layout)
{
    annotations.clear();
    CSideViewDimensioning dims(*this, layout);
    dims.symmetric = source.IsSymmetric();
    for (int i = 0; i < source.GetCount(); ++i) {
        CWalzposition* position = source.GetAt(i);
        if (!position)
            continue;
        position->RefreshProductContour();
        SStation s;
        s.x = position->params.productPosition;
        if (CQuerschnitt* section = position->GetSection()) {
            s.l = section->GetDimension(CF_PRODUCT | CF_LOWER);
            s.u = dims.symmetric ? s.l : section->GetDimension(CF_PRODUCT | CF_UPPER);
            s.circle = (section->data.type & CS_SHAPE_MASK) == CS_CIRCLE;
        }
        dims.stations.push_back(s);
    }
    const double m = std::fabs(source.GetMaxProductSize());
    const double d = std::max(0.02 * 2.0 * m, 10.0);
    dims.y0 = -m - d;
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
    contour.UpdateCornerRadii();
    CSideViewDimensioning dims(*this, layout);
    dims.outline = true;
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
