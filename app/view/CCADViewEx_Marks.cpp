// Marks the overlay lays over the pages: the cold/warm badge of the drawings,
// the flag at the selected pass of the plan, and the spine line's corner
// points with the rounded line through them on the CAD page.

#include "app/view/CCADViewEx.h"

#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Basic/profiles/SetupFont.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/diagram/DiagramTexts.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"
#include "platform/gfx2d/CFont2D.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CPen2D.h"
#include "platform/gfx2d/CSolidBrush.h"
#include "render/CGLRenderContext.h"
#include "render/DRAW_DESC.h"
#include "render/Draw.h"

#include <fmt/format.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Colours are written 0xAARRGGBB. The marks all use alpha FF, so each one fully covers what lies
// under it and the drawing order decides what stays visible.
constexpr ARGB kColdBadge = 0xFF87CEEBu;
constexpr ARGB kWarmBadge = 0xFFFFC864u;
constexpr ARGB kBlack = 0xFF000000u;
constexpr ARGB kWhite = 0xFFFFFFFFu;
constexpr ARGB kSpinePoint = 0xFFB47800u;
constexpr ARGB kSpineLine = 0xFFFFFF00u;

CFont2D Font(const char* family, float size)
{
    CFont2D font;
    font.family = family;
    font.size = size;
    return font;
}

CPen2D Pen(ARGB color, float width)
{
    CPen2D pen;
    pen.color = color;
    pen.width = width;
    // Round caps and joins keep a wide pen, such as the 8 pixel spine line, free of spikes where
    // two segments meet at a sharp corner.
    pen.startCap = pen.endCap = ELineCap::Round;
    pen.join = ELineJoin::Round;
    return pen;
}

} // namespace

// Takes a world point through the camera's rotation, view and projection, in that order, and then
// from the range -1 to 1 to client pixels. Without a render context the result is just a default
// point, so both overlay methods below check the context before they call this.
SPointF CCADViewEx::ProjectToClient(const CVertex& world, int width, int height) const
{
    if (!m_renderContext)
        return {};
    const CGLCameraState& camera = m_renderContext->Camera();
    CVertex p = world;
    TransformPoint(p, camera.rotation);
    TransformPoint(p, camera.view);
    TransformPoint(p, camera.projection);
    // Screen y grows downwards, hence 1 - y. In a client area of 800 by 600 the projected point
    // (0.5, 0.5) lands at x = 1.5 * 800 * 0.5 = 600 and y = 0.5 * 600 * 0.5 = 150.
    return {float((p.x + 1.0) * width * 0.5), float((1.0 - p.y) * height * 0.5)};
}

void CCADViewEx::DrawColdWarmBadge(CGraphics2D& g, const SInterface& surface, bool cold)
{
    const CFont2D* font = GetSetupFontForGraphics(g);
    if (!font)
        return;
    const std::string text = DiagramText(cold ? diagram_text::kCold : diagram_text::kWarm);
    const SRectF m = g.MeasureString(text, *font);
    // The box is as large as the measured text and keeps one pixel from the top and right edges:
    // with a width of 800 and a text 60 wide it starts at 739 and ends at 799.
    const SRectF box{float(surface.width) - m.w - 1.0f, 1.0f, m.w, m.h};
    g.FillRectangle(CSolidBrush{cold ? kColdBadge : kWarmBadge}, box);
    g.DrawString(text, *font, CSolidBrush{kBlack}, SPointF{box.x, box.y});
}

void CCADViewEx::DrawPassFlag(CGraphics2D& g, const SInterface& surface)
{
    if (!m_document || !m_renderContext)
        return;
    // Taken before the plan is fetched and held to the end of the method, because the position,
    // product and section pointers below all reach into the plan.
    CPlanLockGuard lock(*m_document);
    CKaliberplan* plan = m_document->GetPlan();
    if (!plan)
        return;
    const auto [p, q] = plan->FindSelectedPosition();
    // A negative index means that no pass is selected. lastProduct is itself a valid index, so
    // only values above it are refused.
    if (p < 0 || q < 0 || p > plan->lastProduct)
        return;
    CWalzposition* position = plan->GetPosition(p, q);
    CWalzprodukt* product = position ? position->GetProduct() : nullptr;
    CQuerschnitt* section = position ? position->GetSection() : nullptr;
    if (!product || !section)
        return;
    position->RefreshProductContour();
    // The tip sits 10 units above the product's top at the pass's station,
    // where the product lies in the plan's picture.
    const double h = section->GetDimension(9);
    CVertex anchor(position->GetParameters().productPosition, h + 10.0, 0.0);
    // Until here the anchor is in the product's own coordinates. It must be placed in the plan
    // before it is projected, or the flag would point at the unplaced product.
    TransformPoint(anchor, product->GetPlacementTransform(5));
    const SPointF a = ProjectToClient(anchor, surface.width, surface.height);
    // A coordinate that is NaN or infinite cannot be drawn, so the flag is left out for this
    // frame.
    if (!std::isfinite(a.x) || !std::isfinite(a.y))
        return;

    const float scale = float(GetUIScale());
    const float fw = 40.0f * scale, fh = 23.0f * scale;
    // The rectangle begins at the anchor's x and is centred on its y, so the middle of its left
    // edge is the anchor. At scale 1 it is 40 by 23 pixels, at scale 1.5 it is 60 by 34.5.
    const auto flag = BuildFlagPolygon(SRectF{a.x, a.y - fh / 2, fw, fh});
    g.FillPolygon(CSolidBrush{kWhite}, flag);
    g.DrawPolygon(Pen(kBlack, 1.0f), flag);
    SStringFormat centred;
    centred.align = centred.lineAlign = ETextAlign::Center;
    const std::string number = fmt::format("{}", product->IndexOfPosition(position) + 1);
    // The number is centred in the body of the flag, not in its whole box. At scale 1 that is 11.5
    // + 0.41 * 28.5, about 23.2 pixels right of the tip, and 1.6 pixels below its middle.
    g.DrawString(number, Font("Veranda", 14.0f), CSolidBrush{kBlack},
                 SPointF{a.x + fh / 2 + 0.41f * (fw - fh / 2), a.y + 0.07f * fh}, centred);
}

// Draws from the bottom up: the wide corner polyline, the rounded curve on it, the numbered discs,
// and last the line being sketched. Corner points and sketch are independent, so either may appear
// without the other.
void CCADViewEx::DrawSpineLineOverlay(CGraphics2D& g, const SInterface& surface)
{
    if (!m_document || !m_renderContext)
        return;
    CPlanLockGuard lock(*m_document);
    const CMassenverteilung* md = m_document->GetMassDistribution();
    if (!md)
        return;
    const CVertexArray* points = md->GetSpinePoints();
    const CVertexArray* sketch = md->GetSketchPoints();
    const bool hasPoints = points && points->GetSize() > 0;
    const bool sketching = sketch && sketch->GetSize() > 0;
    if (!hasPoints && !sketching)
        return;
    const auto project = [&](const CVertexArray& array) {
        std::vector<SPointF> out;
        out.reserve(size_t(array.GetSize()));
        for (int i = 0; i < array.GetSize(); ++i)
            out.push_back(ProjectToClient(array[i], surface.width, surface.height));
        return out;
    };
    if (hasPoints) {
        const std::vector<SPointF> corners = project(*points);
        g.DrawLines(Pen(kSpineLine, 8.0f), corners);
        // The rounded line the distribution follows, over the corner
        // polyline, through the 2D draw path in the drawings' line style.
        // The camera's projection is affine, so moving the control points
        // moves the whole curve; the 2D path draws (x, -y).
        if (const CCseg* curve = md->GetSpineCurve()) {
            // The control points are about to be overwritten with pixel positions, so this works
            // on a copy that the unique_ptr frees. The distribution's own curve must keep its
            // world coordinates.
            std::unique_ptr<CCseg> copy(static_cast<CCseg*>(curve->NewCopy(0)));
            for (CVertex& point : copy->controlPoints.elements) {
                const SPointF at = ProjectToClient(point, surface.width, surface.height);
                // The negated y cancels the flip of the 2D path: a point at pixel (300, 200) is
                // stored as (300, -200) and drawn at (300, 200) again.
                point = CVertex(at.x, -at.y, 0.0);
            }
            CDrawAttachment* style = copy->SetLineStyle(4);
            style->m_nPassOverride = 2;
            DRAW_DESC desc;
            desc.pass = 2;
            desc.mode = DRAW_MODE_2D;
            desc.colorSetup = static_cast<unsigned>(lumo::GetColorSetupIdFor(lumo::CColorSetup::USED_FOR_SCREEN));
            desc.graphics = &g;
            Draw(copy.get(), &desc);
        }
        const CFont2D font = Font("Veranda", 10.0f);
        SStringFormat centred;
        centred.align = centred.lineAlign = ETextAlign::Center;
        for (size_t j = 0; j < corners.size(); ++j) {
            // Rounded to whole pixels so that disc and number share one centre. A corner at x =
            // 100.4 becomes 100, and its disc reaches from 85 to 115.
            const float x = std::round(corners[j].x), y = std::round(corners[j].y);
            g.FillEllipse(CSolidBrush{kSpinePoint}, SRectF{x - 15.0f, y - 15.0f, 30.0f, 30.0f});
            g.DrawString(fmt::format("{}", j + 1), font, CSolidBrush{kBlack}, SPointF{x, y}, centred);
        }
    }
    if (sketching)
        g.DrawLines(Pen(kBlack, 2.0f), project(*sketch));
}
