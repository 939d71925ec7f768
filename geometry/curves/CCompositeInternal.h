#pragma once
// Pieces the corner, offset and reduction code of composite curves share.

#include "geometry/curves/CCircle.h"

#include <cmath>
#include <memory>

namespace composite_detail {

// 0.01 degrees: smaller kinks count as straight.
inline constexpr double kSmallestKink = 0.00017453292519943296;

// A construction result the composite can take as a member: an arc of
// finite, non-zero radius with finite points. The tangent constructions
// answer null where no arc exists and the dispatching ones a default circle
// for members they cannot handle; both become null here.
inline std::unique_ptr<CCircle> Usable(CCircle* arc)
{
    std::unique_ptr<CCircle> a(arc);
    if (!a || !std::isfinite(a->radius) || a->radius == 0.0 || !a->center.IsFinite() || !a->start.IsFinite() ||
        !a->end.IsFinite())
        return nullptr;
    return a;
}

// A fillet: a usable arc whose ends do not coincide. An arc with start on
// end counts as a whole circle, which would put a loop into the outline.
inline std::unique_ptr<CCircle> UsableFillet(CCircle* arc)
{
    std::unique_ptr<CCircle> a = Usable(arc);
    if (a && !(Distance(a->start, a->end) >= 1e-6))
        return nullptr;
    return a;
}

} // namespace composite_detail
