// The IGES reader on the entity kinds, forms and flags that the real test
// files do not use: small files written here, checked on exact geometry.
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/iges/CIGSFile.h"
#include "tests/Lumo_Interface/front/MeshedSurfaceArea.h"
#include "tests/Lumo_Interface/iges/IgesTestFile.h"

#include "geometry/core/CGeo.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTridesign.h"
#include "geometry/surfaces/CSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using igestest::GlobalSection;
using igestest::MakeIges;
using igestest::SEntity;

namespace {

// Status numbers: blank, subordinate, use flag, hierarchy (two digits each).
const char* const kDependent = "00010000";
const char* const kDependentParametric = "00010500";

class IgesEntityKinds : public ::testing::Test {
protected:
    CADFileMessages m_log;

    std::unique_ptr<CGroupArray> Read(const std::string& text)
    {
        CScopedCADFileMessages scope(m_log);
        CIGSFile file("kinds.igs");
        CGroupArray* group = nullptr;
        file.ReadText(text, &group);
        return std::unique_ptr<CGroupArray>(group);
    }
};

// A bilinear B-spline surface over the square [0, size]^2 in z = 0,
// parameters [0, 1]^2.
SEntity SquareSurface(double size, const char* status = kDependent)
{
    return {128, fmt::format("1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,"
                             "0.,0.,0.,{0},0.,0.,0.,{0},0.,{0},{0},0.,0.,1.,0.,1.;",
                             size),
            0, status};
}

SEntity Line(double x1, double y1, double x2, double y2, const char* status = kDependent)
{
    return {110, fmt::format("{},{},0.,{},{},0.;", x1, y1, x2, y2), 0, status};
}

double KeptArea(const CGeo* geometry)
{
    auto* surface = dynamic_cast<CSurface*>(const_cast<CGeo*>(geometry));
    if (!surface)
        return 0.0;
    return importtest::MeshedSurfaceArea(*surface, CTridesign(0.01, 1000.0, 15.0, 1, TridesignFullMask));
}

} // namespace

TEST_F(IgesEntityKinds, SolidFindsItsShellAlsoThroughThePointerOneEntryTooFar)
{
    // One square face on a B-rep: vertex list, edge list, a loop of model
    // space edges, the face, its shell and the solid.
    auto file = [](int shellPointer) {
        return MakeIges({
            SquareSurface(10.0),
            Line(0, 0, 10, 0),
            Line(10, 0, 10, 10),
            Line(10, 10, 0, 10),
            Line(0, 10, 0, 0),
            {502, "4,0.,0.,0.,10.,0.,0.,10.,10.,0.,0.,10.,0.;", 1, kDependent},
            {504, "4,3,11,1,11,2,5,11,2,11,3,7,11,3,11,4,9,11,4,11,1;", 1, kDependent},
            {508, "4,0,13,1,1,0,0,13,2,1,0,0,13,3,1,0,0,13,4,1,0;", 1, kDependent},
            {510, "1,1,1,15;", 1, kDependent},
            {514, "1,17,1;", 1, kDependent},
            {186, fmt::format("{},1,0;", shellPointer)},
        });
    };
    for (int pointer : {19, 20}) {
        m_log.Clear();
        const auto group = Read(file(pointer));
        ASSERT_TRUE(group) << pointer;
        EXPECT_LT(m_log.FirstFatalIndex(), 0);
        ASSERT_EQ(group->GetSize(), 1) << "shell pointer " << pointer;
        const CGeo* solid = group->GetAt(0);
        ASSERT_TRUE(solid->IsGroup());
        EXPECT_EQ(solid->CountLeaves(), 1) << pointer;
        const CGeo* shell = static_cast<const CGroupArray*>(solid)->GetAt(0);
        ASSERT_TRUE(shell && shell->IsGroup());
        EXPECT_NEAR(KeptArea(static_cast<const CGroupArray*>(shell)->GetAt(0)), 100.0, 1e-6) << pointer;
    }
}

TEST_F(IgesEntityKinds, TrimmedSurfacesOfInchFilesKeepParameterCurvesUnscaled)
{
    // A 10 x 10 inch surface trimmed to its quarter, once by parameter-space
    // curves, once by model-space curves, once by both.
    auto file = [](const char* bptr, const char* cptr) {
        return MakeIges(
            {
                SquareSurface(10.0),
                Line(0, 0, 0.5, 0, kDependentParametric),
                Line(0.5, 0, 0.5, 0.5, kDependentParametric),
                Line(0.5, 0.5, 0, 0.5, kDependentParametric),
                Line(0, 0.5, 0, 0, kDependentParametric),
                {102, "4,3,5,7,9;", 0, kDependentParametric},
                Line(0, 0, 5, 0),
                Line(5, 0, 5, 5),
                Line(5, 5, 0, 5),
                Line(0, 5, 0, 0),
                {102, "4,13,15,17,19;", 0, kDependent},
                {142, fmt::format("1,1,{},{},2;", bptr, cptr), 0, kDependent},
                {144, "1,1,0,23;"},
            },
            GlobalSection(1, "2HIN"));
    };
    const double quarter = std::pow(5.0 * 25.4, 2);
    for (const auto& [bptr, cptr] : {std::pair{"11", "21"}, {"11", "0"}, {"0", "21"}}) {
        m_log.Clear();
        const auto group = Read(file(bptr, cptr));
        ASSERT_TRUE(group);
        ASSERT_EQ(group->GetSize(), 1) << bptr << " " << cptr;
        EXPECT_NEAR(KeptArea(group->GetAt(0)), quarter, 1e-6 * quarter) << bptr << " " << cptr;
    }
}

TEST_F(IgesEntityKinds, SurfacesMadeFromCurvesPassThroughTheirCurves)
{
    const auto group = Read(MakeIges({
        Line(0, 0, 10, 0),                                      // 1
        {110, "0.,0.,5.,10.,0.,5.;", 0, kDependent},            // 3
        {118, "1,3,1,0;"},                                      // ruled, second curve reversed
        {110, "0.,0.,0.,0.,0.,1.;", 0, kDependent},             // 7: the z axis
        {110, "3.,0.,0.,3.,0.,4.;", 0, kDependent},             // 9: generatrix at radius 3
        {120, "7,9,0.,3.141592653589793;"},                     // half cylinder
        {100, "0.,0.,0.,5.,0.,-5.,0.;", 0, kDependent},         // 13: half circle r 5 through (0, 5)
        {122, "13,5.,0.,10.;"},                                 // extruded by (0, 0, 10)
    }));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetSize(), 3);
    // Last to first: tabulated cylinder, surface of revolution, ruled surface.
    const auto* cylinder = dynamic_cast<const CSurface*>(group->GetAt(0));
    const auto* revolved = dynamic_cast<const CSurface*>(group->GetAt(1));
    const auto* ruled = dynamic_cast<const CSurface*>(group->GetAt(2));
    ASSERT_TRUE(cylinder && revolved && ruled);

    for (const CSurface* s : {cylinder, revolved, ruled}) {
        const BoundingRect r = s->GetParamRange();
        for (double a : {0.0, 0.3, 1.0})
            for (double b : {0.0, 0.6, 1.0}) {
                const CVertex p = s->PointAt(r.xmin + a * (r.xmax - r.xmin), r.ymin + b * (r.ymax - r.ymin));
                if (s == cylinder) {
                    EXPECT_NEAR(std::hypot(p.x, p.y), 5.0, 1e-9);
                    EXPECT_GE(p.y, -1e-9);
                    EXPECT_GE(p.z, -1e-9);
                    EXPECT_LE(p.z, 10.0 + 1e-9);
                } else if (s == revolved) {
                    EXPECT_NEAR(std::hypot(p.x, p.y), 3.0, 1e-9);
                    EXPECT_GE(p.y, -1e-9);
                    EXPECT_LE(p.z, 4.0 + 1e-9);
                } else {
                    EXPECT_NEAR(p.y, 0.0, 1e-12);
                }
            }
    }
    // The ruled surface joins the first line's start to the second line's end.
    const BoundingRect r = ruled->GetParamRange();
    bool startToEnd = false;
    // Along one parameter line the ruling runs from (0, 0, 0) to (10, 0, 5).
    for (double u : {r.xmin, r.xmax})
        if (Distance(ruled->PointAt(u, r.ymin), CVertex(0, 0, 0)) < 1e-9 &&
            Distance(ruled->PointAt(u, r.ymax), CVertex(10, 0, 5)) < 1e-9)
            startToEnd = true;
    for (double v : {r.ymin, r.ymax})
        if (Distance(ruled->PointAt(r.xmin, v), CVertex(0, 0, 0)) < 1e-9 &&
            Distance(ruled->PointAt(r.xmax, v), CVertex(10, 0, 5)) < 1e-9)
            startToEnd = true;
    EXPECT_TRUE(startToEnd);
}

TEST_F(IgesEntityKinds, MatricesPlaceArcsOnceWhetherTheyTurnOrMove)
{
    SEntity lifted{100, "0.,0.,0.,2.,0.,-2.,0.;"};
    lifted.transform = 5;
    SEntity moved{100, "0.,0.,0.,2.,0.,-2.,0.;"};
    moved.transform = 7;
    const auto group = Read(MakeIges({
        lifted,
        moved,
        {124, "1.,0.,0.,1.,0.,0.,-1.,2.,0.,1.,0.,3.;"},   // about x by 90 degrees, then moved
        {124, "1.,0.,0.,1.,0.,1.,0.,2.,0.,0.,1.,0.;"},    // a move within z = 0
    }));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetSize(), 2);
    // Last to first: the moved arc, then the turned one.
    struct Expected { CVertex centre, start, end, middle; };
    const Expected expected[] = {{{1, 2, 0}, {3, 2, 0}, {-1, 2, 0}, {1, 4, 0}},
                                 {{1, 2, 3}, {3, 2, 3}, {-1, 2, 3}, {1, 2, 5}}};
    for (int i = 0; i < 2; ++i) {
        const CGeo* arc = group->GetAt(i);
        const Expected& e = expected[i];
        EXPECT_LT(Distance(arc->GetStartPoint(), e.start), 1e-9) << i;
        EXPECT_LT(Distance(arc->GetEndPoint(), e.end), 1e-9) << i;
        const double t0 = arc->GetStartParam(), t1 = arc->GetEndParam();
        EXPECT_LT(Distance(arc->PointAt(0.5 * (t0 + t1)), e.middle), 1e-3) << i;
        for (double s : {0.2, 0.7})
            EXPECT_NEAR(Distance(arc->PointAt(t0 + s * (t1 - t0)), e.centre), 2.0, 1e-3) << i;
    }
}

TEST_F(IgesEntityKinds, SubfiguresGroupsAndCopiousDataBecomeTheirGroups)
{
    SEntity group402{402, "2,11,13,0,0;", 7};
    group402.color = 2;
    const auto group = Read(MakeIges({
        {110, "1.,0.,0.,2.,0.,0.;", 0, "00000200"},          // 1: member of the definition
        {308, "0,4HPART,1,1;", 0, "00000200"},              // 3
        {408, "3,10.,0.,0.,2.;"},                            // 5: scale 2, then moved by 10
        {106, "1,3,0.,0.,0.,5.,5.,9.,9.;", 1},              // 7: IP 1 (common z 0), form 1: points
        {106, "2,5,0.,0.,0.,1.,0.,0.,1.,1.,0.,2.,1.,0.,2.,2.,0.;", 31},   // 9: pairs of lines
        {110, "0.,0.,0.,0.,3.,0.;", 0, kDependent},          // 11
        {110, "0.,3.,0.,4.,3.,0.;", 0, kDependent},          // 13
        group402,                                            // 15
        {106, "3,3,0.,0.,1.,0.,0.,1.,1.,0.,2.,0.,0.,1.,2.,1.,7.,0.,0.,1.;", 12},   // 17: IP 3 polyline
    }));
    ASSERT_TRUE(group);
    // Category 0 last to first: the associativity, the instance; then the
    // curves last to first: the polyline, the line pairs, the points.
    ASSERT_EQ(group->GetSize(), 5);

    const CGeo* associativity = group->GetAt(0);
    ASSERT_TRUE(associativity->IsGroup());
    EXPECT_EQ(associativity->CountLeaves(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(static_cast<const CGroupArray*>(associativity)->GetAt(i)->GetColor(), 0x0000FFu);

    const CGeo* instance = group->GetAt(1);
    ASSERT_EQ(instance->CountLeaves(), 1);
    EXPECT_LT(Distance(instance->GetStartPoint(), CVertex(12, 0, 0)), 1e-12);
    EXPECT_LT(Distance(instance->GetEndPoint(), CVertex(14, 0, 0)), 1e-12);

    const CGeo* polyline = group->GetAt(2);
    EXPECT_TRUE(polyline->IsCurve());
    EXPECT_LT(Distance(polyline->GetEndPoint(), CVertex(2, 1, 7)), 1e-12);

    const CGeo* pairs = group->GetAt(3);
    ASSERT_TRUE(pairs->IsGroup());
    EXPECT_EQ(pairs->CountLeaves(), 2);   // the odd fifth point is dropped

    const CGeo* points = group->GetAt(4);
    ASSERT_TRUE(points->IsGroup());
    ASSERT_EQ(points->CountLeaves(), 3);
    EXPECT_LT(Distance(static_cast<const CGroupArray*>(points)->GetAt(2)->GetStartPoint(), CVertex(9, 9, 0)), 1e-12);
}

TEST_F(IgesEntityKinds, DelimitersAndHollerithTextsFollowTheGlobalSection)
{
    // '/' separates parameters and '#' ends them; the subfigure's name runs
    // across two parameter records.
    const std::string global = "1H/,1H#,4Htest/8Htest.igs/4Htest/4Htest/32/38/6/308/15/4Htest/1.0/2/2HMM/1/1.0/"
                               "15H20260101.000000/1.0E-6/100.0/4Hnone/4Hnone/11/0#";
    const std::string name(70, 'N');
    const auto group = Read(MakeIges(
        {
            {110, "1./0./0./2./0./0.#", 0, "00000200"},
            {308, fmt::format("0/{}H{}/1/1#", name.size(), name), 0, "00000200"},
            {408, "3/0./0./0./0.#"},
        },
        global));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetSize(), 1);
    EXPECT_LT(Distance(group->GetAt(0)->GetStartPoint(), CVertex(1, 0, 0)), 1e-12);
}

TEST_F(IgesEntityKinds, DirectoryFlagsDecideWhatIsBuiltAndTaken)
{
    SEntity labelled = Line(0, 0, 1, 0, "00000000");
    labelled.label = "EDGE1";
    labelled.subscript = 23;
    SEntity point{116, "1.,2.,3.,0;"};
    point.label = " P1";
    const std::string text = MakeIges({
        labelled,
        Line(0, 0, 2, 0, "01000000"),   // blanked root: not taken
        Line(0, 0, 3, 0, "00010000"),   // physically dependent: never a root
        Line(0, 0, 4, 0, "00020000"),   // logically dependent: still a root
        Line(0, 0, 5, 0, "00000100"),   // annotation: not taken
        point,
    });
    CScopedCADFileMessages scope(m_log);
    CIGSFile file("flags.igs");
    CGroupArray* read = nullptr;
    file.ReadText(text, &read);
    const std::unique_ptr<CGroupArray> group(read);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetSize(), 3);
    EXPECT_TRUE(group->GetAt(0)->IsVertex());
    EXPECT_DOUBLE_EQ(group->GetAt(1)->GetEndPoint().x, 4.0);
    EXPECT_DOUBLE_EQ(group->GetAt(2)->GetEndPoint().x, 1.0);

    const auto& directory = file.Directory();
    ASSERT_EQ(directory.size(), 6u);
    EXPECT_EQ(directory[0].GetEntityName(), "T110:EDGE1_23:1");
    EXPECT_EQ(directory[5].GetEntityName(), "T116:P1_11:6");   // subscript 0: the first directory line
    EXPECT_EQ(directory[1].blankStatus, 1);
    EXPECT_EQ(directory[2].used, 0);   // built for nobody
}

TEST_F(IgesEntityKinds, AnalyticSurfacesOfEveryFormStandAtTheirPlacement)
{
    const auto group = Read(MakeIges({
        {116, "1.,2.,3.,0;", 0, kDependent},     // 1
        {123, "1.,0.,0.;", 0, kDependent},      // 3: axis +x
        {123, "0.,1.,0.;", 0, kDependent},       // 5: reference direction
        {194, "1,3,2.,45.;"},                    // cone: radius 2 at the location, 45 degrees
        {198, "1,3,10.,1.,5;", 1},               // torus of form 1
        {196, "1,5.,3,5;", 1},                   // sphere of form 1
    }));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetSize(), 3);
    const CVertex centre(1, 2, 3);
    for (int i = 0; i < 3; ++i) {
        const auto* s = dynamic_cast<const CSurface*>(group->GetAt(i));
        ASSERT_TRUE(s) << i;
        const BoundingRect r = s->GetParamRange();
        for (double a : {0.1, 0.4, 0.8})
            for (double b : {0.2, 0.5, 0.9}) {
                const CVertex p = s->PointAt(r.xmin + a * (r.xmax - r.xmin), r.ymin + b * (r.ymax - r.ymin));
                const CVertex d = p - centre;
                const double offAxis = std::hypot(d.y, d.z);
                if (i == 0)        // sphere
                    EXPECT_NEAR(d.Length(), 5.0, 1e-9);
                else if (i == 1)   // torus about the x axis
                    EXPECT_NEAR(std::hypot(offAxis - 10.0, d.x), 1.0, 1e-9);
                else               // cone: radius 2 + x tan 45
                    EXPECT_NEAR(offAxis, 2.0 + d.x, 1e-9);
            }
    }
}
TEST_F(IgesEntityKinds, SurfacesOverCompositesConicsAndArcs)
{
    const auto group = Read(MakeIges({
        Line(0, 0, 5, 0),                                       // 1
        Line(5, 0, 10, 0),                                      // 3
        {102, "2,1,3;", 0, kDependent},                         // 5: composite along x
        {126, "1,1,0,0,1,0,0.,0.,1.,1.,1.,1.,0.,0.,5.,10.,0.,5.,0.,1.;", 0, kDependent},   // 7: line at z = 5
        {118, "5,7,0,0;"},                                      // ruled: composite to NURBS curve
        {110, "-10.,0.,0.,10.,0.,0.;", 0, kDependent},          // 11: the x axis
        {100, "0.,0.,0.,5.,0.,-5.,0.;", 0, kDependent},         // 13: half circle of radius 5
        {120, "11,13,0.,6.283185307179586;"},                   // sphere
        {122, "5,0.,0.,10.;"},                                  // composite extruded by (0, 0, 10)
        {104, "9.,0.,25.,0.,0.,-225.,0.,5.,0.,-5.,0.;", 0, kDependent},   // 19: half ellipse 5 x 3
        {122, "19,5.,0.,-4.;"},                                 // extruded by (0, 0, -4)
    }));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetSize(), 4);   // last to first
    const auto* ellipse = dynamic_cast<const CSurface*>(group->GetAt(0));
    const auto* extruded = dynamic_cast<const CSurface*>(group->GetAt(1));
    const auto* sphere = dynamic_cast<const CSurface*>(group->GetAt(2));
    const auto* ruled = dynamic_cast<const CSurface*>(group->GetAt(3));
    ASSERT_TRUE(ellipse && extruded && sphere && ruled);
    for (const CSurface* s : {ellipse, extruded, sphere, ruled}) {
        const BoundingRect r = s->GetParamRange();
        for (double a : {0.0, 0.35, 1.0})
            for (double b : {0.0, 0.6, 1.0}) {
                const CVertex p = s->PointAt(r.xmin + a * (r.xmax - r.xmin), r.ymin + b * (r.ymax - r.ymin));
                if (s == ellipse) {
                    EXPECT_NEAR(9 * p.x * p.x + 25 * p.y * p.y, 225.0, 1e-6);
                    EXPECT_GE(p.z, -4.0 - 1e-9);
                    EXPECT_LE(p.z, 1e-9);
                } else if (s == sphere) {
                    EXPECT_NEAR(p.Length(), 5.0, 1e-6);
                } else {
                    EXPECT_NEAR(p.y, 0.0, 1e-9);
                    EXPECT_GE(p.x, -1e-9);
                    EXPECT_LE(p.x, 10.0 + 1e-9);
                    EXPECT_LE(p.z, (s == ruled ? 5.0 : 10.0) + 1e-9);
                }
            }
    }
}

TEST_F(IgesEntityKinds, ParameterCurvesOnASurfaceOfRevolutionCountTheAngle)
{
    // A half cylinder of radius 3 and height 4 trimmed in its parameters
    // (generatrix parameter, angle) to the angles 0 to 30 degrees; the
    // generatrix as a line (a rational surface) and as a linear spline (a
    // Bezier surface).
    const double v = std::numbers::pi / 6.0;
    for (const SEntity& generatrix : {SEntity{110, "3.,0.,0.,3.,0.,4.;", 0, kDependent},
                                      SEntity{112, "1,0,3,1,0.,1.,3.,0.,0.,0.,0.,0.,0.,0.,0.,4.,0.,0.;", 0,
                                              kDependent}}) {
        const auto group = Read(MakeIges({
            {110, "0.,0.,0.,0.,0.,1.;", 0, kDependent},                  // 1: the z axis
            generatrix,                                                  // 3
            {120, "1,3,0.,3.141592653589793;", 0, kDependent},           // 5
            Line(0, 0, 1, 0, kDependentParametric),                      // 7
            Line(1, 0, 1, v, kDependentParametric),                      // 9
            Line(1, v, 0, v, kDependentParametric),                      // 11
            Line(0, v, 0, 0, kDependentParametric),                      // 13
            {102, "4,7,9,11,13;", 0, kDependentParametric},              // 15
            {142, "1,5,15,0,1;", 0, kDependent},                         // 17
            {144, "5,1,0,17;"},
        }));
        ASSERT_TRUE(group);
        ASSERT_EQ(group->GetSize(), 1);
        EXPECT_NEAR(KeptArea(group->GetAt(0)), 3.0 * v * 4.0, 0.005 * 3.0 * v * 4.0) << generatrix.type;
    }
}

TEST_F(IgesEntityKinds, BoundedSurfacesAndPlanesKeepWhatTheirBoundariesEnclose)
{
    // A bounded surface (143) with an outer and an inner boundary (141), a
    // plane surface (190) trimmed by a model-space curve on it (142, 144),
    // and a plane of form 1 (108) bounded by a circle.
    const auto group = Read(MakeIges({
        SquareSurface(10.0),                                          // 1
        Line(0, 0, 10, 0), Line(10, 0, 10, 10), Line(10, 10, 0, 10), Line(0, 10, 0, 0),   // 3 .. 9
        Line(4, 4, 4, 6), Line(4, 6, 6, 6), Line(6, 6, 6, 4), Line(6, 4, 4, 4),           // 11 .. 17
        {141, "0,0,1,4,3,1,0,5,1,0,7,1,0,9,1,0;", 0, kDependent},     // 19: outer
        {141, "0,0,1,4,11,1,0,13,1,0,15,1,0,17,1,0;", 0, kDependent}, // 21: hole
        {143, "0,1,2,19,21;"},
        {116, "0.,0.,20.,0;", 0, kDependent},                         // 25
        {123, "0.,0.,1.;", 0, kDependent},                            // 27
        {190, "25,27;", 0, kDependent},                               // 29
        {110, "0.,0.,20.,5.,0.,20.;", 0, kDependent},                 // 31
        {110, "5.,0.,20.,5.,5.,20.;", 0, kDependent},                 // 33
        {110, "5.,5.,20.,0.,5.,20.;", 0, kDependent},                 // 35
        {110, "0.,5.,20.,0.,0.,20.;", 0, kDependent},                 // 37
        {102, "4,31,33,35,37;", 0, kDependent},                       // 39
        {142, "0,29,0,39,2;", 0, kDependent},                         // 41
        {144, "29,1,0,41;"},
        {100, "0.,0.,0.,2.,0.,2.,0.;", 0, kDependent},                // 45: full circle of radius 2
        {108, "0.,0.,1.,0.,45,0.,0.,0.,0.;", 1},
    }));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetSize(), 3);   // the trimmed surfaces last to first, then the plane
    EXPECT_NEAR(KeptArea(group->GetAt(0)), 25.0, 1e-6);
    EXPECT_NEAR(KeptArea(group->GetAt(1)), 96.0, 1e-6);
    EXPECT_NEAR(KeptArea(group->GetAt(2)), 4.0 * std::numbers::pi, 0.01 * 4.0 * std::numbers::pi);
}

TEST_F(IgesEntityKinds, NestedCopiesStayWithinABudget)
{
    // Every level copies the one below three times (3^11 lines at the top;
    // a longer chain would reach 3^19 in the build passes). The reader
    // stops copying at its budget, reports it once and keeps what it has.
    std::vector<SEntity> entities{Line(0, 0, 1, 0)};
    for (int level = 1; level <= 12; ++level) {
        const int below = 2 * level - 1;
        entities.push_back({402, fmt::format("3,{0},{0},{0},0,0;", below), 7, level == 12 ? "00000000" : kDependent});
    }
    entities.push_back(Line(0, 0, 2, 0, "00000000"));
    CScopedCADFileMessages scope(m_log);
    CIGSFile file("bomb.igs");
    file.copyLeafLimit = 20000;
    CGroupArray* read = nullptr;
    file.ReadText(MakeIges(entities), &read);
    const std::unique_ptr<CGroupArray> group(read);
    ASSERT_TRUE(group);
    EXPECT_LE(group->CountLeaves(), 20000 + 1);
    EXPECT_DOUBLE_EQ(group->GetAt(group->GetSize() - 1)->GetEndPoint().x, 2.0);   // the rest is read
    ASSERT_EQ(m_log.Entries().size(), 1u);
    EXPECT_EQ(m_log.Entries()[0].code, 24);
}

TEST_F(IgesEntityKinds, SubfigureInstancesOfInchFilesAreScaledWhole)
{
    // The same instance with the definition before and after it: its
    // position and the definition's line both in inches.
    const SEntity member{110, "1.,0.,0.,2.,0.,0.;", 0, "00000200"};
    const std::vector<std::vector<SEntity>> layouts{
        {member, {308, "0,4HPART,1,1;", 0, "00000200"}, {408, "3,10.,0.,0.,1.;"}},
        {{408, "3,10.,0.,0.,1.;"}, {308, "0,4HPART,1,5;", 0, "00000200"}, member},
    };
    for (const auto& layout : layouts) {
        const auto group = Read(MakeIges(layout, GlobalSection(1, "2HIN")));
        ASSERT_TRUE(group);
        ASSERT_EQ(group->GetSize(), 1);
        EXPECT_NEAR(group->GetAt(0)->GetStartPoint().x, 11.0 * 25.4, 1e-9);
        EXPECT_NEAR(group->GetAt(0)->GetEndPoint().x, 12.0 * 25.4, 1e-9);
    }
}
