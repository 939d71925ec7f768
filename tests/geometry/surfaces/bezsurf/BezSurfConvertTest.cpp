#include "BezSurfTestUtil.h"

#include "geometry/core/CKnots.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/Line3D.h"
#include "geometry/surfaces/BezierBodyVolume.h"
#include "tests/geometry/surfaces/sections/SectionTestBodies.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace bezsurf_test;

namespace {

std::unique_ptr<CBezSurf> Bilinear(const CVertex& p00, const CVertex& p10, const CVertex& p01, const CVertex& p11)
{
    CMatrix2D<CVertex> net(2, 2);
    net(0, 0) = p00;
    net(1, 0) = p10;
    net(0, 1) = p01;
    net(1, 1) = p11;
    return std::make_unique<CBezSurf>(net, Orders({1}), Orders({1}), nullptr, "b");
}

// Top face of a box: x = L v along the product, y = W u across it, height H.
std::unique_ptr<CBezSurf> BoxTop(double L, double W, double H)
{
    return Bilinear(CVertex(0, 0, H), CVertex(0, W, H), CVertex(L, 0, H), CVertex(L, W, H));
}

CGeo* FakeNurbs(const CBezSurf& s)
{
    return new CBezSurf(s);
}

}  // namespace

TEST(BezSurfConvert, PowerBasisCopyAndSpanScaling)
{
    const CVertex p00(1, 2, 3), p10(4, 2, 1), p01(0, 5, 2), p11(6, 7, 9);
    auto s = Bilinear(p00, p10, p01, p11);
    std::unique_ptr<CBezSurf> power(CBezSurf::CloneAsPowerBasis(*s));
    const CPatch& q = power->Patch(0, 0);
    ExpectNear(q.Point(0, 0), p00, 1e-12);
    ExpectNear(q.Point(1, 0), p10 - p00, 1e-12);
    ExpectNear(q.Point(0, 1), p01 - p00, 1e-12);
    ExpectNear(q.Point(1, 1), p11 - p10 - p01 + p00, 1e-12);
    EXPECT_EQ(s->Patch(0, 0).Point(1, 1), p11);  // the source stays Bezier

    // u spans of length 2: u-linear coefficients halved, u-quadratic quartered.
    CBezSurf quad(WavyNet(5, 2), Orders({2, 2}), Orders({1}), CKnots({0.0, 2.0, 4.0}, {1, 1, 1}, 0),
                  CKnots({0.0, 1.0}, {1, 1}, 0), nullptr, "q");
    std::unique_ptr<CBezSurf> scaled(CBezSurf::CloneAsPowerBasis(quad));
    const CBezSurf unscaled(*scaled);
    scaled->ScalePowerCoefficientsToSpans();
    for (std::uint32_t r = 0; r < 2; ++r) {
        ExpectNear(scaled->Patch(1, 0).Point(0, r), unscaled.Patch(1, 0).Point(0, r), 1e-12);
        ExpectNear(scaled->Patch(1, 0).Point(1, r), 0.5 * unscaled.Patch(1, 0).Point(1, r), 1e-12);
        ExpectNear(scaled->Patch(1, 0).Point(2, r), 0.25 * unscaled.Patch(1, 0).Point(2, r), 1e-12);
    }
}

TEST(BezSurfConvert, CopiesAndTheNurbsHook)
{
    auto s = Bicubic(2, 1);
    std::unique_ptr<CGeo> copy(s->ToBezier(0.0));
    ASSERT_TRUE(copy->IsBezSurf());
    EXPECT_EQ(static_cast<CBezSurf*>(copy.get())->patchNet.elements, s->patchNet.elements);

    const BezSurfToNurbsFn installed = GetBezSurfToNurbsConverter();
    SetBezSurfToNurbsConverter(nullptr);
    EXPECT_EQ(s->ToNurbs(), nullptr);
    SetBezSurfToNurbsConverter(&FakeNurbs);
    std::unique_ptr<CGeo> converted(s->ToNurbs());
    SetBezSurfToNurbsConverter(installed);
    EXPECT_NE(converted, nullptr);
}

TEST(BezSurfQueries, BoxCentroidPlanarity)
{
    // Flat in z = 0 without a mesh: the box of the control points.
    auto flat = Bilinear(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 1, 0));
    const BoundingBox box = flat->GetBoundingBox();
    EXPECT_EQ(box, BoundingBox(0, 1, 0, 1, 0, 0));
    ExpectNear(flat->GetCentroid(), CVertex(0.5, 0.5, 0), 1e-12);
    EXPECT_TRUE(flat->IsPlanar());

    CBezSurf two(WavyNet(3, 2), Orders({1, 1}), Orders({1}), nullptr, "two");
    for (CVertex& p : two.patchNet.elements[0].net.elements)
        p.z = 0;
    for (CVertex& p : two.patchNet.elements[1].net.elements)
        p.z = 0;
    EXPECT_FALSE(two.IsPlanar());
    EXPECT_FALSE(Bicubic(1, 1)->IsPlanar());

    // Two patches side by side: the centroid of the 2 x 1 rectangle.
    ExpectNear(two.GetCentroid(), CVertex(1.0, 0.5, 0), 1e-12);
    // The patch whose corner-quad centroid is nearest to the line.
    ExpectNear(two.NearestPointToLine(Line3D(CVertex(1.6, 0, 5), CVektor(0, 0, 1))), CVertex(1.5, 0.5, 0), 1e-12);
    CBezSurf none;
    ExpectNear(none.NearestPointToLine(Line3D(kOrigin, kAxisZ)), kOrigin, 1e-12);

    EXPECT_TRUE(flat->PlaneSideTest(CPlane(CVertex(0, 0, -1), kAxisZ)));
    EXPECT_FALSE(flat->PlaneSideTest(CPlane(CVertex(0.5, 0, 0), kAxisX)));
}

TEST(BezSurfQueries, NearestPatchParamIsAControlPointsParameter)
{
    auto s = Bicubic(2, 2);
    // Control point (1, 2) of patch (1, 0) sits at net (4, 2).
    const CVertex target = WavyNet(7, 7)(4, 2) + CVektor(0.01, -0.02, 0.0);
    const CVertex uv = s->NearestPatchParam(target);
    ExpectNear(uv, s->ControlPointParams(1, 0, 1, 2), 1e-12);
    EXPECT_GT(uv.x, 1.0);
    EXPECT_LT(uv.x, 2.0);
}

TEST(BezierBodyVolume, VolumeBetweenParameterPolylines)
{
    const double L = 4, W = 2, H = 3;
    auto body = BoxTop(L, W, H);
    std::unique_ptr<CBezSurf> power(CBezSurf::CloneAsPowerBasis(*body));
    const double whole = power->Patch(0, 0).PowerBasisVolume(0, 0, 1, 1, 0, 1);
    EXPECT_NEAR(std::fabs(whole), L * W * H, 1e-9);

    // Lower line on v = 0, upper on v = nv: nothing is cut away.
    const CVertexArray bottom{CVertex(0, 0, 0), CVertex(1, 0, 0)};
    const CVertexArray top{CVertex(0, 1, 0), CVertex(1, 1, 0)};
    EXPECT_NEAR(VolumeBetweenUvPolylines(*power, bottom, top), whole, 1e-9);

    // Between v = 0.25 and v = 0.75: half of the body.
    const CVertexArray lower{CVertex(0, 0.25, 0), CVertex(1, 0.25, 0)};
    const CVertexArray upper{CVertex(0, 0.75, 0), CVertex(1, 0.75, 0)};
    EXPECT_NEAR(VolumeBetweenUvPolylines(*power, lower, upper), 0.5 * whole, 1e-9);
}

TEST(BezierBodyVolume, AreaDistributionOfAConstantSection)
{
    const double L = 5, W = 2, H = 1.5;
    auto body = BoxTop(L, W, H);
    std::unique_ptr<CVertexArray> area(AreaDistributionAlongX(*body));
    ASSERT_EQ(area->GetSize(), 1000);
    EXPECT_EQ((*area)[0].x, 0.0);
    EXPECT_NEAR((*area)[999].x, L, 1e-12);
    for (const CVertex& p : *area) {
        EXPECT_LE(p.x, L);
        EXPECT_NEAR(p.y, W * H, 1e-9) << p.x;
    }

    // A piece without extent along x contributes nothing instead of infinity.
    auto flat = Bilinear(CVertex(0, 0, 1), CVertex(0, 1, 1), CVertex(0, 0, 2), CVertex(0, 1, 2));
    std::unique_ptr<CVertexArray> none(AreaDistributionAlongX(*flat));
    for (const CVertex& p : *none)
        EXPECT_TRUE(std::isfinite(p.y));
}

namespace {

// A closed polygon (y, z) swept along x from 0 to L: one linear patch per
// polygon side, one row.
std::unique_ptr<CBezSurf> ExtrudedProfile(const std::vector<std::pair<double, double>>& polygon, double L)
{
    const std::uint32_t n = std::uint32_t(polygon.size()) + 1;
    CMatrix2D<CVertex> net(n, 2);
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto& p = polygon[i % polygon.size()];
        net(i, 0) = CVertex(0, p.first, p.second);
        net(i, 1) = CVertex(L, p.first, p.second);
    }
    return std::make_unique<CBezSurf>(net, COrder(n - 1, 1), COrder(1, 1), nullptr, "profile");
}

}  // namespace

TEST(BezierBodyVolume, AreaDistributionOfTurningProfilesAndEndFaces)
{
    // Expected areas: the polygons' by the shoelace formula in exact
    // arithmetic; the bodies of revolution r(x)^2 times the area of the
    // cubic unit circle, over the whole length up to both end faces.
    const double circle = sections_test::CubicCircleArea();
    struct Case {
        const char* what;
        std::unique_ptr<CBezSurf> body;
        double length;
        std::function<double(double)> area;
        double tolerance;  // relative
    };
    std::vector<Case> cases;
    // Once 5250 and 2550: the strips where the profile turns back were added.
    cases.push_back({"C profile",
                     ExtrudedProfile({{0, 0}, {60, 0}, {60, 10}, {10, 10}, {10, 40}, {60, 40}, {60, 50}, {0, 50}}, 80),
                     80, [](double) { return 1500.0; }, 1e-9});
    cases.push_back({"U profile across z = 0",
                     ExtrudedProfile({{0, -25}, {50, -25}, {50, 25}, {40, 25}, {40, -15}, {10, -15}, {10, 25}, {0, 25}}, 80),
                     80, [](double) { return 1300.0; }, 1e-9});
    // Once ramping up over the first and last 5 % of the length.
    cases.push_back({"cylinder with end faces", sections_test::RevolutionBody({{0, 0}, {0, 10}, {100, 10}, {100, 0}}, 1),
                     100, [circle](double) { return 100.0 * circle; }, 1e-9});
    cases.push_back({"cone with end faces", sections_test::RevolutionBody({{0, 0}, {0, 10}, {100, 20}, {100, 0}}, 1),
                     100, [circle](double x) { return std::pow(10.0 + 0.1 * x, 2) * circle; }, 1e-3});
    for (const Case& c : cases) {
        ASSERT_TRUE(c.body) << c.what;
        std::unique_ptr<CVertexArray> area(AreaDistributionAlongX(*c.body));
        ASSERT_EQ(area->GetSize(), 1000) << c.what;
        EXPECT_NEAR((*area)[999].x, c.length, 1e-12) << c.what;
        for (const CVertex& p : *area)
            EXPECT_NEAR(p.y, c.area(p.x), c.tolerance * c.area(p.x)) << c.what << " at x = " << p.x;
    }
}
