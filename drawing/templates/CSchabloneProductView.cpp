// The drawing of a product outline sketched in the CAD view: the outline
// gives the upper half-height along the axis (x), the lower half is its
// mirror image, and every corner gets a section line across the product.

#include "drawing/templates/CSchablone.h"

#include "drawing/templates/TemplateRoles.h"
#include "drawing/templates/TemplateStyle.h"
#include "geometry/core/BoundingBox.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CPlane.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CRoundedPolygon.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using namespace TemplateStyle;


// Line type and colour go onto the composite and every element, so that
// each element keeps them when it is drawn or exported on its own (a
// composite keeps its colour to itself); the role marks only the composite.
void StyleOutline(CComposite& outline, GeoIdent role)
{
    outline.SetLineStyle(kLineThick);
    outline.SetColor(kContourColor);
    for (CGeo* element : outline.GetMembers())
        if (element)
            element->SetColor(kContourColor);
    outline.CGeo::SetIdent(role);
}

// The outline's point over x; none when the plane there misses it (a corner
// off the outline), where the composite has no point to offer.
std::optional<CVertex> OutlinePointAt(const CComposite& outline, double x)
{
    const CPlane plane(CVertex(x, 0.0, 0.0), CVektor(1.0, 0.0, 0.0));
    double t = -1.0;
    if (!outline.FindNearestParameter(plane, t))
        return std::nullopt;
    return outline.PointAt(t);
}

} // namespace

CSchablone* CSchablone::BuildProductView(CRoundedPolygon& polygon)
{
    auto t = std::make_unique<CSchablone>();
    t->kind = TEMPLATE_PRODUCT_SIDE_VIEW;
    t->name = "PRODUCT";
    t->product = nullptr;
    t->cold = false;
    t->geometry = std::make_unique<CGroupArray>();

    const BoundingBox box = polygon.GetBoundingBox();
    const CComposite* source = polygon.GetOutline();
    if (box.IsEmpty() || !source)
        return t.release();

    auto upper = std::make_unique<CComposite>(*source);
    auto lower = std::make_unique<CComposite>(*source);
    lower->Mirror(CPlane(CVertex(0.0, 0.0, 0.0), CVektor(0.0, 1.0, 0.0)));
    StyleOutline(*upper, ROLE_OUTLINE_UPPER);
    StyleOutline(*lower, ROLE_OUTLINE_LOWER);

    const double e = std::max(0.02 * (box.xmax - box.xmin), 5.0);
    auto centreLine = std::make_unique<CEdge>(CVertex(box.xmin - e, 0.0, 0.0), CVertex(box.xmax + e, 0.0, 0.0));
    centreLine->SetLineStyle(kLineDashDot);
    centreLine->SetColor(kCentreLineColor);

    const auto& corners = polygon.GetCorners();
    for (int i = 0; i < polygon.GetCornerCount(); ++i) {
        const std::optional<CVertex> p = OutlinePointAt(*upper, corners[static_cast<size_t>(i)].x);
        if (!p)
            continue;
        auto line = std::make_unique<CEdge>(CVertex(p->x, -p->y, 0.0), CVertex(p->x, p->y, 0.0));
        line->SetLineStyle(kLineThick);
        line->SetColor(kContourColor);
        line->CGeo::SetIdent(ROLE_STATION);
        line->SetIdentIndex(i);
        t->AddGeometry(line.release());
    }
    t->AddGeometry(upper.release());
    t->AddGeometry(lower.release());
    t->AddGeometry(centreLine.release());
    return t.release();
}
