#pragma once
// A measurement attached to a mass-distribution curve in the diagram: the
// area at a point with the diameter of the circle (kind 1) or the edge of the
// square (kind 2) of that area, the horizontal distance between two curves
// (kind 3) or their area difference (kind 4). The text is formed once, when
// the label is made.

#include "geometry/core/CVertex.h"
#include "platform/gfx2d/Gfx2DTypes.h"

#include <cstdint>
#include <string>

struct SMassDisLabel {
    // Kinds 1 and 2: A on the curve, B where the text stands; kinds 3 and 4:
    // A on the first curve, B on the second.
    SMassDisLabel(int32_t kind, const CVertex& a, const CVertex& b);

    // The text from kind and points.
    void FormatText();

    // Places the label on screen: pixel A and B, the measured text in box
    // (x, y, w, h) on entry and the placed text box on return, and ten line
    // segments (points 2k to 2k + 1): leader or dimension line, and the point
    // marker or the two arrows.
    void Layout(int ax, int ay, int bx, int by, SRectF& box, SPointF (&segments)[20]) const;

    int32_t kind = 0;
    CVertex pointA;
    CVertex pointB;
    std::string text = "void";
};
