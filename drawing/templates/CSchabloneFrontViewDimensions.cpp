// The dimensions of a roll segment's front view: the widths of the segment
// and its tongue, the side groove's depth, chamfers and corner radii, and
// the diameters of bore, groove, tongue, flash relief and outside, stacked
// outwards beside the faces.

#include "drawing/templates/CSchablone.h"

#include "drawing/dimension/CBemHorz.h"
#include "drawing/dimension/CBemRadius.h"
#include "drawing/dimension/CBemVert.h"
#include "drawing/layout/TemplateLayout.h"
#include "drawing/templates/CTemplateDimensioning.h"
#include "drawing/templates/FrontViewSizes.h"
#include "drawing/templates/TemplateRoles.h"
#include "geometry/core/CGroupArray.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace {

// A tenth of a degree: a segment angle closer to the half turn than this
// shows its full diameters.
constexpr double kHalfTurnTolerance = 0.0017453292519943296;

const CVektor kD45(std::cos(std::numbers::pi / 4), std::sin(std::numbers::pi / 4), 0.0);

CVertex P(double x, double y)
{
    return CVertex(x, y, 0.0);
}

std::optional<CVertex> ImpressionStart(const CSchablone& t)
{
    if (!t.geometry)
        return std::nullopt;
    for (const CGeo* member : t.geometry->GetMembers())
        if (member && member->GetIdent() == ROLE_FRONTVIEW_IMPRESSION)
            return member->GetStartPoint();
    return std::nullopt;
}

class CFrontViewDimensioning : public CTemplateDimensioning {
public:
    CFrontViewDimensioning(CSchablone& t, const TemplateLayout& layout)
        : CTemplateDimensioning(t, layout, BEM_TA_BASELINE)
    {
    }

    void Horizontal(const CVertex& p1, const CVertex& p2, const CVertex& p3, double textOffset,
                    std::uint32_t flags = 0, const char* suffix = nullptr)
    {
        Suffixed(new CBemHorz(S.WithOffsetAndFlags(textOffset, flags), p1, p2, p3), suffix);
    }

    void Radius(const CVertex& p1, const CVertex& p2, const CVertex& p3, const char* suffix)
    {
        Suffixed(new CBemRadius(S.WithOffsetAndFlags(0.0, 0), p1, p2, p3), suffix);
    }

    void Vertical(CVertex p1, CVertex p2, const CVertex& p3, double textOffset, std::uint32_t flags)
    {
        if (p1.y > p2.y)
            std::swap(p1, p2);
        auto* d = new CBemVert;
        d->style = S.WithOffsetAndFlags(textOffset, flags);
        d->p1 = p1;
        d->p2 = p2;
        d->p3 = p3;
        d->value = p2.y - p1.y;
        d->RebuildGeometry();
        Add(d);
    }

private:
    void Suffixed(CBem* d, const char* suffix)
    {
        if (suffix) {
            d->texts[2] = suffix;
            d->RebuildGeometry();
        }
        Add(d);
    }
};

} // namespace

void CSchablone::AddFrontViewDimensions(CWalzprodukt& source, int /*flags*/, const TemplateLayout& layout)
{
    annotations.clear();
    const SFrontViewSizes s = GetFrontViewSizes(source, layout);
    const double h = s.h, ri = s.ri, ro = s.ro, fl = s.fl, rgi = s.rgi, rgo = s.rgo, t = s.t, c = s.c, k = s.k;
    const double rfi = s.rfi, f = s.f, hd = s.hd;
    const double rm = (rgi + rgo) / 2;
    const CVertex flashCorner = P(h, ro - fl / 2);
    const CVertex over = P(0, ro + hd);
    CFrontViewDimensioning d(*this, layout);

    d.Horizontal(P(0, 0), flashCorner, over, 1.0, BEM_NO_WITNESS1);
    // The impression's width from the contour line the view marks for it;
    // a view without one has nothing to measure from.
    if (const std::optional<CVertex> start = ImpressionStart(*this))
        d.Horizontal(*start, flashCorner, over, 2.5);
    if (s.HasTongue()) {
        d.Horizontal(P(-h - f, rgo), flashCorner, over, 4.0);
        const CVertex centre = P(-h - k, rfi - k);
        const CVertex arc = centre + k * kD45;
        d.Radius(arc, arc + kD45, centre, "(2x)");
        d.Horizontal(P(-h - f, rgo - c), P(-h - f + c, rgo), P(-h - f, rgo - c), 2.0, 0, "x45");
    }
    d.Horizontal(P(-h, ri), P(h, ri), P(-h, ri), -6.0);
    if (s.HasGroove()) {
        d.Horizontal(P(h - t, rm), P(h, rm), P(h, rm), -0.5);
        const CVertex centre = P(h - t + k, rgi + k);
        const CVertex arc = centre - k * kD45;
        d.Radius(arc, arc - kD45, centre, "(2x)");
        d.Horizontal(P(h, rgo), P(h - c, rgo), P(h, rgo), 2.0, 0, "x45");
    }

    // Diameters at the faces; away from the half turn only the upper half
    // is drawn, so they are measured from the axis and shown doubled.
    const bool halfDiameters = std::fabs(s.tA - std::numbers::pi) > kHalfTurnTolerance;
    struct SDiameter {
        bool when;
        double x, y, textOffset;
        bool left, outside;
    };
    const SDiameter rows[] = {
        {s.HasTongue(), -h, rgo, -4.5, true, false}, {s.HasTongue(), -h, rfi, -3.0, true, false},
        {true, h, ri, 3.0, false, false},            {s.HasGroove(), h, rgi, 4.5, false, false},
        {s.HasGroove(), h, rgo, 6.0, false, false},  {true, h, ro - fl / 2, 7.5, false, false},
        {true, h, ro, 9.0, false, true},
    };
    for (const SDiameter& row : rows) {
        if (!row.when)
            continue;
        const CVertex p2 = P(row.x, row.y);
        const CVertex p3 = P(row.left ? row.x - hd : row.x + hd, ro);
        std::uint32_t flags = BEM_PREFIX_DIAMETER;
        CVertex p1 = P(row.x, -row.y);
        if (halfDiameters) {
            p1 = P(row.x, 0);
            flags |= BEM_HALF | BEM_NO_WITNESS1;
        }
        if (row.outside)
            flags |= BEM_NO_WITNESS1 | BEM_NO_WITNESS2;
        d.Vertical(p1, p2, p3, row.textOffset, flags);
    }
}
