// The faces of an imported solid turned outward and its welded mesh closed,
// as the import leaves them for the view and the exports: faces whose
// parameters run every which way, a file that writes a face the wrong way
// round, and a model tens of metres across.
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTridesign.h"
#include "geometry/mesh/FaceGroupMeshes.h"
#include "geometry/mesh/SurfaceTessellation.h"
#include "geometry/surfaces/CSurface.h"
#include "tests/Lumo_Interface/front/ClosedBodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

CTridesign DefaultDesign()
{
    const STridesignValues v;
    return CTridesign(v.sektol, v.trisize, v.tanangle, v.submin, TridesignFullMask);
}

// Whether every face's normal at its middle points away from the centre
// of the part.
bool AllFacesPointOutOf(CGroupArray& part, const CVertex& centre)
{
    std::vector<CGeo*> faces;
    part.CollectInto([](const CGeo* e) { return e && e->IsSurface(); }, faces);
    for (CGeo* entity : faces) {
        const auto& face = static_cast<const CSurface&>(*entity);
        const BoundingRect r = face.GetTrimmedParamRange();
        const double u = 0.5 * (r.xmin + r.xmax), v = 0.5 * (r.ymin + r.ymax);
        if (Dot(face.UnitNormal(u, v), face.PointAt(u, v) - centre) <= 0.0)
            return false;
    }
    return true;
}

struct SPartCase {
    std::string name;
    std::function<void(CGroupArray&)> build;
    int faces;
    CVertex centre;
};

class TurnFacesOutwardOf : public ::testing::TestWithParam<SPartCase> {};

TEST_P(TurnFacesOutwardOf, ASolidsFacesAllPointOut)
{
    CGroupArray part("part");
    GetParam().build(part);
    const CTridesign design = DefaultDesign();
    part.GenTrirepMT(design);
    ASSERT_FALSE(AllFacesPointOutOf(part, GetParam().centre)) << "the case turns some face in";
    EXPECT_GT(TurnFacesOutward(part, design), 0);
    EXPECT_TRUE(AllFacesPointOutOf(part, GetParam().centre));
    // Turned faces carry a mesh of the design again.
    std::vector<CGeo*> faces;
    part.CollectInto([](const CGeo* e) { return e && e->IsSurface(); }, faces);
    ASSERT_EQ(static_cast<int>(faces.size()), GetParam().faces);
    for (const CGeo* face : faces)
        EXPECT_TRUE(face->IsTrirepCurrent(design));
    EXPECT_EQ(TurnFacesOutward(part, design), 0) << "a second pass finds nothing to turn";
}

INSTANTIATE_TEST_SUITE_P(
    Parts, TurnFacesOutwardOf,
    ::testing::Values(
        SPartCase{"BoxOfPatches", [](CGroupArray& g) { closedbodies::AddBox(g, CVektor(0, 0, 0)); }, 6,
                  CVertex(10, 15, 5)},
        SPartCase{"TubeWithPlates", [](CGroupArray& g) { closedbodies::AddCappedTube(g, 10.0, 40.0); }, 3,
                  CVertex(0, 0, 20)}),
    [](const ::testing::TestParamInfo<SPartCase>& info) { return info.param.name; });

// Faces that close into no solid (a box without its lid) are sheets: which
// way they face is the file's to say.
TEST(TurnFacesOutward, LeavesSheetsAsTheyAre)
{
    CGroupArray part("sheets");
    closedbodies::AddBox(part, CVektor(0, 0, 0));
    delete part.RemoveAt(part.GetSize() - 1);
    const CTridesign design = DefaultDesign();
    part.GenTrirepMT(design);
    std::vector<CVektor> before;
    for (CGeo* face : part.GetMembers())
        before.push_back(static_cast<CSurface*>(face)->UnitNormal(0.5, 0.5));
    EXPECT_EQ(TurnFacesOutward(part, design), 0);
    for (std::size_t k = 0; k < before.size(); ++k)
        EXPECT_NEAR(Dot(static_cast<CSurface*>(part.GetMembers()[k])->UnitNormal(0.5, 0.5), before[k]), 1.0, 1e-12);
}

// The exact volume a hand-made fixture's generator wrote into the first
// line of its section file ("# exact volume_mm3: V").
double FixtureVolume(const std::string& stem)
{
    std::ifstream in(std::string(KESTROVA_FIXTURES) + "/step/" + stem + ".csv");
    std::string line;
    std::getline(in, line);
    const std::string key = "# exact volume_mm3: ";
    return line.rfind(key, 0) == 0 ? std::stod(line.substr(key.size())) : NAN;
}

struct SFixtureCase {
    std::string stem;
    int turned; // faces the file writes facing into the part
};

class ImportedFixtureMesh : public ::testing::TestWithParam<SFixtureCase> {};

// The mesh of each fixture as the program's import leaves it (meshed at the
// model's design, faces turned outward) welds into one closed solid within
// 1 % of the exact volume: the large shaft's faces lie 30 m apart and one
// of them was written facing in (before: open, a third of the volume gone);
// the cushion bar's faces bulge between straight borders (before: meshed
// flat, a quarter of the volume gone).
TEST_P(ImportedFixtureMesh, ClosesWithinOnePercentOfItsVolume)
{
    const SFixtureCase& c = GetParam();
    CADFileMessages log;
    CGeo* raw = nullptr;
    ASSERT_TRUE(ImportCADFile(std::string(KESTROVA_FIXTURES) + "/step/" + c.stem + ".stp", 0, raw, log));
    std::unique_ptr<CGeo> part(raw);
    auto* group = dynamic_cast<CGroupArray*>(part.get());
    ASSERT_NE(group, nullptr);
    const CTridesign design = ModelDesign(DefaultDesign(), *group);
    group->GenTrirepMT(design);
    EXPECT_EQ(TurnFacesOutward(*group, design), c.turned);
    const SFaceGroupsMeasures measured = MeasureFaceGroups(TessellateFaceGroups(*group, design));
    const double exact = FixtureVolume(c.stem);
    ASSERT_TRUE(std::isfinite(exact));
    EXPECT_TRUE(measured.closed);
    EXPECT_EQ(measured.closedPieces, 1);
    EXPECT_NEAR(measured.volume, exact, 0.01 * exact);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ImportedFixtureMesh,
                         ::testing::Values(SFixtureCase{"large_shaft_reversed_face", 1},
                                           SFixtureCase{"cushion_bar_inch", 0}),
                         [](const ::testing::TestParamInfo<SFixtureCase>& info) { return info.param.stem; });

} // namespace
