#pragma once
// A figure of lines, cubic Bezier pieces and circular arcs, in world units,
// drawn or filled as a whole. Filling closes every open subpath.

#include "platform/gfx2d/Gfx2DTypes.h"

#include <vector>

class CPath2D {
public:
    enum class EOp : uint8_t { Move, Line, Cubic, Arc, Close };
    struct SElement {
        EOp op;
        // Move, Line: p[0]; Cubic: controls p[0], p[1], end p[2];
        // Arc: centre p[0], p[1].x radius, p[1].y start angle, p[2].x sweep (degrees).
        SPointF p[3];
    };

    void MoveTo(SPointF p);
    void LineTo(SPointF p);
    void CubicTo(SPointF c1, SPointF c2, SPointF end);
    // An arc about the centre from the start angle through the sweep, in
    // degrees, clockwise on screen for a positive sweep (pixel y down); joined
    // to the current point by a line.
    void ArcTo(SPointF centre, float radius, float startDeg, float sweepDeg);
    void Close();

    // Adds a closed polygon.
    void AddPolygon(const std::vector<SPointF>& points);
    // Adds a closed rectangle.
    void AddRectangle(const SRectF& r);

    bool IsEmpty() const { return m_elements.empty(); }
    const std::vector<SElement>& Elements() const { return m_elements; }

private:
    std::vector<SElement> m_elements;
};
