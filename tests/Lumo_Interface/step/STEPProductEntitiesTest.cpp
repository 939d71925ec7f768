// Product structure, shape representations, their contexts and
// representation relationships, on small texts with stand-in items.
#include "STEPHandlerTestSupport.h"

#include "Lumo_Interface/step/CSTEPException.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

using namespace stephandlertest;

namespace {

SSTEPProduct Generate(const std::string& data)
{
    const CHandlers handlers;
    return Link(data, handlers)->Generate();
}

int Vertices(const SSTEPProduct& model)
{
    return model.geometry ? model.geometry->Count(KS_RUNTIME_CLASS(CGeoVertex)) : -1;
}

} // namespace

TEST(STEPProductEntities, ProductReachesTheGeometryOfItsShapeRepresentation)
{
    const SSTEPProduct model =
        Generate(ProductAround("SHAPE_REPRESENTATION", "(#10,#11)") + "#10=T_POINT(1.,2.,3.);#11=T_PLACEMENT();");
    EXPECT_EQ(model.id, "P-1");
    EXPECT_EQ(model.name, "Shaft");
    ASSERT_TRUE(model.geometry);
    // The placement is passed over; the point arrives as a copy.
    ASSERT_EQ(model.geometry->GetSize(), 1);
    const auto* vertex = dynamic_cast<const CGeoVertex*>(model.geometry->GetAt(0));
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->y, 2.0);
}

TEST(STEPProductEntities, IdentityAndNameComeFromACompleteProductOnly)
{
    struct SCase {
        const char* product;
        const char* definition;
        const char* id;
        const char* name;
    } cases[] = {
        {"PRODUCT('P-1','Shaft','',(#9))", "PRODUCT_DEFINITION('','',#2,#9)", "P-1", "Shaft"},
        {"PRODUCT('P-1',$,'',(#9))", "PRODUCT_DEFINITION('','',#2,#9)", "", ""},
        {"PRODUCT('P-1','Shaft','')", "PRODUCT_DEFINITION('','',#2,#9)", "", ""},
        // A definition without its fourth parameter ignores the formation.
        {"PRODUCT('P-1','Shaft','',(#9))", "PRODUCT_DEFINITION('','',#2)", "", ""},
    };
    for (const SCase& c : cases) {
        const SSTEPProduct model = Generate(std::string("#1=") + c.product +
                                            ";#2=PRODUCT_DEFINITION_FORMATION('','',#1);#3=" + c.definition +
                                            ";#4=PRODUCT_DEFINITION_SHAPE('','',#3);"
                                            "#5=SHAPE_DEFINITION_REPRESENTATION(#4,#6);"
                                            "#6=SHAPE_REPRESENTATION('',(#10),#7);#7=T_CONTEXT();"
                                            "#9=T_PLACEMENT();#10=T_POINT(0.,0.,0.);");
        EXPECT_EQ(model.id, c.id) << c.product << " " << c.definition;
        EXPECT_EQ(model.name, c.name) << c.product << " " << c.definition;
        // The geometry reaches the definition whatever its product record holds.
        EXPECT_EQ(Vertices(model), 1) << c.product << " " << c.definition;
    }
}

TEST(STEPProductEntities, TheShapeDefinitionRepresentationLinkedLastDecides)
{
    const SSTEPProduct model = Generate(ProductAround("SHAPE_REPRESENTATION", "(#10)") +
                                        "#10=T_POINT(1.,0.,0.);#8=SHAPE_DEFINITION_REPRESENTATION(#4,#12);"
                                        "#12=SHAPE_REPRESENTATION('',(#13,#14),#7);"
                                        "#13=T_POINT(2.,0.,0.);#14=T_POINT(3.,0.,0.);");
    EXPECT_EQ(Vertices(model), 2);
}

TEST(STEPProductEntities, RepresentationWithoutItemsLeavesTheProductEmpty)
{
    const SSTEPProduct model = Generate(ProductAround("SHAPE_REPRESENTATION", "$"));
    ASSERT_TRUE(model.geometry);
    EXPECT_EQ(model.geometry->GetSize(), 0);
}

TEST(STEPProductEntities, WrongKindsEndTheRead)
{
    struct SCase {
        const char* what;
        std::string data;
    } cases[] = {
        {"product name", "#1=PRODUCT('P-1',5,'',(#9));#2=PRODUCT_DEFINITION('','',#1,#9);#9=T_PLACEMENT();"},
        {"formation", "#1=T_POINT(0.,0.,0.);#2=PRODUCT_DEFINITION('','',#1,#9);#9=T_PLACEMENT();"},
        {"items", ProductAround("SHAPE_REPRESENTATION", "#10") + "#10=T_POINT(1.,0.,0.);"},
    };
    for (const SCase& c : cases) {
        try {
            Generate(c.data);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const CSTEPException& e) {
            EXPECT_EQ(e.GetDetail(), "Unexpected value.") << c.what;
        }
    }
}

TEST(STEPProductEntities, ContextsReachEveryInstanceBelowTheItemsAndTheLastRepresentationWins)
{
    // #20 is shared: #6 stamps it with #7, then #30 (linked later) with #31.
    // #21 and #22 refer to each other: the walk must end. #40 (context #7)
    // reaches #42 through #41, #50 (#31) reaches #42 alone, #60 (#7 again,
    // linked last) reaches #41 and so #42: the last one wins below #41 too,
    // which already carried #7 when #60 came.
    const CHandlers handlers;
    const auto e = Link(ProductAround("SHAPE_REPRESENTATION", "(#10,#20)") +
                            "#10=T_LIST((#21,$,(#23)));#20=T_POINT(0.,0.,0.);"
                            "#21=T_LIST((#22));#22=T_LIST((#21));#23=T_POINT(1.,1.,1.);"
                            "#30=SHAPE_REPRESENTATION('',(#20),#31);#31=T_CONTEXT();"
                            "#40=SHAPE_REPRESENTATION('',(#41),#7);#41=T_LIST((#42));#42=T_POINT(0.,0.,0.);"
                            "#50=SHAPE_REPRESENTATION('',(#42),#31);#60=SHAPE_REPRESENTATION('',(#41),#7);",
                        handlers);
    const CSTEPInstanceTable& table = e->GetInstances();
    for (std::uint64_t n : {10, 21, 22, 23, 41, 42})
        EXPECT_EQ(table.Find(n)->contextInstance, 7u) << "#" << n;
    EXPECT_EQ(table.Find(20)->contextInstance, 31u);
    // Instances outside the items stay without context.
    EXPECT_EQ(table.Find(1)->contextInstance, 0u);
}

TEST(STEPProductEntities, RepresentationWithAMissingContextStampsNothing)
{
    // #10 reaches #40 along 2^30 paths; a context that is no instance must
    // neither stamp anything nor walk them all.
    std::string tree;
    for (int level = 10; level < 40; ++level)
        tree += fmt::format("#{}=T_LIST((#{},#{}));", level, level + 1, level + 1);
    const CHandlers handlers;
    const auto e = Link(ProductAround("SHAPE_REPRESENTATION", "(#9)") +
                            "#50=SHAPE_REPRESENTATION('',(#10),#999);" + tree + "#40=T_POINT(0.,0.,0.);",
                        handlers);
    for (std::uint64_t n : {10, 25, 40})
        EXPECT_EQ(e->GetInstances().Find(n)->contextInstance, 0u) << "#" << n;
}

TEST(STEPProductEntities, BoundaryModelOfARelatedRepresentationIsImported)
{
    const std::string product = ProductAround("SHAPE_REPRESENTATION", "(#11)") + "#11=T_PLACEMENT();"
                                "#30=ADVANCED_BREP_SHAPE_REPRESENTATION('',(#31,#11),#7);#31=T_POINT(5.,5.,5.);";
    EXPECT_EQ(Vertices(Generate(product + "#40=SHAPE_REPRESENTATION_RELATIONSHIP('','',#6,#30);")), 1);
    // The order of the two representations does not matter.
    EXPECT_EQ(Vertices(Generate(product + "#40=SHAPE_REPRESENTATION_RELATIONSHIP('','',#30,#6);")), 1);
}

TEST(STEPProductEntities, ComponentIsPlacedInItsAssemblyByTheTransformation)
{
    // #30 (the component, rep_1) is placed in #6 (the assembly, rep_2) by
    // the motion from the placement at (1,1,1) to the one at (2,4,6) turned
    // a quarter about z.
    // Each placement is an item of its representation.
    const std::string product = ProductAround("SHAPE_REPRESENTATION", "(#11,#43)") + "#11=T_PLACEMENT();"
                                "#30=ADVANCED_BREP_SHAPE_REPRESENTATION('',(#31,#42),#7);#31=T_POINT(5.,1.,1.);"
                                "#40=(REPRESENTATION_RELATIONSHIP('','',#30,#6)"
                                "REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(#41)"
                                "SHAPE_REPRESENTATION_RELATIONSHIP());"
                                "#42=AXIS2_PLACEMENT_3D('',#44,$,$);#44=CARTESIAN_POINT('',(1.,1.,1.));"
                                "#43=AXIS2_PLACEMENT_3D('',#45,#46,#47);#45=CARTESIAN_POINT('',(2.,4.,6.));"
                                "#46=DIRECTION('',(0.,0.,1.));#47=DIRECTION('',(0.,1.,0.));";
    // The component's placement first, as the items of the two
    // representations run; and the other way round, which some files write.
    for (const char* transformation : {"#41=ITEM_DEFINED_TRANSFORMATION('','',#42,#43);",
                                       "#41=ITEM_DEFINED_TRANSFORMATION('','',#43,#42);"}) {
        SCOPED_TRACE(transformation);
        const SSTEPProduct model = Generate(product + transformation);
        ASSERT_EQ(Vertices(model), 1);
        const auto* vertex = dynamic_cast<const CGeoVertex*>(model.geometry->FindIf([](const CGeo* g) {
            return dynamic_cast<const CGeoVertex*>(g) != nullptr;
        }));
        ASSERT_NE(vertex, nullptr);
        EXPECT_NEAR(vertex->x, 2.0, 1e-12);
        EXPECT_NEAR(vertex->y, 8.0, 1e-12);
        EXPECT_NEAR(vertex->z, 6.0, 1e-12);
    }

    // The same kind of motion as an origin with axes: the component's own
    // frame is the world's, so (5,1,1) lands at (2,4,6) + 5 x + y + z of
    // the frame x = (0,1,0), z = (0,0,1).
    const SSTEPProduct operated = Generate(product + "#41=CARTESIAN_TRANSFORMATION_OPERATOR_3D('','','',#47,$,#45,$,#46);");
    ASSERT_EQ(Vertices(operated), 1);
    const auto* moved = dynamic_cast<const CGeoVertex*>(
        operated.geometry->FindIf([](const CGeo* g) { return dynamic_cast<const CGeoVertex*>(g) != nullptr; }));
    ASSERT_NE(moved, nullptr);
    EXPECT_NEAR(moved->x, 1.0, 1e-12);
    EXPECT_NEAR(moved->y, 9.0, 1e-12);
    EXPECT_NEAR(moved->z, 7.0, 1e-12);

    // What the reader cannot apply as a rigid motion ends the read instead
    // of leaving the component at its own origin or resizing it.
    for (const char* refused : {"#41=T_PLACEMENT();", "#41=CARTESIAN_TRANSFORMATION_OPERATOR_3D('','','',#47,$,#45,2.,#46);",
                                "#41=CARTESIAN_TRANSFORMATION_OPERATOR_3D('','','',#47,#47,#45,$,#46);"})
        EXPECT_THROW(Generate(product + refused), CSTEPException) << refused;
}

TEST(STEPProductEntities, AssembliesNestedToPlaceOnePointMillionsOfTimesEndTheRead)
{
    // Every level places the one below twice: 2^40 copies of the point at
    // the top. The placed copies stay within a budget linear in the file.
    std::string text = ProductAround("SHAPE_REPRESENTATION", "(#11)") +
                       "#11=T_PLACEMENT();#20=ITEM_DEFINED_TRANSFORMATION('','',#21,#21);"
                       "#21=AXIS2_PLACEMENT_3D('',#22,$,$);#22=CARTESIAN_POINT('',(0.,0.,0.));"
                       "#100=SHAPE_REPRESENTATION('',(#101),#7);#101=T_POINT(1.,2.,3.);";
    const auto place = [](int component, int assembly, int number) {
        return fmt::format("#{}=(REPRESENTATION_RELATIONSHIP('','',#{},#{})"
                           "REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(#20)SHAPE_REPRESENTATION_RELATIONSHIP());",
                           number, component, assembly);
    };
    for (int level = 1; level <= 40; ++level) {
        const int rep = 100 + 10 * level, below = rep - 10;
        text += fmt::format("#{}=SHAPE_REPRESENTATION('',(#11),#7);", rep) + place(below, rep, rep + 1) +
                place(below, rep, rep + 2);
    }
    text += place(500, 6, 600);
    try {
        Generate(text);
        FAIL() << "2^40 copies were made";
    } catch (const CSTEPException& e) {
        EXPECT_EQ(e.GetDetail(), "Too many copies of shared geometry.");
    }
}

TEST(STEPProductEntities, PartsOfTheContextAreNotStampedWithIt)
{
    // An item reaching the context's own unit (as a measure item's derived
    // unit does) must not make the unit depend on the context built from it.
    const std::string data = ProductAround("SHAPE_REPRESENTATION", "(#10,#11)") +
                             "#7=T_CONTEXT(#12);#10=T_LIST((#12));#11=T_POINT(0.,0.,0.);#12=T_PLACEMENT();";
    const CHandlers handlers;
    const auto e = Link(data, handlers);
    EXPECT_EQ(e->GetInstances().Find(10)->contextInstance, 7u);
    EXPECT_EQ(e->GetInstances().Find(12)->contextInstance, 0u);
    EXPECT_EQ(Vertices(e->Generate()), 1);
}
