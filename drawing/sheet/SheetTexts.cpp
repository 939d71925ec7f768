#include "drawing/sheet/SheetTexts.h"

#include "Lumo_Basic/strings/StringTable.h"

#include <mutex>

namespace {

const SStringEntry kEnglishTexts[] = {
    {IDS_TEMPLATES_SCALED_DOWN, "The templates were automatically scaled down to fit into the frame."},
    {IDS_CURRENT_SCALE_FACTOR, "Current scale factor is: %f"},
};

std::once_flag g_registered;

} // namespace

void RegisterSheetTexts()
{
    std::call_once(g_registered, [] { CStringTable::Instance().Register("en-US", kEnglishTexts); });
}
