#pragma once
// Texts of the project document in the program's string table.

#include <cstdint>
#include <string>

namespace doc_text {
inline constexpr uint32_t kStoreError = 30050;     // "Error while storing project settings: %s"
inline constexpr uint32_t kRedo = 30472;           // "Redo: %s"
inline constexpr uint32_t kUndo = 30475;           // "Undo: %s"
inline constexpr uint32_t kNewProject = 30929;     // "New project created."
inline constexpr uint32_t kProjectLoaded = 31031;  // "Project %s loaded"
inline constexpr uint32_t kSaved = 31084;          // "(Saved)"
inline constexpr uint32_t kFileNotFound = 32026;   // "File not found: %s"
} // namespace doc_text

// The text of the id in the UI language, else the built-in English text.
std::string DocumentText(uint32_t id);

// Registers the English texts of the document; DocumentText does it on first use.
void RegisterDocumentTexts();
