// Curves derived from CAD geometry: header, end positions, volume, the
// profile's post-processing and the failures that leave the list alone.

#include "Lumo_Basic/log/Output.h"
#include "Lumo_Techno/massdis/CMassDisException.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "tests/Lumo_Techno/massdis/MassDisBodies.h"

#include <gtest/gtest.h>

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
