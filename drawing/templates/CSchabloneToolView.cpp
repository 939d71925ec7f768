// The tool views of a rolled product: the roll segment that forms its pass,
// seen along the roll axis (circular views) or developed along its
// circumference, drawn from the product's groove body of the view. The view
// lies in the plane of the segment's cross-section: the roll axis at the
// origin, y towards the roll gap.

#include "drawing/templates/CSchablone.h"

#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/SToolDimensions.h"
#include "drawing/layout/TemplateLayout.h"
#include "drawing/templates/TemplateStyle.h"
#include "geometry/core/BoundingBox.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CPlane.h"
#include "geometry/core/DrawDefaults.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using namespace TemplateStyle;

constexpr unsigned kDeveloped = 0x100;
// Below this corner radius the impression has no rounded corner to mark.
constexpr double kMinCornerRadius = 0.1;

const CVertex kAxisPoint(0.0, 0.0, 0.0);

TemplateKind ToolViewKind(unsigned variant, bool symmetric)
{
    switch (variant) {
    case 6:
        return TEMPLATE_TOOL_CIRCULAR_LOWER;
    case 10:
        return symmetric ? TEMPLATE_TOOL_CIRCULAR_LOWER : TEMPLATE_TOOL_CIRCULAR_UPPER;
    case 262:
        return TEMPLATE_TOOL_DEVELOPED_LOWER;
    case 266:
        return symmetric ? TEMPLATE_TOOL_DEVELOPED_LOWER : TEMPLATE_TOOL_DEVELOPED_UPPER;
    default:
        return TEMPLATE_NONE;
    }
}

void Flatten(CGeo& entity)
{
    entity.Scale(CVertex(1.0, 1.0, 0.0));
}

template <class T>
T* Styled(T* entity, int lineType, std::uint32_t color)
{
    if (!entity)
        return nullptr;
    entity->SetLineStyle(lineType);
    entity->SetColor(color);
    return entity;
}

CEdge* ToolCentreLine(const CVertex& from, const CVertex& to)
{
    return Styled(new CEdge(from, to), kLineDashDot, kCentreLineColor);
}

// A curve of the surface along u on v knot line j, flattened.
CCseg* KnotLineAcross(const CBezSurf& surface, int j, int lineType, std::uint32_t color)
{
    CCseg* curve = surface.KnotLineCurveU(j, surface.nu);
    if (curve)
        Flatten(*curve);
    return Styled(curve, lineType, color);
}

// The v knot line beside the crossing at t on the side of a neighbour: the
// last one not beyond t towards the previous position, the first one not
// before t towards the next.
int TransitionKnotLine(const CCseg& edge, double t, unsigned side)
{
    const int lastSpan = std::max(edge.segmentCount - 1, 0);
    const int k = edge.knots.FindSpan(t);
    if (side == CF_LEFT) {
        int j = std::min(k + 1, lastSpan);
        while (j > 0 && edge.knots.GetBoundary(j) > t)
            --j;
        return j;
    }
    int j = std::clamp(k, 0, lastSpan);
    while (j < lastSpan && edge.knots.GetBoundary(j) < t)
        ++j;
    return j;
}

} // namespace

CSchablone::CSchablone(CWalzprodukt& source, unsigned variant, const TemplateLayout& layout) : CSchablone()
{
    kind = ToolViewKind(variant, source.IsSymmetric());
    product = &source;
    name = source.GetCaption(0);
    if (kind != TEMPLATE_NONE)
        BuildToolView(source, variant, layout);
}

void CSchablone::BuildToolView(CWalzprodukt& source, unsigned variant, const TemplateLayout& layout)
{
    const auto* surface = dynamic_cast<const CBezSurf*>(source.GetBody(static_cast<int>(variant)));
    if (!surface || surface->nu < 1 || surface->nv < 1)
        return;
    const bool developed = (variant & kDeveloped) != 0;
    const CKaliberplan* plan = source.GetPlan();
    const SToolDimensions& tools = plan ? *plan->GetToolDimensionData() : SToolDimensions::BuiltIn();
    const size_t stage = static_cast<size_t>(std::clamp(source.GetStageIndex(), 0, SToolDimensions::kToolCount - 1));
    const double rO = tools.diameterOuter / 2.0;
    const double rI = tools.diameterInner / 2.0;
    const double rF = rO - tools.flashSize / 2.0;
    const double corner = tools.toolCornerRadius[stage];
    const int n = source.GetCount();
    const CWalzposition* last = n > 0 ? source.GetAt(n - 1) : nullptr;
    const double alpha = std::max(tools.toolAngle[stage], last ? last->params.windupAngle : 0.0);
    const double H = layout.Value(TLV_DIM_TEXT_HEIGHT);

    std::unique_ptr<CCseg> c0(surface->KnotLineCurveV(0, 0, surface->nv));
    std::unique_ptr<CCseg> c1(surface->KnotLineCurveV(surface->nu, 0, surface->nv));
    if (!c0 || !c1)
        return;
    Flatten(*c0);
    Flatten(*c1);
    const CVertex e0 = c0->GetEndPoint();
    const CVertex e1 = c1->GetEndPoint();
    CVektor d(e0.x, e0.y, 0.0);
    d = d.Length() > 1e-12 ? d * (1.0 / d.Length()) : CVektor(0.0, 1.0, 0.0);

    // A: the segment's edge on the first knot line, closed across to the
    // other edge's end.
    std::unique_ptr<CCseg> a(CCseg::FromCsegAndPoint(*c0, e1));
    c0.reset();

    // B: the other edge, run down to the bore and along it back to the
    // axis line: the hatched segment body.
    std::unique_ptr<CCseg> closing;
    CVertex q;
    if (developed) {
        closing.reset(CCseg::FromLine(CVertex(e0.x, rI, 0.0), CVertex(0.0, rI, 0.0)));
        q = CVertex(e0.x, rI, 0.0);
    } else {
        closing.reset(CCseg::FromArc(std::numbers::pi / 2 - alpha, std::numbers::pi / 2, rI));
        q = kAxisPoint + d * rI;
    }
    std::unique_ptr<CCseg> toBore(CCseg::FromCsegAndPoint(*c1, q));
    std::unique_ptr<CCseg> b(CCseg::FromJoin(toBore.get(), closing.get(), 0, 1e-6));
    toBore.reset();
    closing.reset();

    const BoundingBox box = surface->GetBoundingBox();
    const double size = std::max(box.xmax - box.xmin, box.ymax - box.ymin);
    const double e = std::max(0.02 * size, 5.0 * H);

    geometry = std::make_unique<CGroupArray>();
    AddGeometry(ToolCentreLine(CVertex(box.xmin - e, 0.0, 0.0), CVertex(box.xmax + e, 0.0, 0.0)));
    AddGeometry(ToolCentreLine(CVertex(0.0, -e, 0.0), CVertex(0.0, e + rO + 2.0 * H, 0.0)));
    AddGeometry(ToolCentreLine(CVertex(box.xmin - e, rO, 0.0), CVertex(box.xmax + e, rO, 0.0)));
    if (!developed)
        AddGeometry(Styled(new CCircle(kAxisPoint, kAxisPoint + d * rO, CVertex(0.0, rO, 0.0), rO), kLineDashDot,
                           kCentreLineColor));

    if (a)
        Styled(a.get(), kLineThick, kContourColor);
    if (b) {
        Styled(b.get(), kLineThick, kContourColor);
        CDrawAttachment* draw = GetOrCreateDrawAttachment(*b);
        draw->m_nDisplayKind = 1;
        draw->m_hatch.angle = std::numbers::pi / 4;
        draw->m_hatch.spacing = 10.0;
    }

    if (corner > kMinCornerRadius)
        AddGeometry(KnotLineAcross(*surface, 2, kLineThin, kMarkColor));

    AddStationLines(source, *surface, *c1, static_cast<int>(variant), rF);
    c1.reset();
    AddGeometry(b.release());
    AddGeometry(a.release());
}

void CSchablone::AddStationLines(CWalzprodukt& source, const CBezSurf& surface, const CCseg& edge, int variant,
                                 double rF)
{
    const bool developed = (variant & kDeveloped) != 0;
    double t = 2.0;
    for (int i = 2; i < source.GetCount(); ++i) {
        CWalzposition* station = source.GetAt(i);
        if (!station)
            continue;
        // A station the edge does not reach has no line; the search goes on
        // from where it stood.
        if (!edge.FindPlaneCrossing(station->GetRollPlane(variant), t))
            continue;
        CVertex p = edge.PointAt(t);
        p.z = 0.0;
        CVertex r = developed ? CVertex(p.x, rF, 0.0)
                              : CVertex(0.0, rF, 0.0).RotateAboutAxis(CVertex(0.0, 0.0, -1.0),
                                                                       station->params.windupAngle);
        CVektor along = r - p;
        along.z = 0.0;
        if (along.Length() > 3.0) {
            along = along * (1.0 / along.Length());
            p = p + along;
            r = r - along;
        }
        AddGeometry(Styled(new CEdge(p, r), kLineThick, kContourColor));

        for (unsigned side : {CF_LEFT, CF_RIGHT}) {
            CPlane plane;
            if (!station->ComputeNeighbourPlacement(variant | static_cast<int>(side), plane))
                continue;
            AddGeometry(KnotLineAcross(surface, TransitionKnotLine(edge, t, side), kLineThin, kMarkColor));
        }
    }
}
