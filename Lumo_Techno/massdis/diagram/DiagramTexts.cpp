/*
 * Looks up a diagram text by its string-table id and passes the built-in English table along as
 * the fallback.
 */
#include "Lumo_Techno/massdis/diagram/DiagramTexts.h"

#include "Lumo_Basic/strings/StringTable.h"

namespace {

// The texts are UTF-8, so the superscript three of the volume unit is spelled as its two bytes C2
// B3.
constexpr SStringEntry kEnglish[] = {
    {diagram_text::kCold, "cold"},
    {diagram_text::kWarm, "warm"},
    {diagram_text::kDigitizeTargetCurve, "Digitize target curve"},
    {diagram_text::kPointLabelCircle, "Point label - Circle"},
    {diagram_text::kPointLabelSquare, "Point label - Square"},
    {diagram_text::kHorizontalLabel, "Horizontal label"},
    {diagram_text::kVerticalLabel, "Vertical label"},
    {diagram_text::kDeleteLabels, "Delete labels"},
    {diagram_text::kLabel, "Label"},
    {diagram_text::kUnitCm3, "cm\xC2\xB3"},
};

} // namespace

std::string DiagramText(uint32_t id)
{
    return LoadResourceStringOr(id, kEnglish);
}
