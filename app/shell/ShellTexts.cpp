/*
 * Compiles the shell's English and German texts into constant tables and registers both in the
 * string table, once even when several threads call together.
 */
#include "app/shell/ShellTexts.h"

#include "Lumo_Basic/strings/StringTable.h"

#include <mutex>

namespace {

constexpr SStringEntry kEnglishTexts[] = {
#include "app/resources/strings/Shell_en-US.inc"
};

constexpr SStringEntry kGermanTexts[] = {
#include "app/resources/strings/Shell_de-DE.inc"
};

std::once_flag g_registered;

} // namespace

void RegisterShellTexts()
{
    std::call_once(g_registered, [] {
        CStringTable::Instance().Register("en-US", kEnglishTexts);
        CStringTable::Instance().Register("de-DE", kGermanTexts);
    });
}
