#pragma once
// Texts of the diagram and its tools by string-table id, with the English
// text built in for when no translation is registered.

#include <cstdint>
#include <string>

namespace diagram_text {
inline constexpr uint32_t kCold = 30080;                  // "cold"
inline constexpr uint32_t kWarm = 32003;                  // "warm"
inline constexpr uint32_t kDigitizeTargetCurve = 20655;   // "Digitize target curve"
inline constexpr uint32_t kPointLabelCircle = 20656;      // "Point label - Circle"
inline constexpr uint32_t kPointLabelSquare = 20657;      // "Point label - Square"
inline constexpr uint32_t kHorizontalLabel = 20658;       // "Horizontal label"
inline constexpr uint32_t kVerticalLabel = 20659;         // "Vertical label"
inline constexpr uint32_t kDeleteLabels = 20660;          // "Delete labels"
inline constexpr uint32_t kLabel = 20661;                 // "Label"
inline constexpr uint32_t kUnitCm3 = 31833;               // "cm³"
} // namespace diagram_text

std::string DiagramText(uint32_t id);
