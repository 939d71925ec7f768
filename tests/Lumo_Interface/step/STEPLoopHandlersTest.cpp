/*
 * Feeds short STEP texts to a probe and checks the geometry that edge, loop, face bound and
 * surface curve entities turn into. Each test appends its own entities to a shared base text (a
 * circle or a square) or brings a whole text, builds a CHandlerProbe from it, then looks results
 * up by entity number. Geo<T>(n) gives the geometry as a type, while probe[n] gives the value
 * itself, whose IsPresent tells whether the entity produced anything. Results build on one
 * another: vertices and curves make edges, edges make loops, loops make face bounds. Several tests
 * therefore also look at the source entity afterwards, to see that making the later one left it as
 * it was.
 */
#include "STEPHandlerProbe.h"

#include "geometry/core/CEdge.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace steptest;

namespace {

// #10: circle of radius 10 about the origin in the xy plane, counter-
// clockwise from (10,0,0). Vertices #11 at 90 degrees, #12 at 180 degrees,
// #13 at 0 degrees. #20: a line along x through the origin.
constexpr const char* kCircle = "#1=CARTESIAN_POINT('',(0.,0.,0.));#2=DIRECTION('',(0.,0.,1.));"
                                "#3=DIRECTION('',(1.,0.,0.));#4=AXIS2_PLACEMENT_3D('',#1,#2,#3);"
                                "#10=CIRCLE('',#4,10.);"
                                "#5=CARTESIAN_POINT('',(0.,10.,0.));#11=VERTEX_POINT('',#5);"
                                "#6=CARTESIAN_POINT('',(-10.,0.,0.));#12=VERTEX_POINT('',#6);"
                                "#7=CARTESIAN_POINT('',(10.,0.,0.));#13=VERTEX_POINT('',#7);"
                                "#8=VECTOR('',#3,1.);#20=LINE('',#1,#8);";

// The middle of a curve between its parameter ends.
CVertex MidPoint(const CGeo& g)
{
    // Halfway in parameter is taken as halfway along the arc: the tests expect 135 degrees for an
    // arc from 90 to 180.
    return g.PointAt(0.5 * (g.GetStartParam() + g.GetEndParam()));
}

// The angle about the z axis in degrees. atan2 answers between -180 and 180, so a point at 315
// degrees reads as -45.
double Angle(const CVertex& p)
{
    return std::atan2(p.y, p.x) * 180.0 / 3.14159265358979323846;
}

} // namespace

TEST(STEPLoopHandlers, EdgeCurvesKeepTheArcBetweenTheirVertices)
{
    // #30 starts and ends at the same vertex, #31 and #32 differ only in their sense flag, and #33
    // swaps the vertices of #31. #34 lies on a line that does not pass through its start vertex
    // #11, and #35 has no curve at all.
    CHandlerProbe probe(std::string(kCircle) + "#30=EDGE_CURVE('',#13,#13,#10,.T.);"
                                               "#31=EDGE_CURVE('',#11,#12,#10,.T.);"
                                               "#32=EDGE_CURVE('',#11,#12,#10,.F.);"
                                               "#33=EDGE_CURVE('',#12,#11,#10,.T.);" // across the seam
                                               "#34=EDGE_CURVE('',#11,#12,#20,.T.);"
                                               "#35=EDGE_CURVE('',#11,#12,$,.F.);");
    const CCnurb* whole = probe.Geo<CCnurb>(30);
    ASSERT_NE(whole, nullptr);
    // Equal end vertices mean the full turn, 2 * pi * 10, and not an arc of no length.
    EXPECT_NEAR(whole->GetLength(), 20.0 * 3.14159265358979323846, 1e-9);

    const CCnurb* quarter = probe.Geo<CCnurb>(31);
    ASSERT_NE(quarter, nullptr);
    ExpectNear(quarter->GetStartPoint(), CVertex(0, 10, 0), 1e-9);
    ExpectNear(quarter->GetEndPoint(), CVertex(-10, 0, 0), 1e-9);
    // The ends alone cannot tell the two arcs between these vertices apart; the middle can. The
    // short arc has it at 135 degrees, the long one at -45.
    EXPECT_NEAR(Angle(MidPoint(*quarter)), 135.0, 1e-6);

    // Against the curve: the complementary arc, turned to run from start to end.
    const CCnurb* back = probe.Geo<CCnurb>(32);
    ASSERT_NE(back, nullptr);
    ExpectNear(back->GetStartPoint(), CVertex(0, 10, 0), 1e-9);
    ExpectNear(back->GetEndPoint(), CVertex(-10, 0, 0), 1e-9);
    // Three quarters of the circle: 270 / 360 * 20 pi = 15 pi. The long way from 90 down to -180
    // degrees passes 0 and has its middle at -45.
    EXPECT_NEAR(back->GetLength(), 15.0 * 3.14159265358979323846, 1e-9);
    EXPECT_NEAR(Angle(MidPoint(*back)), -45.0, 1e-6);

    const CCnurb* seam = probe.Geo<CCnurb>(33);
    ASSERT_NE(seam, nullptr);
    ExpectNear(seam->GetStartPoint(), CVertex(-10, 0, 0), 1e-9);
    ExpectNear(seam->GetEndPoint(), CVertex(0, 10, 0), 1e-9);
    EXPECT_NEAR(seam->GetLength(), 15.0 * 3.14159265358979323846, 1e-9);
    // The arc from 180 on to 450 degrees passes (10,0,0), where the circle's own parameter range
    // starts and ends. Sampling 33 points over the whole range shows that the two parts are joined
    // without leaving the radius of 10.
    for (int i = 0; i <= 32; ++i) {
        const double a = seam->GetStartParam() + (seam->GetEndParam() - seam->GetStartParam()) * i / 32.0;
        EXPECT_NEAR(std::hypot(seam->PointAt(a).x, seam->PointAt(a).y), 10.0, 1e-12);
    }

    // Both come out as a straight CEdge whose ends are the vertices, whatever the line #20 or the
    // .F. sense of #35 says.
    for (std::uint64_t n : {34, 35}) {
        const CEdge* straight = probe.Geo<CEdge>(n);
        ASSERT_NE(straight, nullptr) << "#" << n;
        ExpectNear(straight->start, CVertex(0, 10, 0), 1e-9);
        ExpectNear(straight->end, CVertex(-10, 0, 0), 1e-9);
    }
    // The circle's own value is never trimmed.
    EXPECT_NEAR(probe.Geo<CCnurb>(10)->GetLength(), 20.0 * 3.14159265358979323846, 1e-9);
}

TEST(STEPLoopHandlers, OrientedEdgesAndEdges)
{
    // #40 and #41 use the same quarter arc #30, once against and once along its direction. #42
    // lacks its edge and #44 its end vertex; both are left without a value, and the read goes on.
    CHandlerProbe probe(std::string(kCircle) + "#30=EDGE_CURVE('',#11,#12,#10,.T.);"
                                               "#40=ORIENTED_EDGE('',*,*,#30,.F.);"
                                               "#41=ORIENTED_EDGE('',*,*,#30,.T.);"
                                               "#42=ORIENTED_EDGE('',*,*,$,.T.);"
                                               "#43=EDGE('',#11,#12);#44=EDGE('',#11,$);");
    const CGeo* reversed = probe.Geo<CGeo>(40);
    ASSERT_NE(reversed, nullptr);
    ExpectNear(reversed->GetStartPoint(), CVertex(-10, 0, 0), 1e-9);
    ExpectNear(reversed->GetEndPoint(), CVertex(0, 10, 0), 1e-9);
    // #30 and #41 still start at (0,10,0) although #40 runs the same edge backwards, so the
    // turning must be done on a copy. Turned in place, the shared arc would start at (-10,0,0) for
    // its other users too.
    ExpectNear(probe.Geo<CGeo>(41)->GetStartPoint(), CVertex(0, 10, 0), 1e-9);
    ExpectNear(probe.Geo<CGeo>(30)->GetStartPoint(), CVertex(0, 10, 0), 1e-9); // unchanged below
    EXPECT_FALSE(probe[42].IsPresent());
    ASSERT_NE(probe.Geo<CEdge>(43), nullptr);
    EXPECT_EQ(probe.Geo<CEdge>(43)->end, CVertex(-10, 0, 0));
    EXPECT_FALSE(probe[44].IsPresent());
}

namespace {

// A square of side 10 whose corners #51 .. #54 leave gaps of 0.0004 at two
// corners; edges #61 .. #64 run round it counter-clockwise.
constexpr const char* kSquare =
    "#1=CARTESIAN_POINT('',(0.,0.,0.));#2=CARTESIAN_POINT('',(10.,0.,0.));#3=CARTESIAN_POINT('',(10.,10.,0.));"
    "#4=CARTESIAN_POINT('',(0.,10.,0.));#5=CARTESIAN_POINT('',(10.0004,0.,0.));#6=CARTESIAN_POINT('',(0.,10.0004,0.));"
    "#51=VERTEX_POINT('',#1);#52=VERTEX_POINT('',#2);#53=VERTEX_POINT('',#3);#54=VERTEX_POINT('',#4);"
    "#55=VERTEX_POINT('',#5);#56=VERTEX_POINT('',#6);"
    "#61=EDGE_CURVE('',#51,#52,$,.T.);#62=EDGE_CURVE('',#55,#53,$,.T.);"
    "#63=EDGE_CURVE('',#53,#54,$,.T.);#64=EDGE_CURVE('',#56,#51,$,.T.);"
    "#71=ORIENTED_EDGE('',*,*,#61,.T.);#72=ORIENTED_EDGE('',*,*,#62,.T.);"
    "#73=ORIENTED_EDGE('',*,*,#63,.T.);#74=ORIENTED_EDGE('',*,*,#64,.T.);"
    "#75=ORIENTED_EDGE('',*,*,#63,.F.);";

} // namespace

TEST(STEPLoopHandlers, LoopsChainTheirEdges)
{
    // #80 lists the edges in running order and #81 lists them shuffled, so chaining has to go by
    // where the ends meet. #82 takes the top edge through #75, which runs from #54 to #53, against
    // the rest. #83 has an unset entry between two neighbours.
    CHandlerProbe probe(std::string(kSquare) + "#80=EDGE_LOOP('',(#71,#72,#73,#74));"
                                               "#81=EDGE_LOOP('',(#73,#71,#74,#72));"
                                               "#82=EDGE_LOOP('',(#71,#72,#75,#74));" // one edge reversed
                                               "#83=EDGE_LOOP('',(#71,$,#72));");
    for (std::uint64_t n : {80, 81}) {
        SCOPED_TRACE(n);
        const CGroupArray* loop = probe.Geo<CGroupArray>(n);
        ASSERT_NE(loop, nullptr);
        // One member means that all four edges were joined into a single curve; an edge that could
        // not be joined would stand as a further member.
        ASSERT_EQ(loop->GetSize(), 1);
        const auto* curve = dynamic_cast<const CCseg*>(loop->GetAt(0));
        ASSERT_NE(curve, nullptr);
        EXPECT_LT(Distance(curve->GetStartPoint(), curve->GetEndPoint()), 0.001); // within the join tolerance
        // The sides add up to about 40.0004, as the left one starts at y = 10.0004. The margin of
        // 0.01 leaves room for that and for the two small gaps, but not for a missing or doubled
        // side.
        EXPECT_NEAR(curve->GetLength(), 40.0, 0.01);
    }
    // A reversed edge in the loop is turned back by the chaining.
    const CGroupArray* mixed = probe.Geo<CGroupArray>(82);
    ASSERT_NE(mixed, nullptr);
    ASSERT_EQ(mixed->GetSize(), 1);
    // Left unturned, the top edge would start at (0,10,0), a full side away from the end of #72 at
    // (10,10,0), and the ends could not meet within 0.001.
    EXPECT_LT(Distance(mixed->GetAt(0)->GetStartPoint(), mixed->GetAt(0)->GetEndPoint()), 0.001);
    EXPECT_NEAR(mixed->GetAt(0)->GetLength(), 40.0, 0.01);
    ASSERT_NE(probe.Geo<CGroupArray>(83), nullptr);
    // The unset entry is passed over without losing the loop: #71 ends at (10,0,0), #72 starts at
    // (10.0004,0,0), and the two still make one piece.
    EXPECT_EQ(probe.Geo<CGroupArray>(83)->GetSize(), 1);
}

TEST(STEPLoopHandlers, LoopsCloseOverCurvesOffTheirVerticesAndOverMissingEdges)
{
    // The square's bottom edge #91 runs on a straight B-spline 0.02 above
    // its vertices (within a file's tolerance, not within the chaining's):
    // the edge still ends at them, so the loop closes.
    CHandlerProbe probe(std::string(kSquare) +
                        "#85=CARTESIAN_POINT('',(-1.,0.,0.02));#86=CARTESIAN_POINT('',(11.,0.,0.02));"
                        "#90=B_SPLINE_CURVE_WITH_KNOTS('',1,(#85,#86),.UNSPECIFIED.,.F.,.F.,(2,2),(0.,1.),.UNSPECIFIED.);"
                        "#91=EDGE_CURVE('',#51,#52,#90,.T.);#92=ORIENTED_EDGE('',*,*,#91,.T.);"
                        "#93=EDGE_LOOP('',(#92,#72,#73,#74));"
                        // An edge that made no curve: its neighbours are bridged.
                        "#94=EDGE_LOOP('',(#71,#72,$,#74));#95=EDGE_LOOP('',($,#72,#73,#74));");
    const CGeo* bottom = probe.Geo<CGeo>(91);
    ASSERT_NE(bottom, nullptr);
    // The spline runs from x = -1 to 11 at z = 0.02, so no point of it lies on a vertex. Ends
    // exact to 1e-9 therefore have to come from the vertices and not from trimming the spline.
    ExpectNear(bottom->GetStartPoint(), CVertex(0, 0, 0), 1e-9);
    ExpectNear(bottom->GetEndPoint(), CVertex(10, 0, 0), 1e-9);
    // #94 lacks the top side and #95 the bottom one. Both gaps are about 10 long, far beyond the
    // join tolerance, and are closed because an entry is missing there. In #95 the unset entry
    // comes first, so the bridge has to lead from the last edge back round to the first.
    for (std::uint64_t n : {93, 94, 95}) {
        SCOPED_TRACE(n);
        const CGroupArray* loop = probe.Geo<CGroupArray>(n);
        ASSERT_NE(loop, nullptr);
        ASSERT_EQ(loop->GetSize(), 1);
        EXPECT_LT(Distance(loop->GetAt(0)->GetStartPoint(), loop->GetAt(0)->GetEndPoint()), 0.001);
        // A straight bridge is as long as the side it stands for, so the length stays near 40 in
        // all three loops.
        EXPECT_NEAR(loop->GetAt(0)->GetLength(), 40.0, 0.01);
    }
}

TEST(STEPLoopHandlers, LoopsDropTheSeamTheyRunAlongAndBack)
{
    // The side of a cylinder of radius 10 from z = 0 to 5 as one loop: the
    // bottom circle, the seam #32 up, the top circle backwards, the seam down.
    CHandlerProbe probe(std::string(kCircle) + "#101=CARTESIAN_POINT('',(0.,0.,5.));"
                                               "#104=AXIS2_PLACEMENT_3D('',#101,#2,#3);#14=CIRCLE('',#104,10.);"
                                               "#102=CARTESIAN_POINT('',(10.,0.,5.));#15=VERTEX_POINT('',#102);"
                                               "#30=EDGE_CURVE('',#13,#13,#10,.T.);"
                                               "#31=EDGE_CURVE('',#15,#15,#14,.T.);"
                                               "#32=EDGE_CURVE('',#13,#15,$,.T.);"
                                               "#40=ORIENTED_EDGE('',*,*,#30,.T.);#41=ORIENTED_EDGE('',*,*,#32,.T.);"
                                               "#42=ORIENTED_EDGE('',*,*,#31,.F.);#43=ORIENTED_EDGE('',*,*,#32,.F.);"
                                               "#50=EDGE_LOOP('',(#40,#41,#42,#43));");
    // Two closed circles are left, neither bridged to the other.
    const CGroupArray* loop = probe.Geo<CGroupArray>(50);
    ASSERT_NE(loop, nullptr);
    // #41 and #43 are the same edge #32 run up and then down, so they cancel. Kept, they would tie
    // both circles into one curve with 2 * 5 of extra length.
    ASSERT_EQ(loop->GetSize(), 2);
    // Summing the heights makes the check independent of which circle comes first: one lies at z =
    // 0 and the other at z = 5.
    double heights = 0.0;
    for (const CGeo* circle : loop->GetMembers()) {
        EXPECT_LT(Distance(circle->GetStartPoint(), circle->GetEndPoint()), 1e-6);
        EXPECT_NEAR(circle->GetLength(), 20.0 * 3.14159265358979323846, 1e-6);
        heights += MidPoint(*circle).z;
    }
    EXPECT_NEAR(heights, 5.0, 1e-9);
}

TEST(STEPLoopHandlers, FaceBoundsFollowTheirOrientation)
{
    // Two pieces too far apart to be chained: A (0,0,0)-(1,0,0), B (5000,0,0)-(5001,0,0).
    CHandlerProbe probe("#1=CARTESIAN_POINT('',(0.,0.,0.));#2=CARTESIAN_POINT('',(1.,0.,0.));"
                        "#3=CARTESIAN_POINT('',(5000.,0.,0.));#4=CARTESIAN_POINT('',(5001.,0.,0.));"
                        "#11=EDGE('',#1,#2);#12=EDGE('',#3,#4);"
                        "#21=ORIENTED_EDGE('',*,*,#11,.T.);#22=ORIENTED_EDGE('',*,*,#12,.T.);"
                        "#30=EDGE_LOOP('',(#21,#22));"
                        "#40=FACE_BOUND('',#30,.F.);#41=FACE_BOUND('',#30,.T.);#42=FACE_OUTER_BOUND('',#30,.T.);"
                        "#43=FACE_BOUND('',#21,.T.);#44=FACE_OUTER_BOUND('',$,.T.);");
    // An orientation of .F. turns the loop as a whole: the order of the pieces is reversed and so
    // is each piece. A, B becomes B from 5001 to 5000, then A from 1 to 0, so the first start is
    // (5001,0,0) and the last end is the origin.
    const CGroupArray* reversed = probe.Geo<CGroupArray>(40);
    ASSERT_NE(reversed, nullptr);
    ASSERT_EQ(reversed->GetSize(), 2);
    ExpectNear(reversed->GetAt(0)->GetStartPoint(), CVertex(5001, 0, 0), 1e-9);
    ExpectNear(reversed->GetAt(1)->GetEndPoint(), CVertex(0, 0, 0), 1e-9);
    const CGroupArray* loop = probe.Geo<CGroupArray>(30);
    ExpectNear(loop->GetAt(0)->GetStartPoint(), CVertex(0, 0, 0), 1e-9); // the loop itself is unchanged

    const CGroupArray* inner = probe.Geo<CGroupArray>(41);
    const CGroupArray* outer = probe.Geo<CGroupArray>(42);
    // Both bounds take the loop with .T., so their geometry must agree piece by piece; what sets
    // them apart is the FaceOuterBound flag on the value.
    ASSERT_TRUE(inner && outer);
    ASSERT_EQ(inner->GetSize(), outer->GetSize());
    for (int i = 0; i < inner->GetSize(); ++i) {
        EXPECT_EQ(inner->GetAt(i)->GetStartPoint(), outer->GetAt(i)->GetStartPoint());
        EXPECT_EQ(inner->GetAt(i)->GetEndPoint(), outer->GetAt(i)->GetEndPoint());
    }
    EXPECT_EQ(probe[41].flags & SSTEPValue::FaceOuterBound, 0);
    EXPECT_NE(probe[42].flags & SSTEPValue::FaceOuterBound, 0);
    EXPECT_FALSE(probe[43].IsPresent()); // an edge is no loop
    // A bound whose loop is unset has no value either, and the read goes on.
    EXPECT_FALSE(probe[44].IsPresent());
}

TEST(STEPLoopHandlers, SurfaceAndSeamCurvesHandOnTheirModelCurve)
{
    // #30, #31 and #36 wrap the circle #10, with #31 naming .PCURVE_S1. as its leading
    // representation. #32 lists no surface at all, and #33 wraps the line #20. #34, #35 and #37
    // then build edges on such wrappers.
    CHandlerProbe probe(std::string(kCircle) + "#90=PLANE('',#4);"
                                               "#30=SURFACE_CURVE('',#10,(#90),.CURVE_3D.);"
                                               "#31=SEAM_CURVE('',#10,(#90,#90),.PCURVE_S1.);"
                                               "#32=SEAM_CURVE('',#10,(),.CURVE_3D.);"
                                               "#33=SEAM_CURVE('',#20,(#90),.CURVE_3D.);"
                                               "#34=EDGE_CURVE('',#11,#12,#33,.T.);"
                                               "#35=EDGE_CURVE('',#11,#12,#30,.T.);"
                                               "#36=INTERSECTION_CURVE('',#10,(#90,#90),.CURVE_3D.);"
                                               "#37=EDGE_CURVE('',#11,#12,#36,.T.);");
    // #31 hands on the model curve #10 even though it names a parameter curve as the leading one.
    // Each wrapper holds an object of its own, apart from the one #10 holds.
    for (std::uint64_t n : {30, 31}) {
        ASSERT_NE(probe.Geo<CCnurb>(n), nullptr) << n;
        EXPECT_NE(probe.Geo<CCnurb>(n), probe.Geo<CCnurb>(10)); // a clone
    }
    EXPECT_FALSE(probe[32].IsPresent());
    EXPECT_FALSE(probe[33].IsPresent());
    // #33 has no value, so the edge on it is made as if it had no curve: straight between its
    // vertices.
    ASSERT_NE(probe.Geo<CEdge>(34), nullptr);
    ASSERT_NE(probe.Geo<CCnurb>(35), nullptr);
    // Trimming works through the wrapper as it does on the bare circle: the quarter from 90 to 180
    // degrees has its middle at 135.
    EXPECT_NEAR(Angle(MidPoint(*probe.Geo<CCnurb>(35))), 135.0, 1e-6);
    // The curve where two surfaces meet is a surface curve too: the edge
    // keeps its arc instead of the chord.
    ASSERT_NE(probe.Geo<CCnurb>(37), nullptr);
    EXPECT_NEAR(Angle(MidPoint(*probe.Geo<CCnurb>(37))), 135.0, 1e-6);
}

TEST(STEPLoopHandlers, WrongKindsEndTheRead)
{
    // Among these are an integer as the sense flag, a circle as a vertex, an unset orientation, a
    // bare reference instead of a list, and a vertex among a loop's edges. An unset edge curve or
    // loop entry is accepted elsewhere, but here the whole read stops with an error.
    for (const char* text : {"#30=EDGE_CURVE('',#11,#12,#10,1);", "#30=EDGE_CURVE('',#10,#12,#10,.T.);",
                             "#30=ORIENTED_EDGE('',*,*,#10,$);", "#30=EDGE_LOOP('',#10);",
                             "#30=EDGE_LOOP('',(#11));", "#30=SURFACE_CURVE('',#10,#10,.CURVE_3D.);",
                             "#30=SURFACE_CURVE('',#10,(#10),.T.);"}) {
        SCOPED_TRACE(text);
        // The read runs inside the probe's constructor, so building the probe is enough to raise
        // the error whose text STEPErrorOf returns.
        EXPECT_EQ(STEPErrorOf([&] { CHandlerProbe probe(std::string(kCircle) + text); }), "Unexpected value.");
    }
}

TEST(STEPLoopHandlers, GeometryThatCannotBeCopiedIsNoCurve)
{
    // A surface where an edge's or a loop's curve belongs: the kernel keeps
    // no copy of a cylinder or an extrusion, so it can make no curve.
    CHandlerProbe probe(std::string(kCircle) + "#40=CYLINDRICAL_SURFACE('',#4,5.);"
                                               "#41=EDGE_CURVE('',#11,#12,#40,.T.);"
                                               "#42=ORIENTED_EDGE('',*,*,#40,.F.);"
                                               "#43=EDGE_LOOP('',(#44,#40));#44=ORIENTED_EDGE('',*,*,#41,.T.);"
                                               "#45=SURFACE_OF_LINEAR_EXTRUSION('',#10,#8);"
                                               "#46=EDGE_CURVE('',#11,#12,#45,.F.);");
    // The sense flag does not matter once the curve is dropped: #46 with .F. runs from #11 to #12
    // just as #41 does with .T.
    for (std::uint64_t edge : {41, 46}) {
        const CEdge* straight = probe.Geo<CEdge>(edge); // as without a curve
        ASSERT_NE(straight, nullptr) << "#" << edge;
        ExpectNear(straight->GetStartPoint(), CVertex(0, 10, 0), 1e-9);
        ExpectNear(straight->GetEndPoint(), CVertex(-10, 0, 0), 1e-9);
    }
    // Unlike an edge curve, an oriented edge has no vertices of its own here to draw a straight
    // line between, so nothing is left.
    EXPECT_FALSE(probe[42].IsPresent());
    const CGroupArray* loop = probe.Geo<CGroupArray>(43);
    ASSERT_NE(loop, nullptr);
    // The surface #40 in the list is passed over and the straight edge from #44 remains as the one
    // piece. #44 is defined after the loop that uses it, so the order of entities in the text does
    // not matter.
    EXPECT_EQ(loop->GetSize(), 1);
}
