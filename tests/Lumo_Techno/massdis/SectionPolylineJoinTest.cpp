// Chaining the per-face polylines of a plane section into contours.

#include "Lumo_Techno/massdis/BrickMatrixFill.h"
#include "Lumo_Techno/massdis/SectionPolylineJoin.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/surfaces/SectionParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

} // namespace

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
