// STEP files of other systems import through the front end with the
// manifest's face count; the tessellated, welded mesh of each solid is
// closed where the manifest has solids, and their summed volume and common
// box match the manifest's values within 0.5 %.
#include "STEPHandlerTestSupport.h"

#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"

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

// The groups that hold faces themselves: one per solid (a file of one solid
// hands its faces straight to the part). Solids that touch (flanges bolted
// face to face) are measured apart, since one welded mesh of them has edges
// shared by four faces.
void CollectFaceGroups(CGroupArray& group, std::vector<CGroupArray*>& out)
{
    bool holdsFaces = false;
    for (CGeo* member : group.GetMembers())
        holdsFaces = holdsFaces || dynamic_cast<CSurface*>(member) != nullptr;
    if (holdsFaces) {
        out.push_back(&group);
        return;
    }
    for (CGeo* member : group.GetMembers())
        if (auto* inner = dynamic_cast<CGroupArray*>(member))
            CollectFaceGroups(*inner, out);
}

class STEPRealFile : public ::testing::TestWithParam<const char*> {};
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

    // Chord tolerance in proportion to the part, so that the mesh volume is
    // well inside the tolerance on small and large parts alike.
    const double diagonal = Distance(ref.boxMin, ref.boxMax);
    const CTridesign design(std::max(0.001, 5e-5 * diagonal), 1000.0, 0.3, 1, TridesignFullMask);
    // Faces meet at shared loop points, so a fine weld suffices; the gaps
    // between the loop chords of neighbouring faces are stitched. Both in
    // proportion to the part (a 5 mm part has fillets of 0.125).
    const double weld = std::min(0.1, 1e-4 * diagonal);
    const double stitch = std::min(CTrirep::kStitchTolerance, 4e-3 * diagonal);
    std::vector<CGroupArray*> solids;
    CollectFaceGroups(*part, solids);
    if (ref.solids > 0) {
        EXPECT_EQ(static_cast<int>(solids.size()), ref.solids);
    }
    double volume = 0.0;
    BoundingBox box;
    for (CGroupArray* solid : solids) {
        const SMergedMesh mesh = MergeMesh(*solid, design, weld, stitch);
        if (ref.solids > 0) {
            EXPECT_EQ(mesh.openEdges, 0) << solid->GetName();
        }
        volume += std::abs(mesh.volume);
        box.Grow(mesh.box);
    }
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
