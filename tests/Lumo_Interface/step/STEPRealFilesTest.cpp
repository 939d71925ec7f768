// STEP files of other systems import through the front end with the
// manifest's face count; the tessellated, welded mesh of each solid is
// closed where the manifest has solids, and their summed volume (of the
// meshes turned outward) and common box match the manifest's values within
// 0.5 %. At the program's default design each solid's merged mesh (what
// the view shows and STL export writes) is closed and within 1 % of the
// manifest's volume.
#include "STEPHandlerTestSupport.h"
#include "tests/Lumo_Interface/front/RealPartMeshes.h"

#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "geometry/mesh/MergedTrirep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

using namespace stephandlertest;

namespace {

struct SManifestRow {
    int faces = -1;
    int solids = 0;
    double volume = 0.0;
    CVertex boxMin;
    CVertex boxMax;
};

CVertex ParseTriple(const std::string& text)
{
    std::istringstream in(text);
    double x = 0, y = 0, z = 0;
    in >> x >> y >> z;
    return CVertex(x, y, z);
}

SManifestRow ManifestRow(const std::string& file)
{
    std::ifstream in(std::string(KESTROVA_TESTDATA) + "/MANIFEST.tsv");
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');)
            cells.push_back(cell);
        if (cells.size() < 11 || cells[0] != file)
            continue;
        SManifestRow r;
        r.faces = std::stoi(cells[6]);
        r.solids = cells[7].empty() ? 0 : std::stoi(cells[7]);
        r.volume = std::stod(cells[8]);
        r.boxMin = ParseTriple(cells[9]);
        r.boxMax = ParseTriple(cells[10]);
        return r;
    }
    return {};
}

std::unique_ptr<CGeo> Import(const std::string& file)
{
    CADFileMessages log;
    CGeo* raw = nullptr;
    EXPECT_TRUE(ImportCADFile(std::string(KESTROVA_TESTDATA) + "/" + file, 0, raw, log)) << file;
    EXPECT_LT(log.FirstFatalIndex(), 0) << file;
    return std::unique_ptr<CGeo>(raw);
}

std::string TestName(const std::string& file)
{
    std::string name = file.substr(0, file.find('.'));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

class STEPRealFile : public ::testing::TestWithParam<const char*> {};
class STEPRealFileDefaultMesh : public ::testing::TestWithParam<const char*> {};
class STEPRealFileFaces : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(STEPRealFileFaces, ImportsEveryFaceOfTheManifest)
{
    const std::string file = std::string("step/") + GetParam();
    const SManifestRow ref = ManifestRow(file);
    ASSERT_GT(ref.faces, 0) << "no manifest row for " << file;
    std::unique_ptr<CGeo> part = Import(file);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->Count(KS_RUNTIME_CLASS(CSurface)), ref.faces);
}

// Every face of these files is built.
INSTANTIATE_TEST_SUITE_P(Manifest, STEPRealFileFaces,
                         ::testing::Values("bug3883_xr2-ct-214_rod.stp", "xr1-tu-rod.stp", "screw.step",
                                           "linkrods.step", "trj2_io1-ct-203.stp", "trj6_k1-al-214.stp",
                                           "bug33398.step", "bug32596_abc_0_13.step"),
                         [](const auto& info) { return TestName(info.param); });

TEST_P(STEPRealFile, ImportsClosedWithTheManifestsFacesVolumeAndBox)
{
    const std::string file = std::string("step/") + GetParam();
    const SManifestRow ref = ManifestRow(file);
    ASSERT_GT(ref.faces, 0) << "no manifest row for " << file;

    std::unique_ptr<CGeo> result = Import(file);
    auto* part = dynamic_cast<CGroupArray*>(result.get());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->Count(KS_RUNTIME_CLASS(CSurface)), ref.faces);

    // Solids that touch (flanges bolted face to face) are measured apart,
    // since one welded mesh of them has edges shared by four faces.
    const double diagonal = Distance(ref.boxMin, ref.boxMax);
    const importtest::SRealPartMeshes meshes = importtest::MeasureRealPart(*part, diagonal);
    if (ref.solids > 0) {
        EXPECT_EQ(static_cast<int>(meshes.solids.size()), ref.solids);
        for (std::size_t k = 0; k < meshes.solids.size(); ++k)
            EXPECT_EQ(meshes.measured.groups[k].openEdges, 0) << meshes.solids[k].group->GetName();
    }
    const double volume = meshes.measured.volume;
    const BoundingBox& box = meshes.measured.box;
    EXPECT_NEAR(volume, ref.volume, 0.005 * ref.volume);
    const double slack = 0.005 * diagonal;
    EXPECT_NEAR(box.xmin, ref.boxMin.x, slack);
    EXPECT_NEAR(box.ymin, ref.boxMin.y, slack);
    EXPECT_NEAR(box.zmin, ref.boxMin.z, slack);
    EXPECT_NEAR(box.xmax, ref.boxMax.x, slack);
    EXPECT_NEAR(box.ymax, ref.boxMax.y, slack);
    EXPECT_NEAR(box.zmax, ref.boxMax.z, slack);
}

// Every file closes.
INSTANTIATE_TEST_SUITE_P(Manifest, STEPRealFile,
                         ::testing::Values("bug3883_xr2-ct-214_rod.stp", "xr1-tu-rod.stp", "trj2_io1-ct-203.stp",
                                           "screw.step", "linkrods.step", "trj6_k1-al-214.stp",
                                           "bug32596_abc_0_13.step", "bug33398.step"),
                         [](const auto& info) { return TestName(info.param); });

TEST_P(STEPRealFileDefaultMesh, MergedMeshAtTheDefaultDesignIsClosedAndWithinOnePercent)
{
    const std::string file = std::string("step/") + GetParam();
    const SManifestRow ref = ManifestRow(file);
    ASSERT_GT(ref.solids, 0) << "no solid in the manifest row of " << file;
    std::unique_ptr<CGeo> part = Import(file);
    ASSERT_TRUE(part);

    // The design the program meshes with when the settings are untouched.
    const STridesignValues v;
    const CTridesign design(v.sektol, v.trisize, v.tanangle, v.submin, TridesignFullMask);
    const std::vector<std::unique_ptr<CTrirep>> solids = BuildSolidMeshes(*part, design);
    ASSERT_EQ(static_cast<int>(solids.size()), ref.solids);
    double volume = 0.0;
    for (const std::unique_ptr<CTrirep>& mesh : solids) {
        const SWeldedMeshMeasures m = MeasureWeldedMesh(*mesh, false);
        EXPECT_EQ(m.openEdges, 0) << mesh->GetName();
        volume += m.volume;
    }
    EXPECT_NEAR(volume, ref.volume, 0.01 * ref.volume);
}

// Thin rods of a 5 mm part (linkrods, 8 % short at a chord of 0.1), a
// forging blank and a part of B-spline faces (1.4 % short), and a rod of
// cylinders or of B-spline faces.
INSTANTIATE_TEST_SUITE_P(Manifest, STEPRealFileDefaultMesh,
                         ::testing::Values("bug3883_xr2-ct-214_rod.stp", "xr1-tu-rod.stp", "screw.step",
                                           "linkrods.step", "trj6_k1-al-214.stp"),
                         [](const auto& info) { return TestName(info.param); });
