#include "drawing/dimension/CGraphicsTextMeasure.h"

#include "drawing/dimension/DimensionTextMeasure.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CImage2D.h"

#include <mutex>

namespace {

// Laid out at a large size and scaled, so that the pixel grid does not round
// the widths of small texts.
constexpr float kReferenceSize = 100.0f;

} // namespace

double CGraphicsTextMeasure::Measure(std::string_view text, double height)
{
    if (text.empty())
        return 0.0;
    // One layout context for all threads: the text layout's font map is not
    // meant to be driven from several threads at once.
    static std::mutex mutex;
    static CImage2D image(1, 1);
    static CGraphics2D graphics(image);
    const CFont2D font{kFamily, kReferenceSize, 0};
    std::lock_guard<std::mutex> lock(mutex);
    return graphics.MeasureString(text, font).w * (height / kReferenceSize);
}

void CGraphicsTextMeasure::Install()
{
    SetDimensionTextMeasure(&CGraphicsTextMeasure::Measure);
}
