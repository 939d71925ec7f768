// Real parts exported as EDX through the front end and imported again:
// every face comes back as a polynomial patch surface, the faces of
// polynomial surfaces with their trimmed area, and the part with its box.
// Rational faces are converted within 0.001 of their size; their areas are
// not compared, as their meshes are not yet reliable.
#include "Lumo_Interface/front/CADExport.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "tests/Lumo_Interface/front/ImportedGroup.h"

#include "Lumo_Basic/util/FileType.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTridesign.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

// Each listed part is imported, exported to a temporary EDX file and imported again, and Measure
// boils both groups down to an SPart. Faces are compared index by index, so the test relies on the
// round trip keeping their order as well as their number. Measure needs the mesh it generates
// first, since areas and box both come from the kept triangles. The fixture supplies a folder that
// lasts for one test.
struct SFace {
    bool rational = false;
    double area = 0.0;
};

struct SPart {
    std::vector<SFace> faces;
    BoundingBox box;
};

std::unique_ptr<CGroupArray> Import(const std::string& path)
{
    return importtest::ImportGroup(path);
}

// Trimmed area of every face from its mesh, and the box of the kept triangles.
SPart Measure(CGroupArray& part)
{
    SPart m;
    part.GenTrirepMT(CTridesign(0.02, 1000.0, std::numbers::pi / 12.0, 1, UseSektol | UseTanangle));
    const std::unique_ptr<CGroupArray> surfaces(part.CollectByClass(KS_RUNTIME_CLASS(CSurface)));
    for (int i = 0; surfaces && i < surfaces->GetSize(); ++i) {
        SFace face;
        face.rational = surfaces->GetAt(i)->IsWeighted();
        // A surface without a mesh is still listed, with area 0, so the indices of the two parts
        // stay aligned.
        if (CTrirep* mesh = surfaces->GetAt(i)->GetTrirep()) {
            mesh->EvaluateVertices();
            for (const CTripel& t : mesh->triangles) {
                if (!t.kept)
                    continue;
                const CVertex& a = mesh->vertices.at(std::size_t(t.vertexIndex[0]));
                const CVertex& b = mesh->vertices.at(std::size_t(t.vertexIndex[1]));
                const CVertex& c = mesh->vertices.at(std::size_t(t.vertexIndex[2]));
                const CVektor u = b - a, v = c - a;
                // Half the length of the cross product: u = (2, 0, 0) and v = (0, 3, 0) give (0,
                // 0, 6) and the area 3.
                face.area += 0.5 * std::hypot(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
                for (const CVertex* p : {&a, &b, &c})
                    m.box.Grow(*p);
            }
        }
        m.faces.push_back(face);
    }
    // The surfaces still belong to part. Without detaching them, the collecting group would take
    // them along when it is destroyed.
    if (surfaces)
        surfaces->DetachMembers();
    return m;
}

class EdxRealFiles : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's name over the six X, so it needs a string it can change.
        std::string pattern = (fs::temp_directory_path() / "edxrealXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

} // namespace

TEST_P(EdxRealFiles, FacesComeBackWithTheirAreaAndThePartItsBox)
{
    const std::unique_ptr<CGroupArray> original = Import(std::string(KESTROVA_TESTDATA) + "/" + GetParam());
    ASSERT_TRUE(original);
    const std::string path = (m_dir / "copy.edx").string();
    CADFileMessages log;
    ExportCADFile(original.get(), path, CADFileType_EDX, log);
    EXPECT_TRUE(log.Empty());
    const std::unique_ptr<CGroupArray> copy = Import(path);
    ASSERT_TRUE(copy);

    const SPart expected = Measure(*original);
    const SPart got = Measure(*copy);
    // Fatal on a mismatch, because the loop below indexes both lists with one counter.
    ASSERT_EQ(got.faces.size(), expected.faces.size());
    for (std::size_t i = 0; i < got.faces.size(); ++i) {
        EXPECT_FALSE(got.faces[i].rational) << i;
        if (!expected.faces[i].rational) {
            EXPECT_NEAR(got.faces[i].area, expected.faces[i].area, 0.01 * expected.faces[i].area) << "face " << i;
        }
    }
    const BoundingBox& a = expected.box;
    const BoundingBox& b = got.box;
    // The box's diagonal sets the scale: a box of 30 x 40 x 0 has the diagonal 50, so each side
    // may move by 0.05.
    const double size = std::hypot(a.xmax - a.xmin, a.ymax - a.ymin, a.zmax - a.zmin);
    for (const auto& [x, y] : {std::pair{a.xmin, b.xmin}, {a.xmax, b.xmax}, {a.ymin, b.ymin}, {a.ymax, b.ymax},
                               {a.zmin, b.zmin}, {a.zmax, b.zmax}})
        EXPECT_NEAR(y, x, 0.001 * size);
}

INSTANTIATE_TEST_SUITE_P(Manifest, EdxRealFiles,
                         ::testing::Values("iges/occ22470.igs", "iges/OCC8842_cylinder_Ideas.igs",
                                           "step/xr1-tu-rod.stp", "step/bug3883_xr2-ct-214_rod.stp"),
                         [](const auto& info) {
                             std::string name = fs::path(info.param).stem().string();
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });
