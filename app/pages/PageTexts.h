#pragma once
// The property pages' texts in the string table.

#include <cstdint>
#include <string>

// The unit the length rows show.
inline constexpr uint32_t kTextUnitMm = 31839; // "mm"

// Registers the English texts once; later calls do nothing. Any thread.
void RegisterPageTexts();

// The text of the id (the pages' texts registered first).
std::string PageText(uint32_t id);

// The text of the id as a printf format with one string argument.
std::string FormatPageText(uint32_t id, const std::string& argument);
// The same with two string arguments, in order.
std::string FormatPageText(uint32_t id, const std::string& first, const std::string& second);
