#pragma once
// The fixed colours of the diagram (ARGB) and its colours from the screen's colour setup.

#include <cstdint>

inline constexpr uint32_t kDiagramWhite = 0xFFFFFFFF;
inline constexpr uint32_t kDiagramBlack = 0xFF000000;
inline constexpr uint32_t kDiagramGrid = 0xFF808080;
inline constexpr uint32_t kDiagramCold = 0xFF87CEEB;
inline constexpr uint32_t kDiagramWarm = 0xFFFFC864;
inline constexpr uint32_t kDiagramCrosshair = 0xFFA9A9A9;
inline constexpr uint32_t kDiagramRefused = 0xFFFF0000;

// The colour of a colour type in the setup used for the screen (also when
// printing), as ARGB.
uint32_t DiagramSetupColor(int colorType);
