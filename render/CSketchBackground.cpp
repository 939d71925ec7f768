/*
 * Places a background image behind a sketch and calibrates its scale from a measured distance. The
 * origin, the scales and the offsets together give the image rectangle, which drawing and hit
 * testing share. The user's path is to load an image, move the origin, measure a point along an
 * axis and then calibrate with the real length; Calibrate works on the value the last Measure of
 * that axis left behind.
 */
#include "render/CSketchBackground.h"

#include "Lumo_Basic/host/OutputSink.h"
#include "Lumo_Basic/log/Output.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/ResourceCache.h"

#include <cmath>

namespace {

constexpr ARGB kCalibrationRed = 0xFFFF0000;
// Thin continuous line, round caps.
constexpr unsigned kThinLine = 1;
// Smallest measured distance (in millimetres of the current scale) and real
// length a calibration accepts.
constexpr double kMinMeasured = 1.0;
constexpr double kMinLength = 0.001;
// A calibration ratio this close to 1 changes nothing visible.
constexpr double kUnchangedRatio = 0.001;

} // namespace

SRectF CSketchBackground::GetImageRect() const
{
    if (!image)
        return {0.0f, 0.0f, 100.0f, 100.0f};
    return {static_cast<float>(originX - scaleX * offsetX), static_cast<float>(originY - scaleY * offsetY),
            static_cast<float>(image->GetWidth() * scaleX), static_cast<float>(image->GetHeight() * scaleY)};
}

void CSketchBackground::DrawCalibrationLines(CGraphics2D& g) const
{
    if (!image)
        return;
    const CPen2D* pen = GetCachedGdiplusPen(kCalibrationRed, kThinLine, 0);
    if (!pen)
        return;
    const SRectF r = GetImageRect();
    const float x = static_cast<float>(originX + scaleX * measuredX);
    // measuredY counts upwards from the origin while y grows downwards, hence the minus; Measure
    // flips the sign the same way.
    const float y = static_cast<float>(originY - scaleY * measuredY);
    g.DrawLine(*pen, x, r.y, x, r.y + r.h);
    g.DrawLine(*pen, r.x, y, r.x + r.w, y);
}

bool CSketchBackground::LoadImage(const std::filesystem::path& path)
{
    std::string error;
    CImage2D loaded = CImage2D::LoadFile(path, &error);
    if (!loaded.IsValid()) {
        WriteOutput(OUTPUT_PROJECT, "Background image " + path.string() + " not loaded: " + error);
        return false;
    }
    // The old image and path are replaced only after a successful load, so a failure keeps them.
    image = std::make_unique<CImage2D>(std::move(loaded));
    imagePath = path;
    return true;
}

bool CSketchBackground::Contains(SPointF p) const
{
    const SRectF r = GetImageRect();
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h;
}

bool CSketchBackground::MoveOriginTo(int axis, SPointF point, double& shift)
{
    shift = 0.0;
    if ((axis != 0 && axis != 1) || !Contains(point))
        return false;
    if (axis == 0) {
        shift = point.x - originX;
        // The offset grows with the origin so that the image stays in place: a shift of 10 at
        // scale 0.5 adds 20, and 0.5 * 20 cancels the 10.
        offsetX += shift / scaleX;
        originX += shift;
    } else {
        shift = point.y - originY;
        offsetY += shift / scaleY;
        originY += shift;
    }
    return true;
}

bool CSketchBackground::Measure(int axis, SPointF point)
{
    if ((axis != 0 && axis != 1) || !Contains(point))
        return false;
    if (axis == 0)
        measuredX = (point.x - originX) / scaleX;
    else
        measuredY = (originY - point.y) / scaleY;
    return true;
}

CSketchBackground::Calibration CSketchBackground::Calibrate(int direction, double realLength)
{
    // Directions are 1 and 2 here, while MoveOriginTo and Measure number the axes 0 and 1.
    if (direction != 1 && direction != 2)
        return Calibration::Ignored;
    const double m = direction == 1 ? measuredX : measuredY;
    // A measuring click on the origin itself (two equal points) measures
    // nothing: no ratio can come of it.
    if (!std::isfinite(m) || !std::isfinite(realLength) || std::fabs(m) < kMinMeasured ||
        std::fabs(realLength) < kMinLength)
        return Calibration::Ignored;
    const double d = std::fabs(realLength / m);
    if (!std::isfinite(d) || d <= 0.0)
        return Calibration::Ignored;
    // While firstCalibration is set, one measurement scales both axes: at scale 1, a measured 50
    // and a real length of 100 give d = 2 and both scales become 2. Later calls change only the
    // chosen axis.
    const bool both = firstCalibration;
    const double sx = both || direction == 1 ? scaleX * d : scaleX;
    const double sy = both || direction == 2 ? scaleY * d : scaleY;
    // The scales divide every later measurement: they must stay usable numbers.
    if (!std::isnormal(sx) || !std::isnormal(sy))
        return Calibration::Ignored;
    // Nothing is written before every check has passed, so an ignored call also leaves
    // firstCalibration as it was.
    scaleX = sx;
    scaleY = sy;
    firstCalibration = false;
    // Unchanged only describes the size of the step; the new scales are stored in that case too.
    return std::fabs(1.0 - d) <= kUnchangedRatio ? Calibration::Unchanged : Calibration::Changed;
}
