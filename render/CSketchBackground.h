#pragma once
// The picture under the sketch page: a scan or photo of a part that the
// user places under the sketch origin and calibrates to real lengths by
// measuring a known distance along X or Y.
//
// Screen and sketch relate as screen x = origin x + scale x * X and
// screen y = origin y - scale y * Y; the picture's pixel (0, 0) lies at the
// offset (millimetres) left of and above the origin.

#include "platform/gfx2d/CImage2D.h"
#include "platform/gfx2d/Gfx2DTypes.h"

#include <filesystem>
#include <memory>
#include <string>

class CGraphics2D;

class CSketchBackground {
public:
    // What a calibration did.
    enum class Calibration { Ignored, Unchanged, Changed };

    // The picture's rectangle on screen; (0, 0, 100, 100) without picture.
    SRectF GetImageRect() const;
    // The two red lines through the last measured points, across the
    // picture; nothing without picture.
    void DrawCalibrationLines(CGraphics2D& g) const;

    // Loads a new picture. A file that cannot be read, is of another format
    // or is absurdly large is refused: the old picture stays and the reason
    // goes to the project output. True when the new picture is in place.
    bool LoadImage(const std::filesystem::path& path);
    bool HasImage() const { return image != nullptr; }

    // The picture's column (axis 0) or row (axis 1) under the client point
    // becomes the sketch origin, the picture staying where it is on screen.
    // Returns the origin's shift in pixels, which the view adds to its own
    // 2D offset; false for a point outside the picture.
    bool MoveOriginTo(int axis, SPointF point, double& shift);
    // Remembers where a measuring click along X (axis 0) or Y (axis 1) lay;
    // false for a point outside the picture.
    bool Measure(int axis, SPointF point);
    // Scales the picture so that the measured distance along X (direction 1)
    // or Y (2) is the real length. The first calibration scales both axes,
    // later ones the one measured. A measurement at the origin (nothing
    // between the two points) or a length of no size is ignored.
    Calibration Calibrate(int direction, double realLength);
    // The offset back to zero (the picture's corner at the origin).
    void ResetOffset() { offsetX = offsetY = 0.0; }

    std::unique_ptr<CImage2D> image;
    std::filesystem::path imagePath;
    bool firstCalibration = true;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double originX = 0.0;
    double originY = 0.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double measuredX = 0.0;
    double measuredY = 0.0;

private:
    bool Contains(SPointF point) const;
};
