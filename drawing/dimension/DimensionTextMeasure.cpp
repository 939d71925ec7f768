#include "drawing/dimension/DimensionTextMeasure.h"

#include <atomic>

namespace {

std::atomic<DimensionTextMeasureFn> g_measure{nullptr};

// Length of the UTF-8 sequence that the lead byte opens, 1 for a stray byte.
int SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2)
        return 2;
    return 1;
}

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

} // namespace

int CountTextCharacters(std::string_view text)
{
    int count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const int len = SequenceLength(static_cast<unsigned char>(text[i]));
        int taken = 1;
        while (taken < len && i + taken < text.size() && IsContinuation(static_cast<unsigned char>(text[i + taken])))
            ++taken;
        // A truncated sequence counts only its lead byte; the rest are counted on their own.
        i += taken == len ? static_cast<std::size_t>(len) : 1;
        ++count;
    }
    return count;
}

double PerCharacterTextWidth(std::string_view text, double height)
{
    return CountTextCharacters(text) * 0.65 * height;
}

void SetDimensionTextMeasure(DimensionTextMeasureFn measure)
{
    g_measure.store(measure, std::memory_order_release);
}

double MeasureDimensionText(std::string_view text, double height)
{
    const DimensionTextMeasureFn measure = g_measure.load(std::memory_order_acquire);
    return measure ? measure(text, height) : PerCharacterTextWidth(text, height);
}
