#include "app/pages/PageTexts.h"

#include "Lumo_Basic/strings/StringTable.h"

#include <initializer_list>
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

namespace {

// Puts the arguments in place of the format's "%s" in order; the texts are
// never handed to printf, so a table text with other directives shows as it stands.
std::string ReplaceStrings(std::string format, std::initializer_list<const std::string*> arguments)
{
    size_t from = 0;
    for (const std::string* argument : arguments) {
        const size_t at = format.find("%s", from);
        if (at == std::string::npos)
            break;
        format.replace(at, 2, *argument);
        from = at + argument->size();
    }
    return format;
}

} // namespace

std::string FormatPageText(uint32_t id, const std::string& first, const std::string& second)
{
    return ReplaceStrings(PageText(id), {&first, &second});
}

std::string FormatPageText(uint32_t id, const std::string& argument)
{
    return ReplaceStrings(PageText(id), {&argument});
}
