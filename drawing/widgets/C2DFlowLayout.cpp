/*
 * Moves a cursor from child to child by measured size plus both margins along the flow, so the
 * children must have been measured before.
 */
#include "drawing/widgets/C2DFlowLayout.h"

void C2DFlowLayout::Arrange(CGraphics2D& /*graphics*/, C2DContainer& container,
                            std::vector<C2DContainer::SChild>& children)
{
    CVertex cursor = container.m_position;
    for (C2DContainer::SChild& child : children) {
        C2DWidget& w = *child.widget;
        w.m_position = cursor;
        w.m_laidOut = false;
        // A width of 40 with margins 2 and 3 puts the next child 45 further right.
        const SSize2D size = w.GetSize();
        if (m_direction == DIRECTION_HORIZONTAL)
            cursor.x += size.width + w.m_marginLeft + w.m_marginRight;
        else
            cursor.y += size.height + w.m_marginTop + w.m_marginBottom;
    }
}
