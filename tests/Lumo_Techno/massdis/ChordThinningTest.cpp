// Thinning dense polylines along chords.

#include "Lumo_Techno/massdis/ChordThinning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<double, double>>;

std::vector<std::size_t> Thinned(const Points& pts, double tolerance, bool* finite = nullptr)
{
    std::vector<std::size_t> kept;
    const bool ok = ThinAlongChords(
        pts.size(), tolerance, [&pts](std::size_t i) { return pts[i]; },
        [&kept](std::size_t i) { kept.push_back(i); });
    if (finite)
        *finite = ok;
    return kept;
}

// Every point left out lies within the tolerance of its chord's line along
// x and along y (measured on the line through the chord, as an envelope
// across either axis reads it), and between the chord's ends along it.
void ExpectWithinChords(const Points& pts, const std::vector<std::size_t>& kept, double tolerance)
{
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.front(), 0u);
    EXPECT_EQ(kept.back(), pts.size() - 1);
    for (std::size_t c = 0; c + 1 < kept.size(); ++c) {
        ASSERT_LT(kept[c], kept[c + 1]);
        const auto [ax, ay] = pts[kept[c]];
        const auto [bx, by] = pts[kept[c + 1]];
        const double vx = bx - ax, vy = by - ay;
        for (std::size_t m = kept[c] + 1; m < kept[c + 1]; ++m) {
            const auto [px, py] = pts[m];
            const double cross = vx * (py - ay) - vy * (px - ax);
            const double along = vx * (px - ax) + vy * (py - ay);
            // |cross| / |vx| is the distance along y, |cross| / |vy| along x.
            EXPECT_LE(std::fabs(cross), tolerance * std::fabs(vx) * (1 + 1e-12)) << "point " << m;
            EXPECT_LE(std::fabs(cross), tolerance * std::fabs(vy) * (1 + 1e-12)) << "point " << m;
            EXPECT_GE(along, 0.0) << "point " << m;
            EXPECT_LE(along, vx * vx + vy * vy) << "point " << m;
            // Nearer still to the chord itself (a chord of no length
            // stands for its one point alone).
            const double vv = vx * vx + vy * vy;
            const double s = vv > 0.0 ? std::clamp(along / vv, 0.0, 1.0) : 0.0;
            EXPECT_LE(std::hypot(px - ax - s * vx, py - ay - s * vy), tolerance * (1 + 1e-9))
                << "point " << m;
        }
    }
}

Points Circle(double r, int n)
{
    Points pts;
    for (int k = 0; k <= n; ++k) {
        const double a = 2 * M_PI * (k % n) / n;
        pts.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return pts;
}

TEST(ChordThinning, LeftOutPointsLieWithinTheToleranceOfTheirChords)
{
    struct SCase {
        std::string name;
        Points pts;
        double tolerance;
        std::size_t atMostKept; // chords grow from try to try, so a line keeps a few
    };
    Points line, wave, spike, square;
    for (int k = 0; k <= 1000; ++k)
        line.emplace_back(0.3 * k, 0.1 * k);
    for (int k = 0; k <= 4000; ++k)
        wave.emplace_back(0.01 * k, std::sin(0.01 * k) + 1e-4 * ((k * 7919) % 13 - 6));
    for (int k = 0; k <= 200; ++k)
        spike.emplace_back(k, k == 117 ? 5.0 : 0.0);
    const double corners[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < 500; ++i) {
            const double t = i / 500.0;
            square.emplace_back(corners[s][0] + (corners[s + 1][0] - corners[s][0]) * t,
                                corners[s][1] + (corners[s + 1][1] - corners[s][1]) * t);
        }
    square.emplace_back(0, 0);
    // Two loops through one point: the first (a small diamond) closes
    // where the chord that grows from that point first ends.
    Points figureEight = {{60, 0}, {61, -0.5}, {62, -1}, {63, -0.5}, {64, 0}, {63, 0.5}, {62, 1}, {61, 0.5}};
    for (const auto& p : Circle(60, 20000))
        figureEight.push_back(p);
    const SCase cases[] = {
        {"dense circle", Circle(120, 40000), 2.4e-5, 40000 / 2},
        {"figure eight", figureEight, 1e-5, 20000},
        {"coarse circle", Circle(10, 64), 1e-6, 65},
        {"straight line", line, 1e-9, 20},
        {"wave with noise", wave, 1e-3, 4001},
        {"spike", spike, 1e-3, 25},
        {"square sides", square, 1e-9, 200},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool finite = false;
        const std::vector<std::size_t> kept = Thinned(c.pts, c.tolerance, &finite);
        EXPECT_TRUE(finite);
        ExpectWithinChords(c.pts, kept, c.tolerance);
        EXPECT_LE(kept.size(), c.atMostKept);
    }
    // The spike's point stays, and so do the square's corners.
    const std::vector<std::size_t> spikeKept = Thinned(spike, 1e-3);
    EXPECT_NE(std::find(spikeKept.begin(), spikeKept.end(), 117u), spikeKept.end());
    const std::vector<std::size_t> squareKept = Thinned(square, 1e-9);
    for (const std::size_t corner : {500u, 1000u, 1500u})
        EXPECT_NE(std::find(squareKept.begin(), squareKept.end(), corner), squareKept.end()) << corner;
}

// A point that is not finite cannot be stood for by a chord: the thinning
// says so, and the caller builds the polyline as it is.
TEST(ChordThinning, PointsThatAreNotFiniteStopIt)
{
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        Points pts = Circle(10, 1000);
        pts[400].second = bad;
        bool finite = true;
        Thinned(pts, 1e-4, &finite);
        EXPECT_FALSE(finite);
    }
    bool finite = false;
    EXPECT_TRUE(Thinned({}, 1e-4, &finite).empty());
    EXPECT_TRUE(finite);
    EXPECT_EQ(Thinned({{1, 2}}, 1e-4), std::vector<std::size_t>{0});
}

// Coordinates whose products overflow or underflow: every point off the
// chord from the first to the last stays, however large or small the part.
TEST(ChordThinning, PointsOfPartsOfExtremeSizeStay)
{
    for (const double scale : {1e160, 1e300, 1e-170, 1e-300}) {
        SCOPED_TRACE(scale);
        const Points corner = {{0, 0}, {2 * scale, 0}, {2 * scale, 2 * scale}};
        const Points bend = {{0, 0}, {scale, 0.5 * scale}, {2 * scale, 2 * scale}};
        for (const Points* pts : {&corner, &bend})
            EXPECT_EQ(Thinned(*pts, 1e-7 * scale), (std::vector<std::size_t>{0, 1, 2}));
    }
}

} // namespace
