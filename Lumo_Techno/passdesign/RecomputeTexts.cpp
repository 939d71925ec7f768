#include "Lumo_Techno/passdesign/RecomputeTexts.h"

#include "Lumo_Basic/strings/StringTable.h"

#include <mutex>

namespace {

const SStringEntry kEnglishTexts[] = {
    {recompute_text::kBuildDone, "Build Product Geometries done: %d"},
    {recompute_text::kUpdateMassDis, "Update Mass Distribution for: %s"},
    {recompute_text::kPassCurveName, "Pass %s"},
};

std::once_flag g_registered;

} // namespace

std::string RecomputeText(uint32_t id)
{
    std::call_once(g_registered, [] { CStringTable::Instance().Register("en-US", kEnglishTexts); });
    return LoadResourceString(id);
}
