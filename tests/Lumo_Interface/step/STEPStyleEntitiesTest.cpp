// Surface colours: the RGB conversion, the presentation chain reduced to
// one colour, and when a styled item's colour reaches the imported face.
#include "STEPHandlerTestSupport.h"

#include "Lumo_Interface/step/CSTEPException.h"
#include "geometry/core/GeoType.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>

using namespace stephandlertest;

namespace {

// One square face #60 in an open shell #101 (inside a solid #102) with the
// style instances given; the colour words of the imported face and solid.
struct SColours {
    std::uint32_t face = 0;
    std::uint32_t solid = 0;
};

SColours Colours(const std::string& styles)
{
    const CHandlers handlers;
    const SSTEPProduct model =
        Link(ProductAround("ADVANCED_BREP_SHAPE_REPRESENTATION", "(#102)") +
                 "#102=MANIFOLD_SOLID_BREP('',#101);#101=CLOSED_SHELL('',(#60));"
                 "#60=ADVANCED_FACE('',(#50),#59,.T.);"
                 "#50=T_LOOP(.T.,((0.,0.,0.),(10.,0.,0.),(10.,10.,0.),(0.,10.,0.)));"
                 "#59=T_PLANE((0.,0.,0.),(0.,0.,1.));" +
                 styles,
             handlers)
            ->Generate();
    SColours c;
    std::unique_ptr<CGroupArray> faces(model.geometry->CollectByClass(KS_RUNTIME_CLASS(CSurface)));
    if (!faces)
        return c;
    c.face = faces->GetAt(0)->GetColor();
    faces->DetachMembers();
    c.solid = model.geometry->GetAt(0)->GetColor();
    return c;
}

// The styled item #n on item #item with the usage side and the colour of
// the chain #n+1 .. #n+7.
std::string Chain(int n, int item, const char* side, const char* rgb)
{
    return fmt::format("#{0}=STYLED_ITEM('',(#{1}),#{8});#{1}=PRESENTATION_STYLE_ASSIGNMENT((#{2}));"
                       "#{2}=SURFACE_STYLE_USAGE(.{9}.,#{3});#{3}=SURFACE_SIDE_STYLE('',(#{4}));"
                       "#{4}=SURFACE_STYLE_FILL_AREA(#{5});#{5}=FILL_AREA_STYLE('',(#{6}));"
                       "#{6}=FILL_AREA_STYLE_COLOUR('',#{7});#{7}={10};",
                       n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7, item, side, rgb);
}

} // namespace

TEST(STEPStyleEntities, RgbComponentsAreScaledTruncatedAndCutToEightBits)
{
    const CSTEPEntity* rgb = FindSTEPEntity(GetSTEPEntityRegistry(), "COLOUR_RGB");
    ASSERT_NE(rgb, nullptr);
    struct SCase {
        double r, g, b;
        int colour;
    } cases[] = {
        {1.0, 0.5, 0.0, 0x00007FFF},       // 127.5 truncates to 127
        {1.2, 0.0, 0.0, 50},               // 306 keeps its low eight bits
        {0.0117647, 0.0, 0.0, 2},          // a channel of 3 written with six digits reads back as 2
        {0.0, 0.0, -0.1, 231 << 16},       // -25 as a byte
        {0.0, 1e300, 0.0, 0},              // far out of range: a defined result
    };
    for (const SCase& c : cases) {
        std::vector<SSTEPValue> p = {SSTEPValue(std::string("")), SSTEPValue::MakeReal(c.r),
                                     SSTEPValue::MakeReal(c.g), SSTEPValue::MakeReal(c.b)};
        const SSTEPValue value = rgb->EvaluateSimple(p);
        ASSERT_EQ(value.Kind(), STEPValueKind::Colour);
        EXPECT_EQ(GetColour(value), c.colour) << c.r << " " << c.g << " " << c.b;
    }
    std::vector<SSTEPValue> absent = {SSTEPValue(std::string("")), SSTEPValue::MakeReal(1.0), SSTEPValue(),
                                      SSTEPValue::MakeReal(1.0)};
    EXPECT_FALSE(rgb->EvaluateSimple(absent).IsPresent());
}

TEST(STEPStyleEntities, SurfaceColourReachesTheFace)
{
    const char* red = "COLOUR_RGB('',1.,0.,0.)";
    const char* blue = "COLOUR_RGB('',0.,0.,1.)";
    struct SCase {
        const char* what;
        std::string styles;
        std::uint32_t face;
    } cases[] = {
        {"positive side", Chain(70, 60, "POSITIVE", red), 0x0000FF},
        {"both sides", Chain(70, 60, "BOTH", red), 0x0000FF},
        {"negative side", Chain(70, 60, "NEGATIVE", red), kColorNone},
        {"colour without handler", Chain(70, 60, "BOTH", "DRAUGHTING_PRE_DEFINED_COLOUR('red')"), kColorNone},
        // Styled items numbered after the shell come too late: the shell has
        // copied the face already.
        {"after the shell", Chain(170, 60, "BOTH", red), kColorNone},
        // Two assignments on one styled item: the last colour stays.
        {"two assignments",
         Chain(70, 60, "BOTH", red) + Chain(80, 60, "BOTH", blue) + "#70=STYLED_ITEM('',(#71,#81),#60);", 0xFF0000},
        // Two usages in one assignment: the first colour counts.
        {"two usages",
         Chain(70, 60, "BOTH", red) + Chain(80, 60, "BOTH", blue) +
             "#71=PRESENTATION_STYLE_ASSIGNMENT((#82,#72));#80=T_PLACEMENT();",
         0xFF0000},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Colours(c.styles).face, c.face) << c.what;
}

TEST(STEPStyleEntities, StyledShellColoursEveryFace)
{
    const SColours c = Colours(Chain(70, 101, "BOTH", "COLOUR_RGB('',0.,1.,0.)"));
    EXPECT_EQ(c.solid, 0x00FF00u);
    EXPECT_EQ(c.face, 0x00FF00u);
}

TEST(STEPStyleEntities, WrongKindsInTheChainEndTheRead)
{
    const char* cases[] = {
        "#70=STYLED_ITEM('',(#50),#60);",
        "#70=STYLED_ITEM('',#71,#60);#71=PRESENTATION_STYLE_ASSIGNMENT(());",
        "#70=STYLED_ITEM('',(#71),#60);#71=PRESENTATION_STYLE_ASSIGNMENT((#72));"
        "#72=SURFACE_STYLE_USAGE('BOTH',#73);#73=SURFACE_SIDE_STYLE('',());",
        "#70=STYLED_ITEM('',(#71),#60);#71=PRESENTATION_STYLE_ASSIGNMENT((#72));"
        "#72=SURFACE_STYLE_USAGE(.BOTH.,#73);#73=SURFACE_SIDE_STYLE('',(#74));#74=FILL_AREA_STYLE_COLOUR('',1.);",
        "#70=STYLED_ITEM('',(#71),#60);#71=PRESENTATION_STYLE_ASSIGNMENT((#72));"
        "#72=SURFACE_STYLE_USAGE(.BOTH.,#73);#73=SURFACE_SIDE_STYLE('',(#74));"
        "#74=FILL_AREA_STYLE_COLOUR('',#75);#75=COLOUR_RGB('',1,0.,0.);",
    };
    for (const char* c : cases) {
        try {
            Colours(c);
            ADD_FAILURE() << c << ": no error";
        } catch (const CSTEPException& e) {
            EXPECT_EQ(e.GetDetail(), "Unexpected value.") << c;
        }
    }
}
