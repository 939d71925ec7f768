#pragma once
// The explorer's texts: captions of the entries, formats of pass and station
// names. English is always there, also before any table is registered.

#include <cstdint>
#include <string>

// Registers the English texts in the string table once; later calls do nothing.
void RegisterExplorerTexts();
// The text of the id in the current UI language, else the built-in English
// one; empty for id 0 or an unknown id.
std::string ExplorerText(std::uint32_t id);
