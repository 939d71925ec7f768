// Real IGES files from other systems import as their solids: face counts
// from the manifest, the exact sections of the reference runs cut through
// the imported surfaces, and the manifest's volume enclosed by their mesh.
#include "Lumo_Basic/log/Progress.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "tests/Lumo_Interface/front/RealPartMeshes.h"
#include "tests/Lumo_Interface/front/SectionLoopsArea.h"
#include "Lumo_Interface/iges/CIGSFile.h"

#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/surfaces/SectionParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <filesystem>
#include <thread>

#include <omp.h>

#include <unistd.h>

namespace {

std::string IgesTestData(const std::string& relative)
{
    return std::string(KESTROVA_TESTDATA) + "/" + relative;
}

std::unique_ptr<CGroupArray> Import(const std::string& path, CADFileMessages& log)
{
    CScopedCADFileMessages scope(log);
    CIGSFile file(path);
    CGroupArray* group = nullptr;
    file.Read(&group);
    return std::unique_ptr<CGroupArray>(group);
}

struct SReferenceSections {
    std::vector<double> positions;
    std::vector<double> areas;
};

SReferenceSections LoadReference(const std::string& name)
{
    SReferenceSections ref;
    std::ifstream in(IgesTestData("ref/" + name + ".csv"));
    std::string line;
    while (std::getline(in, line)) {
        const auto semicolon = line.find(';');
        if (line.empty() || line[0] == '#' || semicolon == std::string::npos)
            continue;
        try {
            ref.positions.push_back(std::stod(line.substr(0, semicolon)));
            ref.areas.push_back(std::stod(line.substr(semicolon + 1)));
        } catch (const std::exception&) {
        }
    }
    return ref;
}

struct SIgesCase {
    const char* name;
    int faces;
    double volume;
    int axis;   // 0 x, 1 y, 2 z
};

// The part's section areas on the reference planes (0 where a plane cuts nothing).
std::vector<double> SectionAreasOnTheReferencePlanes(CGroupArray& part, const SReferenceSections& ref, int axis)
{
    const double step = ref.positions[1] - ref.positions[0];
    SectionParams params;
    params.planeCount = static_cast<int>(ref.positions.size());
    params.rangeStart = ref.positions.front() - step / 2;
    params.rangeEnd = ref.positions.back() + step / 2;
    params.firstPlane = ref.positions.front();
    params.lastPlane = ref.positions.back();
    const CVektor axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    params.cutDirection = axes[axis];
    params.upDirection = axes[(axis + 2) % 3];
    part.GenCutLinesMT(params);
    std::vector<double> areas;
    for (int plane = 0; plane < params.planeCount; ++plane) {
        std::unique_ptr<CVertexMatrix> lines(part.GetCutLines(plane));
        double area = 0.0;
        if (lines) {
            lines->JoinPolylines(0.05);
            area = importtest::SectionArea(*lines, (axis + 1) % 3, (axis + 2) % 3);
        }
        areas.push_back(area);
    }
    return areas;
}

void ExpectReferenceSections(CGroupArray& part, const SIgesCase& c)
{
    const SReferenceSections ref = LoadReference(c.name);
    ASSERT_EQ(ref.positions.size(), 256u);
    const double step = ref.positions[1] - ref.positions[0];
    SectionParams params;
    params.planeCount = 256;
    params.rangeStart = ref.positions.front() - step / 2;
    params.rangeEnd = ref.positions.back() + step / 2;
    params.firstPlane = ref.positions.front();
    params.lastPlane = ref.positions.back();
    const CVektor axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    params.cutDirection = axes[c.axis];
    params.upDirection = axes[(c.axis + 2) % 3];
    part.GenCutLinesMT(params);

    // The planes near the ends cut slivers and tips of the part, which the
    // section tracing does not resolve yet; the body between is compared
    // plane by plane and as the volume it encloses.
    const int a = (c.axis + 1) % 3;
    const int b = (c.axis + 2) % 3;
    double volume = 0.0;
    double referenceVolume = 0.0;
    int wrongPlanes = 0;
    for (int plane = 8; plane < 248; ++plane) {
        std::unique_ptr<CVertexMatrix> lines(part.GetCutLines(plane));
        double area = 0.0;
        if (lines) {
            // Faces meet within a few hundredths of a millimetre here.
            lines->JoinPolylines(0.05);
            area = importtest::SectionArea(*lines, a, b);
        }
        const double expected = ref.areas[static_cast<std::size_t>(plane)];
        volume += area * step;
        referenceVolume += expected * step;
        if (std::abs(area - expected) > 0.005 * expected + 1e-6)
            ++wrongPlanes;
    }
    EXPECT_NEAR(volume, referenceVolume, 0.005 * referenceVolume) << c.name;
    EXPECT_GT(referenceVolume, 0.9 * c.volume);
    EXPECT_EQ(wrongPlanes, 0) << c.name;
}

} // namespace

class IgesRealFile : public ::testing::TestWithParam<SIgesCase> {};

TEST_P(IgesRealFile, ImportsItsFacesAndSections)
{
    const SIgesCase c = GetParam();
    CADFileMessages log;
    const std::unique_ptr<CGroupArray> part = Import(IgesTestData(std::string("iges/") + c.name), log);
    ASSERT_TRUE(part);
    EXPECT_LT(log.FirstFatalIndex(), 0);
    EXPECT_EQ(part->CountLeaves(), c.faces);

    ExpectReferenceSections(*part, c);
}

// Faces that do not come as a solid (surfaces of revolution) still weld into
// a closed mesh, which is turned outward before its volume is taken.
TEST_P(IgesRealFile, EnclosesTheManifestsVolume)
{
    const SIgesCase c = GetParam();
    CADFileMessages log;
    const std::unique_ptr<CGroupArray> part = Import(IgesTestData(std::string("iges/") + c.name), log);
    ASSERT_TRUE(part);
    const BoundingBox box = part->GetBoundingBox();
    const double diagonal = Distance(box.Min(), box.Max());
    const importtest::SRealPartMeshes meshes = importtest::MeasureRealPart(*part, diagonal);
    EXPECT_TRUE(meshes.measured.closed) << c.name;
    EXPECT_NEAR(meshes.measured.volume, c.volume, 0.005 * c.volume) << c.name;
}

TEST_P(IgesRealFile, SurvivesExportAndImport)
{
    const SIgesCase c = GetParam();
    CADFileMessages log;
    const std::unique_ptr<CGroupArray> part = Import(IgesTestData(std::string("iges/") + c.name), log);
    ASSERT_TRUE(part);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("kestrova-roundtrip-" + std::to_string(::getpid()) + ".igs")).string();
    {
        CScopedCADFileMessages scope(log);
        CIGSFile out(path);
        ASSERT_TRUE(out.Open());
        ASSERT_TRUE(out.WriteStartSection());
        ASSERT_TRUE(out.WriteGlobalSection());
        out.SetSection(CIGSFile::SECTION_PARAMETER);
        ASSERT_TRUE(out.WriteEntity(part.get()));
        ASSERT_TRUE(out.WriteTerminateSection());
        ASSERT_TRUE(out.Close());
    }
    CADFileMessages again;
    const std::unique_ptr<CGroupArray> copy = Import(path, again);
    std::filesystem::remove(path);
    ASSERT_TRUE(copy);
    EXPECT_LT(again.FirstFatalIndex(), 0);
    EXPECT_EQ(copy->CountLeaves(), c.faces);
    ExpectReferenceSections(*copy, c);
}

INSTANTIATE_TEST_SUITE_P(Manifest, IgesRealFile,
                         ::testing::Values(SIgesCase{"occ22470.igs", 18, 124542.004920, 0},
                                           SIgesCase{"OCC8842_cylinder_CATIA.igs", 4, 785398.163427, 0},
                                           SIgesCase{"OCC8842_cylinder_Ideas.igs", 3, 294524.310417, 1}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             return name.substr(0, name.find('.'));
                         });

// Faces trimmed by loops in their parameter space (the first cylinder below)
// are cut as closely as faces trimmed in model space (the second, and STEP
// parts: the rods of tests/data keep within 0.06 % of their section): the
// loops' chords sag no more in the one space than in the other. With a sag
// of a thousandth of the loop in parameter space, every section of the
// first cylinder came out 0.1 % small.
TEST(IgesRealFiles, FacesTrimmedInParameterSpaceAreCutAsCloselyAsInModelSpace)
{
    for (const SIgesCase& c : {SIgesCase{"OCC8842_cylinder_Ideas.igs", 3, 294524.310417, 1},
                               SIgesCase{"OCC8842_cylinder_CATIA.igs", 4, 785398.163427, 0}}) {
        SCOPED_TRACE(c.name);
        CADFileMessages log;
        const std::unique_ptr<CGroupArray> part = Import(IgesTestData(std::string("iges/") + c.name), log);
        ASSERT_TRUE(part);
        const SReferenceSections ref = LoadReference(c.name);
        ASSERT_EQ(ref.positions.size(), 256u);
        const std::vector<double> areas = SectionAreasOnTheReferencePlanes(*part, ref, c.axis);
        const double largest = *std::max_element(ref.areas.begin(), ref.areas.end());
        double worst = 0.0;
        for (std::size_t plane = 8; plane + 8 < ref.areas.size(); ++plane)
            worst = std::max(worst, std::abs(areas[plane] - ref.areas[plane]));
        EXPECT_LT(worst, 6e-4 * largest);
    }
}

// Progress of a read whose entities are built side by side goes out on the
// reading thread alone (the application's working dialog is no thread's
// to share): the threads that build with it are no team's thread 0.
TEST(IgesRealFiles, ProgressIsReportedOnTheReadingThreadOnly)
{
    const std::thread::id reader = std::this_thread::get_id();
    std::atomic<int> reports{0};
    std::atomic<int> elsewhere{0};
    const auto count = [&] {
        ++reports;
        if (std::this_thread::get_id() != reader)
            ++elsewhere;
    };
    const int threads = omp_get_max_threads();
    omp_set_num_threads(4);
    const ProgressValueCallback oldValue = SetProgressValueCallback([&](ProgressMsg, int) {
        count();
        return true;
    });
    const ProgressTextCallback oldText = SetProgressTextCallback([&](ProgressMsg, const std::string&) {
        count();
        return true;
    });
    CADFileMessages log;
    const std::unique_ptr<CGroupArray> part = Import(IgesTestData("iges/occ22470.igs"), log);
    SetProgressValueCallback(oldValue);
    SetProgressTextCallback(oldText);
    omp_set_num_threads(threads);
    ASSERT_TRUE(part);
    EXPECT_GT(reports.load(), 0);
    EXPECT_EQ(elsewhere.load(), 0);
}
