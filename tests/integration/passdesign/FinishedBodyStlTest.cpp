// The finished product's closed body leaves as an STL file and comes back
// through the import front end; the mass distribution derived from the
// imported mesh must give the product's own section areas back.

#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Interface/front/CADExport.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "Lumo_Techno/massdis/MassCurveGeneration.h"
#include "Lumo_Techno/massdis/SBrickMatrix.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"
#include "tests/Lumo_Techno/massdis/MassDisBodies.h"
#include "tests/Lumo_Techno/passdesign/PlanTestUtil.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A private folder for the exported file, removed with everything in it.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "kestrova-stl-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            fs::remove_all(m_path, ec);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// The curve's area at x, linear between its points (the derived curve is
// thinned where it runs straight).
double AreaAt(const CVertexArray& curve, double x)
{
    for (std::size_t i = 0; i + 1 < curve.size(); ++i) {
        const CVertex& a = curve[i];
        const CVertex& b = curve[i + 1];
        if (x >= a.x && x <= b.x)
            return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : a.y;
    }
    return NAN;
}

struct SPlanCase {
    const char* name;
    std::function<void(CKaliberplan&)> build;
};

class FinishedBodyStl : public ::testing::TestWithParam<SPlanCase> {};

TEST_P(FinishedBodyStl, DerivedAgainGivesTheSectionAreas)
{
    CKaliberplan plan;
    GetParam().build(plan);
    CWalzprodukt* finished = plan.GetFinishedProduct();
    ASSERT_NE(finished, nullptr);
    ASSERT_GE(finished->GetCount(), 2);
    std::unique_ptr<CGroupArray> body = finished->BuildClosed3DOutput(15);
    ASSERT_NE(body, nullptr);
    ASSERT_GE(body->GetSize(), 3) << "the body and its two end caps";

    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = (folder.Path() / "finished.stl").string();
    CADFileMessages exportLog;
    ExportCADFile(body.get(), path, CADFileType_STL, exportLog);
    ASSERT_LT(exportLog.FirstFatalIndex(), 0);
    ASSERT_TRUE(fs::exists(path));

    CADFileMessages importLog;
    CGeo* imported = nullptr;
    ASSERT_TRUE(ImportCADFile(path, 0, imported, importLog));
    std::unique_ptr<CGeo> mesh(imported);
    ASSERT_NE(dynamic_cast<CTrirep*>(mesh.get()), nullptr);

    massdis_test::ProfileScope profile;
    // The whole body: all four quadrants of the section are there.
    profile.Scheme(1).Axes(true).Symmetry(15);
    std::unique_ptr<CVertexArray> curve(GenMassDataXAxis(nullptr, *mesh));
    ASSERT_NE(curve, nullptr);
    ASSERT_GE(curve->size(), 2u);

    // The export tessellates with the profile's chord tolerance s and puts
    // the mesh vertices on the surface, so every section of the mesh lies
    // inside the body's section and within s of its contour: the area is
    // short by at most s times the perimeter. The body leaves as one welded
    // mesh whose cracks between faces are stitched at s: a stitched point
    // moves along the faces' common edge by up to s, which may push a
    // section out by as much. The brick matrix adds its
    // column steps of one cell width w along both section axes (a strip of
    // w along the diameter on either side) and, along the axis, takes its
    // areas as cell means at the cell centres (the change of the area
    // within one cell either way).
    const double s = Get3DExportProfiles().GetCurrent().stlSektol;
    const double length = finished->GetAt(finished->GetCount() - 1)->params.productPosition;
    const double w = length / SBrickMatrix::kDefaultCount;
    // The finished product is round: its own section areas come from its
    // radius profile with the rounded corners its body is revolved from
    // (at a station where the profile turns, the rounding keeps the body
    // off the bare station value).
    ASSERT_TRUE(finished->IsRound());
    const std::unique_ptr<CVertexArray> own = finished->BuildRoundAreaPoints();
    ASSERT_GE(own->size(), 2u);
    constexpr int kSamples = 37;
    for (int k = 0; k < kSamples; ++k) {
        // The end caps are cut by the first and last plane.
        const double x = length * (0.05 + 0.9 * k / (kSamples - 1));
        const double area = AreaAt(*own, x);
        const double perimeter = 2.0 * std::sqrt(std::numbers::pi * area);
        const double diameter = perimeter / std::numbers::pi;
        const double alongAxis = std::max(std::abs(AreaAt(*own, x + w) - area), std::abs(AreaAt(*own, x - w) - area));
        const double cells = 2.0 * w * diameter + alongAxis;
        const double derived = AreaAt(*curve, x);
        SCOPED_TRACE(testing::Message() << "x " << x << ", area " << area << ", derived " << derived);
        EXPECT_LE(derived, area + s * perimeter + cells);
        EXPECT_GE(derived, area - s * perimeter - cells);
    }
}

INSTANTIATE_TEST_SUITE_P(Plans, FinishedBodyStl,
                         ::testing::Values(SPlanCase{"DefaultPlan", [](CKaliberplan& plan) { plan.BuildDefaultPlan(); }},
                                           SPlanCase{"FromTargetCurve",
                                                     [](CKaliberplan& plan) {
                                                         plantest::BuildPlanFromCurve(plan, plantest::TargetCurve(8), 3,
                                                                                      0.01, false);
                                                         plan.BuildProductsExact();
                                                     }}),
                         [](const ::testing::TestParamInfo<SPlanCase>& info) { return info.param.name; });

} // namespace
