// The brick matrix: axes chosen from the profile, column means of one
// section, and matrices of closed bodies whose sections are known exactly.

#include "Lumo_Basic/log/Output.h"
#include "Lumo_Techno/massdis/BrickMatrixFill.h"
#include "Lumo_Techno/massdis/CMassDisException.h"
#include "Lumo_Techno/massdis/SSliceEnvelope.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/surfaces/SectionParams.h"
#include "tests/Lumo_Techno/massdis/MassDisBodies.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace massdis_test;

// Collects the project-channel lines for a scope.
class OutputCapture {
public:
    OutputCapture() : m_old(GetOutputCallback())
    {
        Lines().clear();
        SetOutputCallback(&Collect);
    }
    ~OutputCapture() { SetOutputCallback(m_old); }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }

private:
    static void Collect(OutputChannel channel, const std::string& text)
    {
        if (channel == OUTPUT_PROJECT)
            Lines().push_back(text);
    }
    OutputCallback m_old;
};

// A revolved mesh of `segments` facets round its axis, derived with `planes`.
struct SRevolvedMeshCase {
    const char* name;
    std::vector<std::pair<double, double>> profile;
    int segments;
    unsigned planes;
};

// A shaft of three steps (axial position, radius).
const std::vector<std::pair<double, double>> kSteppedShaft = {{0, 0},     {0, 80},   {300, 80}, {300, 120},
                                                              {500, 120}, {500, 60}, {900, 60}, {900, 0}};

TEST(BrickMatrix, AxesFollowTheProfile)
{
    struct SCase {
        int scheme;
        bool autoDirection;
        int main, forge;
        CVertex extents;
        SBrickAxes expected;
    };
    const CVertex box(100, 20, 10);
    const CVertex tall(10, 20, 100);
    const SCase cases[] = {
        {1, false, 1, 3, box, {1, 3, 2}},
        {1, false, 1, 1, box, {1, 2, 3}},  // forge along main moves on to the next axis
        {1, true, 3, 1, box, {1, 2, 3}},   // automatic: longest extent, then the next axis
        {1, true, 1, 3, tall, {3, 1, 2}},
        {4, true, 2, 2, tall, {1, 3, 2}},  // rotation: always X and Z
        {4, false, 2, 1, tall, {2, 1, 3}},
        {4, false, 2, 2, tall, {2, 3, 1}}, // no third axis otherwise
        {2, false, 1, 3, tall, {2, 3, 1}}, // spine: forge along the longest extent
        {3, false, 1, 1, box, {2, 1, 3}},
        {1, false, 0, 9, box, {1, 3, 2}},  // damaged directions fall back to X and Z
    };
    for (const SCase& c : cases) {
        const SBrickAxes a = ChooseBrickAxes(c.scheme, c.autoDirection, c.main, c.forge, c.extents);
        EXPECT_EQ(a.main, c.expected.main) << c.scheme << " " << c.main << " " << c.forge;
        EXPECT_EQ(a.height, c.expected.height) << c.scheme << " " << c.main << " " << c.forge;
        EXPECT_EQ(a.third, c.expected.third) << c.scheme << " " << c.main << " " << c.forge;
    }
}

TEST(BrickMatrix, SliceContourGivesColumnMeans)
{
    // 10 columns of width 1 along y over [0, 10]; the section is a rectangle
    // over y 2.5 .. 7.25, z 1 .. 3 (height along z).
    const SectionParams columns = MakeBrickSet(BoundingBox(0, 1, 0, 10, 0, 5), 2, 3, 10);
    CVertexMatrix section;
    section.Add(CVertexArray({{0.5, 2.5, 1}, {0.5, 7.25, 1}, {0.5, 7.25, 3}, {0.5, 2.5, 3}, {0.5, 2.5, 1}}));
    std::vector<std::pair<double, double>> out;
    ASSERT_EQ(ComputeSliceContour(&section, columns, out), 2);
    ASSERT_EQ(out.size(), 6u); // the partly covered last column counts too
    const double cover[6] = {0.5, 1, 1, 1, 1, 0.25};
    double area = 0;
    for (std::size_t k = 0; k < out.size(); ++k) {
        EXPECT_NEAR(out[k].first, 1.0 * cover[k], 1e-12) << k;
        EXPECT_NEAR(out[k].second, 3.0 * cover[k], 1e-12) << k;
        area += out[k].second - out[k].first;
    }
    EXPECT_NEAR(area, 2.0 * 4.75, 1e-12);

    // Upper half only: the lower bound is the line z = 0.
    ASSERT_EQ(ComputeSliceContour(&section, columns, out, 3), 2);
    EXPECT_NEAR(out[1].first, 0.0, 1e-12);
    EXPECT_NEAR(out[1].second, 3.0, 1e-12);

    EXPECT_EQ(ComputeSliceContour(nullptr, columns, out), -1);
    // A flat piece encloses nothing.
    const CVertexMatrix flat{CVertexArray({{0, 1, 2}, {0, 5, 2}})};
    ASSERT_EQ(ComputeSliceContour(&flat, columns, out), 1);
    for (const auto& [lower, upper] : out)
        EXPECT_EQ(lower, upper);
}

// A half model keeps the side of the section it holds: an envelope on the
// other side is cut off at 0 (the half's boundary), the side not modelled
// has the bound 0.
TEST(BrickMatrix, SliceContourOfAHalfKeepsItsSide)
{
    const SectionParams columns = MakeBrickSet(BoundingBox(0, 1, 0, 10, 0, 5), 2, 3, 10);
    struct SCase {
        int symmetry;
        double z0, z1;     // the rectangle over y 2 .. 7
        double lower, upper; // means of a column it covers
    };
    const SCase cases[] = {
        {3, -3, -1, 0, 0},  // upper half, section wholly below
        {3, -1, 3, 0, 3},
        {12, 1, 3, 0, 0},   // lower half, section wholly above
        {12, -1, 3, -1, 0},
        {15, -3, -1, -3, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.symmetry << " " << c.z0 << " " << c.z1);
        CVertexMatrix section;
        section.Add(CVertexArray({{0.5, 2, c.z0}, {0.5, 7, c.z0}, {0.5, 7, c.z1}, {0.5, 2, c.z1}, {0.5, 2, c.z0}}));
        std::vector<std::pair<double, double>> out;
        ASSERT_EQ(ComputeSliceContour(&section, columns, out, c.symmetry), 2);
        ASSERT_EQ(out.size(), 5u);
        for (const auto& [lower, upper] : out) {
            EXPECT_NEAR(lower, c.lower, 1e-12);
            EXPECT_NEAR(upper, c.upper, 1e-12);
        }
    }
}

// Integral of an x-ascending polyline over [a, b] (0 outside its extent).
double IntegralOver(const CVertexArray& line, double a, double b)
{
    double sum = 0;
    for (int i = 1; i < line.GetSize(); ++i) {
        const CVertex& p = line[i - 1];
        const CVertex& q = line[i];
        const double from = std::max(a, p.x), to = std::min(b, q.x);
        if (!(from < to))
            continue;
        const auto y = [&](double x) { return p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x); };
        sum += 0.5 * (to - from) * (y(from) + y(to));
    }
    return sum;
}

// The means are those of the envelopes cleaned of points closer than 1e-6
// to the line through their neighbours: a point 0.4e-6 off a straight edge
// is dropped, one 3e-6 off is kept, and either choice moves a mean by far
// more than rounding does.
TEST(BrickMatrix, SliceContourMeansOfTheCleanedEnvelopes)
{
    const SectionParams columns = MakeBrickSet(BoundingBox(0, 1, 0, 10, 0, 5), 2, 3, 10);
    const auto polygon = [](std::initializer_list<std::pair<double, double>> yz) {
        CVertexArray row;
        for (const auto& [y, z] : yz)
            row.Add(CVertex(0.5, y, z));
        row.Add(row[0]);
        return row;
    };
    struct SCase {
        const char* name;
        CVertexArray section;
    };
    const SCase cases[] = {
        {"edges nearly straight",
         polygon({{1, 0.5}, {3, 0.5 - 0.7e-6}, {5, 0.5 + 2e-6}, {9, 0.5}, {9, 2}, {7, 2 - 0.9e-6}, {5, 2 + 3e-6},
                  {3, 2 + 0.4e-6}, {1, 2}})},
        {"steps with points on their risers",
         polygon({{0.5, 1}, {2.5, 1}, {2.5, 1.5}, {2.5, 3}, {6, 3}, {6, 2.5 + 0.5e-6}, {6, 2}, {8.25, 2}, {8.25, 1},
                  {8.25, 0.2}, {4, 0.2 + 0.2e-6}, {0.5, 0.2}})},
        {"a straight run ending in its last point", polygon({{2, 1}, {4, 1 + 0.1e-6}, {6, 1}, {6, 3}, {2, 3}})},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CVertexMatrix section;
        section.Add(c.section);
        std::vector<std::pair<double, double>> out;
        const int first = ComputeSliceContour(&section, columns, out);
        ASSERT_GE(first, 0);

        SSliceEnvelope envelope;
        envelope.BuildProjected(section, kAxisPosY, kAxisPosZ);
        envelope.Run();
        CVertexArray lower = envelope.lowerEnvelope, upper = envelope.upperEnvelope;
        for (CVertexArray* line : {&lower, &upper}) {
            line->RemoveClosePoints(1e-6);
            line->RemoveCollinear(1e-6);
        }
        const double a = 1.0;
        for (std::size_t k = 0; k < out.size(); ++k) {
            const double left = columns.rangeStart + double(first + int(k)) * a;
            EXPECT_NEAR(out[k].first, IntegralOver(lower, left, left + a) / a, 1e-12) << "column " << first + int(k);
            EXPECT_NEAR(out[k].second, IntegralOver(upper, left, left + a) / a, 1e-12) << "column " << first + int(k);
        }
    }
}

// A one-row section's points on the diagonals of flat quads (between two
// points of its row, on the line through them) are left out of its
// envelopes, which then differ from those of all its points only where
// the envelopes' filters (points within 0.001 of the last one, points
// within 1e-6 of the line from the last one kept) decide otherwise: the
// section's column means move by less than 1e-6 of its area, on round
// sections whose edges are as long as the filters' distances and curved
// as little as their tolerance (an empty second row keeps every point).
// A point within 0.001 of a neighbour stays (next to a corner it would
// take the corner's place in the envelope's polyline).
TEST(BrickMatrix, PointsOnQuadDiagonalsLeftOutMoveMeansWithin1e6OfTheArea)
{
    struct SMoved {
        double area = 0.0, moved = 0.0;
        int leftOut = 0;
    };
    // The row closed through its first point, in the plane x = 0.5.
    const auto compare = [](const CVertexArray& row, double r) {
        const SectionParams columns = MakeBrickSet(BoundingBox(0, 1, -r, r, -r, r), 2, 3, 256);
        const CVertexMatrix section{row};
        const CVertexMatrix everyPoint{row, CVertexArray()};
        std::vector<std::pair<double, double>> without, with;
        SMoved m;
        const int first = ComputeSliceContour(&section, columns, without);
        EXPECT_EQ(first, ComputeSliceContour(&everyPoint, columns, with));
        EXPECT_EQ(without.size(), with.size());
        if (without.size() != with.size())
            return m;
        const double width = (columns.rangeEnd - columns.rangeStart) / columns.planeCount;
        for (std::size_t k = 0; k < with.size(); ++k) {
            m.area += (with[k].second - with[k].first) * width;
            m.moved += (std::fabs(without[k].first - with[k].first) + std::fabs(without[k].second - with[k].second)) *
                       width;
        }
        // Before a Run the points are those built.
        SSliceEnvelope envelope;
        envelope.BuildProjected(section, kAxisPosY, kAxisPosZ);
        m.leftOut = row.GetSize() - envelope.Vertices().GetSize();
        return m;
    };
    struct SCase {
        double radius;
        int segments;
    };
    // Edges 0.6, 0.006, 0.003 and 0.0015 long; sagittas from 1e-3 to 1e-7.
    const SCase cases[] = {{80, 840}, {5, 5236}, {1, 2094}, {0.5, 2094}, {0.25, 1047}};
    double largestShare = 0.0;
    int leftOut = 0;
    for (const SCase& c : cases)
        for (double t : {0.5, 0.31, 0.93}) {
            SCOPED_TRACE(testing::Message() << "radius " << c.radius << " segments " << c.segments << " t " << t);
            const double r = c.radius;
            CVertexArray row;
            const auto at = [&](int k) {
                const double a = 2.0 * M_PI * (k % c.segments) / c.segments;
                return CVertex(0.5, r * std::cos(a), r * std::sin(a));
            };
            for (int k = 0; k < c.segments; ++k) {
                row.Add(at(k));
                row.Add(at(k) + (at(k + 1) - at(k)) * t);
            }
            row.Add(at(0));
            const SMoved m = compare(row, r);
            EXPECT_NEAR(m.area, PolygonArea(r, c.segments), 1e-5 * m.area);
            EXPECT_LT(m.moved, 1e-6 * m.area);
            // Edges of 0.0015 put every point on them within 0.001 of an end.
            if (c.radius == 0.25) {
                EXPECT_EQ(m.leftOut, 0);
            }
            leftOut += m.leftOut;
            largestShare = std::max(largestShare, m.moved / m.area);
        }
    EXPECT_GT(leftOut, 10000);
    RecordProperty("largest_share_moved", testing::PrintToString(largestShare));

    // A square of side 8 with a point on each edge 0.0005 from the corner
    // it runs to: every point stays, the means are those of all points.
    CVertexArray square;
    const double corners[5][2] = {{-4, -4}, {4, -4}, {4, 4}, {-4, 4}, {-4, -4}};
    for (int k = 0; k < 4; ++k) {
        const CVertex a(0.5, corners[k][0], corners[k][1]), b(0.5, corners[k + 1][0], corners[k + 1][1]);
        square.Add(a);
        square.Add(b + (a - b) * (0.0005 / 8));
    }
    square.Add(square[0]);
    const SMoved m = compare(square, 5);
    EXPECT_EQ(m.leftOut, 0);
    EXPECT_EQ(m.moved, 0.0);
}

struct SBody {
    const char* name;
    std::function<void(CGroupArray&)> build;
    std::function<double(double)> area; // exact section area at x
    double x0, x1;                      // extent along x
    std::vector<double> jumps;          // x of steps in the area
    int symmetry = 15;
};

std::vector<SBody> Bodies()
{
    using Profile = std::vector<std::pair<double, double>>;
    // Sections are traced to within 0.1 mm, so the radii are large enough
    // for that to stay well below the tolerance of the areas.
    const Profile cylinder = {{0, 0}, {0, 150}, {600, 150}, {600, 0}};
    const Profile frustum = {{0, 0}, {0, 240}, {480, 120}, {480, 0}};
    const Profile shaft = {{0, 0}, {0, 160}, {300, 160}, {300, 240}, {500, 240}, {500, 120}, {900, 120}, {900, 0}};
    const auto revolved = [](Profile p, bool half = false) {
        return [p, half](CGroupArray& g) { g.Add(RevolvedBody(p, half)); };
    };
    const auto area = [](Profile p, bool half = false) {
        return [p, half](double x) { return RevolvedArea(p, x, half); };
    };
    return {
        {"box", [](CGroupArray& g) { AddBox(g, CVertex(0, -10, -5), CVertex(100, 10, 5)); },
         [](double) { return 200.0; }, 0, 100, {}},
        {"cylinder", revolved(cylinder), area(cylinder), 0, 600, {}},
        {"frustum", revolved(frustum), area(frustum), 0, 480, {}},
        {"stepped shaft", revolved(shaft), area(shaft), 0, 900, {300, 500}},
        {"half cylinder", revolved(cylinder, true), area(cylinder, true), 0, 600, {}, 3},
        // The same bodies as meshes: their sections are regular polygons.
        {"box mesh", [](CGroupArray& g) { g.Add(BoxMesh(CVertex(0, -10, -5), CVertex(100, 10, 5))); },
         [](double) { return 200.0; }, 0, 100, {}},
        {"cylinder mesh", [cylinder](CGroupArray& g) { g.Add(RevolvedMesh(cylinder, 720)); },
         [](double) { return PolygonArea(150, 720); }, 0, 600, {}},
        {"stepped shaft mesh", [shaft](CGroupArray& g) { g.Add(RevolvedMesh(shaft, 720)); },
         [](double x) {
             const double r = x < 300 ? 160 : x < 500 ? 240 : 120;
             return PolygonArea(r, 720);
         },
         0, 900, {300, 500}},
    };
}

TEST(BrickMatrix, SectionAreasAndVolumesOfClosedBodies)
{
    const unsigned n = 256;
    for (const SBody& body : Bodies()) {
        SCOPED_TRACE(body.name);
        ProfileScope profile;
        profile.Axes(false, 1, 3).Scheme(1).Symmetry(body.symmetry);
        CGroupArray part("part");
        body.build(part);
        SBrickMatrix m;
        GenBrickMatCPU(nullptr, m, part, {n});
        ASSERT_EQ(m.n, n);
        EXPECT_EQ(m.mainAxis, 1);
        EXPECT_EQ(m.heightAxis, 3);
        const double w = m.mainWidth;
        EXPECT_NEAR(w, (body.x1 - body.x0) / n, 1e-9);
        double volume = 0, exactVolume = 0;
        for (unsigned i = 0; i < n; ++i) {
            const double x = m.mainOrigin + (i + 0.5) * w;
            const double area = m.SectionArea(i);
            volume += area * w;
            // Exact volume by Simpson's rule over the cell.
            exactVolume += w / 6 * (body.area(x - w / 2) + 4 * body.area(x) + body.area(x + w / 2));
            bool nearJump = i < 2 || i + 2 >= n;
            for (double j : body.jumps)
                nearJump = nearJump || std::abs(x - j) < 2 * w;
            if (!nearJump) {
                EXPECT_NEAR(area, body.area(x), 1e-3 * body.area(x)) << "cell " << i;
            }
        }
        EXPECT_NEAR(volume, exactVolume, 3e-3 * exactVolume);
        m.Release();
        EXPECT_TRUE(m.bricks.empty());
    }
}

// Models of a half or a quarter of a bar along x, the mask naming the
// quadrants of the cross section (y across, z up) they hold. Both passes
// must measure the modelled part of the section wherever the bar lies
// along x: the second pass sees the section across y, where x is the
// position along the part, not a side of the section.
TEST(BrickMatrix, HalfAndQuarterModelsKeepTheirSectionAlongTheWholePart)
{
    struct SCase {
        int symmetry;
        CVertex lo, hi;
    };
    const SCase cases[] = {
        {3, {-50, -10, 0}, {50, 10, 5}},  // upper half
        {12, {0, -10, -5}, {100, 10, 0}}, // lower half
        {1, {0, -10, 0}, {100, 0, 5}},    // upper left quarter, bar at positive x
        {2, {-100, 0, 0}, {0, 10, 5}},    // upper right quarter, bar at negative x
        {4, {-50, 0, -5}, {50, 10, 0}},   // lower right quarter, bar across x = 0
        {8, {20, -10, -5}, {120, 0, 0}},  // lower left quarter
    };
    const unsigned n = 64;
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "symmetry " << c.symmetry);
        ProfileScope profile;
        profile.Axes(false, 1, 3).Scheme(1).Symmetry(c.symmetry);
        CGroupArray part("part");
        AddBox(part, c.lo, c.hi);
        const double area = (c.hi.y - c.lo.y) * (c.hi.z - c.lo.z);
        SBrickMatrix m;
        GenBrickMatCPU(nullptr, m, part, {n});
        for (unsigned i : {1u, n / 2, n - 2})
            EXPECT_NEAR(m.SectionArea(i), area, 1e-3 * area) << "cell " << i;
        m.Release();
    }
}

// A U-shaped prism along x (base y 0..3, arms y 3..10 at z 0..3 and 7..10):
// lines along y measure its sections exactly, lines along z bridge the gap
// between the arms, so the automatic choice takes y as height axis; turned
// by 90 degrees about x the part opens along z and z wins.
TEST(BrickMatrix, AutomaticHeightAxisFollowsTheOpening)
{
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "opening along z" : "opening along y");
        CGroupArray part("U");
        AddBox(part, CVertex(0, 0, 0), CVertex(100, 3, 10));
        AddBox(part, CVertex(0, 3, 0), CVertex(100, 10, 3));
        AddBox(part, CVertex(0, 3, 7), CVertex(100, 10, 10));
        if (turned) {
            CTransform turn;
            turn.RotateAboutAxis(CVektor(1, 0, 0), std::numbers::pi / 2);
            part.Transform(turn);
        }
        ProfileScope profile;
        profile.Axes(true).Scheme(1).Symmetry(15);
        SBrickMatrix m;
        GenBrickMatCPU(nullptr, m, part, {512});
        EXPECT_EQ(m.mainAxis, 1);
        EXPECT_EQ(m.heightAxis, turned ? 3 : 2);
        // Section: 3 x 10 base plus two arms of 7 x 3.
        EXPECT_NEAR(m.SectionArea(256), 72.0, 0.072);
    }
}

// A tube along x without its ends, derived across it (along y): the
// sections across y are two lines along x, which show nothing across z
// but bound the material along x, so the height axis must not be x,
// whose envelopes are empty, however small their volume. Both ways of
// deriving give the rectangles of the tube's length by the chord.
TEST(BrickMatrix, HeightAxisWithoutMaterialIsNotChosen)
{
    CGroupArray part("tube");
    part.Add(RevolvedBody({{0, 50}, {100, 50}}));
    ProfileScope profile;
    profile.Axes(true).Scheme(1).Symmetry(15);
    const unsigned n = 64;
    SBrickMatrix m;
    GenBrickMatCPU(nullptr, m, part, {n, kAxisPosY});
    const SAxialAreas axial = GenAxialAreasCPU(nullptr, part, {n, kAxisPosY});
    EXPECT_EQ(m.mainAxis, kAxisPosY);
    EXPECT_EQ(m.heightAxis, kAxisPosZ);
    EXPECT_EQ(axial.heightAxis, kAxisPosZ);
    ASSERT_EQ(axial.n, n);
    for (unsigned i = 0; i < n; ++i)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(axial.areas[i]), std::bit_cast<std::uint64_t>(m.SectionArea(i)))
            << "cell " << i;
    // The middle of the section is the circle's full width.
    const double centre = (0.0 - m.mainOrigin) / m.mainWidth;
    EXPECT_NEAR(m.SectionArea(unsigned(centre)), 100.0 * 100.0, 0.01 * 100.0 * 100.0);
    EXPECT_NEAR(m.Volume(), 100.0 * 50.0 * 50.0 * CubicCircleArea(), 0.01 * 100.0 * 50.0 * 50.0 * CubicCircleArea());
}

// The two envelope volumes of a round bar differ only by rounding, so
// which height axis it gets depends on the order in which the bricks'
// thicknesses are added up. The answers are those of the sum in brick
// order; a quicker sum in another order may only decide where it cannot
// come out the other way.
TEST(BrickMatrix, HeightAxisOfNearTiesFollowsTheSumInBrickOrder)
{
    struct SCase {
        int segments;
        unsigned planes;
        int height;
    };
    const SCase cases[] = {{720, 64, 3}, {1000, 64, 3}, {1440, 64, 2}, {1440, 128, 2}};
    const std::vector<std::pair<double, double>> round = {{0, 0}, {0, 40}, {200, 40}, {200, 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.segments << " segments, " << c.planes << " planes");
        CGroupArray part("bar");
        part.Add(RevolvedMesh(round, c.segments));
        ProfileScope profile;
        profile.Axes(true).Scheme(1).Symmetry(15);
        SBrickMatrix m;
        GenBrickMatCPU(nullptr, m, part, {c.planes});
        EXPECT_EQ(m.mainAxis, 1);
        EXPECT_EQ(m.heightAxis, c.height);
    }
}

TEST(BrickMatrix, GeometryWithoutVolumeIsRejected)
{
    ProfileScope profile;
    profile.Axes(true).Scheme(1);
    CGroupArray empty("empty");
    CGroupArray flat("flat");
    flat.Add(new CNurbsSurf(CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(0, 10, 0), CVertex(10, 10, 0), "face"));
    for (const CGroupArray* g : {&empty, &flat}) {
        OutputCapture output;
        SBrickMatrix m;
        try {
            GenBrickMatCPU(nullptr, m, *g, {64});
            ADD_FAILURE() << g->GetName() << " gave a matrix";
        } catch (const CMassDisException& e) {
            EXPECT_EQ(e.code, 1);
        }
        EXPECT_TRUE(m.bricks.empty());
        EXPECT_EQ(OutputCapture::Lines(), std::vector<std::string>{"Empty geometry for mass distribution: abort."});
    }
}

TEST(BrickMatrix, LargeBlockArraysConstructAndDestroyTheirElements)
{
    // The per-plane arrays of a derivation hold vectors: a large block
    // must construct them as any array does, through growth and release.
    static int alive = 0;
    struct SHolder {
        std::vector<int> values{1, 2, 3};
        SHolder() { ++alive; }
        SHolder(const SHolder& other) : values(other.values) { ++alive; }
        ~SHolder() { --alive; }
    };
    {
        std::vector<SHolder, SLargeBlockAllocator<SHolder>> planes(1000);
        EXPECT_EQ(alive, 1000);
        planes[999].values.push_back(4);
        planes.resize(3000);
        EXPECT_EQ(alive, 3000);
        EXPECT_EQ(planes[999].values, (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(planes[2999].values, (std::vector<int>{1, 2, 3}));
        std::vector<SHolder, SLargeBlockAllocator<SHolder>>().swap(planes);
        EXPECT_EQ(alive, 0);
    }
    EXPECT_EQ(alive, 0);
}

// A mesh's flat stretches that the planes cross at right angles (end faces'
// fans, steps' rings) and its flat quads crossed from side to side (the
// point on the diagonal) give only their chords' ends to the derivation.
// The points between lie on the straight chord and most of them leave the
// envelopes anyway; where they would have stayed (points closer than the
// envelopes' spacing, near a fan's centre, or a loop that started inside a
// fan) the section areas and the bricks' bounds move by rounding alone:
// within 1e-6 of the largest section area and of the largest brick bound,
// against the derivation from every point of the chords. Shafts of long
// facets (whose fans' chords hold most of a plane's points) and a bar,
// with planes coarse and fine enough to pass within 0.001 of a fan's
// centre at a chord's points' spacing, on both height axes; a shaft of
// fine facets, whose stretches each plane crosses in a few triangles (they
// are walked as before, their quads crossed as one); and the two meshes
// of real parts among the test files, with the planes of a derivation.
// What a derivation with `changed` options moves against the default one:
// the largest change of a section area and of a brick's bound, each as a
// share of the largest one, and the changes of all bounds summed as a share
// of all bounds summed, each expected within 1e-6. The axes follow the
// profile, or are fixed (main x, height z). A real part's walls may lie
// across a column, whose bounds then move by the wall's height times the
// wall's shift: there each bound is left to the sum (`eachBound` false).
struct SMovedShares {
    double area = 0.0, bound = 0.0, bounds = 0.0;
};

SMovedShares MovedByOptions(const CGroupArray& part, unsigned planes, const SBrickMatOptions& changed,
                            bool autoAxes = true, bool eachBound = true)
{
    ProfileScope profile;
    profile.Axes(autoAxes).Scheme(1).Symmetry(15);
    SBrickMatrix byDefault, other;
    GenBrickMatCPU(nullptr, byDefault, part, {planes});
    GenBrickMatCPU(nullptr, other, part, changed);
    SMovedShares moved;
    EXPECT_EQ(byDefault.n, other.n);
    EXPECT_EQ(byDefault.heightAxis, other.heightAxis);
    if (byDefault.n == other.n) {
        double largestArea = 0.0, areaMoved = 0.0;
        for (unsigned i = 0; i < other.n; ++i) {
            largestArea = std::max(largestArea, other.SectionArea(i));
            areaMoved = std::max(areaMoved, std::fabs(byDefault.SectionArea(i) - other.SectionArea(i)));
        }
        double largestBound = 0.0, boundMoved = 0.0, allBounds = 0.0, allMoved = 0.0;
        for (std::size_t k = 0; k < other.bricks.size(); ++k) {
            const SBrick& a = byDefault.bricks[k];
            const SBrick& b = other.bricks[k];
            largestBound = std::max({largestBound, std::fabs(b.lo), std::fabs(b.hi)});
            boundMoved = std::max({boundMoved, std::fabs(a.lo - b.lo), std::fabs(a.hi - b.hi)});
            allBounds += std::fabs(b.lo) + std::fabs(b.hi);
            allMoved += std::fabs(a.lo - b.lo) + std::fabs(a.hi - b.hi);
        }
        EXPECT_GT(largestArea, 0.0);
        moved = {areaMoved / largestArea, boundMoved / largestBound, allMoved / allBounds};
        EXPECT_LE(moved.area, 1e-6);
        EXPECT_LE(moved.bounds, 1e-6);
        if (eachBound)
            EXPECT_LE(moved.bound, 1e-6);
    }
    byDefault.Release();
    other.Release();
    return moved;
}

TEST(BrickMatrix, FlatChordEndsMoveAreasAndBricksWithin1e6)
{
    using SCase = SRevolvedMeshCase;
    const auto& shaft = kSteppedShaft;
    const std::vector<std::pair<double, double>> bar = {{0, 0}, {0, 40}, {200, 40}, {200, 0}};
    const SCase cases[] = {
        {"long-facet shaft", shaft, 3000, 512},
        {"long-facet shaft, many planes", shaft, 1200, 1024},
        {"fine shaft", SubdividedProfile(shaft, 2 * std::numbers::pi * 120 / 360), 360, 256},
        {"round bar", bar, 4000, 128},
    };
    double largestShare = 0.0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGroupArray part("part");
        part.Add(RevolvedMesh(c.profile, c.segments));
        SBrickMatOptions every{c.planes};
        every.flatChordEnds = false;
        const SMovedShares moved = MovedByOptions(part, c.planes, every);
        largestShare = std::max({largestShare, moved.area, moved.bound});
    }
    for (const char* file : {"/stl/TR12J_OCC.stl", "/stl/video_part.stl"}) {
        SCOPED_TRACE(file);
        std::unique_ptr<CTrirep> mesh = stltest::LoadStl(std::string(KESTROVA_TESTDATA) + file);
        ASSERT_NE(mesh, nullptr);
        CGroupArray part("part");
        part.Add(mesh.release());
        SBrickMatOptions every;
        every.flatChordEnds = false;
        const SMovedShares moved = MovedByOptions(part, every.count, every, true, false);
        largestShare = std::max({largestShare, moved.area, moved.bounds});
    }
    RecordProperty("largest_share_moved", testing::PrintToString(largestShare));
}

// A plane across a mesh whose facets run the length of the part cuts far
// more points than its columns read (thousands of facets round, each with
// a point on its diagonal): such sections are thinned, within a
// ten-millionth of the column range. Areas and brick bounds move, by far
// less than 1e-6 of the largest; sections of a few points a column (a
// fine mesh, a long-facet mesh cut by many planes) do not move at all.
// The height axis is fixed: a round part's two height axes tie, and what
// thinning moves may tip the tie either way (each follows the part).
TEST(BrickMatrix, ThinnedDenseSectionsMoveAreasAndBricksWithin1e6)
{
    struct SCase {
        SRevolvedMeshCase mesh;
        bool dense; // more than four section points a column
    };
    const auto& shaft = kSteppedShaft;
    const std::vector<std::pair<double, double>> bar = {{0, 0}, {0, 40}, {200, 40}, {200, 0}};
    const std::vector<std::pair<double, double>> cone = {{0, 0}, {0, 60}, {300, 20}, {300, 0}};
    const SCase cases[] = {
        {{"long-facet shaft", shaft, 3000, 512}, true},
        {{"round bar", bar, 4000, 128}, true},
        {{"cone", cone, 2500, 256}, true},
        {{"long-facet shaft, many planes", shaft, 1200, 1024}, false},
        {{"fine shaft", SubdividedProfile(shaft, 2 * std::numbers::pi * 120 / 360), 360, 256}, false},
    };
    double largestShare = 0.0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.mesh.name);
        CGroupArray part("part");
        part.Add(RevolvedMesh(c.mesh.profile, c.mesh.segments));
        SBrickMatOptions every{c.mesh.planes};
        every.thinDenseSections = false;
        const SMovedShares moved = MovedByOptions(part, c.mesh.planes, every, false);
        if (c.dense) {
            EXPECT_GT(moved.area + moved.bound, 0.0);
        } else {
            EXPECT_EQ(moved.area, 0.0);
            EXPECT_EQ(moved.bound, 0.0);
        }
        largestShare = std::max({largestShare, moved.area, moved.bound});
    }
    RecordProperty("largest_share_moved", testing::PrintToString(largestShare));
}

// The axial curve's areas read without the matrix are the matrix's, to the
// bit: with the height axis fixed or chosen (either layout winning, and a
// near tie decided by the sum in brick order), for whole, half and quarter
// models, meshes and surfaces; geometry without volume fails alike.

TEST(BrickMatrix, AxialAreasWithoutTheMatrixAreTheMatrixsToTheBit)
{
    struct SCase {
        std::string name;
        std::function<void(CGroupArray&)> build;
        bool autoDirection;
        int symmetry;
        unsigned planes;
    };
    const auto box = [](CVertex lo, CVertex hi) { return [=](CGroupArray& g) { AddBox(g, lo, hi); }; };
    const auto uPrism = [](bool turned) {
        return [turned](CGroupArray& part) {
            AddBox(part, CVertex(0, 0, 0), CVertex(100, 3, 10));
            AddBox(part, CVertex(0, 3, 0), CVertex(100, 10, 3));
            AddBox(part, CVertex(0, 3, 7), CVertex(100, 10, 10));
            if (turned) {
                CTransform turn;
                turn.RotateAboutAxis(CVektor(1, 0, 0), std::numbers::pi / 2);
                part.Transform(turn);
            }
        };
    };
    const auto bar = [](int segments) {
        return [segments](CGroupArray& g) {
            g.Add(RevolvedMesh({{0, 0}, {0, 40}, {200, 40}, {200, 0}}, segments));
        };
    };
    std::vector<SCase> cases = {
        {"U opening along y", uPrism(false), true, 15, 512},
        {"U opening along z", uPrism(true), true, 15, 512},
        {"U, height axis fixed", uPrism(true), false, 15, 200},
        {"round bar, near tie", bar(720), true, 15, 64},
        {"round bar, near tie, other axis", bar(1440), true, 15, 128},
        {"upper half", box({-50, -10, 0}, {50, 10, 5}), false, 3, 64},
        {"lower left quarter", box({20, -10, -5}, {120, 0, 0}), true, 8, 96},
    };
    for (const SBody& body : Bodies())
        cases.push_back({body.name, body.build, true, body.symmetry, 128});
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileScope profile;
        profile.Axes(c.autoDirection, 1, 3).Scheme(1).Symmetry(c.symmetry);
        CGroupArray part("part");
        c.build(part);
        SBrickMatrix m;
        GenBrickMatCPU(nullptr, m, part, {c.planes});
        const SAxialAreas areas = GenAxialAreasCPU(nullptr, part, {c.planes});
        EXPECT_EQ(areas.mainAxis, m.mainAxis);
        EXPECT_EQ(areas.heightAxis, m.heightAxis);
        EXPECT_EQ(areas.thirdAxis, m.thirdAxis);
        EXPECT_EQ(areas.mainOrigin, m.mainOrigin);
        EXPECT_EQ(areas.mainWidth, m.mainWidth);
        EXPECT_EQ(areas.thirdWidth, m.thirdWidth);
        ASSERT_EQ(areas.n, m.n);
        ASSERT_EQ(areas.areas.size(), std::size_t(m.n));
        int differing = 0;
        for (unsigned i = 0; i < m.n; ++i)
            differing += std::bit_cast<std::uint64_t>(areas.areas[i]) != std::bit_cast<std::uint64_t>(m.SectionArea(i));
        EXPECT_EQ(differing, 0);
        EXPECT_GT(areas.areas[m.n / 2], 0.0);
        m.Release();
    }

    ProfileScope profile;
    profile.Axes(true).Scheme(1);
    CGroupArray empty("empty");
    OutputCapture output;
    try {
        GenAxialAreasCPU(nullptr, empty, {64});
        ADD_FAILURE() << "an empty part gave areas";
    } catch (const CMassDisException& e) {
        EXPECT_EQ(e.code, 1);
    }
    EXPECT_EQ(OutputCapture::Lines(), std::vector<std::string>{"Empty geometry for mass distribution: abort."});
}

// Which thread takes which plane changes nothing (the matrix, the axial
// curve's areas): every plane is taken
// once, whatever the team (more threads than planes, stretches that do not
// divide evenly, threads that take over others' planes), and a plane
// traced after the one before on its thread (walk replayed, section taken
// over) gives what it gives traced afresh.
TEST(BrickMatrix, BricksAndAreasDoNotDependOnTheThreads)
{
    using SCase = SRevolvedMeshCase;
    const auto& shaft = kSteppedShaft;
    const SCase cases[] = {
        {"long-facet shaft", shaft, 2000, 256},
        {"fine shaft", SubdividedProfile(shaft, 2 * std::numbers::pi * 120 / 90), 90, 96},
        {"fewer planes than threads", shaft, 200, 5},
    };
    // The thread count goes back even when an assertion ends the test
    // early, so that later tests run on the count they expect.
    struct SThreadCountScope {
        int before = omp_get_max_threads();
        ~SThreadCountScope() { omp_set_num_threads(before); }
    } threadCount;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileScope profile;
        profile.Axes(true).Scheme(1).Symmetry(15);
        CGroupArray part("part");
        part.Add(RevolvedMesh(c.profile, c.segments));
        omp_set_num_threads(1);
        SBrickMatrix one;
        GenBrickMatCPU(nullptr, one, part, {c.planes});
        const SAxialAreas axialOne = GenAxialAreasCPU(nullptr, part, {c.planes});
        for (const int threads : {3, 8}) {
            SCOPED_TRACE(threads);
            omp_set_num_threads(threads);
            SBrickMatrix many;
            GenBrickMatCPU(nullptr, many, part, {c.planes});
            const SAxialAreas axialMany = GenAxialAreasCPU(nullptr, part, {c.planes});
            ASSERT_EQ(many.n, one.n);
            EXPECT_EQ(many.heightAxis, one.heightAxis);
            ASSERT_EQ(axialMany.areas.size(), axialOne.areas.size());
            int differing = 0;
            for (std::size_t i = 0; i < axialOne.areas.size(); ++i)
                differing += std::bit_cast<std::uint64_t>(axialMany.areas[i]) !=
                             std::bit_cast<std::uint64_t>(axialOne.areas[i]);
            for (unsigned i = 0; i < one.n; ++i)
                differing += std::bit_cast<std::uint64_t>(many.SectionArea(i)) !=
                             std::bit_cast<std::uint64_t>(one.SectionArea(i));
            for (std::size_t k = 0; k < one.bricks.size(); ++k)
                differing += std::bit_cast<std::uint64_t>(many.bricks[k].lo) !=
                                 std::bit_cast<std::uint64_t>(one.bricks[k].lo) ||
                             std::bit_cast<std::uint64_t>(many.bricks[k].hi) !=
                                 std::bit_cast<std::uint64_t>(one.bricks[k].hi);
            EXPECT_EQ(differing, 0);
            many.Release();
        }
        EXPECT_GT(one.SectionArea(one.n / 2), 0.0);
        one.Release();
    }
}

} // namespace
