/*
 * Serves the explorer's texts from one built-in English table, which is both registered in the
 * string table and passed as the fallback of each lookup.
 */
#include "app/explorer/ExplorerTexts.h"

#include "Lumo_Basic/strings/StringTable.h"

#include <mutex>

namespace {

constexpr SStringEntry kEnglishTexts[] = {
#include "app/resources/strings/Explorer_en-US.inc"
};

std::once_flag g_explorerTextsRegistered;

} // namespace

void RegisterExplorerTexts()
{
    std::call_once(g_explorerTextsRegistered, [] { CStringTable::Instance().Register("en-US", kEnglishTexts); });
}

std::string ExplorerText(std::uint32_t id)
{
    if (id == 0)
        return {};
    return LoadResourceStringOr(id, kEnglishTexts);
}
