#pragma once
// Style of a dimension, copied as a whole into the dimension by its maker and
// from the dimension into each geometry item it builds (each item overwrites
// the members its role needs). The carried words mean nothing to the
// dimensions; they travel with the record so that styles copy and compare
// as whole values.

#include <cstdint>

struct SBemStyle {
    std::int32_t itemType = 0;
    std::uint32_t flags = 0;
    std::int32_t carriedWord1 = 1;
    std::uint8_t startTerminator = 1;
    std::uint8_t endTerminator = 1;
    std::uint32_t color = 0;
    std::int64_t carriedWord2 = -1;
    double textOffset = 0.0;
    double arrowLength = 3.0;
    double markSize = 1.0;
    double textHeight = 3.0;
    double textAngle = 0.0;
    double textLift = 0.25;
    std::uint32_t textAlign = 24;
    std::int32_t decimals = 1;
    std::int32_t useOverrideText = 0;
    std::int32_t carriedWord3 = 2;

    bool HasFlag(std::uint32_t bit) const { return (flags & bit) != 0; }

    // A copy for one annotation: its own text offset and flags, the rest shared.
    SBemStyle WithOffsetAndFlags(double offset, std::uint32_t annotationFlags) const
    {
        SBemStyle style = *this;
        style.textOffset = offset;
        style.flags = annotationFlags;
        return style;
    }

    bool operator==(const SBemStyle&) const = default;
};
