/*
 * Feeds short STEP texts for placements, lines, circles, ellipses, hyperbolas and parabolas
 * through a probe and checks the values and curves that come out. Each text starts with the shared
 * instances #1 to #7, so a test numbers its own from #8 upwards and looks results up by that
 * number. Evaluation happens while the probe is constructed. Unusable input ends in one of two
 * ways: a missing or out-of-range parameter leaves that instance empty and the read goes on, while
 * a reference to the wrong kind of entity throws out of the probe's constructor.
 */
#include "STEPHandlerProbe.h"

#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/CSpline.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

using namespace steptest;

namespace {

// A point #1 at (5,0,0) and the directions #2 = z, #3 = y, #4 = x, #5 = -x,
// #6 = -z, #7 nearly x.
constexpr const char* kFrame = "#1=CARTESIAN_POINT('',(5.,0.,0.));#2=DIRECTION('',(0.,0.,1.));"
                               "#3=DIRECTION('',(0.,1.,0.));#4=DIRECTION('',(1.,0.,0.));"
                               "#5=DIRECTION('',(-1.,0.,0.));#6=DIRECTION('',(0.,0.,-1.));"
                               "#7=DIRECTION('',(1.,0.,1.E-07));";

} // namespace

// An omitted axis means z. An omitted reference direction is x unless the axis lies along x; then
// it is y for +x and -y for -x. The axis #7 is off x by only 1E-07 and must count as parallel,
// since x would leave almost nothing perpendicular to it.
TEST(STEPCurveHandlers, PlacementDefaults)
{
    struct Case {
        const char* placement;
        CVektor axis;
        CVektor reference;
    } cases[] = {
        {"AXIS2_PLACEMENT_3D('',#1,$,$)", {0, 0, 1}, {1, 0, 0}},
        {"AXIS2_PLACEMENT_3D('',#1)", {0, 0, 1}, {1, 0, 0}},
        {"AXIS2_PLACEMENT_3D('',#1,#4,$)", {1, 0, 0}, {0, 1, 0}},
        {"AXIS2_PLACEMENT_3D('',#1,#5,$)", {-1, 0, 0}, {0, -1, 0}},
        {"AXIS2_PLACEMENT_3D('',#1,#6,$)", {0, 0, -1}, {1, 0, 0}},
        {"AXIS2_PLACEMENT_3D('',#1,#7,$)", {1, 0, 1e-7}, {0, 1, 0}},
        {"AXIS2_PLACEMENT_3D('',#1,#2,#3)", {0, 0, 1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        // The cast to std::string is needed because two C strings cannot be joined with +.
        CHandlerProbe probe(std::string(kFrame) + "#10=" + c.placement + ";");
        const SSTEPPlacement& p = GetPlacement(probe[10]);
        ExpectNear(p.location, CVertex(5, 0, 0), 1e-12);
        ExpectNear(p.axis, c.axis, 1e-12);
        ExpectNear(p.refDirection, c.reference, 1e-12);
    }
}

// The vector's length of 25 must not reach the line: the direction stays (0,0,1), not (0,0,25). A
// LINE without its vector gives an empty value instead of an error.
TEST(STEPCurveHandlers, LineKeepsOnlyTheDirectionOfItsVector)
{
    CHandlerProbe probe(std::string(kFrame) + "#10=VECTOR('',#2,25.);#11=LINE('',#1,#10);#12=LINE('',#1);");
    // Fatal on purpose: std::get below throws if the payload holds another alternative.
    ASSERT_EQ(probe[11].Kind(), STEPValueKind::Line);
    const SSTEPLine& line = std::get<SSTEPLine>(probe[11].payload);
    ExpectNear(line.point, CVertex(5, 0, 0), 1e-12);
    ExpectNear(line.direction, CVertex(0, 0, 1), 1e-12);
    EXPECT_FALSE(probe[12].IsPresent());
}

TEST(STEPCurveHandlers, CircleIsAnExactPlacedNurbsCurve)
{
    CHandlerProbe probe(std::string(kFrame) + "#10=AXIS2_PLACEMENT_3D('',#1,#2,#3);#11=CIRCLE('c',#10,10.);");
    const CCnurb* circle = probe.Geo<CCnurb>(11);
    ASSERT_NE(circle, nullptr);
    // A polynomial spline can only approximate a circle, so exactness needs weights.
    EXPECT_TRUE(circle->rational);
    const double a = circle->GetStartParam();
    const double b = circle->GetEndParam();
    ExpectNear(circle->GetStartPoint(), CVertex(5, 10, 0), 1e-12);
    ExpectNear(circle->GetEndPoint(), CVertex(5, 10, 0), 1e-12);
    // With axis z and reference y the second direction is z x y = -x, so a quarter turn leads from
    // (5,10,0) to 5 - 10 = -5 on x.
    ExpectNear(circle->PointAt(a + 0.25 * (b - a)), CVertex(-5, 0, 0), 1e-12); // counter-clockwise about z
    for (int i = 0; i < 50; ++i) {
        const CVertex p = circle->PointAt(a + (b - a) * i / 50.0);
        EXPECT_NEAR(Distance(p, CVertex(5, 0, 0)), 10.0, 1e-12);
        EXPECT_NEAR(p.z, 0.0, 1e-12);
    }
}

TEST(STEPCurveHandlers, EllipseIsTheScaledPlacedUnitCircle)
{
    // Axis x, reference y: semi-axis 1 along y, semi-axis 2 along x x y = z.
    CHandlerProbe probe(std::string(kFrame) + "#10=AXIS2_PLACEMENT_3D('',#1,#4,#3);#11=ELLIPSE('',#10,4.,2.);");
    const CCseg* ellipse = probe.Geo<CCseg>(11);
    ASSERT_NE(ellipse, nullptr);
    double lo[3] = {1e9, 1e9, 1e9};
    double hi[3] = {-1e9, -1e9, -1e9};
    const double a = ellipse->GetStartParam();
    const double b = ellipse->GetEndParam();
    // 400 steps divide by four, so samples fall on the quarter points of the range, where the
    // extremes are expected. A count that misses them could fall short by more than the 1e-6
    // allowed below.
    for (int i = 0; i <= 400; ++i) {
        const CVertex p = ellipse->PointAt(a + (b - a) * i / 400.0);
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    // The plane's normal is x, so x must not vary at all, hence the tighter tolerance.
    EXPECT_NEAR(lo[0], 5.0, 1e-12);
    EXPECT_NEAR(hi[0], 5.0, 1e-12);
    EXPECT_NEAR(lo[1], -4.0, 1e-6);
    EXPECT_NEAR(hi[1], 4.0, 1e-6);
    EXPECT_NEAR(lo[2], -2.0, 1e-6);
    EXPECT_NEAR(hi[2], 2.0, 1e-6);
    ExpectNear(ellipse->GetStartPoint(), CVertex(5, 4, 0), 1e-12);
}

TEST(STEPCurveHandlers, RadiiThatMakeNoCurve)
{
    // Must exist before the probe, whose constructor already writes the lines counted below.
    CLogCapture log;
    CHandlerProbe probe(std::string(kFrame) + "#10=AXIS2_PLACEMENT_3D('',#1,#2,#3);"
                                              "#11=CIRCLE('',#10,10);"  // integer: not a real, no log
                                              "#12=CIRCLE('',#10,0.);"
                                              "#13=CIRCLE('',#10,-2.);"
                                              "#14=ELLIPSE('',#10,3.,0.);"
                                              "#15=CIRCLE('',#10);"
                                              "#16=CIRCLE('',#10,3.);"
                                              "#17=CIRCLE('',#10,2.E10);" // beyond any part
                                              "#18=ELLIPSE('',#10,3.,1.E300);");
    for (std::uint64_t n : {11, 12, 13, 14, 15, 17, 18})
        EXPECT_FALSE(probe[n].IsPresent()) << "#" << n;
    // The control case: the same placement with a usable radius does give a curve, so the empty
    // results come from the radii.
    EXPECT_NE(probe.Geo<CCnurb>(16), nullptr);
    // One line for each size out of range: #12, #13, #14, #17 and #18. The integer #11 and the
    // missing radius #15 stay silent.
    EXPECT_EQ(log.lines.size(), 5u);
}

TEST(STEPCurveHandlers, WrongKindsEndTheRead)
{
    // In turn: a direction as location, a point as axis, directions as a line's point and vector,
    // and a point as a circle's placement.
    for (const char* text : {"#10=AXIS2_PLACEMENT_3D('',#2,$,$);", "#10=AXIS2_PLACEMENT_3D('',#1,#1,$);",
                             "#10=LINE('',#2,#2);", "#10=CIRCLE('',#1,3.);"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(STEPErrorOf([&] { CHandlerProbe probe(std::string(kFrame) + text); }), "Unexpected value.");
    }
}

// The open conics: every point of the curve lies on the conic, and an edge
// over one ends at its vertices, keeping the arc between them in the sense
// the edge asks for. The hyperbola is the cut of a hexagon head's chamfer
// cone with a flat: centre (0,0,10), semi-axis 2 along -z, 5 along y.
TEST(STEPCurveHandlers, OpenConicsAreExactCurvesAndTheirEdgesEndAtTheVertices)
{
    const double a = 2.0, b = 5.0;
    // Sums the error of the implicit equation, the distance from the plane x = 5 and a penalty of
    // 1 for the other branch, which squaring x would hide.
    const auto onHyperbola = [&](const CVertex& p) {
        const double x = (10.0 - p.z) / a, y = p.y / b; // cosh and sinh of the parameter
        return std::abs(x * x - y * y - 1.0) + std::abs(p.x - 5.0) + (x > 0 ? 0.0 : 1.0);
    };
    // For example (17,12,0) gives t = 12 / 6 = 2 and 5 + 3 * 4 = 17, so the residual is 0.
    const auto onParabola = [&](const CVertex& p) {
        const double t = p.y / (2.0 * 3.0); // apex (5,0,0), focal distance 3, axis x
        return std::abs(p.x - 5.0 - 3.0 * t * t) + std::abs(p.z);
    };
    // The hyperbola's vertices sit at parameters -0.5 and 0.5, about (5,-2.61,7.74) and
    // (5,2.61,7.74).
    const double c = std::cosh(0.5), s = std::sinh(0.5);
    // Edges #15 and #16 cover the same arc. #16 swaps the vertices and has sense .F., so it must
    // run backwards and not take another way round.
    CHandlerProbe probe(std::string(kFrame) +
                        "#8=CARTESIAN_POINT('',(5.,0.,10.));#9=AXIS2_PLACEMENT_3D('',#8,#4,#6);"
                        "#10=HYPERBOLA('',#9,2.,5.);" +
                        fmt::format("#11=CARTESIAN_POINT('',(5.,{},{}));#12=CARTESIAN_POINT('',(5.,{},{}));",
                                    -b * s, 10.0 - a * c, b * s, 10.0 - a * c) +
                        "#13=VERTEX_POINT('',#11);#14=VERTEX_POINT('',#12);"
                        "#15=EDGE_CURVE('',#13,#14,#10,.T.);#16=EDGE_CURVE('',#14,#13,#10,.F.);"
                        "#20=AXIS2_PLACEMENT_3D('',#1,#2,#4);#21=PARABOLA('',#20,3.);"
                        "#22=CARTESIAN_POINT('',(8.,-6.,0.));#23=CARTESIAN_POINT('',(17.,12.,0.));"
                        "#24=VERTEX_POINT('',#22);#25=VERTEX_POINT('',#23);#26=EDGE_CURVE('',#24,#25,#21,.T.);"
                        "#30=HYPERBOLA('',#9,0.,5.);#31=PARABOLA('',#20,0.);");
    // The middle is the conic's own vertex: 10 - 2 = 8 on z for the hyperbola, the placement's
    // origin for the parabola.
    const struct {
        std::uint64_t edge;
        CVertex start, end, middle;
    } edges[] = {
        {15, {5, -b * s, 10 - a * c}, {5, b * s, 10 - a * c}, {5, 0, 8}},
        {16, {5, b * s, 10 - a * c}, {5, -b * s, 10 - a * c}, {5, 0, 8}},
        {26, {8, -6, 0}, {17, 12, 0}, {5, 0, 0}},
    };
    for (const auto& e : edges) {
        SCOPED_TRACE(e.edge);
        const auto* curve = probe.Geo<CSpline>(e.edge);
        ASSERT_NE(curve, nullptr);
        ExpectNear(curve->GetStartPoint(), e.start, 1e-9);
        ExpectNear(curve->GetEndPoint(), e.end, 1e-9);
        const double t0 = curve->GetStartParam(), t1 = curve->GetEndParam();
        double nearestToMiddle = 1e9;
        for (int i = 0; i <= 64; ++i) {
            const CVertex p = curve->PointAt(t0 + (t1 - t0) * i / 64.0);
            EXPECT_NEAR(e.edge == 26 ? onParabola(p) : onHyperbola(p), 0.0, 1e-9) << p.x << " " << p.y << " " << p.z;
            // Points on the conic and correct ends do not prove that the right stretch was kept,
            // so the closest approach to the middle is tracked too. The limit of 0.2 leaves room
            // for the apex falling between two samples: on the parabola, y spans 18 over 64 steps,
            // about 0.28 each if even.
            nearestToMiddle = std::min(nearestToMiddle, Distance(p, e.middle));
        }
        // The arc between the vertices passes the vertex of the conic.
        EXPECT_LT(nearestToMiddle, 0.2);
    }
    EXPECT_FALSE(probe[30].IsPresent()) << "a semi-axis of 0 makes no curve";
    EXPECT_FALSE(probe[31].IsPresent()) << "a focal distance of 0 makes no curve";
}
