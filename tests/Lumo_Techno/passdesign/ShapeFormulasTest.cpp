// The closed shape formulas against the area of the same shape built from
// its arcs and lines, and the bisections that invert them.

#include "Lumo_Techno/passdesign/ShapeFormulas.h"

#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/SCSData.h"
#include "QuarterOutline.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kSqrt2 = std::numbers::sqrt2;
constexpr double kEffective = 0.9816825;

// Round-edged square of size x: corners of radius r on the axes at distance
// x/2 - r, flank arcs of radius R touching them, centred on the diagonals.
QuarterOutline RoundEdgedSquare(double x)
{
    const double R = 0.8659072 * x + 7.164087, r = 0.090927713 * x + 1.101983, u = x / 2 - r;
    const double m = RootBetween([&](double m) { return std::hypot(u + m, m) - (R - r); }, 0.0, R);
    const Pt top{0, u}, side{u, 0}, flank{-m, -m};
    const double at = AngleOf(flank, top), as = AngleOf(flank, side);
    QuarterOutline q;
    q.Arc(top, r, kPi / 2, at).Arc(flank, R, at, as).Arc(side, r, as, 0.0);
    return q;
}

// Rhomb of width W and height H whose top and side corners are arcs of radius
// c and d, joined by the straight flank tangent to both.
QuarterOutline RoundedRhomb(double W, double H, double c, double d)
{
    const double a = W / 2, b = H / 2;
    const Pt top{0, b - c}, side{a - d, 0};
    auto gap = [&](double psi) {
        return (top.y * std::sin(psi) + c) - (side.x * std::cos(psi) + d); // support of each circle along n
    };
    const double psi = RootBetween(gap, -0.5, kPi / 2);
    QuarterOutline q;
    q.Arc(top, c, kPi / 2, psi).Arc(side, d, psi, 0.0);
    return q;
}

// Oval of half sizes p > q: flank arc of radius R through the top, end arc of
// radius e through the side, touching inside.
QuarterOutline Oval(double p, double q, double* tangencyGap = nullptr)
{
    const double R = p * (p + q) / (2 * q), e = q * q / p;
    const Pt flank{0, q - R}, end{p - e, 0};
    if (tangencyGap)
        *tangencyGap = std::hypot(end.x - flank.x, end.y - flank.y) - (R - e);
    const double junction = AngleOf(flank, end);
    QuarterOutline o;
    o.Arc(flank, R, kPi / 2, junction).Arc(end, e, junction, 0.0);
    return o;
}

// Lens of width b and height a: the circle through the top and the width's end.
QuarterOutline Lens(double b, double a, double* radius = nullptr)
{
    const double yc = (a * a / 4 - b * b / 4) / a;
    const double R = a / 2 - yc;
    if (radius)
        *radius = R;
    QuarterOutline q;
    q.Arc({0, yc}, R, kPi / 2, AngleOf({0, yc}, {b / 2, 0}));
    return q;
}

// Square of side s standing on a corner, corners rounded with radius rc.
QuarterOutline SquareOnCorner(double s, double rc)
{
    const double centre = s / kSqrt2 - rc * kSqrt2;
    QuarterOutline q;
    q.Arc({0, centre}, rc, kPi / 2, kPi / 4).Arc({centre, 0}, rc, kPi / 4, 0.0);
    return q;
}

// Rectangle W x H with corners of radius rc.
QuarterOutline Rectangle(double W, double H, double rc)
{
    QuarterOutline q;
    q.Point({0, H / 2}).Arc({W / 2 - rc, H / 2 - rc}, rc, kPi / 2, 0.0).Point({W / 2, 0});
    return q;
}

SCSData Record(uint32_t type, double area, double ratio)
{
    SCSData d;
    d.type = type;
    d.sizeParameter = area;
    d.widthToHeight = ratio;
    return d;
}

} // namespace

TEST(ShapeFormulas, RoundEdgedSquareMatchesItsOutline)
{
    for (double x : {10.0, 30.0, 80.0, 150.0}) {
        const QuarterOutline q = RoundEdgedSquare(x);
        EXPECT_NEAR(RoundedSquareArea(x), q.FullArea(), 1e-7 * x * x) << x;
        EXPECT_NEAR(q.MaxY(), x / 2, 1e-9) << x;
        EXPECT_NEAR(RoundedSquareCorrection(x), 2 * q.MaxDiagonal(), 1e-6) << x;
    }
}

TEST(ShapeFormulas, RhombMatchesItsOutline)
{
    struct Case {
        double W, H, rt, rs;
    };
    const Case cases[] = {
        {40, 20, 0, 0},   {40, 20, 3, 1.5}, {20, 40, 2, 6}, {30, 30, 5, 5},
        {60, 25, 8, 2},   // an ordinary rounded rhomb
        {20, 30, 10, 2},  // width twice the top radius: vertical flanks
        {20, 30, 9.9999999, 2}, // just short of it
        {40, 10, 2, 5},   // height twice the side radius: horizontal flanks
    };
    for (const Case& c : cases) {
        const double expected = RoundedRhomb(c.W, c.H, c.rt, c.rs).FullArea();
        const double area = RhombArea(c.W, c.H, c.rt, c.rs);
        EXPECT_TRUE(std::isfinite(area)) << c.W << " " << c.H << " " << c.rt << " " << c.rs;
        EXPECT_NEAR(area, expected, 1e-7 * c.W * c.H) << c.W << " " << c.H << " " << c.rt << " " << c.rs;
    }
    EXPECT_DOUBLE_EQ(RhombArea(40, 20, 0, 0), 400.0);
}

TEST(ShapeFormulas, OvalMatchesItsOutline)
{
    for (auto [w, h] : {std::pair{20.0, 10.0}, {30.0, 29.0}, {50.0, 12.0}, {13.0, 40.0}}) {
        double gap = 1.0;
        const QuarterOutline q = Oval(std::max(w, h) / 2, std::min(w, h) / 2, &gap);
        EXPECT_NEAR(gap, 0.0, 1e-12); // the end arcs touch the flank arcs
        EXPECT_NEAR(OvalArea(w, h), q.FullArea(), 1e-7 * w * h) << w << " " << h;
        EXPECT_EQ(OvalArea(w, h), OvalArea(h, w));
    }
    EXPECT_DOUBLE_EQ(OvalArea(10, 10), 25 * kPi);
}

TEST(ShapeFormulas, LensMatchesItsOutline)
{
    for (auto [w, h] : {std::pair{20.0, 10.0}, {30.0, 29.0}, {60.0, 12.0}, {10.0, 10.0}}) {
        EXPECT_NEAR(LensArea(h, w), Lens(w, h).FullArea(), 1e-7 * w * h) << w << " " << h;
        EXPECT_EQ(LensArea(h, w), LensArea(w, h));
    }
}

TEST(ShapeFormulas, SquareSizeIsTheExtentAcrossTheCorners)
{
    const double implied = std::sqrt((1 - kEffective) / kCornerLoss);
    EXPECT_NEAR(implied, 0.146, 5e-4);
    SCSData d;
    EXPECT_DOUBLE_EQ(d.SquareSize(100, 1.0, false), 10 * kSqrt2);
    for (double A : {100.0, 2500.0}) {
        // Fill factor k: side sqrt(A / k), corner radius implied by k.
        const double side = std::sqrt(A / kEffective);
        const QuarterOutline byK = SquareOnCorner(side, side * implied);
        EXPECT_NEAR(byK.FullArea(), A, 1e-7 * A);
        EXPECT_NEAR(d.SquareSize(A, kEffective, false), 2 * byK.MaxY(), 1e-9 * side);
        EXPECT_NEAR(d.SquareAreaFromSize(side, kEffective, false), A, 1e-9 * A);

        // A side radius of its own.
        SCSData withRadius;
        withRadius.optionRadiusSide = true;
        withRadius.radiusSide = 4.0;
        const double s = std::sqrt(A + kCornerLoss * 16.0);
        const QuarterOutline byRadius = SquareOnCorner(s, 4.0);
        EXPECT_NEAR(byRadius.FullArea(), A, 1e-7 * A);
        EXPECT_NEAR(withRadius.SquareSize(A, kEffective, false), 2 * byRadius.MaxY(), 1e-9 * s);
    }
    SCSData withRadius;
    withRadius.optionRadiusSide = true;
    withRadius.radiusSide = 2.0;
    EXPECT_DOUBLE_EQ(withRadius.SquareAreaFromSize(10, kEffective, false), 100 - 4 * (4 - kPi));
}

TEST(ShapeFormulas, HeightGivesTheShapeOfTheArea)
{
    const double A = 1800.0;
    for (double c : {1.2, 1.8, 3.0}) {
        const double ovalH = Record(CS_OVAL, A, c).Height(kEffective);
        double gap = 1.0;
        EXPECT_NEAR(Oval(c * ovalH / 2, ovalH / 2, &gap).FullArea(), A, 1e-6 * A) << c;

        const double lensH = Record(CS_LENS, A, c).Height(kEffective);
        EXPECT_NEAR(Lens(c * lensH, lensH).FullArea(), A, 1e-6 * A) << c;

        const double rectH = Record(CS_RECTANGLE, A, c).Height(kEffective);
        const double corner = std::sqrt((1 / kEffective - 1) * A / kCornerLoss) / c;
        EXPECT_NEAR(Rectangle(c * rectH, rectH, corner).FullArea(), A, 1e-6 * A) << c;
    }
    EXPECT_EQ(Record(CS_CIRCLE, A, 2.0).Height(kEffective), 0.0);
}

TEST(ShapeFormulas, RadiiAreThoseOfTheBuiltArcs)
{
    const double A = 1800.0, c = 1.8;
    const SCSData oval = Record(CS_OVAL, A, c);
    const double H = oval.Height(kEffective);
    const double p = c * H / 2, q = H / 2;
    EXPECT_NEAR(oval.TopRadius(kEffective), p * (p + q) / (2 * q), 1e-9);
    EXPECT_NEAR(oval.SideRadius(kEffective), q * q / p, 1e-9);

    const SCSData lens = Record(CS_LENS, A, c);
    const double lensH = lens.Height(kEffective);
    double R = 0.0;
    Lens(c * lensH, lensH, &R);
    EXPECT_NEAR(lens.TopRadius(kEffective), R, 1e-9);

    EXPECT_NEAR(Record(CS_CIRCLE, kPi, 1).TopRadius(1.0), 1.0, 1e-15);
    EXPECT_EQ(Record(CS_SQUARE, 400, 1).TopRadius(1.0), 0.0);
    EXPECT_EQ(Record(CS_SQUARE_FLAT, 400, 1).TopRadius(kEffective), 0.0);
    // Round edges follow the linear laws of the size across the corners.
    const SCSData round = Record(CS_SQUARE | CS_ROUND_EDGES, 400, 1);
    const double Q = round.SquareSize(400, kEffective, true);
    EXPECT_DOUBLE_EQ(round.TopRadius(kEffective), 0.090927713 * Q + 1.101983);
    EXPECT_DOUBLE_EQ(round.DiagonalRadius(kEffective), 0.8659072 * Q + 7.164087);
}

TEST(ShapeFormulas, EqualAreaDiameter)
{
    EXPECT_DOUBLE_EQ(EqualAreaDiameter(kPi), 2.0);
}

TEST(ShapeFormulas, OvalAndLensInversesRoundTrip)
{
    for (double size : {10.0, 25.0, 60.0}) {
        const double circle = kPi * size * size / 4;
        for (double f : {0.4, 0.7, 0.95, 1.3, 2.0}) {
            const double A = f * circle;
            const double ovalSmall = OvalSmallerSize(size, A);
            const double ovalLarge = OvalLargerSize(size, A);
            EXPECT_NEAR(OvalArea(size, ovalSmall), A, 1e-8 * A) << size << " " << f;
            EXPECT_NEAR(OvalArea(size, ovalLarge), A, 1e-8 * A) << size << " " << f;
            const double lensSmall = LensSmallerSize(size, A);
            const double lensLarge = LensLargerSize(size, A);
            EXPECT_NEAR(LensArea(size, lensSmall), A, 1e-8 * A) << size << " " << f;
            EXPECT_NEAR(LensArea(size, lensLarge), A, 1e-8 * A) << size << " " << f;
        }
    }
    // Below the circle's area the larger size hands over to the smaller one.
    EXPECT_EQ(LensLargerSize(20, 200), LensSmallerSize(20, 200));
    EXPECT_EQ(OvalLargerSize(20, 200), OvalSmallerSize(20, 200));
}

TEST(ShapeFormulas, SquareInversesRoundTrip)
{
    const SCSData d;
    for (double x : {12.0, 40.0, 120.0}) {
        // Both bisections stop at a bracket of 1e-6 in size.
        EXPECT_NEAR(d.SquareSize(RoundedSquareArea(x), kEffective, true), x, 1e-6) << x;
        const double flats = RoundedSquareCorrection(x);
        const double slope = 2 * x; // d area / d size, generously
        EXPECT_NEAR(d.SquareAreaFromSize(flats, kEffective, true), RoundedSquareArea(x), 1e-6 * slope) << x;
    }
}

TEST(ShapeFormulas, RhombHeightRoundTrips)
{
    const SCSData d = Record(CS_RHOMB, 0, 1);
    for (auto [A, W] : {std::pair{800.0, 60.0}, {800.0, 45.0}, {2000.0, 90.0}}) {
        const double H = d.RhombHeight(A, kEffective, W);
        const double c = W / H;
        const double area = RhombArea(W, H, d.RhombTopRadius(A, kEffective, c), d.RhombSideRadius(A, kEffective, c));
        EXPECT_NEAR(area, A, 1e-6 * W) << A << " " << W;
    }
    // Narrower than the square of the area: the square's size.
    EXPECT_EQ(d.RhombHeight(800, kEffective, 10), d.SquareSize(800, kEffective, false));
}

TEST(ShapeFormulas, CompleteDimensions)
{
    struct Case {
        uint32_t type;
        double A, d, w, h;
        double area, ratio;
    };
    const double lensA = LensArea(10, 25), ovalA = OvalArea(10, 25);
    const Case cases[] = {
        {CS_CIRCLE, 0, 10, 0, 0, 25 * kPi, 1.0},
        {CS_CIRCLE, 25 * kPi, 0, 0, 0, 25 * kPi, 1.0},
        {CS_CIRCLE, 100, 0, 20, 0, 0, 1.0}, // a width does not size a circle
        {CS_RECTANGLE, 200, 0, 25, 0, 200, 25.0 * 25.0 / 200.0},
        {CS_RECTANGLE, 200, 0, 0, 10, 200, 2.0},
        {CS_RECTANGLE, 0, 0, 30, 10, 300, 3.0},
        {CS_LENS, 0, 0, 25, 10, lensA, 2.5},
        {CS_OVAL, 0, 0, 25, 10, ovalA, 2.5},
        {CS_SQUARE, 0, 10, 0, 0, 100 * kEffective, 1.0},
        {CS_OVAL, 0, 0, 0, 0, 0, 1.0}, // nothing given
        {7, 100, 0, 0, 0, 0, 1.0},     // no shape
    };
    for (const Case& c : cases) {
        const auto [area, ratio] = Record(c.type, 0, 1).CompleteDimensions(c.A, kEffective, c.d, c.w, c.h);
        EXPECT_NEAR(area, c.area, 1e-9 * (1 + c.area)) << c.type << " " << c.A << " " << c.w << " " << c.h;
        EXPECT_NEAR(ratio, c.ratio, 1e-9) << c.type << " " << c.A << " " << c.w << " " << c.h;
    }
    // The inverse cases recover the sizes within the bisections' stops.
    const auto [lensArea, lensRatio] = Record(CS_LENS, 0, 1).CompleteDimensions(lensA, kEffective, 0, 25, 0);
    EXPECT_NEAR(lensRatio, 2.5, 1e-7);
    const auto [ovalArea, ovalRatio] = Record(CS_OVAL, 0, 1).CompleteDimensions(ovalA, kEffective, 0, 0, 10);
    EXPECT_NEAR(ovalRatio, 2.5, 1e-7);
    (void)lensArea;
    (void)ovalArea;
}

TEST(ShapeFormulas, RhombDimensionsAgreeBothWays)
{
    const SCSData d = Record(CS_RHOMB, 0, 1);
    const auto [A, ratio] = d.CompleteDimensions(0, kEffective, 0, 60, 30);
    ASSERT_GT(A, 0.0);
    EXPECT_DOUBLE_EQ(ratio, 2.0);
    // The width and the area found give back the height.
    const auto [A2, ratio2] = d.CompleteDimensions(A, kEffective, 0, 60, 0);
    EXPECT_NEAR(60 / ratio2, 30, 1e-5);
    const auto [A3, ratio3] = d.CompleteDimensions(A, kEffective, 0, 0, 30);
    EXPECT_NEAR(ratio3 * 30, 60, 1e-5);
    (void)A2;
    (void)A3;
}

TEST(ShapeFormulas, RhombAreaIterationEndsOnValuesThatNeverSettle)
{
    // A fill factor above 1 makes every radius NaN: the iteration once ran forever.
    const SCSData d = Record(CS_RHOMB, 0, 1);
    const auto [A, ratio] = d.CompleteDimensions(0, 1.5, 0, 60, 30);
    EXPECT_EQ(A, 0.0);
    EXPECT_EQ(ratio, 1.0);
}

TEST(ShapeFormulas, BisectionsEndOnNaN)
{
    const double nan = std::nan("");
    const SCSData d;
    EXPECT_TRUE(std::isnan(d.SquareSize(nan, kEffective, true)));
    EXPECT_TRUE(std::isnan(OvalSmallerSize(20, nan)));
    EXPECT_TRUE(std::isnan(LensLargerSize(nan, 100)));
}

TEST(ShapeFormulas, BisectionStepsOfBracketsWithoutWidth)
{
    // A straight rhomb of ratio 0.5 or less brackets nothing: its width is
    // 0, negative or not a number, and the step count must still be sound.
    const struct {
        double width;
        int steps;
    } cases[] = {{1.0, 20},
                 {2e-6, 1},
                 {1e-6, 1},
                 {0.0, 1},
                 {-3.0, 1},
                 {std::numeric_limits<double>::quiet_NaN(), 1},
                 {-std::numeric_limits<double>::infinity(), 1},
                 {std::numeric_limits<double>::infinity(), kMaxBisectionSteps},
                 {1e300, 1017}};
    for (const auto& c : cases)
        EXPECT_EQ(BisectionSteps(c.width), c.steps) << c.width;
}
