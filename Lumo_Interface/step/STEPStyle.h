#pragma once
// A presentation style of a STEP file, reduced to what the import keeps.

#include <cstdint>

struct STEPStyle {
    static constexpr std::uint32_t HasColour = 0x1;

    std::uint32_t flags = 0;  // HasColour when colour is meaningful
    std::uint32_t colour = 0; // 0x00BBGGRR, the layout of a geometry's colour word

    friend bool operator==(const STEPStyle&, const STEPStyle&) = default;
};
