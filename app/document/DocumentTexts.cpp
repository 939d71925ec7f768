#include "app/document/DocumentTexts.h"

#include "Lumo_Basic/strings/StringTable.h"

#include <mutex>

namespace {

const SStringEntry kEnglishTexts[] = {
    {doc_text::kStoreError, "Error while storing project settings: %s"},
    {doc_text::kRedo, "Redo: %s"},
    {doc_text::kUndo, "Undo: %s"},
    {doc_text::kNewProject, "New project created."},
    {doc_text::kProjectLoaded, "Project %s loaded"},
    {doc_text::kSaved, "(Saved)"},
    {doc_text::kFileNotFound, "File not found: %s"},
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
