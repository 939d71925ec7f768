/*
 * Turns the iso display settings into a colour table. BuildIsoColorTable picks the hue range and
 * the table size, FillHueRamp writes the inner entries through HsvToRgb, and the two end entries
 * come last because they copy their finished neighbours.
 */
#include "app/view/IsoRamp.h"

#include "Lumo_Basic/profiles/IsoColorSettings.h"

#include <algorithm>
#include <utility>

RgbaColor HsvToRgb(const HsvColor& c)
{
    const float h = c.hue / 60.0f;
    const int i = static_cast<int>(h);
    const float f = h - static_cast<float>(i);
    const float v = c.value, s = c.saturation;
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0:
    // Hue 360 gives i = 6 and f = 0, so t equals p and the result is the same red as hue 0.
    case 6: return {v, t, p, c.alpha};
    case 1: return {q, v, p, c.alpha};
    case 2: return {p, v, t, c.alpha};
    case 3: return {p, q, v, c.alpha};
    case 4: return {t, p, v, c.alpha};
    case 5: return {v, p, q, c.alpha};
    default: return {0, 0, 0, c.alpha};
    }
}

void FillHueRamp(std::vector<RgbaColor>& table, float a, float b, float s, float v, float alpha, int skip)
{
    const int k = static_cast<int>(table.size()) - skip;
    if (k <= 1)
        return;
    for (int i = 0; i <= k - 2; ++i) {
        // With k = 2 there is a single entry, which takes hue a; the test avoids dividing zero by
        // zero.
        const float hue = k - 2 == 0 ? a : a + (b - a) * float(i) / float(k - 2);
        table[static_cast<size_t>(i + 1)] = HsvToRgb({hue, s, v, alpha});
    }
}

SIsoRamp BuildIsoColorTable(const IsoColorSettings& settings)
{
    float start = 120.0f;
    float end = settings.colorMap == 1 ? 0.0f : 360.0f;
    if (settings.GetTopDown())
        std::swap(start, end);
    SIsoRamp ramp;
    ramp.linear = settings.gradient != 1;
    // Ten levels give n = 11: twelve entries, of which 1 to 10 are the steps. The minimum of 2
    // keeps one inner entry for both ends to copy.
    const int n = ramp.linear ? 128 : std::max(settings.colorLevels + 1, 2);
    ramp.colors.assign(static_cast<size_t>(n + 1), RgbaColor{0, 0, 0, 0});
    FillHueRamp(ramp.colors, start, end, 1, 1, 1, 1);
    ramp.colors[0] = ramp.colors[1];
    ramp.colors[0][3] = 0;
    ramp.colors[static_cast<size_t>(n)] = ramp.colors[static_cast<size_t>(n - 1)];
    ramp.colors[static_cast<size_t>(n)][3] = 0;
    if (settings.colorLimit == 1)
        ramp.colors[static_cast<size_t>(n)][3] = 1;
    else if (settings.colorLimit == 2)
        ramp.colors[static_cast<size_t>(n)] = {0, 0, 0, 1};
    return ramp;
}
