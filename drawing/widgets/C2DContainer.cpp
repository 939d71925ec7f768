/*
 * Hands each call on to the children in the order they were added, and keeps one pointer to the
 * child last hit, from which the enter and leave events are made. Adding or removing children
 * clears laidOut, so the next paint measures and arranges again before drawing. The pointer must
 * be dropped whenever the children go, since it does not own what it points to.
 */
#include "drawing/widgets/C2DContainer.h"

#include "drawing/widgets/C2DLayoutManager.h"

#include <algorithm>

C2DContainer::C2DContainer() = default;
C2DContainer::~C2DContainer() = default;

SSize2D C2DContainer::GetSize() const
{
    SSize2D size{m_presetWidth, m_presetHeight};
    if (m_sizeFlags & SIZE_MIN_WIDTH)
        size.width = std::max(size.width, m_minWidth);
    if (m_sizeFlags & SIZE_MIN_HEIGHT)
        size.height = std::max(size.height, m_minHeight);
    for (const SChild& child : m_children) {
        // Child positions are page coordinates, so the far corner counts from the page origin: a
        // child at x 30 with width 50 raises a width of 60 to 80.
        const SSize2D s = child.widget->GetSize();
        size.width = std::max(size.width, child.widget->m_position.x + s.width);
        size.height = std::max(size.height, child.widget->m_position.y + s.height);
    }
    return size;
}

void C2DContainer::Draw(CGraphics2D& graphics, const DrawContext2D& context)
{
    for (SChild& child : m_children)
        Paint(*child.widget, graphics, context);
}

void C2DContainer::Measure(CGraphics2D& graphics, const DrawContext2D& context)
{
    for (SChild& child : m_children)
        child.widget->Measure(graphics, context);
}

void C2DContainer::Update()
{
    for (SChild& child : m_children)
        child.widget->Update();
}

void C2DContainer::UpdateLayout(CGraphics2D& graphics)
{
    if (m_layoutManager)
        m_layoutManager->Arrange(graphics, *this, m_children);
    for (SChild& child : m_children)
        child.widget->m_laidOut = false;
}

bool C2DContainer::LeaveHovered(const S2DWidgetEvent& event)
{
    if (!m_hovered)
        return false;
    S2DWidgetEvent leave = event;
    leave.kind = S2DWidgetEvent::KIND_LEAVE;
    C2DWidget* child = m_hovered;
    // Forgotten before the event goes out, so a handler that calls back into the container finds
    // no hovered child and no second leave is sent.
    m_hovered = nullptr;
    return child->HandleEvent(leave);
}

bool C2DContainer::HandleEvent(const S2DWidgetEvent& event)
{
    if (event.kind == S2DWidgetEvent::KIND_LEAVE)
        return LeaveHovered(event);
    // Where children overlap, the one added first takes the event.
    for (SChild& child : m_children) {
        C2DWidget* w = child.widget.get();
        if (!w->HitTest(static_cast<double>(event.x), static_cast<double>(event.y)))
            continue;
        if (w != m_hovered) {
            LeaveHovered(event);
            m_hovered = w;
            S2DWidgetEvent enter = event;
            enter.kind = S2DWidgetEvent::KIND_ENTER;
            w->HandleEvent(enter);
        }
        // An enter event is not passed on, as the child got its own when it became the hovered
        // one.
        if (event.kind != S2DWidgetEvent::KIND_ENTER)
            m_hovered->HandleEvent(event);
        return true;
    }
    return LeaveHovered(event);
}

C2DWidget* C2DContainer::AddChild(std::unique_ptr<C2DWidget> widget, int64_t tag)
{
    // Kept before the move, which leaves the unique_ptr empty.
    C2DWidget* w = widget.get();
    if (!w)
        return nullptr;
    m_children.push_back({std::move(widget), tag});
    m_laidOut = false;
    return w;
}

void C2DContainer::RemoveAllChildren()
{
    // The hovered child goes with the others; a later leave event must not reach it.
    m_hovered = nullptr;
    m_children.clear();
    m_laidOut = false;
}

void C2DContainer::SetLayoutManager(std::unique_ptr<C2DLayoutManager> manager)
{
    m_layoutManager = std::move(manager);
}
