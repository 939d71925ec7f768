#pragma once
// Empirical spread tables of the oval, lens, rectangle and rhomb passes: the
// width-to-height ratio a pass reaches for its area reduction. Constant data.

#include <array>
#include <cstdint>
#include <span>

struct SWidthToHeightRow {
    double keyReduction;        // area reduction of the pass (fraction); rises row by row
    double equivalentReduction; // reduction a previous pass of this ratio corresponds to
    double ratio;               // width over height
};

inline constexpr unsigned kWidthToHeightTableCount = 6;

// Whether the low eight bits of tabindex name one of the six tables.
bool IsWidthToHeightTable(unsigned tabindex);
// The rows of a table (low eight bits of tabindex); empty for an unknown table.
std::span<const SWidthToHeightRow> WidthToHeightTable(unsigned tabindex);

// The ratio for the key reduction x: linear between rows, on the line through
// the first two rows below the first (at least 1.0), on the line through the
// last two above the last, up to a reduction of 100 %. A table index above 5
// is refused with NaN, which every section edit rejects as not finite.
double LookupWidthToHeight(double x, unsigned tabindex);

// Backwards: the equivalent reduction of a section of ratio w, interpolated by
// ratio; below the first row on the line from (ratio 1, reduction 0) to it.
// NaN for an unknown table.
double LookupEquivalentReduction(double w, unsigned tabindex);

// One control point of the round-to-oval spread: its grid values (reduction in
// per cent, outer roll diameter and stretch length over the round's diameter)
// and its value. Point i + 4 j + 12 k: i reduction, j diameter, k length.
struct SRoundOvalControlPoint {
    double reductionPercent;
    double diameterRatio;
    double lengthRatio;
    double value;
};
const std::array<SRoundOvalControlPoint, 48>& RoundOvalControlPoints();

// The trivariate Bezier form of the control values at the normalised grid
// parameters u (reduction), v (diameter ratio) and w (length ratio).
double EvaluateRoundOval(double u, double v, double w);
