/*
 * Checks how points, directions, vectors and vertices in a STEP text become coordinates, and which
 * inputs give no value, a log line or an end to the read. Each test builds a CHandlerProbe from a
 * text and reads values by entity number through GetPoint and GetVector. Without a unit context
 * the numbers come through unscaled; with kMetre and its context number 99 lengths are scaled to
 * millimetres.
 */
#include "STEPHandlerProbe.h"

#include <gtest/gtest.h>

using namespace steptest;

namespace {

// EXPECT_DOUBLE_EQ allows a few units in the last place, so rounding from normalising or scaling
// passes but a real deviation does not.
void ExpectVertex(const CVertex& v, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(v.x, x);
    EXPECT_DOUBLE_EQ(v.y, y);
    EXPECT_DOUBLE_EQ(v.z, z);
}

// A metre without prefix, so lengths grow by 1000. #99 is the context whose number the tests pass
// to the probe.
constexpr const char* kMetre = "#90=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT($,.METRE.));"
                               "#99=(GLOBAL_UNIT_ASSIGNED_CONTEXT((#90))REPRESENTATION_CONTEXT('',''));";

} // namespace

TEST(STEPPointHandlers, PointsDirectionsVectorsAndVertices)
{
    // A missing third coordinate counts as 0 and a fourth is ignored, but a direction with one
    // component gives nothing. #20 uses #21 before it is defined.
    CHandlerProbe probe("#1=CARTESIAN_POINT('',(1.5,2.,3.));"
                        "#2=CARTESIAN_POINT('',(1.5,2.));"
                        "#3=CARTESIAN_POINT('',(1.,2.,3.,4.));"
                        "#4=CARTESIAN_POINT('',());"
                        "#5=CARTESIAN_POINT('',(1,2.,3.));" // integer coordinate: no point
                        "#6=CARTESIAN_POINT('');"
                        "#10=DIRECTION('',(0.,0.,2.));"
                        "#11=DIRECTION('',(3.,4.));"
                        "#12=DIRECTION('',(1.));"
                        "#20=VECTOR('',#21,2.5);#21=DIRECTION('',(1.,0.,0.));"
                        "#22=VECTOR('',#21,2);" // integer magnitude: no vector
                        "#30=VERTEX_POINT('',#1);#31=VERTEX_POINT('',$);#32=VERTEX('');#33=POINT('');");
    ExpectVertex(GetPoint(probe[1]), 1.5, 2.0, 3.0);
    ExpectVertex(GetPoint(probe[2]), 1.5, 2.0, 0.0);
    ExpectVertex(GetPoint(probe[3]), 1.0, 2.0, 3.0);
    for (std::uint64_t n : {4, 5, 6, 12, 22, 31, 32, 33})
        EXPECT_FALSE(probe[n].IsPresent()) << "#" << n;
    // Directions are brought to length 1: (0,0,2) becomes (0,0,1), and (3,4) divided by 5 becomes
    // (0.6,0.8). A vector is that unit direction times its magnitude.
    ExpectVertex(GetVector(probe[10]), 0.0, 0.0, 1.0);
    ExpectVertex(GetVector(probe[11]), 0.6, 0.8, 0.0);
    ExpectVertex(GetVector(probe[20]), 2.5, 0.0, 0.0);
    ExpectVertex(GetPoint(probe[30]), 1.5, 2.0, 3.0);
}

TEST(STEPPointHandlers, CoordinatesAndMagnitudesFollowTheLengthUnit)
{
    CHandlerProbe probe("#1=CARTESIAN_POINT('',(1.5,2.,3.));#20=VECTOR('',#21,2.5);#21=DIRECTION('',(0.,1.,0.));",
                        kMetre, 99);
    ExpectVertex(GetPoint(probe[1]), 1500.0, 2000.0, 3000.0);
    ExpectVertex(GetVector(probe[20]), 0.0, 2500.0, 0.0); // the direction is a pure number
}

TEST(STEPPointHandlers, ZeroDirectionIsLoggedAndSkippedWithItsUsers)
{
    // The capture has to exist before the probe, because the read and its logging happen while the
    // probe is built.
    CLogCapture log;
    CHandlerProbe probe("#1=DIRECTION('d',(0.,0.,0.));#2=VECTOR('',#1,3.);#3=CARTESIAN_POINT('',(0.,0.,0.));"
                        "#4=AXIS2_PLACEMENT_3D('',#3,#1,$);#5=LINE('',#3,#2);#6=CARTESIAN_POINT('',(1.,0.,0.));");
    for (std::uint64_t n : {1, 2, 4, 5})
        EXPECT_FALSE(probe[n].IsPresent()) << "#" << n;
    EXPECT_TRUE(probe[6].IsPresent()); // the rest of the file goes on
    // The zero direction is reported once; #2, #4 and #5, which depend on it, drop out without
    // lines of their own.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("DIRECTION"), std::string::npos);
}

TEST(STEPPointHandlers, LengthsBeyondAnyPartAreLoggedAndSkipped)
{
    // Trimming a face whose loops lie 10^20 mm out never ended; up to 10^10
    // mm (10,000 km) either way a length is taken, in whatever unit it came.
    CLogCapture log;
    // #1 and #6 lie exactly on the limit and are taken, so the limit is inclusive in both
    // directions.
    CHandlerProbe mm("#1=CARTESIAN_POINT('',(0.,0.,1.E10));#2=CARTESIAN_POINT('',(1.E300,0.,0.));"
                     "#3=CARTESIAN_POINT('',(0.,-1.1E10,0.));#4=VECTOR('',#5,2.E10);#5=DIRECTION('',(1.,0.,0.));"
                     "#6=VECTOR('',#5,-1.E10);");
    ExpectVertex(GetPoint(mm[1]), 0.0, 0.0, 1e10);
    ExpectVertex(GetVector(mm[6]), -1e10, 0.0, 0.0);
    for (std::uint64_t n : {2, 3, 4})
        EXPECT_FALSE(mm[n].IsPresent()) << "#" << n;
    // The limit applies after conversion: 1E7 m is 1E10 mm and is taken, 1E8 m is 1E11 mm and is
    // not.
    CHandlerProbe metre("#1=CARTESIAN_POINT('',(1.E7,0.,0.));#2=CARTESIAN_POINT('',(1.E8,0.,0.));", kMetre, 99);
    ExpectVertex(GetPoint(metre[1]), 1e10, 0.0, 0.0);
    EXPECT_FALSE(metre[2].IsPresent());
    // Three lines from the first probe and one from the second, as the capture spans both reads.
    ASSERT_EQ(log.lines.size(), 4u);
    EXPECT_NE(log.lines[0].find("CARTESIAN_POINT"), std::string::npos);
}

TEST(STEPPointHandlers, WrongKindsEndTheRead)
{
    // An integer in a DIRECTION ends the read, whereas in a CARTESIAN_POINT it just leaves the
    // point without a value.
    for (const char* text : {"#1=CARTESIAN_POINT('',$);", "#1=CARTESIAN_POINT('',1.);", "#1=DIRECTION('',(0,0,1));",
                             "#1=VECTOR('',$,1.);", "#1=VECTOR('',#2,1.);#2=CARTESIAN_POINT('',(0.,0.,1.));",
                             "#1=VERTEX_POINT('',#2);#2=DIRECTION('',(0.,0.,1.));"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(STEPErrorOf([&] { CHandlerProbe probe(text); }), "Unexpected value.");
    }
}
