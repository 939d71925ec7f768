/*
 * Hands out the recompute worker's texts by id, entering the built-in English ones in the shared
 * string table on first use.
 */
#include "Lumo_Techno/passdesign/RecomputeTexts.h"

#include "Lumo_Basic/strings/StringTable.h"

#include <mutex>

namespace {

const SStringEntry kRecomputeTexts[] = {
    {recompute_text::kBuildDone, "Build Product Geometries done: %d"},
    {recompute_text::kUpdateMassDis, "Update Mass Distribution for: %s"},
    {recompute_text::kPassCurveName, "Pass %s"},
};

std::once_flag g_recomputeTextsRegistered;

} // namespace

std::string RecomputeText(uint32_t id)
{
    // Concurrent first callers wait here until the table is filled, so no lookup precedes the
    // registration.
    std::call_once(g_recomputeTextsRegistered, [] { CStringTable::Instance().Register("en-US", kRecomputeTexts); });
    return LoadResourceString(id);
}
