/*
 * Supplies the texts of the mass distribution by id, taking the string table's text first and the
 * English table here as the fallback.
 */
#include "Lumo_Techno/massdis/MassDisTexts.h"

#include "Lumo_Basic/strings/StringTable.h"

namespace {

// Each id needs a row here, or there is no English text to fall back on. A translation of an entry
// with %s must keep that placeholder for callers that format it.
constexpr SStringEntry kEnglish[] = {
    {massdis_text::kCopyOf, "Copy_of_"},
    {massdis_text::kCold, "(cold)"},
    {massdis_text::kWarm, "(warm)"},
    {massdis_text::kFinishedProduct, "Finished product"},
    {massdis_text::kOld, "Old:"},
    {massdis_text::kSuperimpose, "Superimpose"},
    {massdis_text::kUnnamedCurve, "Unnamed curve"},
    {massdis_text::kUnnamed, "Unnamed"},
    {massdis_text::kTargetProduct, "Target product"},
    {massdis_text::kCouldNotOpenFile, "Could not open file %s"},
    {massdis_text::kUnitMm, "mm"},
    {massdis_text::kUnitMm2, "mm²"},
    {massdis_text::kInvalidCuttingDirection, "Invalid cutting direction: abort."},
    {massdis_text::kEmptyGeometry, "Empty geometry for mass distribution: abort."},
    {massdis_text::kSpineNotFound, "Active spineline option, but spineline not found: abort."},
    {massdis_text::kFinishingCalculation, "Finishing calculation"},
};

} // namespace

std::string MassDisText(uint32_t id)
{
    return LoadResourceStringOr(id, kEnglish);
}
