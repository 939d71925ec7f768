/*
 * Holds the English sheet texts and enters them in the string table once per process.
 */
#include "drawing/sheet/SheetTexts.h"

#include "Lumo_Basic/strings/StringTable.h"

#include <mutex>

namespace {

// The placeholders fix the number, order and types of the arguments: the first pieces text takes
// two scales before the count, the second just one.
const SStringEntry kEnglishTexts[] = {
    {IDS_TEMPLATES_SCALED_DOWN, "The templates were automatically scaled down to fit into the frame."},
    {IDS_CURRENT_SCALE_FACTOR, "Current scale factor is: %f"},
    {IDS_DRAWING_IN_PIECES, "%s does not fit into the frame even at a scale of %g: it is drawn at %g in %d pieces, "
                            "one below the other, on as many pages as they need."},
    {IDS_DRAWING_IN_PIECES_AT_HALF, "%s does not fit into the frame at a scale of %g: it is drawn in %d pieces, "
                                    "one below the other, on as many pages as they need."},
};

std::once_flag g_registered;

} // namespace

void RegisterSheetTexts()
{
    // Concurrent callers wait until the first has finished registering.
    std::call_once(g_registered, [] { CStringTable::Instance().Register("en-US", kEnglishTexts); });
}
