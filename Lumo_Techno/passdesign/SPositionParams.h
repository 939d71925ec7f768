#pragma once
// The parameter block of a roll position. Lengths in mm, angles in radians.
// Copied as a whole.

#include <cstdint>

struct SPositionParams {
    double positionLength = 1.0; // along the axis
    double relativeMotion = 0.0;
    double lengthCorrection = 0.0; // within -positionLength/2 .. 2 positionLength
    double windupLength = 0.0;
    double windupAngle = 0.0;  // angle of the position on the tool circle
    double filletUser = 0.0;   // the radius the user asks for; never negative
    double filletTop = 0.0;    // achievable fillet on the half-height profile
    double filletBottom = 0.0; // achievable fillet on the half-width profile; not stored
    double volume = 0.0;
    double spareValue1 = 0.0;
    double spareValue2 = 0.0;
    double productPosition = 0.0; // axial station of the product contour
    double groovePosition = 0.0;  // axial station of the groove contour
    double heightSetback = 0.0;   // half-height profile the neighbours' transitions leave free
    double widthSetback = 0.0;
    double attackAngle = 0.0;
    uint8_t activeLink = 0; // groove link code 0 to 5 of the pass sizing
    uint8_t tabindex = 0;   // width-to-height table
    uint8_t fixedFillet = 0;
    uint8_t spareFlag = 0;
};
