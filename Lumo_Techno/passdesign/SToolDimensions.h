#pragma once
// Dimensions of the rolling tools of a calibration plan: roll diameters, tool
// segments, groove and feather geometry, defaults for flash and product angle.
// Lengths in mm, angles in radians. The member values are the built-in ones.

#include <array>
#include <cstdint>
#include <numbers>

struct SToolDimensions {
    static constexpr int kToolCount = 5;

    double diameterOuter = 370.0;
    double diameterInner = 240.0;
    double flashSize = 3.0;
    double flashRadiusDefault = 5.0;
    double cutterRadius = 5.1;
    double grooveDepth = 1.0; // depth of the leading groove of the sections
    double productAngleDefault = 0.0;
    double grooveRadius = 1000.0;
    std::array<double, kToolCount> toolWidth{80.0, 80.0, 80.0, 80.0, 80.0};
    std::array<double, kToolCount> toolCornerRadius{3.0, 3.0, 3.0, 3.0, 3.0};
    std::array<double, kToolCount> toolAngle{std::numbers::pi / 2, std::numbers::pi / 2, std::numbers::pi / 2,
                                             std::numbers::pi / 2, std::numbers::pi / 2};
    uint8_t sameWidth = 1;
    uint8_t sameAngle = 1;
    double innerGrooveRadius = 285.0;
    double outerGrooveRadius = 325.0;
    double rollGrooveDepth = 6.0; // axial depth of the side groove of the rolls
    double grooveChampfer = 1.0;
    double grooveCornerRadius = 0.5;
    double innerFeatherRadius = 286.0;
    double featherDepth = 5.0;

    bool operator==(const SToolDimensions&) const = default;

    // Fills missing groove values from the roll diameters and the standard
    // tool of the nearest outer diameter. Nothing when the roll groove depth
    // and the inner groove radius are both set.
    void Complete();

    // The process-wide record of built-in values, for plans without tools of their own.
    static const SToolDimensions& BuiltIn();
};
