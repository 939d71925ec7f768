// The shape formulas that read options and radii of a section record.

#include "Lumo_Techno/passdesign/SCSData.h"

#include "Lumo_Basic/log/Output.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/ShapeFormulas.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kSqrt2 = std::numbers::sqrt2;
// 2 sqrt 2 - 2: across the corners, a corner of radius r falls short of the
// sharp square's diagonal by this times r.
constexpr double kCornerShortfall = 0.8284271247461898;
// Rounds of the fixed-point iteration of a rhomb's area from its width and
// height; it settles within a few dozen where it settles at all.
constexpr int kMaxRhombAreaRounds = 1000;

const std::pair<double, double> kInvalidDimensions{0.0, 1.0};

// Corner radius of a square of fill factor k and area A.
double CornerRadiusOfFill(double A, double k)
{
    // Solves A / k - A = kCornerLoss r2: the sharp square has area A / k, and its four corners
    // lose the difference. With k = 0.99 and A = 9900 the sharp square is 10000 and the corners
    // lose 100. k = 1 gives radius 0, k above 1 a NaN.
    return std::sqrt((1.0 / k - 1.0) * A / kCornerLoss);
}

// Fill-factor term of the rhomb radii; f is sin or cos of atan(1 / ratio).
double RhombCornerRadius(double A, double k, double f)
{
    // The divisor makes the factor 1 at ratio 1, where sin and cos are both sqrt(0.5), so a square
    // gets its plain corner radius. At ratio 2 the factor is about 1.89 with the sine (top) and
    // 0.36 with the cosine (side).
    return (1.0 - f) * CornerRadiusOfFill(A, k) / (1.0 - std::sqrt(0.5));
}

} // namespace

double SCSData::SquareAreaFromSize(double s, double k, bool roundEdges) const
{
    if (roundEdges) {
        // Halves the range s to 2s towards the argument whose RoundedSquareCorrection is s, then
        // takes the area there. This relies on the correction rising with its argument.
        double lo = s, hi = 2.0 * s;
        double mid = (lo + hi) / 2.0;
        for (int step = 0; step < kMaxBisectionSteps; ++step) {
            mid = (lo + hi) / 2.0;
            if (s < RoundedSquareCorrection(mid))
                hi = mid;
            else
                lo = mid;
            // The range halves each round: from a width of 100 it takes 27 rounds to get below
            // 1e-6. kMaxBisectionSteps bounds the loop if that is never reached.
            if (hi - lo <= 1e-6)
                break;
        }
        return RoundedSquareArea(mid);
    }
    // A radius given by the user replaces the fill factor: the corners lose exactly what this
    // radius costs, and k is ignored.
    if (optionRadiusSide)
        return s * s - kCornerLoss * radiusSide * radiusSide;
    return k * s * s;
}

double SCSData::SquareSize(double A, double k, bool roundEdges) const
{
    if (roundEdges) {
        // The size lies between the diameter of the circle of area A and the diagonal of the sharp
        // square: for A = 100, between 11.28 and 14.14.
        double lo = 2.0 * std::sqrt(A / kPi), hi = std::sqrt(2.0 * A);
        double mid = (lo + hi) / 2.0;
        for (int step = 0; step < kMaxBisectionSteps; ++step) {
            mid = (lo + hi) / 2.0;
            if (A < RoundedSquareArea(mid))
                hi = mid;
            else
                lo = mid;
            if (hi - lo <= 1e-6)
                break;
        }
        return mid;
    }
    if (optionRadiusSide) {
        const double r = radiusSide;
        // The root is the edge of the sharp square that still has area A after rounding; its
        // diagonal less the shortfall is the size across the corners.
        return std::sqrt(A + kCornerLoss * r * r) * kSqrt2 - r * kCornerShortfall;
    }
    // The same formula with r = CornerRadiusOfFill(A, k), the sharp edge sqrt(A / k) factored out.
    // k = 1 leaves the plain diagonal, 14.14 for A = 100.
    return std::sqrt(A / k) * (kSqrt2 - std::sqrt((1.0 - k) / kCornerLoss) * kCornerShortfall);
}

double SCSData::RhombTopRadius(double A, double k, double ratio) const
{
    // The user's radius counts as at least 1 mm, so 0.4 becomes 1. The radius computed from the
    // fill factor has no such floor.
    if (optionRadiusTop)
        return std::max(radiusTop, 1.0);
    // ratio 0 passes atan of infinity: a rhomb of no width keeps the full radius term.
    return RhombCornerRadius(A, k, std::sin(std::atan(1.0 / ratio)));
}

double SCSData::RhombSideRadius(double A, double k, double ratio) const
{
    if (optionRadiusSide)
        return std::max(radiusSide, 1.0);
    return RhombCornerRadius(A, k, std::cos(std::atan(1.0 / ratio)));
}

double SCSData::RhombHeight(double A, double k, double W) const
{
    const double s0 = SquareSize(A, k, false);
    // A rhomb narrower than the square of equal area is not searched for; the square's size comes
    // back as the height.
    if (W < s0)
        return s0;
    // A / W is the height of a rectangle and too low for a rhomb; s0 is the height at ratio 1. For
    // a sharp rhomb with A = 100 and W = 20 the bracket is 5 to 14.14 and the height 10.
    double lo = A / W, hi = s0;
    double mid = (lo + hi) / 2.0;
    for (int step = 0; step < kMaxBisectionSteps; ++step) {
        mid = (lo + hi) / 2.0;
        // Both radii depend on the ratio, so they are recomputed for each trial height.
        const double c = W / mid;
        if (A > RhombArea(W, mid, RhombTopRadius(A, k, c), RhombSideRadius(A, k, c)))
            lo = mid;
        else
            hi = mid;
        if (std::fabs(hi - lo) <= 1e-6)
            break;
    }
    return mid;
}

double SCSData::Height(double k) const
{
    const double A = sizeParameter, c = widthToHeight;
    switch (type & CS_SHAPE_MASK) {
    case CS_LENS:
        // Area grows with the square of the size, so dividing A by the area of the same shape at
        // height 1 gives the height squared. If the unit shape has area 1.5, A = 600 gives height
        // 20.
        return std::sqrt(A / LensArea(1.0, c));
    case CS_RECTANGLE: {
        const double v = CornerRadiusOfFill(A, k);
        // Solves c H2 - kCornerLoss r2 = A for H, with width c H and the corner radius r = v / c
        // that DiagonalRadius returns for plain edges.
        return std::sqrt(((v / c) * (v / c) * kCornerLoss + A) / c);
    }
    case CS_RHOMB:
        return std::sqrt(A / RhombHeight(c, k, 1.0));
    case CS_OVAL:
        return std::sqrt(A / OvalArea(1.0, c));
    default:
        return 0.0;
    }
}

double SCSData::TopRadius(double k) const
{
    const double A = sizeParameter, c = widthToHeight;
    const bool round = (type & CS_ROUND_EDGES) != 0;
    // A lambda, so that the bisection in SquareSize runs only in the branches with round edges.
    auto Q = [&] { return SquareSize(A, k, true); };
    switch (type & CS_SHAPE_MASK) {
    case CS_CIRCLE:
        return EqualAreaDiameter(A) / 2.0;
    case CS_SQUARE:
        return round ? RoundedSquareCornerRadius(Q()) : CornerRadiusOfFill(A, k);
    case CS_LENS:
        // Radius of the arc through the lens's tips and its top: for H = 20 and c = 2, half the
        // width is 20, the rise 10, and (400 + 100) / 20 = 25.
        return (1.0 + c * c) * Height(k) / 4.0;
    case CS_SQUARE_FLAT:
        return round ? RoundedSquareFlankRadius(Q()) : 0.0;
    case CS_RECTANGLE:
        return round ? RoundedSquareFlankRadius(Q()) * c : 0.0;
    case CS_RHOMB:
        return RhombTopRadius(A, k, c);
    case CS_OVAL:
        // Together with H / (2c) in SideRadius this becomes a circle at c = 1, both radii being H
        // / 2. For H = 20 and c = 2 they are 30 and 5.
        return Height(k) * c * (c + 1.0) / 4.0;
    default:
        return 0.0;
    }
}

double SCSData::SideRadius(double k) const
{
    const double A = sizeParameter, c = widthToHeight;
    const bool round = (type & CS_ROUND_EDGES) != 0;
    auto Q = [&] { return SquareSize(A, k, true); };
    switch (type & CS_SHAPE_MASK) {
    case CS_SQUARE:
        return TopRadius(k);
    case CS_LENS: {
        const double H = Height(k);
        // H / 200, raised to at least 2 and then capped by H / 4 and by 15. H = 20 gives 2, H = 4
        // gives 1 and H = 4000 gives 15.
        return std::min(15.0, std::min(H / 4.0, std::max(2.0, H / 200.0)));
    }
    case CS_SQUARE_FLAT:
        return round ? RoundedSquareFlankRadius(Q()) : 0.0;
    case CS_RECTANGLE:
        return round ? RoundedSquareFlankRadius(Q()) / c : 0.0;
    case CS_RHOMB:
        return RhombSideRadius(A, k, c);
    case CS_OVAL:
        return Height(k) / (2.0 * c);
    default:
        return 0.0;
    }
}

double SCSData::DiagonalRadius(double k) const
{
    const double A = sizeParameter, c = widthToHeight;
    const bool round = (type & CS_ROUND_EDGES) != 0;
    auto Q = [&] { return SquareSize(A, k, true); };
    switch (type & CS_SHAPE_MASK) {
    case CS_SQUARE:
        return round ? RoundedSquareFlankRadius(Q()) : 0.0;
    case CS_SQUARE_FLAT:
        // The flat square carries its corners on the diagonals and its flanks at top and side, the
        // reverse of CS_SQUARE; corner and flank radius therefore swap places.
        return round ? RoundedSquareCornerRadius(Q()) : CornerRadiusOfFill(A, k);
    case CS_RECTANGLE:
        return (round ? RoundedSquareCornerRadius(Q()) : CornerRadiusOfFill(A, k)) / c;
    case CS_RHOMB:
        return round ? RoundedSquareFlankRadius(Q()) * c : 0.0;
    default:
        return 0.0;
    }
}

std::pair<double, double> SCSData::CompleteDimensions(double A, double k, double d, double w, double h) const
{
    enum Case { AREA_ONLY, FROM_SIZE, AREA_WIDTH, AREA_HEIGHT, WIDTH_HEIGHT, INVALID };
    Case which = INVALID;
    // The width is looked at first, then the area; d counts only when both are 0. With A and w
    // given, a given h is recomputed, not checked. A height alone fits no case.
    if (w != 0.0)
        which = A != 0.0 ? AREA_WIDTH : (h != 0.0 ? WIDTH_HEIGHT : INVALID);
    else if (A != 0.0)
        which = h != 0.0 ? AREA_HEIGHT : AREA_ONLY;
    else if (d != 0.0)
        which = FROM_SIZE;
    if (which == INVALID)
        return kInvalidDimensions;

    switch (type & CS_SHAPE_MASK) {
    case CS_CIRCLE:
        if (which == AREA_ONLY) {
            w = h = EqualAreaDiameter(A);
        } else if (which == FROM_SIZE) {
            A = kPi * d * d / 4.0;
            w = h = d;
        } else {
            return kInvalidDimensions;
        }
        break;
    case CS_SQUARE:
    case CS_SQUARE_FLAT:
        if (which == AREA_ONLY) {
            // Placeholders that only make the ratio 1; they are not the section's real width and
            // height.
            w = h = 1.0;
        } else if (which == FROM_SIZE) {
            A = SquareAreaFromSize(d, k, (type & CS_ROUND_EDGES) != 0);
            w = h = 1.0;
        } else {
            return kInvalidDimensions;
        }
        break;
    case CS_LENS:
        switch (which) {
        case AREA_ONLY: w = h = 1.0; break;
        case AREA_WIDTH: h = LensSmallerSize(w, A); break;
        case AREA_HEIGHT: w = LensLargerSize(h, A); break;
        case WIDTH_HEIGHT: A = LensArea(h, w); break;
        // A single size d cannot fix a shape with a free ratio, so FROM_SIZE ends here, as it does
        // for rectangle, rhomb and oval.
        default: return kInvalidDimensions;
        }
        break;
    case CS_RECTANGLE:
        switch (which) {
        case AREA_ONLY: w = h = 1.0; break;
        case AREA_WIDTH: h = A / w; break;
        case AREA_HEIGHT: w = A / h; break;
        case WIDTH_HEIGHT: A = w * h; break;
        default: return kInvalidDimensions;
        }
        break;
    case CS_RHOMB: {
        // Read by WIDTH_HEIGHT alone, where h is not 0. In the other cases h may be 0 and the
        // quotient infinite or NaN.
        const double c0 = w / h;
        switch (which) {
        case AREA_ONLY:
            w = h = 1.0;
            break;
        case AREA_WIDTH: {
            const double s0 = SquareSize(A, k, false);
            // The width is the longer diagonal and cannot be below the equal-area square's size,
            // so a smaller request is raised and the returned ratio belongs to the raised width.
            w = std::max(w, s0);
            h = RhombHeight(A, k, w);
            break;
        }
        case AREA_HEIGHT: {
            const double s0 = SquareSize(A, k, false);
            h = std::min(h, s0);
            // The width lies between the square's size and that of the sharp rhomb, 2A / h. For A
            // = 100, k = 1 and h = 10 that is 14.14 to 20.
            double s0End = s0, areaEnd = 2.0 * A / h;
            double mid = (s0End + areaEnd) / 2.0;
            for (int step = 0; step < kMaxBisectionSteps; ++step) {
                mid = (s0End + areaEnd) / 2.0;
                const double c = mid / h;
                if (A > RhombArea(mid, h, RhombTopRadius(A, k, c), RhombSideRadius(A, k, c)))
                    s0End = mid;
                else
                    areaEnd = mid;
                if (std::fabs(s0End - areaEnd) <= 1e-6)
                    break;
            }
            w = mid;
            break;
        }
        case WIDTH_HEIGHT: {
            // The radii depend on the area and the area on the radii, so the sharp rhomb's area
            // starts a loop that feeds each result back in. Width 20 and height 10 start at 100.
            double o = w * h / 2.0;
            bool settled = false;
            for (int round = 0; round < kMaxRhombAreaRounds && !settled; ++round) {
                const double next = RhombArea(w, h, RhombTopRadius(o, k, c0), RhombSideRadius(o, k, c0));
                settled = std::fabs(next - o) <= 1e-6;
                o = next;
            }
            if (!settled || !std::isfinite(o)) {
                // Without this bound a NaN or an oscillating area looped forever.
                WriteOutput(OUTPUT_TIMING,
                            fmt::format("Rhomb area of width {} and height {} does not settle.", w, h));
                return kInvalidDimensions;
            }
            A = o;
            break;
        }
        default:
            return kInvalidDimensions;
        }
        break;
    }
    case CS_OVAL:
        switch (which) {
        case AREA_ONLY: w = h = 1.0; break;
        case AREA_WIDTH: h = OvalSmallerSize(w, A); break;
        case AREA_HEIGHT: w = OvalLargerSize(h, A); break;
        case WIDTH_HEIGHT: A = OvalArea(h, w); break;
        default: return kInvalidDimensions;
        }
        break;
    default:
        return kInvalidDimensions;
    }
    // Only the ratio of w and h leaves the function: a rectangle with A = 800 and w = 40 gets h =
    // 20 and returns (800, 2).
    return {A, w / h};
}
