/*
 * Registers the English texts exactly once, even when several threads make the first call
 * together, and only then looks up the requested id.
 */
#include "Lumo_Interface/edx/EdxReaderTexts.h"

#include "Lumo_Basic/strings/StringTable.h"

#include <mutex>

namespace {

constexpr SStringEntry kEnglish[] = {
    {edx_text::kReadingFile, "Reading file: %s"},
    {edx_text::kReadSurface, "Read surface: %d"},
    {edx_text::kUnnamedGroup, "Unnamed group"},
};

} // namespace

std::string EdxReaderText(uint32_t id)
{
    static std::once_flag registered;
    std::call_once(registered, [] { CStringTable::Instance().Register("en-US", kEnglish); });
    return LoadResourceString(id);
}
