#pragma once
// Texts the EDX reader shows (progress lines, the name of a group without
// one) by string-table id, so that they follow the user-interface language.
// The English texts are registered with the table on first use; the program
// registers the other languages on top.

#include <cstdint>
#include <string>

namespace edx_text {
inline constexpr uint32_t kReadingFile = 31017;  // "Reading file: %s"
inline constexpr uint32_t kReadSurface = 31018;  // "Read surface: %d"
inline constexpr uint32_t kUnnamedGroup = 31854; // "Unnamed group"
} // namespace edx_text

// The text of the id in the current UI language (English when the language
// has none).
std::string EdxReaderText(uint32_t id);
