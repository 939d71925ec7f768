// The side view of a rolled product: its upper half-height profile above
// the axis and the lower one below, a line at every roll-position station,
// transition marks between the passes and the centre line. x runs along the
// product (the stations), y across it, the axis at y = 0.
//
// The roll pass design gives its transition planes in product space, the
// axis along z: turned a quarter about y they stand across the view's x.

#include "drawing/templates/CSchablone.h"

#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "drawing/templates/TemplateRoles.h"
#include "drawing/templates/TemplateStyle.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CPlane.h"
#include "geometry/core/DrawDefaults.h"
#include "geometry/curves/CComposite.h"

#include <algorithm>
#include <numbers>
#include <optional>

namespace {

using namespace TemplateStyle;


// Mirror plane for the lower profile: its normal is y, so reflecting in it flips only the sign of
// y.
const CPlane kPlaneY0(CVertex(0.0, 0.0, 0.0), CVektor(0.0, 1.0, 0.0));

void StyleProfile(CComposite& profile)
{
    profile.SetColor(kContourColor);
    for (CGeo* element : profile.GetMembers())
        if (element)
            element->SetColor(kContourColor);
    profile.SetLineStyle(kLineThick);
}

// From product space (axis along z) into the view (axis along x).
CPlane IntoView(const CPlane& plane)
{
    const CVertex yAxis(0.0, 1.0, 0.0);
    // A turn about y leaves heights as they are. Point and normal must turn together, or the plane
    // would keep its old tilt at the new place.
    return CPlane(plane.point.RotateAboutAxis(yAxis, std::numbers::pi / 2),
                  plane.normal.RotateVectorAboutAxis(yAxis, std::numbers::pi / 2));
}

CPlane MirroredAtY0(const CPlane& plane)
{
    // Flipping y in point and normal mirrors the tilt as well: the normal (0.8, 0.6, 0) becomes
    // (0.8, -0.6, 0).
    return CPlane(CVertex(plane.point.x, -plane.point.y, plane.point.z),
                  CVektor(plane.normal.x, -plane.normal.y, plane.normal.z));
}

CVertex MirroredAtY0(const CVertex& p)
{
    return CVertex(p.x, -p.y, p.z);
}

std::optional<CVertex> Crossing(const CComposite* curve, const CPlane& plane)
{
    // A null curve counts as no crossing, so callers may pass a profile that was not built; t is
    // read only after the search succeeded.
    double t = -1.0;
    if (!curve || !curve->FindNearestParameter(plane, t))
        return std::nullopt;
    return curve->PointAt(t);
}

std::optional<CPlane> TransitionPlane(CWalzposition& position, int flags)
{
    CPlane plane;
    if (!position.ComputeNeighbourPlacement(flags, plane))
        return std::nullopt;
    return IntoView(plane);
}

// Polyline Pl - W - Pu, or the one edge of the side that is there.
CGeo* TransitionMark(const std::optional<CVertex>& lower, const CVertex& w, const std::optional<CVertex>& upper)
{
    // Stays null when neither side has a point. Otherwise the caller receives the new element and
    // has to pass it on to an owner.
    CGeo* mark = nullptr;
    if (lower && upper)
        mark = CComposite::FromCorner(*lower, w, *upper);
    else if (lower)
        mark = new CEdge(*lower, w);
    else if (upper)
        mark = new CEdge(w, *upper);
    if (!mark)
        return nullptr;
    // Works on a copy of the attachment, which then goes to the mark and its members in one call.
    CDrawAttachment style = *GetOrCreateDrawAttachment(*mark);
    style.m_nLineType = kLineThin;
    CopyDrawAttachmentRecursive(*mark, style);
    mark->SetColor(kMarkColor);
    if (mark->IsGroup())
        for (CGeo* edge : static_cast<CComposite*>(mark)->GetMembers())
            if (edge)
                edge->SetColor(kMarkColor);
    return mark;
}

} // namespace

CSchablone::CSchablone(CWalzprodukt& source, const TemplateLayout& /*layout*/) : CSchablone()
{
    kind = TEMPLATE_PRODUCT_SIDE_VIEW;
    product = &source;
    // This name is also the text that the caption of the dimensions prints.
    name = source.GetCaption(0);
    BuildSideView(source);
}

void CSchablone::BuildSideView(CWalzprodukt& source)
{
    geometry = std::make_unique<CGroupArray>();
    const int n = source.GetCount();
    const bool symmetric = source.IsSymmetric();
    const double L0 = source.GetTotalLength();
    // Sorting the ends lets a negative total length work too. The overhang e is 2 % of the length
    // but at least 5: a length of 1000 gives 20, so the centre line runs from -20 to 1020, while a
    // length of 100 gives 5.
    const double x0 = std::min(L0, 0.0);
    const double x1 = std::max(L0, 0.0);
    const double e = std::max(0.02 * (x1 - x0), 5.0);

    std::unique_ptr<CComposite> upper = source.BuildDimensionCurve(CF_PRODUCT | CF_UPPER);
    std::unique_ptr<CComposite> lower;
    // A symmetric product reuses the upper curve. The copy is taken before mirroring, so the upper
    // profile itself stays above the axis.
    if (symmetric)
        lower = upper ? std::make_unique<CComposite>(*upper) : nullptr;
    else
        lower = source.BuildDimensionCurve(CF_PRODUCT | CF_LOWER);
    if (lower)
        lower->Mirror(kPlaneY0);
    if (upper)
        StyleProfile(*upper);
    if (lower)
        StyleProfile(*lower);

    auto centreLine = std::make_unique<CEdge>(CVertex(x0 - e, 0.0, 0.0), CVertex(x1 + e, 0.0, 0.0));
    centreLine->SetLineStyle(kLineDashDot);
    centreLine->SetColor(kCentreLineColor);

    const Line3D xAxis(CVertex(0.0, 0.0, 0.0), CVektor(1.0, 0.0, 0.0));
    // The first and last positions get no transition marks: five positions give marks at 1, 2 and
    // 3, and two or fewer give none.
    for (int i = 1; i <= n - 2; ++i) {
        CWalzposition* position = source.GetAt(i);
        if (!position)
            continue;
        for (int side : {CF_LEFT, CF_RIGHT}) {
            std::optional<CVertex> pu, pl;
            std::optional<CVertex> w;
            if (const auto plane = TransitionPlane(*position, CF_PRODUCT | CF_UPPER | side)) {
                pu = Crossing(upper.get(), *plane);
                // The plane's crossing with the axis is the corner of the mark. It is kept even if
                // the plane misses the upper profile, so a lower edge can still be drawn to it.
                w = IntersectLinePlane(xAxis, *plane);
            }
            if (symmetric) {
                if (pu)
                    pl = MirroredAtY0(*pu);
            } else if (const auto plane = TransitionPlane(*position, CF_PRODUCT | CF_LOWER | side)) {
                // The lower curve has already been mirrored below the axis, so its plane must be
                // mirrored too before the two are intersected.
                const CPlane mirrored = MirroredAtY0(*plane);
                pl = Crossing(lower.get(), mirrored);
                // The upper plane's axis point takes precedence; the lower plane supplies one only
                // when the upper gave none.
                if (!w)
                    w = IntersectLinePlane(xAxis, mirrored);
            }
            if (w)
                AddGeometry(TransitionMark(pl, *w, pu));
        }
    }

    for (int i = 0; i < n; ++i) {
        CWalzposition* position = source.GetAt(i);
        if (!position)
            continue;
        const CPlane station(CVertex(position->params.productPosition, 0.0, 0.0), CVektor(1.0, 0.0, 0.0));
        const std::optional<CVertex> pu = Crossing(upper.get(), station);
        const std::optional<CVertex> pl = symmetric ? (pu ? std::optional<CVertex>(MirroredAtY0(*pu)) : std::nullopt)
                                                    : Crossing(lower.get(), station);
        // Unlike a transition mark, a station line needs both ends and is dropped if either
        // profile is missed.
        if (!pu || !pl)
            continue;
        auto line = std::make_unique<CEdge>(*pl, *pu);
        line->SetLineStyle(kLineThick);
        line->SetColor(kContourColor);
        line->CGeo::SetIdent(ROLE_STATION);
        // The index is the position's place in the product, so skipped positions leave gaps in the
        // numbering and do not shift later ones.
        line->SetIdentIndex(i);
        AddGeometry(line.release());
    }

    // The profiles are handed over only now because the loops above still intersect them through
    // their owning pointers.
    AddGeometry(upper.release());
    AddGeometry(lower.release());
    AddGeometry(centreLine.release());
}
