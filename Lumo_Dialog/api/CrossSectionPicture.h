#pragma once
// The outlines of the pass cross-section shapes as small pictures: the
// explorer's section entries, the grid's shape and raw-material lists and
// the skew lists of an asymmetric finished part draw them from here.
//
// Each outline follows the shape's own construction in miniature, with the
// parting line of the rolls horizontal: the square stands on a corner, the
// flat square lies on a side, the rhomb is wider than high, oval and lens are
// flat with round or pointed ends, the corners rounded as rolled.

#include "platform/gfx2d/CPath2D.h"
#include "platform/gfx2d/Gfx2DTypes.h"

#include <vector>

class CGraphics2D;

enum class ESectionShape { Unknown, Circle, Oval, Lens, Square, SquareFlat, Rectangle, Rhomb };

// How the top (or, mirrored, the bottom) of an asymmetric section is formed.
enum class ESectionSkew { None, Flat, Spheric, Nose, Disc };

// The closed outline in picture units (y down), fitted into `box` with its
// proportions kept and centred. Unknown gives no points.
std::vector<SPointF> CrossSectionOutline(ESectionShape shape, const SRectF& box);

// The square section standing on its corner with one half formed by `skew`:
// the upper half, or the lower one when `bottom`. The box frames the formed
// half and a strip of the other one (the rest of the outline lies outside),
// so that the form stays legible at row height.
std::vector<SPointF> SkewedSectionOutline(ESectionSkew skew, bool bottom, const SRectF& box);
// The parting line's height in that framing.
float SkewedSectionPartingY(bool bottom, const SRectF& box);

// The shape filled and outlined in `box`; Unknown shows a dashed frame with
// a question mark.
void DrawCrossSection(CGraphics2D& g, ESectionShape shape, const SRectF& box, ARGB fill, ARGB outline,
                      float penWidth = 1.0f);

// The skewed square framed in `box` (clipped to it): the parting line, the
// plain section's corner that the skew removes (dotted), and the formed
// half's contour stressed.
void DrawSkewedSection(CGraphics2D& g, ESectionSkew skew, bool bottom, const SRectF& box, ARGB fill,
                       ARGB outline, ARGB stress);
