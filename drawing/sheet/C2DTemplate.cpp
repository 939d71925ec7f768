/*
 * Scales, measures and draws one template on the drawing sheet. Up to three copies share the work:
 * m_source is the base that scaling starts from, m_template is what gets measured and drawn, and
 * m_previous lets a layout step back one scale cheaply. A scale change or replacement ends in
 * MeasureTemplate, whose box then drives the size, the anchor and the placement in Draw. The
 * constructor does not measure, so Draw paints nothing until one of the measuring calls has run.
 */
#include "drawing/sheet/C2DTemplate.h"

#include "drawing/dimension/CBem.h"
#include "drawing/dimension/CBemGde.h"
#include "drawing/sheet/ITemplateRenderer2D.h"
#include "drawing/templates/CSchablone.h"
#include "drawing/templates/CTextClearance.h"
#include "drawing/templates/TemplateKind.h"
#include "geometry/core/CGroupArray.h"
#include "platform/gfx2d/CGraphics2D.h"

#include <algorithm>
#include <utility>

namespace {

void GenerateMemberWireframes(CGroupArray* group)
{
    if (!group)
        return;
    for (CGeo* member : group->GetMembers())
        if (member)
            member->GenWireframe();
}

// The transform with a translation applied before it, in double precision.
SMatrix2D TranslatedBefore(const SMatrix2D& m, double dx, double dy)
{
    // A point is shifted first and then mapped by m, so the shift is scaled too: with xx = 2, xy =
    // 0, x0 = 10 and dx = 3 the new x0 is 16.
    SMatrix2D t = m;
    t.x0 = m.x0 + m.xx * dx + m.xy * dy;
    t.y0 = m.y0 + m.yx * dx + m.yy * dy;
    return t;
}

} // namespace

C2DTemplate::C2DTemplate(const CSchablone& source, double scale)
    : m_template(std::make_unique<CSchablone>(source)), m_originOffset(0.0, 0.0, 0.0)
{
    m_template->Scale(scale, false);
}

void C2DTemplate::SetDrawingScale(double factor, const TemplateLayout* layout)
{
    // Without m_source the first call goes on even at factor 1, because the texts still have to be
    // cleared.
    if (m_scaleKept || (m_source && factor == m_drawingScale))
        return;
    // Trying 1.0, then 0.9, then 1.0 again ends here with a swap, which keeps the 0.9 drawing for
    // another step back. The origin is carried over because it belongs to the placement, not to
    // the scale.
    if (m_previous && factor == m_previousScale) {
        // Back to the size before: the same drawing as scaling it anew gives.
        m_previous->origin = m_template->origin;
        std::swap(m_template, m_previous);
        std::swap(m_drawingScale, m_previousScale);
        MeasureTemplate();
        return;
    }
    // The drawing as it was made (its texts never cleared) is no drawing
    // at a scale to go back to.
    const bool scaledBefore = m_source != nullptr;
    // Each factor applies to this base, so 0.5 followed by 0.9 gives 0.9 of it, not 0.45.
    if (!m_source)
        m_source = std::make_unique<CSchablone>(*m_template);
    auto drawing = std::make_unique<CSchablone>(*m_source);
    drawing->origin = m_template->origin;
    drawing->Scale(factor, false);
    // The widget's drawing is in millimetres of paper: its texts are as tall as they print.
    if (layout && drawing->kind == TEMPLATE_PRODUCT_SIDE_VIEW)
        drawing->FitSideViewDimensions(*layout, 1.0);
    // Runs after scaling and dimensioning, since both change what the texts have to clear.
    CTextClearance(*drawing).Run();
    m_previous = std::exchange(m_template, std::move(drawing));
    if (!scaledBefore)
        m_previous.reset();
    m_previousScale = m_drawingScale;
    m_drawingScale = factor;
    MeasureTemplate();
}

void C2DTemplate::ForgetPreviousScale()
{
    m_previous.reset();
}

void C2DTemplate::ReplaceTemplate(std::unique_ptr<CSchablone> drawing)
{
    if (!drawing)
        return;
    // With the base gone, the next SetDrawingScale takes the new drawing as its base.
    m_source.reset();
    m_previous.reset();
    m_template = std::move(drawing);
    m_drawingScale = 1.0;
    MeasureTemplate();
}

C2DTemplate::~C2DTemplate() = default;

SSize2D C2DTemplate::GetSize() const
{
    return {m_bounds.Width(), m_bounds.Height()};
}

CVertex C2DTemplate::GetAnchor() const
{
    return m_originOffset;
}

BoundingBox2D C2DTemplate::GetBounds() const
{
    // An empty box is returned without margins, so callers can still recognise it as empty.
    if (m_bounds.IsEmpty())
        return m_bounds;
    return {m_bounds.xmin - m_marginLeft, m_bounds.xmax + m_marginRight, m_bounds.ymin - m_marginBottom,
            m_bounds.ymax + m_marginTop};
}

void C2DTemplate::Draw(CGraphics2D& graphics, const DrawContext2D& /*context*/)
{
    ITemplateRenderer2D* renderer = GetTemplateRenderer2D();
    if (!renderer || m_bounds.IsEmpty())
        return;
    // The drawing's top-left corner (largest y of the geometry) goes to the
    // widget's content corner; the renderer mirrors y.
    const SMatrix2D saved = graphics.GetWorldTransform();
    // With xmin = -5, ymax = 40, margins of 2 and position (10, 20) the shift is (17, 62); the
    // corner (-5, 40), mirrored to (-5, -40), lands on (12, 22).
    graphics.SetWorldTransform(TranslatedBefore(saved, m_marginLeft + m_position.x - m_bounds.xmin,
                                                m_marginTop + m_position.y + m_bounds.ymax));
    if (m_template->geometry)
        renderer->Draw(*m_template->geometry, graphics);
    for (const auto& annotation : m_template->annotations) {
        if (!annotation || !annotation->visible)
            continue;
        for (const auto& item : annotation->items)
            if (item)
                renderer->DrawBem(*item, graphics);
    }
    graphics.SetWorldTransform(saved);
}

void C2DTemplate::Measure(CGraphics2D& /*graphics*/, const DrawContext2D& /*context*/)
{
    MeasureTemplate();
}

void C2DTemplate::Update()
{
    MeasureTemplate();
}

void C2DTemplate::MeasureTemplate()
{
    m_bounds = m_template->GetBoundingBox(true);
    m_originOffset =
        m_bounds.IsEmpty() ? CVertex(0.0, 0.0, 0.0) : CVertex(-m_bounds.xmin, -m_bounds.ymin, 0.0);
}

void C2DTemplate::GenerateWireframes()
{
    // Hidden annotations are included here, although Draw skips them.
    GenerateMemberWireframes(m_template->geometry.get());
    for (const auto& annotation : m_template->annotations) {
        if (!annotation)
            continue;
        for (const auto& item : annotation->items)
            if (item)
                GenerateMemberWireframes(item->geometry.get());
    }
}
