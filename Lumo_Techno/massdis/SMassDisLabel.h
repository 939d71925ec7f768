#pragma once
// A measurement attached to a mass-distribution curve in the diagram: the
// area at a point with the diameter of the circle (kind 1) or the edge of the
// square (kind 2) of that area, the horizontal distance between two curves
// (kind 3) or their area difference (kind 4). The text is formed once, when
// the label is made.

#include "geometry/core/CVertex.h"

#include <cstdint>
#include <string>

struct SMassDisLabel {
    // Kinds 1 and 2: A on the curve, B where the text stands; kinds 3 and 4:
    // A on the first curve, B on the second.
    SMassDisLabel(int32_t kind, const CVertex& a, const CVertex& b);

    // The text from kind and points.
    void FormatText();

    int32_t kind = 0;
    CVertex pointA;
    CVertex pointB;
    std::string text = "void";
};
