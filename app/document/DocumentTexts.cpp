/*
 * Supplies the document's built-in English texts to the shared string table and reads texts back
 * by id. A lookup registers the table first, so callers need no set-up call. When several threads
 * make the first lookup together, one registers and the others wait until it has finished.
 */
#include "app/document/DocumentTexts.h"

#include "Lumo_Basic/strings/StringTable.h"

#include <mutex>

namespace {

// The placeholders are a contract with the callers' arguments: kUndo and kRedo, for example, are
// formatted with one string, the step's display text.
const SStringEntry kEnglishTexts[] = {
    {doc_text::kStoreError, "Error while storing project settings: %s"},
    {doc_text::kRedo, "Redo: %s"},
    {doc_text::kUndo, "Undo: %s"},
    {doc_text::kNewProject, "New project created."},
    {doc_text::kProjectLoaded, "Project %s loaded"},
    {doc_text::kSaved, "(Saved)"},
    {doc_text::kFileNotFound, "File not found: %s"},
    {doc_text::kSurfaceProgress, "Surface: %d/%d"},
    {doc_text::kWireframeProgress, "Wireframe: %d/%d"},
    {doc_text::kAssembly, "Assembly"},
    {doc_text::kReadingDone, "Reading file: %s -done"},
    {doc_text::kNoName, "NN"},
    {doc_text::kOpenFile, "Open File: %s"},
    {doc_text::kSurfaceCounts, "Number of surfaces: %d, Number of all patches: %d"},
    {doc_text::kTriangleCount, "%d triangles in geometry: %s"},
    {doc_text::kSolidCount, "%d Solid(s), %d gaps in Geometry"},
    {doc_text::kCompositeCount, "Number of composites: %d"},
};

std::once_flag g_registered;

} // namespace

void RegisterDocumentTexts()
{
    std::call_once(g_registered, [] { CStringTable::Instance().Register("en-US", kEnglishTexts); });
}

std::string DocumentText(uint32_t id)
{
    RegisterDocumentTexts();
    return LoadResourceString(id);
}
