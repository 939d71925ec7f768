// Curves derived from CAD geometry: header, end positions, volume, the
// profile's post-processing and the failures that leave the list alone.

#include "Lumo_Basic/log/Output.h"
#include "Lumo_Techno/massdis/CMassDisException.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/BrickMatrixFill.h"
#include "Lumo_Techno/massdis/MassCurveGeneration.h"
#include "tests/Lumo_Techno/massdis/MassDisBodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace massdis_test;

double Integral(const CPoint2DArray& pts)
{
    double sum = 0;
    for (int i = 1; i < pts.GetSize(); ++i)
        sum += 0.5 * (pts[i].x - pts[i - 1].x) * (pts[i].y + pts[i - 1].y);
    return sum;
}

// One derivation (2048 planes) checked for its header, its points and the
// profile's post-processing.
TEST(MassCurveGeneration, AxialCurveOfABoxReachesItsFacesAndHoldsItsVolume)
{
    ProfileScope profile;
    profile.Axes(true).Scheme(1).Symmetry(15);
    ProfileScope::Current().filter2 = true;
    ProfileScope::Current().filter4 = true;
    ProfileScope::Current().shiftZero = true;
    ProfileScope::Current().autoColor = false;
    CGroupArray part("");
    AddBox(part, CVertex(-200, 10, 0), CVertex(400, 110, 50));

    CMassenverteilung md;
    md.AppendCurve(CMasListItem(&md));
    const int id = md.GenerateMassCurve(&part);
    ASSERT_EQ(md.GetCurveCount(), 2);
    const CMasListItem& curve = md.GetCurve(0);
    EXPECT_EQ(curve.GetId(), id);
    EXPECT_NE(id, 0);
    const CMasListItemInfo& h = curve.GetHeader();
    EXPECT_EQ(h.name, "Axial derived"); // the geometry has no name
    EXPECT_EQ(h.type, MCT_AXIAL);
    EXPECT_EQ(h.color, 0x0000FFu);
    EXPECT_EQ(h.scheme, 1);
    EXPECT_EQ(h.showcurve, 1);
    EXPECT_EQ(h.initialX, 0.0); // shift_zero
    EXPECT_EQ(curve.GetFilters().GetSize(), 2);

    const CPoint2DArray& pts = curve.GetRawPoints();
    ASSERT_GE(pts.GetSize(), 2);
    EXPECT_NEAR(pts[0].x, -200.0, 1e-9);
    EXPECT_NEAR(pts[pts.GetSize() - 1].x, 400.0, 1e-9);
    EXPECT_NEAR(pts[pts.GetSize() / 2].y, 5000.0, 5.0);
    EXPECT_NEAR(Integral(pts), 600.0 * 5000.0, 3e-3 * 600.0 * 5000.0);
}

// The axial curve's 2048 samples thinned to a few points: curved stretches
// (cones, a bulge) keep their volume and every sample stays within the
// thinning's 0.01 of the curve, on parts of every size, the smallest with
// sections under 1 mm2 (where the old thinning lost a fifth of the volume).
TEST(MassCurveGeneration, ThinnedAxialCurveFollowsItsSamples)
{
    struct Case {
        const char* name;
        double from, to; // mm along the axis
        std::function<double(double)> radius;
        double volumeTolerance; // relative: the thinning's 0.01 is in mm2
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        {"small cone", 0.0, 9.0, [](double x) { return 0.2 + 0.04 * x; }, 2e-2},
        {"screw's cone", -34.5, -31.5, [](double x) { return 4.0 + 0.9 * (x + 34.5); }, 3e-3},
        {"bulge", 0.0, 40.0, [pi](double x) { return 6.0 + 2.0 * std::sin(pi * x / 40.0); }, 1e-3},
        {"cylinder", 0.0, 200.0, [](double) { return 5.0; }, 1e-12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SAxialAreas areas;
        areas.n = 2048;
        areas.mainOrigin = c.from;
        areas.mainWidth = (c.to - c.from) / areas.n;
        areas.areas.resize(areas.n);
        double volume = 0.0;
        for (unsigned i = 0; i < areas.n; ++i) {
            const double r = c.radius(c.from + (i + 0.5) * areas.mainWidth);
            areas.areas[i] = pi * r * r;
            volume += areas.areas[i] * areas.mainWidth;
        }
        const std::unique_ptr<CVertexArray> points(AxialCurvePoints(areas));
        ASSERT_GE(points->GetSize(), 2);
        double thinned = 0.0;
        for (int i = 1; i < points->GetSize(); ++i)
            thinned += 0.5 * ((*points)[i].x - (*points)[i - 1].x) * ((*points)[i].y + (*points)[i - 1].y);
        EXPECT_NEAR(thinned, volume, c.volumeTolerance * volume);
        // Every sample lies within the tolerance of the thinned curve's
        // height at its place (the ends reach out half a cell further).
        int segment = 1;
        for (unsigned i = 0; i < areas.n; ++i) {
            const double x = c.from + (i + 0.5) * areas.mainWidth;
            while (segment + 1 < points->GetSize() && (*points)[segment].x < x)
                ++segment;
            const CVertex& a = (*points)[segment - 1];
            const CVertex& b = (*points)[segment];
            const double y = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
            ASSERT_NEAR(y, areas.areas[i], 0.011 * std::hypot(1.0, (b.y - a.y) / (b.x - a.x))) << "sample " << i;
        }
    }
}

// The spine-based curve is thinned as the axial one is: along a straight
// spine through a small cone (sections under 1 mm2) it keeps the cone's
// volume instead of letting the curved stretch drift onto one chord.
TEST(MassCurveGeneration, SpineCurveOfASmallConeHoldsItsVolume)
{
    constexpr int kSegments = 64;
    const std::vector<std::pair<double, double>> cone{{0.0, 0.2}, {9.0, 0.56}};
    double volume = 0.0;
    constexpr int kSlices = 9000;
    for (int i = 0; i < kSlices; ++i) {
        const double r = 0.2 + 0.36 * (i + 0.5) / kSlices;
        volume += PolygonArea(r, kSegments) * 9.0 / kSlices;
    }
    ProfileScope profile;
    profile.Axes(true).Scheme(2);
    CGroupArray part("cone");
    part.Add(RevolvedMesh(cone, kSegments));
    CMassenverteilung md;
    md.SetSpine(CVertexArray({{-1, 0, 0}, {10, 0, 0}}), {0.0, 0.0});
    const std::unique_ptr<CVertexArray> points(md.GenMassDataSpine(part));
    ASSERT_GE(points->GetSize(), 2);
    double thinned = 0.0;
    for (int i = 1; i < points->GetSize(); ++i)
        thinned += 0.5 * ((*points)[i].x - (*points)[i - 1].x) * ((*points)[i].y + (*points)[i - 1].y);
    EXPECT_NEAR(thinned, volume, 1e-2 * volume);
}

// The header of a derived curve follows the method and what the geometry
// holds: its name (or the method's label) and the type code, which tells
// meshes apart from surfaces anywhere in the tree.
TEST(MassCurveGeneration, HeaderFollowsMethodAndGeometry)
{
    ProfileScope profile;
    ProfileScope::Current().filter2 = ProfileScope::Current().filter4 = false;
    ProfileScope::Current().shiftZero = ProfileScope::Current().autoColor = false;
    enum Holds { kSurfaces, kMesh, kNestedMesh };
    struct Case {
        int method;
        Holds holds;
        const char* geometryName;
        const char* curveName;
        int type;
    };
    const Case cases[] = {
        {1, kSurfaces, "", "Axial derived", MCT_AXIAL},
        {1, kSurfaces, "shaft", "shaft", MCT_AXIAL},
        {1, kMesh, "", "Axial derived", MCT_AXIAL_MESH},
        {1, kNestedMesh, "part.stl", "part.stl", MCT_AXIAL_MESH},
        {2, kMesh, "", "Spinebased", MCT_SPINE_PERPENDICULAR},
        {3, kSurfaces, "", "Spinebased", MCT_SPINE_FLOWLINE},
        {4, kNestedMesh, "", "Rotation", MCT_ROTATION},
    };
    const CVertexArray points({{12.5, 0, 0}, {20, 300, 0}, {40, 300, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "method " << c.method << ", holds " << c.holds);
        CGroupArray part(c.geometryName);
        if (c.holds == kSurfaces)
            AddBox(part, CVertex(0, 0, 0), CVertex(10, 10, 10));
        else if (c.holds == kMesh)
            part.Add(BoxMesh(CVertex(0, 0, 0), CVertex(10, 10, 10)));
        else {
            auto* file = new CGroupArray("file");
            file->Add(BoxMesh(CVertex(0, 0, 0), CVertex(10, 10, 10)));
            part.Add(file);
        }
        CMassenverteilung md;
        md.AppendCurve(CMasListItem(&md));
        const int id = md.InsertDerivedCurve(points, part, c.method);
        ASSERT_EQ(md.GetCurveCount(), 2);
        const CMasListItemInfo& h = md.GetCurve(0).GetHeader();
        EXPECT_EQ(md.GetCurve(0).GetId(), id);
        EXPECT_EQ(h.name, c.curveName);
        EXPECT_EQ(h.type, c.type);
        EXPECT_EQ(h.scheme, c.method);
        EXPECT_EQ(h.color, 0x0000FFu);
        EXPECT_EQ(h.initialX, 12.5);
        EXPECT_EQ(h.showcurve, 1);
        EXPECT_EQ(h.showheader, 1);
        EXPECT_EQ(h.composite, 0);
        EXPECT_FALSE(h.selected);
        EXPECT_EQ(md.GetCurve(0).GetRawPoints().GetSize(), 3);
    }
}

TEST(MassCurveGeneration, FailuresLeaveTheListAlone)
{
    ProfileScope profile;
    profile.Axes(true).Scheme(1);
    CMassenverteilung md;
    EXPECT_EQ(md.GenerateMassCurve(nullptr), 0);

    CGroupArray part("part");
    AddBox(part, CVertex(0, 0, 0), CVertex(10, 10, 10));
    profile.Scheme(7);
    EXPECT_EQ(md.GenerateMassCurve(&part), 0);

    profile.Scheme(1);
    CGroupArray empty("empty");
    try {
        md.GenerateMassCurve(&empty);
        ADD_FAILURE() << "no exception";
    } catch (const CMassDisException& e) {
        EXPECT_EQ(e.code, 1);
    }

    // Spine-based without a spine line, then with a single point.
    for (int method : {2, 3}) {
        profile.Scheme(method);
        CMassenverteilung spineless;
        try {
            spineless.GenerateMassCurve(&part);
            ADD_FAILURE() << "no exception";
        } catch (const CMassDisException& e) {
            EXPECT_EQ(e.code, 0);
        }
        spineless.SetSpine(CVertexArray({{1, 5, 5}}), {});
        try {
            spineless.GenerateMassCurve(&part);
            ADD_FAILURE() << "no exception";
        } catch (const CMassDisException& e) {
            EXPECT_EQ(e.code, 0);
        }
        EXPECT_EQ(spineless.GetCurveCount(), 0);
    }
    EXPECT_EQ(md.GetCurveCount(), 0);
}

} // namespace
