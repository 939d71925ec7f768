#pragma once
// Base of the retained 2D widgets that lay out and draw the project's
// information page and the template drawing sheet.
//
// Widgets live in page coordinates of the graphics they are painted on: x to
// the right, y downwards, in the units of its world transform (millimetres
// on the drawing sheet). They measure themselves against the graphics, are
// placed by their parent or a layout manager, and draw at their position.
// Layout is lazy: Paint measures and lays a widget out only when its laidOut
// flag is clear, and whoever moves or changes a widget clears the flag.

#include "drawing/core/BoundingBox2D.h"

#include "geometry/core/CVertex.h"
#include "platform/gfx2d/Gfx2DTypes.h"

#include <cfloat>
#include <cstdint>

class CGraphics2D;

// What a parent hands down at paint time; only labels read the available width.
struct DrawContext2D {
    double lead = 0.0;
    double availableWidth = DBL_MAX;
    double availableHeight = DBL_MAX; // DBL_MAX: unlimited
};

struct SSize2D {
    double width = 0.0;
    double height = 0.0;
};

// A pointer event in page units. Containers produce the enter and leave kinds
// themselves; the other kinds and the data are the view's and pass through.
struct S2DWidgetEvent {
    enum : int32_t { KIND_ENTER = 9, KIND_LEAVE = 10 };
    int32_t kind = 0;
    int x = 0;
    int y = 0;
    int64_t data[2] = {0, 0};
};

class C2DWidget {
public:
    // Size flags: which minimum size a container counts.
    enum : uint32_t { SIZE_MIN_WIDTH = 1, SIZE_MIN_HEIGHT = 2 };

    C2DWidget() = default;
    C2DWidget(const C2DWidget&) = delete;
    C2DWidget& operator=(const C2DWidget&) = delete;
    virtual ~C2DWidget() = default;

    virtual SSize2D GetSize() const = 0;
    // The centre of the content box.
    virtual CVertex GetAnchor() const;
    // The widget's box in the coordinates of what it shows; empty unless a kind says otherwise.
    virtual BoundingBox2D GetBounds() const { return {}; }
    virtual void Draw(CGraphics2D& graphics, const DrawContext2D& context) = 0;
    virtual void Measure(CGraphics2D& /*graphics*/, const DrawContext2D& /*context*/) {}
    virtual void Update() {}
    virtual void UpdateLayout(CGraphics2D& /*graphics*/) {}
    // Whether the point lies in the content box, edges included.
    virtual bool HitTest(double px, double py) const;
    virtual bool HandleEvent(const S2DWidgetEvent& /*event*/) { return false; }

    CVertex m_position;
    double m_minWidth = 0.0;
    double m_minHeight = 0.0;
    double m_marginTop = 0.0;
    double m_marginBottom = 0.0;
    double m_marginLeft = 0.0;
    double m_marginRight = 0.0;
    bool m_laidOut = false;
    bool m_hidden = false;  // measured and laid out, not drawn
    bool m_visible = true;  // neither measured nor drawn by Paint
    uint32_t m_sizeFlags = 0;
    DrawContext2D m_drawContext{0.0, DBL_MAX, DBL_MAX};
    // The graphics' world transform at the last paint.
    SMatrix2D m_transform;
};

// The one way widgets are drawn: keeps the context and the world transform,
// measures and lays the widget out when it is not laid out, then draws it
// unless it is hidden. Nothing for an invisible widget.
void Paint(C2DWidget& widget, CGraphics2D& graphics, const DrawContext2D& context);
