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
inline constexpr uint32_t kSurfaceProgress = 30525;   // "Surface: %d/%d"
inline constexpr uint32_t kWireframeProgress = 30526; // "Wireframe: %d/%d"
inline constexpr uint32_t kAssembly = 30567;          // "Assembly"
inline constexpr uint32_t kReadingDone = 30570;       // "Reading file: %s -done"
inline constexpr uint32_t kNoName = 30581;            // "NN"
inline constexpr uint32_t kOpenFile = 30583;          // "Open File: %s"
inline constexpr uint32_t kSurfaceCounts = 30588;     // "Number of surfaces: %d, Number of all patches: %d"
inline constexpr uint32_t kTriangleCount = 30589;     // "%d triangles in geometry: %s"
inline constexpr uint32_t kSolidCount = 30590;        // "%d Solid(s), %d gaps in Geometry"
inline constexpr uint32_t kCompositeCount = 33600;    // "Number of composites: %d"
} // namespace doc_text

// The text of the id in the UI language, else the built-in English text.
std::string DocumentText(uint32_t id);

// Registers the English texts of the document; DocumentText does it on first use.
void RegisterDocumentTexts();
