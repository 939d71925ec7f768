#include "app/pages/PageTexts.h"

#include "Lumo_Basic/strings/StringTable.h"

#include <mutex>

namespace {

constexpr SStringEntry kEnglishTexts[] = {
#include "app/resources/strings/Pages_en-US.inc"
};

std::once_flag g_registered;

} // namespace

void RegisterPageTexts()
{
    std::call_once(g_registered, [] {
        // Texts a program table already holds (another layer, a translation
        // loaded earlier) keep their text: these are only the fallbacks.
        CStringTable& table = CStringTable::Instance();
        std::string existing;
        for (const SStringEntry& entry : kEnglishTexts)
            if (!table.Find("en-US", entry.id, existing))
                table.Register("en-US", std::span<const SStringEntry>(&entry, 1));
    });
}

std::string PageText(uint32_t id)
{
    RegisterPageTexts();
    return LoadResourceString(id);
}

std::string FormatPageText(uint32_t id, const std::string& argument)
{
    // The formats hold a single %s; anything else is shown as it stands,
    // never handed to printf with arguments it does not expect.
    std::string format = PageText(id);
    const size_t at = format.find("%s");
    if (at == std::string::npos)
        return format;
    return format.substr(0, at) + argument + format.substr(at + 2);
}
