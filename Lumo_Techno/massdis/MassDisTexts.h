#pragma once
// Texts of the mass distribution by string-table id. The application may
// register translations; without one the English text built in here is used,
// so tools and tests see the same names as the program.

#include <cstdint>
#include <string>

namespace massdis_text {
inline constexpr uint32_t kCopyOf = 30082;          // "Copy_of_"
inline constexpr uint32_t kCold = 30081;            // "(cold)"
inline constexpr uint32_t kWarm = 32004;            // "(warm)"
inline constexpr uint32_t kFinishedProduct = 30510; // "Finished product"
inline constexpr uint32_t kOld = 30864;             // "Old:"
inline constexpr uint32_t kSuperimpose = 30880;     // "Superimpose"
inline constexpr uint32_t kUnnamedCurve = 30913;    // "Unnamed curve"
inline constexpr uint32_t kUnnamed = 30930;         // "Unnamed"
inline constexpr uint32_t kTargetProduct = 31064;   // "Target product"
inline constexpr uint32_t kCouldNotOpenFile = 30084; // "Could not open file %s"
inline constexpr uint32_t kUnitMm = 31839;          // "mm"
inline constexpr uint32_t kUnitMm2 = 31840;         // "mm²"
inline constexpr uint32_t kInvalidCuttingDirection = 30859; // "Invalid cutting direction: abort."
inline constexpr uint32_t kEmptyGeometry = 30861;   // "Empty geometry for mass distribution: abort."
inline constexpr uint32_t kSpineNotFound = 30877;   // "Active spineline option, but spineline not found: abort."
inline constexpr uint32_t kFinishingCalculation = 31014; // "Finishing calculation"
} // namespace massdis_text

// The string-table text of the id in the UI language, else the built-in English text.
std::string MassDisText(uint32_t id);
