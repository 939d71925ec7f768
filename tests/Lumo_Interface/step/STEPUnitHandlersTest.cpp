/*
 * Checks how the units declared in a STEP context act on the lengths and angles read under it. A
 * probe takes the data text, then the text of the units and the number of the context instance;
 * lengths come out in millimetres and angles in radians. Beyond the scaled geometry, the tests
 * look at the unit and context values themselves and at contexts that give no usable length unit,
 * where numbers stay as written. The last two tests separate absent values, which are tolerated,
 * from values of the wrong kind, which end the read.
 */
#include "STEPHandlerProbe.h"

#include "geometry/core/CConical.h"
#include "geometry/curves/CCnurb.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace steptest;

namespace {

// The contexts refer to these by number: #91 and #92 stand in the unit lists, #91 is also the base
// of the degree, and #96 is used by the conversion units. Text added to them must not reuse the
// numbers.
constexpr const char* kAngleAndSolidUnits = "#91=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));"
                                            "#92=(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT());"
                                            "#96=DIMENSIONAL_EXPONENTS(1.,0.,0.,0.,0.,0.,0.);";

// A unit-assigned context #99 over the unit instances #90 (length), #91, #92.
std::string ContextWithLengthUnit(const std::string& lengthUnit)
{
    // The text passed in has to define #90, since the context lists it; any helper instances that
    // #90 needs must come with it.
    return std::string(kAngleAndSolidUnits) + lengthUnit +
           "#99=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT((#90,#91,#92))"
           "REPRESENTATION_CONTEXT('ctx','3D'));";
}

// The chain runs from #90 through the measure #94 to the millimetre #93: one inch is 25.4 of #93,
// so a written 2. becomes 50.8.
constexpr const char* kInch = "#93=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));"
                              "#94=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),#93);"
                              "#90=(CONVERSION_BASED_UNIT('INCH',#94)LENGTH_UNIT()NAMED_UNIT(#96));";

} // namespace

TEST(STEPUnitHandlers, LengthsBecomeMillimetresInTheUnitsOfTheirContext)
{
    // Each case gives the number in the text and the x expected from it. With KILO, 0.1 is 100 m
    // or 100000 mm; with MICRO, 1000 is 0.001 m or 1 mm.
    struct Case {
        const char* lengthUnit;
        double written;
        double millimetres;
    } cases[] = {
        {"#90=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT($,.METRE.));", 0.1, 100.0},
        {"#90=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));", 0.1, 0.1},
        {"#90=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.CENTI.,.METRE.));", 0.1, 1.0},
        {"#90=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.KILO.,.METRE.));", 0.1, 100000.0},
        {"#90=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MICRO.,.METRE.));", 1000.0, 1.0},
        {"#90=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(*,.METRE.));", 0.1, 100.0}, // derived prefix: none
        {kInch, 2.0, 50.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lengthUnit);
        // std::to_string writes six decimals, so a case value with more digits would be cut before
        // it is read.
        CHandlerProbe probe("#1=CARTESIAN_POINT('',(" + std::to_string(c.written) + ",0.,1.));",
                            ContextWithLengthUnit(c.lengthUnit), 99);
        const CVertex p = GetPoint(probe[1]);
        EXPECT_NEAR(p.x, c.millimetres, 1e-9 * c.millimetres);
        // z is written as 1, so it shows the bare factor of the unit: 50.8 / 2 = 25.4 for the
        // inch. Both tolerances are relative because the results range from 0.1 to 100000.
        EXPECT_NEAR(p.z, c.millimetres / c.written, 1e-9 * c.millimetres / c.written);
    }
}

TEST(STEPUnitHandlers, UnitRecords)
{
    CHandlerProbe probe("#1=CARTESIAN_POINT('',(1.,0.,0.));", ContextWithLengthUnit(kInch), 99);
    // The conversion is folded into one record: kind length, the prefix and name of its base unit
    // #93, and the factor 25.4.
    EXPECT_EQ(GetUnit(probe[90]), (STEPUnit{STEPUnit_Length, STEPPrefix_Milli, STEPUnitName_Metre, 25.4}));
    EXPECT_EQ(GetUnit(probe[91]), (STEPUnit{STEPUnit_PlaneAngle, STEPPrefix_None, STEPUnitName_Radian, 1.0}));
    EXPECT_EQ(GetUnit(probe[92]), (STEPUnit{STEPUnit_SolidAngle, STEPPrefix_None, STEPUnitName_Steradian, 1.0}));
    // The kind is asserted first because std::get throws if the payload holds another type.
    ASSERT_EQ(probe[99].Kind(), STEPValueKind::Context);
    const STEPContext& context = *std::get<CSTEPContextRef>(probe[99].payload);
    EXPECT_EQ(context.identifier, "ctx");
    EXPECT_EQ(context.type, "3D");
    // ToSI answers in metres, 25.4 x 0.001, whereas the coordinate checked below is in
    // millimetres.
    EXPECT_DOUBLE_EQ(context.length.ToSI(), 0.0254);
    EXPECT_EQ(GetPoint(probe[1]).x, 25.4);
}

TEST(STEPUnitHandlers, CircleOfRadiusTenInchesIs254Millimetres)
{
    // Centre and radius both have to be scaled, and each once: the centre lies at x = 25.4 and the
    // radius is 254, so the circle starts at x = 279.4.
    CHandlerProbe probe("#1=CARTESIAN_POINT('',(1.,0.,0.));#2=DIRECTION('',(0.,0.,1.));"
                        "#3=AXIS2_PLACEMENT_3D('',#1,#2,$);#4=CIRCLE('',#3,10.);",
                        ContextWithLengthUnit(kInch), 99);
    const CCnurb* circle = probe.Geo<CCnurb>(4);
    ASSERT_NE(circle, nullptr);
    const CVertex start = circle->GetStartPoint();
    EXPECT_NEAR(start.x, 25.4 + 254.0, 1e-9);
    // The middle of the parameter range is half a turn from the start, on the far side of the
    // centre at x = -228.6.
    const double mid = 0.5 * (circle->GetStartParam() + circle->GetEndParam());
    EXPECT_NEAR(circle->PointAt(mid).x, 25.4 - 254.0, 1e-9);
}

TEST(STEPUnitHandlers, DegreesBecomeRadiansAndLeaveLengthsAlone)
{
    // The context is written out here because it lists the degree #98 in place of the radian #91.
    const std::string degree = "#90=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));"
                               "#97=PLANE_ANGLE_MEASURE_WITH_UNIT(PLANE_ANGLE_MEASURE(0.0174532925),#91);"
                               "#98=(CONVERSION_BASED_UNIT('DEGREE',#97)NAMED_UNIT(#96)PLANE_ANGLE_UNIT());"
                               "#99=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT((#90,#98,#92))"
                               "REPRESENTATION_CONTEXT('',''));";
    const std::string cone = "#1=CARTESIAN_POINT('',(0.,0.,0.));#2=AXIS2_PLACEMENT_3D('',#1,$,$);"
                             "#3=CONICAL_SURFACE('',#2,5.,45.);";
    CHandlerProbe probe(cone, std::string(kAngleAndSolidUnits) + degree, 99);
    const CConical* c = probe.Geo<CConical>(3);
    ASSERT_NE(c, nullptr);
    // 45 x 0.0174532925 is 0.78539816. The radius of the same surface stays 5, so the angle factor
    // must not reach lengths.
    EXPECT_NEAR(c->semiAngle, 0.785398, 1e-6);
    EXPECT_EQ(c->radius, 5.0);
    // Without units the angle is taken as radians.
    CHandlerProbe plain("#1=CARTESIAN_POINT('',(0.,0.,0.));#2=AXIS2_PLACEMENT_3D('',#1,$,$);"
                        "#3=CONICAL_SURFACE('',#2,5.,0.5);");
    ASSERT_NE(plain.Geo<CConical>(3), nullptr);
    EXPECT_EQ(plain.Geo<CConical>(3)->semiAngle, 0.5);
}

TEST(STEPUnitHandlers, ContextsThatDeclareNoUsableLengthKeepMillimetres)
{
    const std::string point = "#1=CARTESIAN_POINT('',(0.1,0.,0.));";
    const std::string metre = "#90=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT($,.METRE.));";
    // x is what the written 0.1 becomes: 0.1 if no length unit applies, 100 for the metre and 1
    // for the centimetre. In the last case #88 names no kind, so the conversion is passed over
    // although it calls itself a length unit; had it counted, x would be 200.
    struct Case {
        const char* what;
        std::string units;
        double x;
    } cases[] = {
        {"no context", "", 0.1},
        {"context without unit assignment",
         "#99=(GEOMETRIC_REPRESENTATION_CONTEXT(3)REPRESENTATION_CONTEXT('',''));", 0.1},
        {"absent unit list",
         metre + "#99=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT($)REPRESENTATION_CONTEXT('',''));",
         0.1},
        {"simple representation context", "#99=REPRESENTATION_CONTEXT('','');", 0.1},
        {"two length units: the later one counts",
         metre + "#89=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.CENTI.,.METRE.));"
                 "#99=(GLOBAL_UNIT_ASSIGNED_CONTEXT((#90,#89))REPRESENTATION_CONTEXT('',''));",
         1.0},
        {"a mass unit is skipped",
         metre + "#89=(MASS_UNIT()NAMED_UNIT(*)SI_UNIT($,.GRAM.));"
                 "#99=(GLOBAL_UNIT_ASSIGNED_CONTEXT((#90,#89))REPRESENTATION_CONTEXT('',''));",
         100.0},
        {"a conversion without a unit kind is skipped",
         metre + "#88=(NAMED_UNIT(*)SI_UNIT($,.METRE.));#87=MEASURE_WITH_UNIT(LENGTH_MEASURE(2.),#88);"
                 "#89=(CONVERSION_BASED_UNIT('X',#87)LENGTH_UNIT()NAMED_UNIT(*));"
                 "#99=(GLOBAL_UNIT_ASSIGNED_CONTEXT((#90,#89))REPRESENTATION_CONTEXT('',''));",
         100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case without unit text passes 0 as the context number, as there is no #99 to refer to.
        CHandlerProbe probe(point, c.units, c.units.empty() ? 0 : 99);
        EXPECT_DOUBLE_EQ(GetPoint(probe[1]).x, c.x);
    }
}

TEST(STEPUnitHandlers, MeasuresWithoutValue)
{
    // Absence is handled differently by the two measures: an angle measure without value reads as
    // 0, while a measure with unit becomes absent itself. The unit #4, which states no kind, still
    // gives a record, with kind None.
    CHandlerProbe probe("#1=PLANE_ANGLE_MEASURE($);#2=LENGTH_MEASURE(3.5);#3=MEASURE_WITH_UNIT($,#4);"
                        "#4=(NAMED_UNIT(*)SI_UNIT($,.METRE.));");
    EXPECT_EQ(GetReal(probe[1]), 0.0);
    EXPECT_EQ(GetReal(probe[2]), 3.5);
    EXPECT_FALSE(probe[3].IsPresent());
    EXPECT_EQ(GetUnit(probe[4]).kind, STEPUnit_None);
}

TEST(STEPUnitHandlers, WrongKindsEndTheRead)
{
    // The prefix is a string where an enumeration belongs. The next two checks put an integer in
    // place of the context identifier and a real in place of the unit.
    EXPECT_EQ(STEPErrorOf([] { CHandlerProbe("#1=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT('MILLI',.METRE.));"); }),
              "Unexpected value.");
    EXPECT_EQ(STEPErrorOf([] { CHandlerProbe("#1=(REPRESENTATION_CONTEXT(1,'x'));"); }), "Unexpected value.");
    EXPECT_EQ(STEPErrorOf([] { CHandlerProbe("#1=MEASURE_WITH_UNIT(2.,3.);"); }), "Unexpected value.");
}
