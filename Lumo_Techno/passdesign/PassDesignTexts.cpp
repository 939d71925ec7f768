/*
 * Holds the English texts and registers them with the string table exactly once, however many
 * callers ask.
 */
#include "Lumo_Techno/passdesign/PassDesignTexts.h"

#include "Lumo_Basic/strings/StringTable.h"

#include <mutex>

namespace {

// The ids up to 31063 are those kCrossSectionShapes refers to, so the two tables must change
// together.
const SStringEntry kEnglishTexts[] = {
    {30520, "Square flat"},
    {30679, "Circle"},
    {30759, "Lens"},
    {30976, "Oval"},
    {31043, "Square"},
    {31044, "Rhomb"},
    {31045, "Rectangle"},
    {31057, "SF"},
    {31058, "C"},
    {31059, "L"},
    {31060, "O"},
    {31061, "S"},
    {31062, "R"},
    {31063, "T"},
    {32017, "Billet"},
    {32018, "Finished Product"},
    {32019, "Pass"},
    {32020, "Segment"},
    {32021, "Billet"},
    {32022, "FP"},
    {32023, "Pass"},
    {32024, "Segment"},
};

std::once_flag g_registered;

} // namespace

void RegisterPassDesignTexts()
{
    // Concurrent callers wait here until the first registration has finished.
    std::call_once(g_registered, [] { CStringTable::Instance().Register("en-US", kEnglishTexts); });
}
