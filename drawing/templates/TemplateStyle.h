#pragma once
// Colours and line types the template builders draw with, so that every view
// of a pass shows its contours, centre lines and marks alike.

#include <cstdint>

namespace TemplateStyle {

inline constexpr std::uint32_t kContourColor = 0x01000018; // colour-setup entry 24
inline constexpr std::uint32_t kCentreLineColor = 0x00FF0000;
// Transition marks, station lines and the net of a front view.
inline constexpr std::uint32_t kMarkColor = 0x00FF9CFA;

inline constexpr int kLineThin = 1;
inline constexpr int kLineThick = 2;
inline constexpr int kLineDashed = 6;
inline constexpr int kLineDotted = 8;
inline constexpr int kLineDashDot = 10;

} // namespace TemplateStyle
