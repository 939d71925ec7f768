#include "app/document/SRoundedProfile.h"

#include "drawing/templates/CSchablone.h"
#include "geometry/core/CGroupArray.h"

namespace {

struct SDefaultCorner {
    double x, y, radius;
};

// A bar with a waist: the contour a new sketch starts from.
constexpr SDefaultCorner kDefaultCorners[] = {
    {-100, 30, 0}, {-50, 30, 10}, {-40, 20, 25}, {40, 20, 25}, {50, 30, 10}, {100, 30, 0},
};

} // namespace

SRoundedProfile::SRoundedProfile(int32_t id) : documentId(id)
{
    for (const SDefaultCorner& c : kDefaultCorners)
        outline.AddCorner(QPoint(c.x, c.y, 0.0, c.radius));
}

SRoundedProfile::~SRoundedProfile() = default;

void SRoundedProfile::DropDrawing()
{
    drawing.reset();
    markers.reset();
}
