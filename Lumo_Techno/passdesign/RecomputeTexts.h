#pragma once
// Texts of the recompute worker in the program's string table.

#include <cstdint>
#include <string>

namespace recompute_text {
inline constexpr uint32_t kBuildDone = 30450;       // "Build Product Geometries done: %d"
inline constexpr uint32_t kUpdateMassDis = 30914;   // "Update Mass Distribution for: %s"
inline constexpr uint32_t kPassCurveName = 31083;   // "Pass %s"
} // namespace recompute_text

// The text of the id in the UI language, else the built-in English text.
std::string RecomputeText(uint32_t id);
