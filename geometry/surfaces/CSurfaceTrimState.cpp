// Trim state of a surface: the code the archive record and the writers use.

#include "geometry/surfaces/CSurface.h"

#include <cmath>

TrimState CSurface::ClassifyTrimLoops() const
{
    if (!trimLoops || trimLoops->IsEmpty())
        return TRIM_NONE;
    constexpr double kTol = 1e-10;
    const BoundingRect r = GetParamRange();
    // An outer loop that stays on the border, runs along it from point to
    // point and whose corners reach all four sides is the full rectangle. A
    // step between two sides (the diagonal of a triangle through three
    // corners) cuts the rectangle.
    int corners = 0;
    int previous = -1;
    for (const CVertex& p : (*trimLoops)[0]) {
        int flags = 0;
        if (std::fabs(p.x - r.xmin) < kTol)
            flags |= UV_BORDER_U0;
        else if (std::fabs(p.x - r.xmax) < kTol)
            flags |= UV_BORDER_U1;
        if (std::fabs(p.y - r.ymin) < kTol)
            flags |= UV_BORDER_V0;
        else if (std::fabs(p.y - r.ymax) < kTol)
            flags |= UV_BORDER_V1;
        if (flags == 0 || (previous >= 0 && (flags & previous) == 0))
            return TRIM_TRIMMED;
        previous = flags;
        if ((flags & (UV_BORDER_U0 | UV_BORDER_U1)) && (flags & (UV_BORDER_V0 | UV_BORDER_V1)))
            corners |= flags;
    }
    if (corners != UV_BORDER_ALL)
        return TRIM_TRIMMED;
    return trimLoops->GetSize() == 1 ? TRIM_FULL_RECT : TRIM_FULL_RECT_HOLES;
}
