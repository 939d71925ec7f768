/*
 * Builds a label's text from its kind and two points when it is constructed; FormatText must run
 * again after either changes. An unknown kind shows a zero area.
 */
#include "Lumo_Techno/massdis/SMassDisLabel.h"

#include "Lumo_Techno/massdis/MassDisTexts.h"

#include <cmath>
#include <numbers>

#include <fmt/printf.h>

namespace {
// Area of the square section of edge 1 with its rounded corners.
constexpr double kSquareAreaFactor = 0.9816825;
} // namespace

SMassDisLabel::SMassDisLabel(int32_t kind, const CVertex& a, const CVertex& b) : kind(kind), pointA(a), pointB(b)
{
    FormatText();
}

void SMassDisLabel::FormatText()
{
    double v = 0.0;
    uint32_t unit = massdis_text::kUnitMm2;
    switch (kind) {
    case 1:
    case 2:
        v = pointA.y;
        break;
    case 3:
        v = std::fabs(pointB.x - pointA.x);
        unit = massdis_text::kUnitMm;
        break;
    case 4:
        v = std::fabs(pointB.y - pointA.y);
        break;
    default:
        break;
    }
    // Fewer decimals for larger values: 0.5 reads 0.50, 12.34 reads 12.3 and 1234.56 reads 1235.
    const char* format = v < 1.0 ? "%.2f" : (v > 1000.0 ? "%.0f" : "%.1f");
    text = fmt::sprintf(format, v) + " " + MassDisText(unit);
    // Adds the size of a section of equal area: 78.54 gives a diameter of 10.0.
    if (kind == 1)
        text += fmt::sprintf("; \u2300%.1f", 2.0 * std::sqrt(v / std::numbers::pi));
    else if (kind == 2)
        text += fmt::sprintf("; \u29C4%.1f", std::sqrt(v / kSquareAreaFactor));
}
