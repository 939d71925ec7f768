#pragma once
// A widget that owns child widgets (each with a tag chosen by whoever adds
// it) and an optional layout manager, and passes measuring, layout, drawing
// and pointer events on to them.

#include "drawing/widgets/C2DSizedWidget.h"

#include <cstdint>
#include <memory>
#include <vector>

class C2DLayoutManager;

class C2DContainer : public C2DSizedWidget {
public:
    struct SChild {
        std::unique_ptr<C2DWidget> widget;
        int64_t tag = 0;
    };

    C2DContainer();
    ~C2DContainer() override;

    // Preset size, raised to the minimum size the size flags name and to the
    // far corner of every child (child margins not added).
    SSize2D GetSize() const override;
    void Draw(CGraphics2D& graphics, const DrawContext2D& context) override;
    void Measure(CGraphics2D& graphics, const DrawContext2D& context) override;
    void Update() override;
    // Lets the layout manager arrange the children, then clears their laidOut
    // flags so that each lays itself out again at its next paint.
    void UpdateLayout(CGraphics2D& graphics) override;
    // Tracks the child under the pointer: it gets an enter event when the
    // pointer reaches it and a leave event when the pointer moves on.
    bool HandleEvent(const S2DWidgetEvent& event) override;

    // Takes the widget, appends it and answers it; the container must lay out again.
    virtual C2DWidget* AddChild(std::unique_ptr<C2DWidget> widget, int64_t tag);
    virtual void RemoveAllChildren();

    // Replaces (and deletes) the layout manager; the caller clears laidOut.
    void SetLayoutManager(std::unique_ptr<C2DLayoutManager> manager);
    C2DLayoutManager* GetLayoutManager() const { return m_layoutManager.get(); }

    const std::vector<SChild>& Children() const { return m_children; }
    C2DWidget* Hovered() const { return m_hovered; }

protected:
    std::vector<SChild> m_children;

private:
    // Sends the leave event to the hovered child, forgets it and answers its reply.
    bool LeaveHovered(const S2DWidgetEvent& event);

    std::unique_ptr<C2DLayoutManager> m_layoutManager;
    C2DWidget* m_hovered = nullptr; // one of the children, not owned
};
