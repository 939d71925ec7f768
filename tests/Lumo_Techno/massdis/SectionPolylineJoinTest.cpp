// Chaining the per-face polylines of a plane section into contours.

#include "Lumo_Techno/massdis/BrickMatrixFill.h"
#include "Lumo_Techno/massdis/SectionPolylineJoin.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/surfaces/SectionParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

// Section points lie in the plane x = 0: y across, z up.
CVertexArray Polyline(std::initializer_list<std::pair<double, double>> pts)
{
    CVertexArray line;
    for (const auto& [y, z] : pts)
        line.Add(CVertex(0, y, z));
    return line;
}

// A rectangle [y0, y1] x [0, 2] cut into its four sides, as the faces of a
// bar give them; the top side stops `gap` short of the right side, as a face
// border drawn with chords does.
std::vector<CVertexArray> BarPolylines(double y0, double y1, double gap)
{
    return {Polyline({{y0, 0}, {y1, 0}}), Polyline({{y1, 0}, {y1, 2}}), Polyline({{y1 - gap, 2}, {y0, 2}}),
            Polyline({{y0, 2}, {y0, 0}})};
}

double AreaInYZ(const CVertexArray& row)
{
    double twice = 0;
    const std::vector<CVertex>& p = row.Points();
    for (std::size_t k = 0; k + 1 < p.size(); ++k)
        twice += p[k].y * p[k + 1].z - p[k + 1].y * p[k].z;
    return twice / 2;
}

double EnvelopeArea(const CVertexMatrix& section)
{
    SectionParams columns;
    columns.planeCount = 1000;
    columns.cutDirection = CVektor(0, 1, 0);
    columns.upDirection = CVektor(0, 0, 1);
    columns.rangeStart = -1;
    columns.rangeEnd = 4;
    std::vector<std::pair<double, double>> out;
    if (ComputeSliceContour(&section, columns, out) < 0)
        return 0.0;
    double area = 0;
    for (const auto& [lower, upper] : out)
        area += (upper - lower) * (columns.rangeEnd - columns.rangeStart) / columns.planeCount;
    return area;
}

// The join as a plain search of all pairs of ends for every step: the
// closest pair first, ties to the first in the order rows ascending, a
// row's own ends before its pairs with later rows, pairings back-front,
// back-back, front-back, front-front.
void JoinBySearchingAllPairs(CVertexMatrix& polylines, double tolerance)
{
    std::vector<CVertexArray> open, closed;
    for (CVertexArray& row : polylines.Rows()) {
        if (row.IsEmpty())
            continue;
        const std::vector<CVertex>& p = row.Points();
        (p.size() >= 3 && p.front() == p.back() ? closed : open).push_back(row);
    }
    for (;;) {
        std::size_t bi = 0, bj = 0;
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < open.size(); ++i) {
            const std::vector<CVertex>& a = open[i].Points();
            if (a.size() >= 3 && SquaredDistance(a.front(), a.back()) < best) {
                best = SquaredDistance(a.front(), a.back());
                bi = bj = i;
            }
            for (std::size_t j = i + 1; j < open.size(); ++j) {
                const std::vector<CVertex>& b = open[j].Points();
                for (const double d : {SquaredDistance(a.back(), b.front()), SquaredDistance(a.back(), b.back()),
                                       SquaredDistance(a.front(), b.back()), SquaredDistance(a.front(), b.front())})
                    if (d < best) {
                        best = d;
                        bi = i;
                        bj = j;
                    }
            }
        }
        if (!(best <= tolerance * tolerance))
            break;
        if (bi == bj) {
            if (best > 0.0)
                open[bi].Add(open[bi].Points().front());
            closed.push_back(open[bi]);
            open.erase(open.begin() + std::ptrdiff_t(bi));
            continue;
        }
        std::unique_ptr<CVertexArray> joined(open[bi].JoinAtNearestEnds(open[bj], tolerance));
        if (!joined)
            break;
        open[bi] = *joined;
        open.erase(open.begin() + std::ptrdiff_t(bj));
    }
    polylines.Rows() = closed;
    polylines.Rows().insert(polylines.Rows().end(), open.begin(), open.end());
}

} // namespace

TEST(SectionPolylineJoin, JoinsAsASearchOfAllPairsWould)
{
    // Pieces with ends on a coarse grid, so that many pairs of ends lie at
    // the same distance and the order of the search decides.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> coordinate(0, 6), length(2, 4), count(1, 70);
    for (int sample = 0; sample < 200; ++sample) {
        CVertexMatrix section;
        const int rows = count(random);
        for (int r = 0; r < rows; ++r) {
            CVertexArray row;
            const int n = length(random);
            for (int k = 0; k < n; ++k)
                row.Add(CVertex(0, coordinate(random), 0.5 * coordinate(random)));
            section.Add(row);
        }
        CVertexMatrix expected = section;
        JoinSectionPolylines(section, 1.2);
        JoinBySearchingAllPairs(expected, 1.2);
        ASSERT_EQ(section.GetSize(), expected.GetSize()) << sample;
        for (int r = 0; r < section.GetSize(); ++r)
            ASSERT_EQ(section[r].Points(), expected[r].Points()) << sample << " row " << r;
    }
}

TEST(SectionPolylineJoin, EachContourClosesOnItselfBeforeItReachesItsNeighbour)
{
    // Two bars 0.3 apart, each with a gap of 0.01 at the top: joined with a
    // tolerance wider than the space between them, every bar must still close
    // on itself, so that its top is whole in the envelope.
    const double gap = 0.01;
    for (const bool reversed : {false, true}) {
        CVertexMatrix section;
        std::vector<CVertexArray> polylines = BarPolylines(0, 1, gap);
        for (const CVertexArray& p : BarPolylines(1.3, 2.3, gap))
            polylines.push_back(p);
        if (reversed)
            std::reverse(polylines.begin(), polylines.end());
        for (const CVertexArray& p : polylines)
            section.Add(p);
        JoinSectionPolylines(section, 0.5);
        ASSERT_EQ(section.GetSize(), 2) << reversed;
        for (const CVertexArray& row : section) {
            EXPECT_EQ(row.Points().front(), row.Points().back());
            EXPECT_NEAR(std::abs(AreaInYZ(row)), 2.0, 1e-12); // closed along the top
        }
        EXPECT_NEAR(EnvelopeArea(section), 4.0, 1e-9) << reversed;
    }
}

TEST(SectionPolylineJoin, KeepsClosedRowsAndStopsAtTheTolerance)
{
    CVertexMatrix section;
    section.Add(Polyline({{0, 0}, {1, 0}, {1, 1}, {0, 0}}));      // closed already
    section.Add(Polyline({{5, 0}, {6, 0}}));                      // too far from the rest
    section.Add(Polyline({{2, 0}, {3, 0}}));
    section.Add(Polyline({{3.001, 0}, {3, 1}}));
    section.Add(CVertexArray());
    JoinSectionPolylines(section, 0.01);
    ASSERT_EQ(section.GetSize(), 3);
    EXPECT_EQ(section[0].GetSize(), 4);
    int joined = 0;
    for (const CVertexArray& row : section)
        joined += row.GetSize() == 3 ? 1 : 0;
    EXPECT_EQ(joined, 1); // the two polylines, not closed: a three-point path
}
