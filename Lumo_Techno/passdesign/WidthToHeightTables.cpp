/*
 * Turns the area reduction of a pass into a width-to-height ratio and back by interpolating in six
 * fixed tables, and evaluates a separate round-to-oval spread as a Bezier volume. Both lookups
 * fetch their rows through WidthToHeightTable, scan for the first row above the argument and hand
 * neighbouring rows to a straight line; they differ in the column they search and in what they do
 * beyond the ends. The Bezier part shares nothing with those tables: its 48 control points are put
 * together once, on first use, and then only read.
 */
#include "Lumo_Techno/passdesign/WidthToHeightTables.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr SWidthToHeightRow kTable0[] = {
    {0, 0, 1.0},          {0.07, 0.055, 1.21},  {0.1, 0.08, 1.32},    {0.125, 0.099, 1.41},
    {0.15, 0.117, 1.51},  {0.175, 0.134, 1.6},  {0.2, 0.149, 1.72},   {0.225, 0.163, 1.85},
    {0.25, 0.176, 1.97},  {0.275, 0.189, 2.11}, {0.3, 0.2, 2.25},     {0.35, 0.227, 2.59},
    {0.4, 0.26, 2.98},    {0.5, 0.341, 3.97},   {0.53, 0.368, 4.35},
};
constexpr SWidthToHeightRow kTable1[] = {
    {0, 0.1, 1.0},        {0.07, 0.12, 1.19},   {0.1, 0.129, 1.28},   {0.15, 0.146, 1.44},
    {0.175, 0.155, 1.53}, {0.2, 0.165, 1.625},  {0.225, 0.176, 1.73}, {0.25, 0.188, 1.845},
    {0.275, 0.204, 1.965}, {0.3, 0.219, 2.095}, {0.35, 0.25, 2.375},  {0.4, 0.28, 2.7},
    {0.5, 0.34, 3.55},
};
constexpr SWidthToHeightRow kTable2[] = {
    {0, 0, 1.0},          {0.07, 0.058, 1.19},  {0.1, 0.083, 1.28},   {0.15, 0.121, 1.45},
    {0.175, 0.139, 1.535}, {0.2, 0.156, 1.635}, {0.225, 0.172, 1.73}, {0.25, 0.188, 1.845},
    {0.275, 0.204, 1.965}, {0.3, 0.219, 2.096}, {0.35, 0.25, 2.39},   {0.4, 0.28, 2.73},
    {0.5, 0.34, 3.64},
};
constexpr SWidthToHeightRow kTable3[] = {
    {0, 0.04, 1.3},       {0.12, 0.114, 1.85},  {0.15, 0.131, 1.99},  {0.175, 0.144, 2.105},
    {0.2, 0.156, 2.215},  {0.225, 0.168, 2.33}, {0.25, 0.179, 2.436}, {0.3, 0.2, 2.63},
    {0.35, 0.219, 2.86},  {0.4, 0.24, 3.12},    {0.45, 0.263, 3.45},  {0.5, 0.2995, 3.82},
};
constexpr SWidthToHeightRow kTable4[] = {
    {0, 0, 1.45},          {0.12, 0.1, 1.98},     {0.15, 0.122, 2.105}, {0.175, 0.139, 2.22},
    {0.2, 0.154, 2.32},    {0.225, 0.168, 2.43},  {0.25, 0.179, 2.53},  {0.3, 0.2, 2.765},
    {0.33, 0.2125, 2.895}, {0.35, 0.2203, 3.0},   {0.4, 0.239, 3.265},  {0.45, 0.261, 3.58},
    {0.5, 0.299, 3.98},    {0.53, 0.332, 4.25},
};
constexpr SWidthToHeightRow kTable5[] = {
    {0, 0, 1.0},          {0.01, 0.01, 1.054},  {0.02, 0.02, 1.111},  {0.03, 0.03, 1.171},
    {0.04, 0.04, 1.213},  {0.05, 0.05, 1.257},  {0.06, 0.06, 1.28},   {0.07, 0.07, 1.303},
    {0.08, 0.08, 1.327},  {0.09, 0.09, 1.351},  {0.1, 0.1, 1.376},    {0.11, 0.11, 1.402},
    {0.12, 0.12, 1.428},  {0.13, 0.13, 1.455},
};

// The position in this array is the table index. The lookups need at least two rows per table,
// with keyReduction and ratio rising strictly: they stop at the first larger row and divide by the
// difference of neighbours.
constexpr std::span<const SWidthToHeightRow> kTables[kWidthToHeightTableCount] = {
    kTable0, kTable1, kTable2, kTable3, kTable4, kTable5,
};

// Values per (k length ratio, j diameter ratio) for i = 0..3.
constexpr double kRoundOvalValues[4][3][4] = {
    {{1.0, 1.17961, 1.32288, 2.25107}, {1.0, 1.19949, 1.50654, 2.6452}, {1.0, 1.19267, 1.76248, 3.15021}},
    {{1.0, 1.15146, 1.38451, 2.3924}, {1.0, 1.18445, 1.6978, 3.18704}, {1.0, 1.23117, 1.85138, 3.83992}},
    {{1.0, 1.07156, 1.68992, 2.89687}, {1.0, 1.24466, 1.69281, 3.7063}, {1.0, 1.20433, 1.86453, 4.17259}},
    {{1.0, 1.07156, 1.68992, 2.89687}, {1.0, 1.24466, 1.69281, 3.7063}, {1.0, 1.20433, 1.86453, 4.17259}},
};
// In per cent, whereas the table rows above hold their reductions as fractions.
constexpr double kReductionGrid[4] = {0.0, 16.667, 33.333, 50.0};
constexpr double kDiameterGrid[3] = {6.0, 10.0, 14.0};
constexpr double kLengthGrid[4] = {0.6, 1.0, 1.4, 2.0};

std::array<SRoundOvalControlPoint, 48> BuildRoundOvalPoints()
{
    std::array<SRoundOvalControlPoint, 48> points{};
    // The reduction runs fastest: i = 1, j = 2, k = 0 lands at index 9 with the value 1.19267.
    // EvaluateRoundOval repeats this index formula, so the two must change together.
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i)
                points[i + 4 * j + 12 * k] = {kReductionGrid[i], kDiameterGrid[j], kLengthGrid[k],
                                              kRoundOvalValues[k][j][i]};
    return points;
}

// x0 and x1 must differ. An x outside them extends the line, which the lookups use beyond the
// table ends.
double Line(double x, double x0, double y0, double x1, double y1)
{
    return (y1 - y0) * (x - x0) / (x1 - x0) + y0;
}

// Weight of control point i at t, for degrees up to 3; the weights of one degree add up to 1.
// Since pow(0, 0) is 1, t = 0 gives the first point full weight and t = 1 the last.
double Bernstein(int n, int i, double t)
{
    static constexpr double kBinomial[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
    return kBinomial[n][i] * std::pow(t, i) * std::pow(1.0 - t, n - i);
}

} // namespace

bool IsWidthToHeightTable(unsigned tabindex)
{
    // Higher bits are ignored: 0x105 selects table 5, while 6 to 255 in the low byte select none.
    return (tabindex & 0xffu) < kWidthToHeightTableCount;
}

std::span<const SWidthToHeightRow> WidthToHeightTable(unsigned tabindex)
{
    if (!IsWidthToHeightTable(tabindex))
        return {};
    return kTables[tabindex & 0xffu];
}

double LookupWidthToHeight(double x, unsigned tabindex)
{
    const auto rows = WidthToHeightTable(tabindex);
    if (rows.empty())
        return std::numeric_limits<double>::quiet_NaN();
    const std::size_t n = rows.size();
    std::size_t above = 0;
    // The negated test also steps over rows when x is NaN, so a NaN ends in the branch past the
    // last row and comes back as NaN. An x equal to a row's key makes that row the lower neighbour
    // and returns its ratio.
    while (above < n && !(rows[above].keyReduction > x))
        ++above;
    if (above == 0) {
        // Table 3 at x = -0.1 would give about 0.84 on this line, so the result becomes 1.0.
        const double w = Line(x, rows[0].keyReduction, rows[0].ratio, rows[1].keyReduction, rows[1].ratio);
        return std::max(1.0, w);
    }
    if (above == n) {
        // The spread keeps the slope of the last rows, but a reduction cannot
        // pass 100 %: beyond that the line would run off without limit.
        const SWidthToHeightRow& last = rows[n - 1];
        const SWidthToHeightRow& prev = rows[n - 2];
        // For table 0 the ratio thus ends at 4.35 + 12.667 * 0.47, about 10.3, however large x is.
        const double key = std::min(x, 1.0);
        return last.ratio + (last.ratio - prev.ratio) * (key - last.keyReduction) /
                                (last.keyReduction - prev.keyReduction);
    }
    const SWidthToHeightRow& a = rows[above - 1];
    const SWidthToHeightRow& b = rows[above];
    // Table 0 at x = 0.45 lies midway between 2.98 and 3.97 and gives 3.475.
    return Line(x, a.keyReduction, a.ratio, b.keyReduction, b.ratio);
}

double LookupEquivalentReduction(double w, unsigned tabindex)
{
    const auto rows = WidthToHeightTable(tabindex);
    if (rows.empty())
        return std::numeric_limits<double>::quiet_NaN();
    const std::size_t n = rows.size();
    std::size_t above = 0;
    while (above < n && !(rows[above].ratio > w))
        ++above;
    // The last slope carries on here without the limit that LookupWidthToHeight sets.
    if (above == n)
        return Line(w, rows[n - 2].ratio, rows[n - 2].equivalentReduction, rows[n - 1].ratio,
                    rows[n - 1].equivalentReduction);
    if (above == 0) {
        // A table that starts at ratio 1 has no line from (1, 0) to its first
        // row; a narrower section then takes the first row's value.
        if (!(rows[0].ratio > 1.0))
            return rows[0].equivalentReduction;
        // Tables 3 and 4 get here. In table 3 a ratio of 1.15 is halfway from 1 to 1.3 and gives
        // 0.02.
        return Line(w, 1.0, 0.0, rows[0].ratio, rows[0].equivalentReduction);
    }
    return Line(w, rows[above - 1].ratio, rows[above - 1].equivalentReduction, rows[above].ratio,
                rows[above].equivalentReduction);
}

const std::array<SRoundOvalControlPoint, 48>& RoundOvalControlPoints()
{
    // A local static is built by the first caller, even with several threads, and the returned
    // reference stays valid afterwards.
    static const std::array<SRoundOvalControlPoint, 48> points = BuildRoundOvalPoints();
    return points;
}

// Expects u, v and w within 0 to 1, already scaled by the caller; the grid values stored in the
// points are not used. Corners return their control value, such as 4.17259 at (1, 1, 1), while
// inner points only pull the result towards them. At u = 0 the result is 1 for any v and w,
// because the values for i = 0 are all 1.
double EvaluateRoundOval(double u, double v, double w)
{
    const auto& points = RoundOvalControlPoints();
    double sum = 0.0;
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i)
                sum += Bernstein(3, i, u) * Bernstein(2, j, v) * Bernstein(3, k, w) * points[i + 4 * j + 12 * k].value;
    return sum;
}
