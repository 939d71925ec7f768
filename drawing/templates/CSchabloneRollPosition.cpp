// The two template drawings of a roll position: the product cross-section the
// pass produces and the groove of its rolls, in the pass plane (x across the
// pass, y along the roll-gap normal, origin at the pass centre, upper roll
// at y > 0). Contours come from the roll position; dimensions are added by
// the dimensioning afterwards.

#include "drawing/templates/CSchablone.h"

#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/SToolDimensions.h"
#include "drawing/layout/TemplateLayout.h"
#include "drawing/templates/TemplateRoles.h"
#include "drawing/templates/TemplateStyle.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CPlane.h"
#include "geometry/core/DrawDefaults.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CCseg.h"

#include <fmt/printf.h>

#include <algorithm>
#include <numbers>

namespace {

using namespace TemplateStyle;

constexpr std::uint32_t kPreviousColor = 0x000000FF;
constexpr double kHatchSpacing = 10.0;

// The role goes on the contour itself (selection and visibility look at the
// group's members) and on its elements.
void SetRole(CGeo& entity, GeoIdent ident)
{
    // The qualified call is bound to CGeo's own version, while the next one goes by the entity's
    // actual type; both are needed for the role to reach contour and elements.
    entity.CGeo::SetIdent(ident);
    entity.SetIdent(ident);
}

void StyleContour(CComposite& contour, std::uint32_t color, GeoIdent ident, const char* name)
{
    contour.SetColor(color);
    contour.SetLineStyle(kLineThick);
    SetRole(contour, ident);
    contour.SetName(name);
}

// Mirrors a copy, because the caller still draws the original: a point at (3, 5) lands at (3, -5).
std::unique_ptr<CComposite> MirroredAtY0(const CComposite& contour)
{
    auto mirrored = std::make_unique<CComposite>(contour);
    mirrored->Mirror(CPlane(CVertex(0.0, 0.0, 0.0), CVektor(0.0, 1.0, 0.0)));
    return mirrored;
}

// The stored lower half of an asymmetric section, else the upper mirrored.
std::unique_ptr<CComposite> LowerContour(CWalzposition& position, const CComposite* upper, int flags,
                                         bool asymmetric)
{
    // The flags matter only here; a symmetric section ignores them and follows the upper contour.
    // The result can be null either way, so callers test it.
    if (asymmetric)
        return position.CopyContourPart(flags);
    return upper ? MirroredAtY0(*upper) : nullptr;
}

std::unique_ptr<CEdge> CentreLine(const CVertex& from, const CVertex& to)
{
    auto line = std::make_unique<CEdge>(from, to);
    line->SetLineStyle(kLineDashDot);
    line->SetColor(kCentreLineColor);
    return line;
}

// The lower contour closed by the roll body's outline below it, as one
// hatched curve; the edges stay part of the contour as well.
std::unique_ptr<CCseg> LowerRollBody(CComposite& lower, double f, double a, bool reverseHatch)
{
    // The edges run down the right side, along the bottom and up the left, closing a contour that
    // runs left to right. With f = 100 and a = 2 they pass (100, -2), (100, -100), (-100, -100)
    // and (-100, -2). The dimensioning subtracts exactly three elements for them, so their number
    // must stay in step with kRollBodyEdges.
    lower.Add(new CEdge(CVertex(f, -a, 0.0), CVertex(f, -f, 0.0)));
    lower.Add(new CEdge(CVertex(f, -f, 0.0), CVertex(-f, -f, 0.0)));
    lower.Add(new CEdge(CVertex(-f, -f, 0.0), CVertex(-f, -a, 0.0)));
    std::unique_ptr<CCseg> hatch(lower.ToCseg());
    // Without a curve there is no hatch, but the three edges already added stay in the lower
    // contour.
    if (!hatch)
        return nullptr;
    CDrawAttachment* draw = GetOrCreateDrawAttachment(*hatch);
    draw->m_nLineType = 0;
    draw->m_nDisplayKind = 1;
    draw->m_hatch.refX = 0.0;
    draw->m_hatch.refY = 0.0;
    draw->m_hatch.angle = reverseHatch ? -std::numbers::pi / 4 : std::numbers::pi / 4;
    draw->m_hatch.spacing = kHatchSpacing;
    return hatch;
}

// Unequal flash radii count only while their option is on: 3 and 5 with the option off still make
// a symmetric groove, unless the draft angles differ.
bool HasRightSideVariant(const SCSData& data)
{
    return data.draftAngleLeft != data.draftAngleRight ||
           (data.optionFlashRadius && data.flashRadiusLeft != data.flashRadiusRight);
}

} // namespace

CSchablone::CSchablone(CWalzposition& source, unsigned variant, const TemplateLayout& layout) : CSchablone()
{
    // Only the address is kept, and the dimensioning reads the section through it later, so the
    // roll position must outlive that use.
    position = &source;
    const int v = static_cast<int>(variant & 3u);
    if (v == CF_PRODUCT || v == CF_GROOVE)
        BuildRollPosition(source, v, layout);
}

// Settles the half width f first, since roll body and centre lines depend on it, then copies,
// styles and adds the contours. A groove also gets the hatch, the product's contour, a differing
// right side and the previous pass.
void CSchablone::BuildRollPosition(CWalzposition& source, int v, const TemplateLayout& layout)
{
    const bool groove = v == CF_GROOVE;
    CWalzprodukt* rolled = source.GetProduct();
    CKaliberplan* plan = source.GetPlan();
    const int j = source.GetPositionIndex();
    const int p = source.GetProductIndex();

    kind = groove ? TEMPLATE_GROOVE : TEMPLATE_PRODUCT_CROSSSECTION;
    name = fmt::sprintf("%s: %d", rolled ? rolled->GetCaption(1) : std::string(), j + 1);

    CQuerschnitt* section = source.GetSection();
    // Kind and name are already set, but geometry is not built here; the dimensioning checks for
    // that.
    if (!section)
        return;
    const bool asymmetric = (section->data.type & 0x180u) != 0;
    const double hu = section->GetDimension(CF_PRODUCT | CF_UPPER);
    const double hl = section->GetDimension(CF_PRODUCT | CF_LOWER);

    static const SToolDimensions kDefaultTools;
    const SToolDimensions* tools = source.GetToolDimensions();
    if (!tools)
        tools = &kDefaultTools;

    double f = 0.0;
    if (groove) {
        cold = false;
        // Keeps the stage inside the tool array: -1 becomes 0, and too large an index becomes the
        // last tool.
        const int stage = std::clamp(source.GetStageIndex(), 0, SToolDimensions::kToolCount - 1);
        const double g = section->GetRadius(v | CF_UPPER | CF_LEFT) +
                         std::max(section->data.flashRadiusLeft, section->data.flashRadiusRight) + 1.0;
        // The roll body is at least as wide as the groove with its larger flash radius and 1 to
        // spare. Radius 60 with flash radii 3 and 5 gives g = 66; a tool width of 120 leaves f at
        // 66, one of 160 raises it to 80.
        f = std::max(g, tools->toolWidth[static_cast<size_t>(stage)] / 2.0);
    } else {
        f = section->GetRadius(CF_PRODUCT);
    }

    std::unique_ptr<CComposite> upper = source.CopyContourPart(v | CF_UPPER | CF_LEFT);
    std::unique_ptr<CComposite> lower = LowerContour(source, upper.get(), v | CF_LOWER | CF_LEFT, asymmetric);

    std::unique_ptr<CCseg> hatch;
    // Has to come before the lower contour is styled, so that the added edges receive its role as
    // well.
    if (groove && lower)
        hatch = LowerRollBody(*lower, f, tools->flashSize / 2.0,
                              layout.Switch(TLS_REVERSE_HATCH_THEO_CROSSSECTION));

    // Centre lines overshoot by a tenth of f, but at least 10: f = 80 gives 10, f = 150 gives 15.
    // In a groove the vertical one reaches below the roll body, whose bottom is at -f.
    const double e = std::max(f * 0.1, 10.0);
    const double b = groove ? f : hl;
    auto horizontal = CentreLine(CVertex(-(f + e), 0.0, 0.0), CVertex(f + e, 0.0, 0.0));
    auto vertical = CentreLine(CVertex(0.0, -(b + e), 0.0), CVertex(0.0, e + hu, 0.0));

    if (upper)
        StyleContour(*upper, kContourColor, ROLE_TOP_LEFT, "Top");
    if (lower)
        StyleContour(*lower, kContourColor, ROLE_BOTTOM_LEFT, "Bottom");

    std::unique_ptr<CComposite> productContour;
    if (groove) {
        productContour = source.CopyContourPart(CF_PRODUCT);
        if (productContour)
            StyleContour(*productContour, kCentreLineColor, ROLE_PRODUCT, "Product");
    }

    geometry = std::make_unique<CGroupArray>();
    // Ownership passes to the template here, so the local pointers are empty afterwards. A contour
    // that could not be made arrives as null.
    AddGeometry(productContour.release());
    AddGeometry(hatch.release());
    AddGeometry(upper.release());
    AddGeometry(lower.release());
    AddGeometry(horizontal.release());
    AddGeometry(vertical.release());
    if (!groove)
        return;

    if (HasRightSideVariant(section->data)) {
        // The right side gets roles of its own, by which the dimensioning finds the right flank's
        // arc; without this contour it mirrors the left corner instead.
        std::unique_ptr<CComposite> upperRight = source.CopyContourPart(CF_GROOVE | CF_UPPER | CF_RIGHT);
        std::unique_ptr<CComposite> lowerRight =
            LowerContour(source, upperRight.get(), CF_GROOVE | CF_LOWER | CF_RIGHT, asymmetric);
        if (upperRight)
            StyleContour(*upperRight, kContourColor, ROLE_TOP_RIGHT, "Top");
        if (lowerRight)
            StyleContour(*lowerRight, kContourColor, ROLE_BOTTOM_RIGHT, "Bottom");
        AddGeometry(upperRight.release());
        AddGeometry(lowerRight.release());
    }

    // The first product, p = 0, has no predecessor; otherwise the same position j of the product
    // before is looked up.
    if (plan && p - 1 >= 0)
        if (CWalzposition* previous = plan->GetPosition(p - 1, j))
            if (std::unique_ptr<CComposite> turned = previous->CopyContourPart(CF_PRODUCT)) {
                // The quarter turn swaps width and height: a section 40 wide and 20 high appears
                // 20 wide and 40 high.
                turned->Rotate(CVektor(0.0, 0.0, 1.0), std::numbers::pi / 2);
                StyleContour(*turned, kPreviousColor, ROLE_PREVIOUS, "Previous");
                AddGeometry(turned.release());
            }
}
