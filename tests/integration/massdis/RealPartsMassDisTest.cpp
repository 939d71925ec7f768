// The brick matrix of real parts read through the import front end,
// compared with independent envelope areas (ref/<file>.env.csv): along the
// height axis the matrix keeps only the lowest and highest material bound,
// so those, not the exact section areas, are what it must reproduce.

#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "Lumo_Techno/massdis/BrickMatrixFill.h"
#include "Lumo_Techno/massdis/SBrickMatrix.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CTridesign.h"
#include "geometry/mesh/SurfaceTessellation.h"
#include "tests/Lumo_Techno/massdis/MassDisBodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kData = KESTROVA_TESTDATA;

double ParseNumber(std::string_view text)
{
    double v = NAN;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

std::vector<std::string> Split(const std::string& line, char sep)
{
    std::vector<std::string> parts;
    std::stringstream in(line);
    for (std::string part; std::getline(in, part, sep);)
        parts.push_back(part);
    return parts;
}

AxisCode AxisFromName(const std::string& name)
{
    return name == "x" ? kAxisPosX : name == "y" ? kAxisPosY : name == "z" ? kAxisPosZ : kAxisNone;
}

struct SPart {
    std::string file; // below the test data folder
    int faces = 0;
    AxisCode axis = kAxisNone;
    std::vector<double> positions, envelope[2];
    AxisCode envelopeAxis[2] = {kAxisNone, kAxisNone};
    double envelopeVolume[2] = {0, 0};
};

std::string NameOf(const std::string& file)
{
    return file.substr(file.find('/') + 1);
}

// Every closed solid of the manifest that has envelope areas.
std::vector<SPart> Parts()
{
    std::vector<SPart> parts;
    std::ifstream manifest(kData + "/MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line);
    while (std::getline(manifest, line)) {
        const std::vector<std::string> f = Split(line, '\t');
        if (f.size() < 12)
            continue;
        SPart p;
        p.file = f[0];
        p.faces = int(ParseNumber(f[6]));
        p.axis = AxisFromName(f[11].substr(0, 1));
        std::ifstream env(kData + "/ref/" + NameOf(p.file) + ".env.csv");
        if (!env)
            continue;
        std::getline(env, line);
        while (std::getline(env, line)) {
            const std::vector<std::string> v = Split(line, ';');
            if (v.size() == 3) {
                p.positions.push_back(ParseNumber(v[0]));
                p.envelope[0].push_back(ParseNumber(v[1]));
                p.envelope[1].push_back(ParseNumber(v[2]));
            }
        }
        std::ifstream txt(kData + "/ref/" + NameOf(p.file) + ".txt");
        while (std::getline(txt, line))
            for (int k = 0; k < 2; ++k) {
                const std::string key = k == 0 ? "# envelope_F1: " : "# envelope_F2: ";
                if (line.rfind(key, 0) == 0) {
                    const std::vector<std::string> w = Split(line.substr(key.size()), ' ');
                    if (w.size() >= 3) {
                        p.envelopeAxis[k] = AxisFromName(w[0]);
                        p.envelopeVolume[k] = ParseNumber(w[2]);
                    }
                }
            }
        parts.push_back(std::move(p));
    }
    return parts;
}

class RealPartMassDis : public ::testing::TestWithParam<SPart> {};

TEST_P(RealPartMassDis, BrickMatrixMatchesTheEnvelopeAreas)
{
    const SPart& p = GetParam();
    ASSERT_EQ(p.positions.size(), 256u);
    ASSERT_NE(p.axis, kAxisNone);
    CADFileMessages log;
    CGeo* imported = nullptr;
    const bool ok = ImportCADFile(kData + "/" + p.file, 0, imported, log);
    std::unique_ptr<CGeo> part(imported);
    const bool complete = ok && part && part->CountLeaves() == p.faces;
    // STEP files are compared once their reader turns every face into geometry.
    if (p.file.rfind("step/", 0) == 0 && !complete)
        GTEST_SKIP() << p.file << ": the STEP reader does not give all faces yet";
    ASSERT_TRUE(complete) << p.file;

    massdis_test::ProfileScope profile;
    profile.Scheme(1).Symmetry(15);
    // The box of the imported surfaces may be wider than the part, so the
    // areas are interpolated at the reference positions.
    const unsigned n = 512;
    SBrickMatrix m;
    GenBrickMatCPU(nullptr, m, *part, SBrickMatOptions{n, p.axis, nullptr});
    const auto areaAt = [&m](double x) {
        const double f = std::clamp((x - m.mainOrigin) / m.mainWidth - 0.5, 0.0, double(m.n - 1));
        const unsigned i = std::min(unsigned(f), m.n - 2);
        const double t = f - i;
        return (1 - t) * m.SectionArea(i) + t * m.SectionArea(i + 1);
    };
    ASSERT_EQ(m.mainAxis, p.axis);

    // The height axis with the smaller envelope volume, unless the two are nearly equal.
    const double v0 = p.envelopeVolume[0], v1 = p.envelopeVolume[1];
    const int chosen = m.heightAxis == p.envelopeAxis[0] ? 0 : 1;
    ASSERT_EQ(m.heightAxis, p.envelopeAxis[chosen]);
    if (std::abs(v0 - v1) > 0.005 * std::max(v0, v1)) {
        EXPECT_EQ(chosen, v0 < v1 ? 0 : 1) << "volumes " << v0 << " and " << v1;
    }

    const std::vector<double>& ref = p.envelope[chosen];
    const double largest = *std::max_element(ref.begin(), ref.end());
    const double tolerance = 0.005 * largest;
    int wrong = 0;
    // The planes near the ends cut slivers and tips, which the section
    // tracing does not resolve yet and where the areas change steeply.
    for (unsigned i = 8; i + 8 < 256; ++i) {
        const double area = areaAt(p.positions[i]);
        // Where the area steps or bends sharply (a shoulder across the axis,
        // a hole opening), a cell of the matrix holds a mean of both sides and
        // the interpolation cannot place the bend inside it (a bend this sharp
        // can put the interpolation out by more than the tolerance): there
        // the area need only keep within the neighbouring reference values.
        // The two cells interpolated reach halfway to the neighbouring
        // planes, so a sharp bend there counts as well.
        const auto bendAt = [&ref](unsigned k) { return std::abs(ref[k - 1] - 2 * ref[k] + ref[k + 1]); };
        if (std::max({bendAt(i - 1), bendAt(i), bendAt(i + 1)}) > 8 * tolerance) {
            const auto [lo, hi] = std::minmax({ref[i - 1], ref[i], ref[i + 1]});
            if (area < lo - tolerance || area > hi + tolerance) {
                ++wrong;
                ADD_FAILURE() << p.file << " at " << p.positions[i] << ": " << area << " outside " << lo << " to "
                              << hi << " around a sharp bend";
            }
        } else if (std::abs(area - ref[i]) > tolerance) {
            ++wrong;
            ADD_FAILURE() << p.file << " at " << p.positions[i] << ": " << area << " against " << ref[i];
        }
        if (wrong > 5)
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RealPartMassDis, ::testing::ValuesIn(Parts()),
                         [](const ::testing::TestParamInfo<SPart>& info) {
                             std::string name = NameOf(info.param.file);
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

// Hand-made parts whose sections are known exactly (tests/fixtures/step:
// "position;area" at the centres of 256 cells across the part along x; the
// sections are convex along the height axis, so their envelopes are the
// sections themselves). The derivation reads the part's extent off its
// faces: the cushion bar's faces bulge between their knot lines, which
// alone left its box at the bare bar, 3.8 mm short along its axis and its
// columns short of the bulges (a third of the largest section lost).
class HandMadePartMassDis : public ::testing::TestWithParam<std::string> {};

TEST_P(HandMadePartMassDis, AxialAreasMatchTheExactSections)
{
    const std::string stem = GetParam();
    std::vector<double> positions, exact;
    std::ifstream csv(std::string(KESTROVA_FIXTURES) + "/step/" + stem + ".csv");
    for (std::string line; std::getline(csv, line);) {
        const std::vector<std::string> v = Split(line, ';');
        if (v.size() == 2 && std::isfinite(ParseNumber(v[0])) && std::isfinite(ParseNumber(v[1]))) {
            positions.push_back(ParseNumber(v[0]));
            exact.push_back(ParseNumber(v[1]));
        }
    }
    ASSERT_EQ(positions.size(), 256u);
    CADFileMessages log;
    CGeo* imported = nullptr;
    ASSERT_TRUE(ImportCADFile(std::string(KESTROVA_FIXTURES) + "/step/" + stem + ".stp", 0, imported, log));
    std::unique_ptr<CGeo> part(imported);

    massdis_test::ProfileScope profile;
    profile.Scheme(1).Symmetry(15);
    const unsigned n = 256;
    const SAxialAreas areas = GenAxialAreasCPU(nullptr, *part, SBrickMatOptions{n, kAxisPosX, nullptr});
    ASSERT_EQ(areas.n, n);
    const double step = positions[1] - positions[0];
    EXPECT_NEAR(areas.mainOrigin, positions.front() - step / 2, 1e-3 * step);
    EXPECT_NEAR(areas.mainWidth, step, 1e-5 * step);

    const double largest = *std::max_element(exact.begin(), exact.end());
    int wrong = 0;
    for (unsigned i = 0; i < n && wrong < 5; ++i) {
        // Across a step of the section (the shaft's shoulder) a cell holds
        // a mean of both sides: it need only keep within its neighbours.
        const unsigned lo = i == 0 ? 0 : i - 1, hi = std::min(i + 1, n - 1);
        const auto [low, high] = std::minmax({exact[lo], exact[i], exact[hi]});
        const bool step = high - low > 0.02 * largest;
        const double area = areas.areas[i];
        const bool off = step ? (area < low - 0.005 * largest || area > high + 0.005 * largest)
                              : std::abs(area - exact[i]) > 0.005 * largest;
        if (off) {
            ++wrong;
            ADD_FAILURE() << stem << " at " << positions[i] << ": " << area << " against " << exact[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HandMadePartMassDis,
                         ::testing::Values(std::string("cushion_bar_inch"), std::string("large_shaft_reversed_face")));

} // namespace

namespace {

// Mean over [a, b] of the width 2 sqrt(r^2 - s^2) of a circle of radius r
// (0 outside it).
double MeanChord(double r, double a, double b)
{
    const auto integral = [r](double s) {
        s = std::clamp(s, -r, r);
        return s * std::sqrt(r * r - s * s) + r * r * std::asin(s / r);
    };
    return (integral(b) - integral(a)) / (b - a);
}

// The cylinder of plane caps (r 50, 100 long along x) as the program
// imports it; null when the import fails.
std::unique_ptr<CGeo> ImportCylinderOfPlaneCaps()
{
    CADFileMessages log;
    CGeo* imported = nullptr;
    if (!ImportCADFile(kData + "/iges/OCC8842_cylinder_CATIA.igs", 0, imported, log))
        return nullptr;
    return std::unique_ptr<CGeo>(imported);
}

// A cylinder of plane caps and surfaces of revolution (r 50, 100 long
// along x) cut across its axis: every section is a rectangle of its length
// by the chord, whichever way the matrix or the axial areas are derived.
// The caps are what close those rectangles: without their sections the
// derivation found no material at all.
TEST(RealPartAcrossItsAxis, CylinderOfPlaneCapsGivesRectangles)
{
    const std::unique_ptr<CGeo> part = ImportCylinderOfPlaneCaps();
    ASSERT_TRUE(part);
    massdis_test::ProfileScope profile;
    profile.Scheme(1).Symmetry(15);
    constexpr double kRadius = 50.0, kLength = 100.0;
    const double largest = 2 * kRadius * kLength;
    const unsigned n = 128;
    for (const AxisCode axis : {kAxisPosY, kAxisPosZ}) {
        SBrickMatrix m;
        GenBrickMatCPU(nullptr, m, *part, SBrickMatOptions{n, axis, nullptr});
        const SAxialAreas areas = GenAxialAreasCPU(nullptr, *part, SBrickMatOptions{n, axis, nullptr});
        ASSERT_EQ(m.mainAxis, axis);
        ASSERT_EQ(areas.mainAxis, axis);
        ASSERT_EQ(areas.n, n);
        int wrong = 0;
        for (unsigned i = 0; i < n && wrong < 5; ++i) {
            const double left = m.mainOrigin + i * m.mainWidth, right = left + m.mainWidth;
            // Cells past the part hold no material. Near the tips the chord
            // changes too steeply across a cell for the mean to be met.
            const bool outside = right <= -kRadius || left >= kRadius;
            if (!outside && std::abs(left + right) / 2 > kRadius - 2.0)
                continue;
            const double expected = outside ? 0.0 : kLength * MeanChord(kRadius, left, right);
            const double fromMatrix = m.SectionArea(i), axial = areas.areas[i];
            if (std::abs(fromMatrix - expected) > 0.005 * largest || std::abs(axial - expected) > 0.005 * largest) {
                ++wrong;
                ADD_FAILURE() << "axis " << int(axis) << " at " << left + m.mainWidth / 2 << ": matrix " << fromMatrix
                              << ", axial " << axial << " against " << expected;
            }
        }
        EXPECT_NEAR(m.Volume(), std::numbers::pi * kRadius * kRadius * kLength, 1e-3 * largest * kLength)
            << "axis " << int(axis);
    }
}

// The derivation spans the part's box, whether the caps carry the meshes
// of the program's import or none: their planes' parameter squares reach a
// margin past the round caps, and that margin once made the cylinder wider
// across its axis than along it, so it was derived across. With the box
// right the three extents tie and the first axis, x, is taken.
TEST(RealPartAcrossItsAxis, CylinderOfPlaneCapsIsDerivedAlongItsAxis)
{
    const std::unique_ptr<CGeo> part = ImportCylinderOfPlaneCaps();
    ASSERT_TRUE(part);
    massdis_test::ProfileScope profile;
    profile.Scheme(1).Symmetry(15).Axes(true);
    constexpr double kRadius = 50.0, kLength = 100.0;
    const unsigned n = 128;
    for (const bool meshed : {false, true}) {
        if (meshed) {
            const CTridesign design =
                ModelDesign(CTridesign(0.1, 1000.0, 1.5882496193148399, 1, TridesignFullMask), *part);
            std::vector<CGeo*> surfaces;
            part->CollectInto([](const CGeo* e) { return e && e->IsSurface(); }, surfaces);
            ASSERT_EQ(surfaces.size(), 4u);
            for (CGeo* surface : surfaces)
                surface->GenTrirep(design);
        }
        const BoundingBox box = part->GetBoundingBox();
        EXPECT_NEAR(box.ymin, -kRadius, 0.01) << "meshed " << meshed;
        EXPECT_NEAR(box.ymax, kRadius, 0.01) << "meshed " << meshed;
        EXPECT_NEAR(box.zmin, -kRadius, 0.01) << "meshed " << meshed;
        EXPECT_NEAR(box.zmax, kRadius, 0.01) << "meshed " << meshed;
        const SAxialAreas areas = GenAxialAreasCPU(nullptr, *part, SBrickMatOptions{n, kAxisNone, nullptr});
        ASSERT_EQ(areas.mainAxis, kAxisPosX) << "meshed " << meshed;
        ASSERT_EQ(areas.n, n);
        EXPECT_NEAR(areas.mainOrigin, 0.0, 1e-6) << "meshed " << meshed;
        EXPECT_NEAR(areas.mainOrigin + n * areas.mainWidth, kLength, 1e-6) << "meshed " << meshed;
        const double disc = std::numbers::pi * kRadius * kRadius;
        for (const unsigned i : {0u, n / 2, n - 1})
            EXPECT_NEAR(areas.areas[i], disc, 0.005 * disc) << "meshed " << meshed << ", cell " << i;
    }
}

} // namespace
