/*
 * Checks how STEP B-spline curve and surface records become CCnurb and CNurbsSurf objects. Each
 * test assembles record text from shared point strings, hands it to a CHandlerProbe and asks that
 * probe for the result by record number, so the numbers in the text and in the lookups must agree.
 * Simple records carry the name and all attributes in one list, while complex ones spread them
 * over named parts, and both forms are covered. Expected knots follow from the clamped rule: the
 * multiplicities add up to control points + degree + 1. Faulty records must yield no object and
 * one log line.
 */
#include "STEPHandlerProbe.h"

#include "geometry/core/CKnots.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/surfaces/CNurbsSurf.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace steptest;

namespace {

// Control points #1 .. #8: (0,0,0) (1,0,0) (2,1,0) (3,1,0) (4,0,0) (10,0,0)
// (10,10,0) (0,10,0).
constexpr const char* kPoints = "#1=CARTESIAN_POINT('',(0.,0.,0.));#2=CARTESIAN_POINT('',(1.,0.,0.));"
                                "#3=CARTESIAN_POINT('',(2.,1.,0.));#4=CARTESIAN_POINT('',(3.,1.,0.));"
                                "#5=CARTESIAN_POINT('',(4.,0.,0.));#6=CARTESIAN_POINT('',(10.,0.,0.));"
                                "#7=CARTESIAN_POINT('',(10.,10.,0.));#8=CARTESIAN_POINT('',(0.,10.,0.));";

// Gives the record number #20 and puts the points in front, so a body may refer to #1 to #8 and
// the caller looks up #20. More records can be appended to the result, provided they use other
// numbers.
std::string Curve(const std::string& body)
{
    return std::string(kPoints) + "#20=" + body + ";";
}

// Returns the full vector with repeated knots written out, which lets the tests compare
// multiplicities as well as values.
std::vector<double> Knots(const CSpline& c)
{
    return c.knots.GetValues();
}

// The rational quarter circle of radius 10 about the origin, as a complex
// instance; the weights and the parts list vary.
std::string QuarterCircle(const char* weights)
{
    // In this complex form the B_SPLINE_CURVE part starts with the degree and has no name; the
    // name 'q' comes from REPRESENTATION_ITEM. Three points at degree 2 need 3 + 2 + 1 = 6 knots,
    // which the multiplicities (3,3) supply.
    return std::string(kPoints) +
           "#20=(BOUNDED_CURVE()B_SPLINE_CURVE(2,(#6,#7,#8),.UNSPECIFIED.,.F.,.F.)"
           "B_SPLINE_CURVE_WITH_KNOTS((3,3),(0.,1.),.UNSPECIFIED.)CURVE()GEOMETRIC_REPRESENTATION_ITEM()"
           "RATIONAL_B_SPLINE_CURVE((" +
           weights + "))REPRESENTATION_ITEM('q'));";
}

} // namespace

TEST(STEPBSplineCurveHandlers, UniformAndKnottedCurves)
{
    // #20 and #21 differ only in the keyword, so they must give equal curves. #22 to #24 add
    // explicit knots, knots without repeated ends, and weights.
    CHandlerProbe probe(std::string(kPoints) +
                        "#20=B_SPLINE_CURVE('bc',3,(#1,#2,#3,#4),.UNSPECIFIED.,.F.,.F.);"
                        "#21=UNIFORM_CURVE('bc',3,(#1,#2,#3,#4),.UNSPECIFIED.,.F.,.F.);"
                        "#22=B_SPLINE_CURVE_WITH_KNOTS('',3,(#1,#2,#3,#4,#5),.UNSPECIFIED.,.F.,.F.,(4,1,4),"
                        "(0.,1.,2.),.UNSPECIFIED.);"
                        "#23=B_SPLINE_CURVE_WITH_KNOTS('',3,(#1,#2,#3,#4),.UNSPECIFIED.,.F.,.F.,(1,1,1,1,1,1,1,1),"
                        "(0.,1.,2.,3.,4.,5.,6.,7.),.UNSPECIFIED.);"
                        "#24=RATIONAL_B_SPLINE_CURVE('',2,(#6,#7,#8),.UNSPECIFIED.,.F.,.F.,(1.,0.5,1.));");
    const CCnurb* simple = probe.Geo<CCnurb>(20);
    ASSERT_NE(simple, nullptr);
    EXPECT_EQ(simple->GetName(), "bc");
    EXPECT_EQ(simple->segmentCount, 1);
    // Four points at degree 3 leave a single span, 4 - 3 = 1, so the default knots are just the
    // two ends, each repeated degree + 1 = 4 times.
    EXPECT_EQ(Knots(*simple), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_FALSE(simple->rational);
    const CCnurb* uniform = probe.Geo<CCnurb>(21);
    ASSERT_NE(uniform, nullptr);
    EXPECT_TRUE(uniform->IsEqual(*simple, 0.0));

    const CCnurb* knotted = probe.Geo<CCnurb>(22);
    ASSERT_NE(knotted, nullptr);
    // The multiplicities 4 + 1 + 4 give 9 knots, matching 5 points + degree 3 + 1. The single
    // inner knot at 1 splits the curve into 5 - 3 = 2 segments.
    EXPECT_EQ(knotted->knots.count, 9);
    EXPECT_EQ(knotted->segmentCount, 2);
    EXPECT_EQ(knotted->GetEndPoint(), CVertex(4, 0, 0));

    // Not clamped: the domain runs from knot 3 to knot 4 and becomes clamped.
    const CCnurb* open = probe.Geo<CCnurb>(23);
    // The file gives eight single knots 0 to 7. At degree 3 with four points the domain lies
    // between the knots at index 3 and index 4, hence 3 to 4. The outer knots are replaced by
    // repeated end values, which for a cubic means four of each.
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->GetStartParam(), 3.0);
    EXPECT_EQ(open->GetEndParam(), 4.0);
    EXPECT_EQ(Knots(*open), (std::vector<double>{3, 3, 3, 3, 4, 4, 4, 4}));

    const CCnurb* rational = probe.Geo<CCnurb>(24);
    ASSERT_NE(rational, nullptr);
    EXPECT_TRUE(rational->rational);
}

// Kinds other systems write as simple instances: a quasi-uniform curve has
// the kernel's uniform knots; Bezier segments meet at breaks repeated degree
// times, so a two-segment curve passes through its middle control point.
TEST(STEPBSplineCurveHandlers, QuasiUniformAndBezierCurves)
{
    // The records come in pairs to compare: #20 with the plain #21, and the one-segment Bezier #23
    // with the plain #24. #25 puts the #22 net into a complex instance with weights, where
    // BEZIER_CURVE is an empty part that still has to select the Bezier knots.
    CHandlerProbe probe(std::string(kPoints) +
                        "#20=QUASI_UNIFORM_CURVE('q',2,(#1,#2,#3,#4,#5),.UNSPECIFIED.,.F.,.F.);"
                        "#21=B_SPLINE_CURVE('q',2,(#1,#2,#3,#4,#5),.UNSPECIFIED.,.F.,.F.);"
                        "#22=BEZIER_CURVE('b',2,(#1,#2,#3,#4,#5),.UNSPECIFIED.,.F.,.F.);"
                        "#23=BEZIER_CURVE('b',3,(#1,#2,#3,#4),.UNSPECIFIED.,.F.,.F.);"
                        "#24=B_SPLINE_CURVE('b',3,(#1,#2,#3,#4),.UNSPECIFIED.,.F.,.F.);"
                        "#25=(BEZIER_CURVE()BOUNDED_CURVE()B_SPLINE_CURVE(2,(#1,#2,#3,#4,#5),.UNSPECIFIED.,.F.,.F.)"
                        "CURVE()GEOMETRIC_REPRESENTATION_ITEM()RATIONAL_B_SPLINE_CURVE((1.,2.,1.,2.,1.))"
                        "REPRESENTATION_ITEM('rb'));");
    const CCnurb* quasi = probe.Geo<CCnurb>(20);
    ASSERT_NE(quasi, nullptr);
    // Five points at degree 2 give 5 - 2 = 3 spans, so the inner knots 1 and 2 appear once each.
    // The same points read as Bezier below give only two segments.
    EXPECT_EQ(Knots(*quasi), (std::vector<double>{0, 0, 0, 1, 2, 3, 3, 3}));
    EXPECT_TRUE(quasi->IsEqual(*probe.Geo<CCnurb>(21), 0.0));

    const CCnurb* bezier = probe.Geo<CCnurb>(22);
    ASSERT_NE(bezier, nullptr);
    EXPECT_EQ(bezier->GetName(), "b");
    // Five points at degree 2 make (5 - 1) / 2 = 2 segments. The break at 1 is repeated twice,
    // equal to the degree, which pins the curve to the third control point (2,1,0) there.
    EXPECT_EQ(Knots(*bezier), (std::vector<double>{0, 0, 0, 1, 1, 2, 2, 2}));
    EXPECT_LT(Distance(bezier->PointAt(1.0), CVertex(2, 1, 0)), 1e-12);
    EXPECT_LT(Distance(bezier->GetEndPoint(), CVertex(4, 0, 0)), 1e-12);
    const CCnurb* single = probe.Geo<CCnurb>(23);
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(single->IsEqual(*probe.Geo<CCnurb>(24), 0.0));
    const CCnurb* rational = probe.Geo<CCnurb>(25);
    ASSERT_NE(rational, nullptr);
    EXPECT_TRUE(rational->rational);
    EXPECT_EQ(Knots(*rational), (std::vector<double>{0, 0, 0, 1, 1, 2, 2, 2}));
    // Weights do not move the joint: at a break of full multiplicity only one control point has
    // influence, and its weight cancels out.
    EXPECT_LT(Distance(rational->PointAt(1.0), CVertex(2, 1, 0)), 1e-12);
}

TEST(STEPBSplineCurveHandlers, RationalQuarterCircleLiesOnTheCircle)
{
    // The middle weight is cos 45°, which makes the quadratic an exact arc. At t = 0.5 the
    // weighted sum for x is 2.5 + 3.5355 = 6.0355 and the weight sum is 0.85355, so x = y = 7.0711
    // and the radius is 10.
    CHandlerProbe probe(QuarterCircle("1.,0.70710678118654752,1."));
    const CCnurb* arc = probe.Geo<CCnurb>(20);
    ASSERT_NE(arc, nullptr);
    EXPECT_TRUE(arc->rational);
    EXPECT_EQ(arc->GetName(), "q");
    for (int i = 0; i <= 64; ++i) {
        const CVertex p = arc->PointAt(i / 64.0);
        EXPECT_NEAR(std::hypot(p.x, p.y), 10.0, 1e-12);
    }
    // Equal weights cancel in the quotient, so the curve is expected as a non-rational one even
    // though the file has a weights part.
    CHandlerProbe equal(QuarterCircle("1.,1.,1."));
    ASSERT_NE(equal.Geo<CCnurb>(20), nullptr);
    EXPECT_FALSE(equal.Geo<CCnurb>(20)->rational);
}

TEST(STEPBSplineCurveHandlers, ComplexInstancesWithoutTheirParts)
{
    // Only the missing knots part has a substitute. A knots part short of an attribute (#21), a
    // missing name part (#22) and omitted weights (#23) each leave the record without an object.
    CHandlerProbe probe(std::string(kPoints) +
                        // No knots part: uniform knots.
                        "#20=(B_SPLINE_CURVE(2,(#6,#7,#8),.UNSPECIFIED.,.F.,.F.)BOUNDED_CURVE()CURVE()"
                        "GEOMETRIC_REPRESENTATION_ITEM()RATIONAL_B_SPLINE_CURVE((1.,2.,1.))REPRESENTATION_ITEM(''));"
                        // A knots part with two attributes.
                        "#21=(B_SPLINE_CURVE(2,(#6,#7,#8),.UNSPECIFIED.,.F.,.F.)BOUNDED_CURVE()CURVE()"
                        "GEOMETRIC_REPRESENTATION_ITEM()B_SPLINE_CURVE_WITH_KNOTS((3,3),(0.,1.))"
                        "REPRESENTATION_ITEM(''));"
                        // No name: the B-spline part lacks an attribute.
                        "#22=(B_SPLINE_CURVE(2,(#6,#7,#8),.UNSPECIFIED.,.F.,.F.)BOUNDED_CURVE()CURVE()"
                        "GEOMETRIC_REPRESENTATION_ITEM());"
                        "#23=(B_SPLINE_CURVE(2,(#6,#7,#8),.UNSPECIFIED.,.F.,.F.)BOUNDED_CURVE()CURVE()"
                        "GEOMETRIC_REPRESENTATION_ITEM()RATIONAL_B_SPLINE_CURVE($)REPRESENTATION_ITEM(''));");
    const CCnurb* uniform = probe.Geo<CCnurb>(20);
    ASSERT_NE(uniform, nullptr);
    EXPECT_TRUE(uniform->rational);
    EXPECT_TRUE(uniform->knots.uniform);
    for (std::uint64_t n : {21, 22, 23})
        EXPECT_FALSE(probe[n].IsPresent()) << "#" << n;
    // Here the knots part has its three attributes, but the knot values are $. Unlike the records
    // above, this raises an error while the probe is being built, so it needs a probe of its own,
    // created inside the lambda.
    EXPECT_EQ(STEPErrorOf([] {
                  CHandlerProbe p(std::string(kPoints) +
                                  "#20=(B_SPLINE_CURVE(2,(#6,#7,#8),.UNSPECIFIED.,.F.,.F.)BOUNDED_CURVE()CURVE()"
                                  "GEOMETRIC_REPRESENTATION_ITEM()B_SPLINE_CURVE_WITH_KNOTS((3,3),$,.UNSPECIFIED.)"
                                  "REPRESENTATION_ITEM(''));");
              }),
              "Unexpected value.");
}

TEST(STEPBSplineCurveHandlers, FaultyDataIsLoggedAndSkipped)
{
    // One span more than a knot vector holds.
    std::string tooLong = "B_SPLINE_CURVE('',3,(#1";
    // With the initial #1 this gives kMaxSpans + 4 points, and at degree 3 that means kMaxSpans +
    // 1 spans. Alternating #2 and #1 keeps neighbouring points distinct.
    for (int k = 1; k < CKnots::kMaxSpans + 4; ++k)
        tooLong += k % 2 ? ",#2" : ",#1";
    tooLong += "),.U.,.F.,.F.)";
    // Each entry must be rejected. The multiplicities (5,-1,5) still add up to the required 9, so
    // a check of the sum alone would let them through. A weight must be greater than zero and
    // there must be one per point; degree 3 needs at least four points.
    const char* bodies[] = {
        "B_SPLINE_CURVE_WITH_KNOTS('',3,(#1,#2,#3,#4,#5),.U.,.F.,.F.,(4,1,4),(0.,2.,1.),.U.)", // decreasing
        "B_SPLINE_CURVE_WITH_KNOTS('',3,(#1,#2,#3,#4,#5),.U.,.F.,.F.,(4,4),(0.,1.),.U.)",      // sum 8, not 9
        "B_SPLINE_CURVE_WITH_KNOTS('',3,(#1,#2,#3,#4,#5),.U.,.F.,.F.,(4,1,4),(0.,1.),.U.)",   // counts differ
        "B_SPLINE_CURVE_WITH_KNOTS('',3,(#1,#2,#3,#4,#5),.U.,.F.,.F.,(5,-1,5),(0.,1.,2.),.U.)",
        "RATIONAL_B_SPLINE_CURVE('',2,(#6,#7,#8),.U.,.F.,.F.,(1.,0.,1.))",
        "RATIONAL_B_SPLINE_CURVE('',2,(#6,#7,#8),.U.,.F.,.F.,(1.,-2.,1.))",
        "RATIONAL_B_SPLINE_CURVE('',2,(#6,#7,#8),.U.,.F.,.F.,(1.,1.))",
        "B_SPLINE_CURVE('',0,(#1,#2),.U.,.F.,.F.)",
        "B_SPLINE_CURVE('',3,(#1,#2,#3),.U.,.F.,.F.)",
        "B_SPLINE_CURVE('',16,(#1,#2,#3),.U.,.F.,.F.)",
        tooLong.c_str(),
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        // The capture is created before the probe so that it is already in place when the records
        // are handled.
        CLogCapture log;
        // The sound line #21 follows the faulty record in the same text, which shows that one bad
        // curve does not stop the others from being read.
        CHandlerProbe probe(Curve(body) + "#21=B_SPLINE_CURVE('',1,(#1,#2),.U.,.F.,.F.);");
        EXPECT_FALSE(probe[20].IsPresent());
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_NE(probe.Geo<CCnurb>(21), nullptr);
    }
}

namespace {

// A 3 x 2 net #40: the quarter cylinder of radius 10 about z, from z 0 to 5
// (u along the arc, v along z).
constexpr const char* kCylinderNet = "#31=CARTESIAN_POINT('',(10.,0.,0.));#32=CARTESIAN_POINT('',(10.,10.,0.));"
                                     "#33=CARTESIAN_POINT('',(0.,10.,0.));#34=CARTESIAN_POINT('',(10.,0.,5.));"
                                     "#35=CARTESIAN_POINT('',(10.,10.,5.));#36=CARTESIAN_POINT('',(0.,10.,5.));";

// An empty string for knots, weights or name leaves that part out of the complex instance, which
// is how the tests below build incomplete surfaces. Each inner pair of the net holds two points at
// the same place on the arc, at z 0 and z 5.
std::string CylinderPatch(const std::string& knots, const std::string& weights, const char* name = "REPRESENTATION_ITEM('cyl')")
{
    return std::string(kCylinderNet) + "#40=(BOUNDED_SURFACE()B_SPLINE_SURFACE(2,1,((#31,#34),(#32,#35),(#33,#36))," +
           ".UNSPECIFIED.,.F.,.F.,.F.)" + knots + "GEOMETRIC_REPRESENTATION_ITEM()" + weights + name + "SURFACE());";
}

// The u knots need 3 points + degree 2 + 1 = 6 values and the v knots 2 + 1 + 1 = 4. The v range 0
// to 5 equals the height range, so the parameter v is the z coordinate.
constexpr const char* kCylinderKnots = "B_SPLINE_SURFACE_WITH_KNOTS((3,3),(2,2),(0.,1.),(0.,5.),.UNSPECIFIED.)";

// A 4 x 4 net over the unit square, height i * j: the point records and the
// rows of their references.
struct SNet {
    std::string points, rows;
};

SNet Net4x4()
{
    std::string points, rows;
    for (int i = 0; i < 4; ++i) {
        rows += i ? ",(" : "(";
        for (int j = 0; j < 4; ++j) {
            // Numbers run from #50 to #65, with j changing fastest: i = 3, j = 1 is #63 at
            // (3,1,3). Other records in the same text must stay outside this range, which is why
            // the surfaces start at #70.
            const int n = 50 + 4 * i + j;
            points += "#" + std::to_string(n) + "=CARTESIAN_POINT('',(" + std::to_string(i) + ".," +
                      std::to_string(j) + ".," + std::to_string(i * j) + ".));";
            // The brackets around the choice matter: + binds tighter than ?:, so without them the
            // number would be added only to the first reference of a row.
            rows += (j ? ",#" : "#") + std::to_string(n);
        }
        rows += ")";
    }
    return {points + "#49=DIRECTION('',(0.,0.,1.));", rows};
}

} // namespace

TEST(STEPBSplineSurfaceHandlers, UniformAndKnottedSurfaces)
{
    const auto [points, rows] = Net4x4();
    CHandlerProbe probe(points + "#70=B_SPLINE_SURFACE('s',3,3,(" + rows + "),.UNSPECIFIED.,.F.,.F.,.F.);" +
                        "#71=UNIFORM_SURFACE('s',3,3,(" + rows + "),.UNSPECIFIED.,.F.,.F.,.F.);" +
                        "#72=B_SPLINE_SURFACE_WITH_KNOTS('',2,3,(" + rows +
                        "),.UNSPECIFIED.,.F.,.F.,.F.,(3,1,3),(4,4),(0.,0.5,1.),(0.,1.),.UNSPECIFIED.);");
    const CNurbsSurf* s = probe.Geo<CNurbsSurf>(70);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetName(), "s");
    EXPECT_EQ(s->nu, 1);
    EXPECT_EQ(s->nv, 1);
    EXPECT_EQ(s->knotsU.GetValues(), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(s->knotsV.GetValues(), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    // Outer list over u: point (i, j) of the file is column i, row j.
    EXPECT_EQ(s->controlPoints(3, 1), CVertex(3, 1, 3));
    EXPECT_LT(Distance(s->PointAt(1.0, 1.0), CVertex(3, 3, 9)), 1e-12);
    const CNurbsSurf* u = probe.Geo<CNurbsSurf>(71);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->controlPoints.elements, s->controlPoints.elements);
    EXPECT_EQ(u->knotsU.GetValues(), s->knotsU.GetValues());

    const CNurbsSurf* k = probe.Geo<CNurbsSurf>(72);
    ASSERT_NE(k, nullptr);
    // In u there are four points at degree 2, so 3 + 1 + 3 = 7 knots and 4 - 2 = 2 spans. The v
    // direction keeps degree 3, so its multiplicities are (4,4).
    EXPECT_EQ(k->knotsU.count, 7);
    EXPECT_EQ(k->nu, 2);
    EXPECT_EQ(k->knotsU.GetValues(), (std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}));
}

TEST(STEPBSplineSurfaceHandlers, QuasiUniformAndBezierSurfaces)
{
    const auto [points, rows] = Net4x4();
    CHandlerProbe probe(points + "#70=B_SPLINE_SURFACE('s',3,2,(" + rows + "),.UNSPECIFIED.,.F.,.F.,.F.);" +
                        "#71=QUASI_UNIFORM_SURFACE('s',3,2,(" + rows + "),.UNSPECIFIED.,.F.,.F.,.F.);" +
                        "#72=BEZIER_SURFACE('s',3,1,(" + rows + "),.UNSPECIFIED.,.F.,.F.,.F.);" +
                        "#73=(BEZIER_SURFACE()BOUNDED_SURFACE()B_SPLINE_SURFACE(3,1,(" + rows +
                        "),.UNSPECIFIED.,.F.,.F.,.F.)GEOMETRIC_REPRESENTATION_ITEM()REPRESENTATION_ITEM('c')SURFACE());");
    const CNurbsSurf* uniform = probe.Geo<CNurbsSurf>(70);
    const CNurbsSurf* quasi = probe.Geo<CNurbsSurf>(71);
    ASSERT_TRUE(uniform && quasi);
    // Four points at degree 2 give two spans in v, with one inner knot at 1.
    EXPECT_EQ(quasi->knotsV.GetValues(), (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
    EXPECT_EQ(quasi->knotsV.GetValues(), uniform->knotsV.GetValues());
    EXPECT_EQ(quasi->controlPoints.elements, uniform->controlPoints.elements);
    // One cubic patch across u, three linear pieces along v.
    const CNurbsSurf* bezier = probe.Geo<CNurbsSurf>(72);
    ASSERT_NE(bezier, nullptr);
    EXPECT_EQ(bezier->knotsU.GetValues(), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(bezier->knotsV.GetValues(), (std::vector<double>{0, 0, 1, 2, 3, 3}));
    // The v domain ends at 3, one unit per linear piece, so the far corner of the net is reached
    // at (1, 3) and not at (1, 1).
    EXPECT_LT(Distance(bezier->PointAt(1.0, 3.0), CVertex(3, 3, 9)), 1e-12);
    const CNurbsSurf* complex = probe.Geo<CNurbsSurf>(73);
    ASSERT_NE(complex, nullptr);
    EXPECT_EQ(complex->knotsV.GetValues(), bezier->knotsV.GetValues());
}

TEST(STEPBSplineSurfaceHandlers, RationalQuarterCylinderIsExact)
{
    // The weights are nested like the points, one inner list per step in u. Only the middle row
    // has cos 45°, and both its values are the same, so the weight does not vary along v and z
    // stays linear in v.
    CHandlerProbe probe(CylinderPatch(kCylinderKnots,
                                      "RATIONAL_B_SPLINE_SURFACE(((1.,1.),(0.70710678118654752,0.70710678118654752),"
                                      "(1.,1.)))"));
    const CNurbsSurf* s = probe.Geo<CNurbsSurf>(40);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->rational);
    EXPECT_EQ(s->GetName(), "cyl");
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 4; ++j) {
            const CVertex p = s->PointAt(i / 16.0, 5.0 * j / 4.0);
            EXPECT_NEAR(std::hypot(p.x, p.y), 10.0, 1e-12);
            EXPECT_NEAR(p.z, 5.0 * j / 4.0, 1e-12);
        }
}

TEST(STEPBSplineSurfaceHandlers, ComplexInstancesWithoutTheirParts)
{
    const char* differing = "RATIONAL_B_SPLINE_SURFACE(((1.,1.),(2.,2.),(1.,1.)))";
    // The rational and uniform fields count only when present is true, because the loop moves on
    // before reading them otherwise.
    struct Case {
        const char* what;
        std::string text;
        bool present;
        bool rational;
        bool uniform;
    } cases[] = {
        {"equal weights", CylinderPatch(kCylinderKnots, "RATIONAL_B_SPLINE_SURFACE(((1.,1.),(1.,1.),(1.,1.)))"), true,
         false, false},
        {"weights of another shape", CylinderPatch(kCylinderKnots, "RATIONAL_B_SPLINE_SURFACE(((1.,2.),(1.,2.)))"),
         true, false, false},
        {"no knots part", CylinderPatch("", differing), true, true, true},
        {"knots omitted",
         CylinderPatch("B_SPLINE_SURFACE_WITH_KNOTS((3,3),(2,2),$,(0.,5.),.UNSPECIFIED.)", differing), false, false,
         false},
        {"no name part", CylinderPatch(kCylinderKnots, differing, ""), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHandlerProbe probe(c.text);
        const CNurbsSurf* s = probe.Geo<CNurbsSurf>(40);
        // A mismatch ends the whole test, not just this case, so the cases after it are not run.
        ASSERT_EQ(s != nullptr, c.present);
        if (!s)
            continue;
        EXPECT_EQ(s->rational, c.rational);
        EXPECT_EQ(s->knotsV.uniform, c.uniform);
        if (!c.uniform) {
            EXPECT_EQ(s->knotsV.GetBoundary(1), 5.0); // the file's knots
        }
    }
}

TEST(STEPBSplineSurfaceHandlers, FaultyDataIsLoggedAndSkipped)
{
    const char* ragged = "B_SPLINE_SURFACE('',1,1,((#31,#34),(#32),(#33,#36)),.U.,.F.,.F.,.F.)";
    // The first row plus the loop gives kMaxSpans + 4 rows, which at degree 3 in u is one span too
    // many. The v direction stays valid with two points at degree 1.
    std::string tooLong = "B_SPLINE_SURFACE('',3,1,((#31,#34)";
    for (int k = 1; k < CKnots::kMaxSpans + 4; ++k)
        tooLong += ",(#32,#35)";
    tooLong += "),.U.,.F.,.F.,.F.)";
    // In order: a middle row with one point instead of two, too many spans in u, decreasing u
    // knots, v multiplicities adding up to 3 where 4 are needed, and a row of zero weights. The
    // empty weights argument keeps the two knot faults free of any other cause.
    const std::string faults[] = {
        std::string(kCylinderNet) + "#40=" + ragged + ";",
        std::string(kCylinderNet) + "#40=" + tooLong + ";",
        CylinderPatch("B_SPLINE_SURFACE_WITH_KNOTS((3,3),(2,2),(1.,0.),(0.,5.),.UNSPECIFIED.)", ""),
        CylinderPatch("B_SPLINE_SURFACE_WITH_KNOTS((3,3),(2,1),(0.,1.),(0.,5.),.UNSPECIFIED.)", ""),
        CylinderPatch(kCylinderKnots, "RATIONAL_B_SPLINE_SURFACE(((1.,1.),(0.,0.),(1.,1.)))"),
    };
    for (const std::string& text : faults) {
        SCOPED_TRACE(text);
        CLogCapture log;
        CHandlerProbe probe(text);
        EXPECT_FALSE(probe[40].IsPresent());
        EXPECT_EQ(log.lines.size(), 1u);
    }
}
