/*
 * Paint drives the lazy layout: measure, then layout, then draw, with the flag set only once both
 * layout steps are done. Anchor and hit test use the content box, which starts at the position
 * plus the left and top margins.
 */
#include "drawing/widgets/C2DWidget.h"

#include "platform/gfx2d/CGraphics2D.h"

CVertex C2DWidget::GetAnchor() const
{
    const SSize2D size = GetSize();
    return {m_position.x + m_marginLeft + size.width / 2.0, m_position.y + m_marginTop + size.height / 2.0,
            m_position.z};
}

bool C2DWidget::HitTest(double px, double py) const
{
    const SSize2D size = GetSize();
    const double left = m_position.x + m_marginLeft;
    const double top = m_position.y + m_marginTop;
    return left <= px && px <= left + size.width && top <= py && py <= top + size.height;
}

void Paint(C2DWidget& widget, CGraphics2D& graphics, const DrawContext2D& context)
{
    if (!widget.m_visible)
        return;
    // Kept on every paint, also when the layout is still valid.
    widget.m_drawContext = context;
    widget.m_transform = graphics.GetWorldTransform();
    if (!widget.m_laidOut) {
        widget.Measure(graphics, context);
        widget.UpdateLayout(graphics);
        widget.m_laidOut = true;
    }
    if (!widget.m_hidden)
        widget.Draw(graphics, context);
}
