#include "Lumo_Techno/massdis/diagram/DiagramTexts.h"

#include "Lumo_Basic/strings/StringTable.h"

namespace {

struct SBuiltInText {
    uint32_t id;
    const char* text;
};

constexpr SBuiltInText kEnglish[] = {
    {diagram_text::kCold, "cold"},
    {diagram_text::kWarm, "warm"},
    {diagram_text::kDigitizeTargetCurve, "Digitize target curve"},
    {diagram_text::kPointLabelCircle, "Point label - Circle"},
    {diagram_text::kPointLabelSquare, "Point label - Square"},
    {diagram_text::kHorizontalLabel, "Horizontal label"},
    {diagram_text::kVerticalLabel, "Vertical label"},
    {diagram_text::kDeleteLabels, "Delete labels"},
    {diagram_text::kLabel, "Label"},
};

} // namespace

std::string DiagramText(uint32_t id)
{
    std::string text = LoadResourceString(id);
    if (!text.empty())
        return text;
    for (const SBuiltInText& t : kEnglish)
        if (t.id == id)
            return t.text;
    return {};
}
