/*
 * Draws entities through Draw, the 2D template renderer and DrawBem, and judges the result by the
 * pixels that come out. The GL tests share a fixture whose Frame renders one entity in a list of
 * passes and then copies the colour image, which At and Lit read; picks and material values are
 * read from the render context directly. Pass 1 shows shaded, pickable faces and pass 2 shows
 * wires that cannot be picked, so many tests compare the two. The camera is set so that world
 * units map to whole pixels, which lets expected positions be worked out by hand. The 2D tests
 * paint on a memory image and use no render context.
 */
#include "support/GLTestScene.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/profiles/CColorSetup.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoProxy.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CMultiInstanceGeo.h"
#include "geometry/core/DrawDefaults.h"
#include "geometry/curves/CCircle.h"
#include "geometry/surfaces/CPlaneSurf.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CImage2D.h"
#include "platform/gfx2d/ResourceCache.h"
#include "drawing/dimension/CBemGde.h"
#include "drawing/dimension/SBemStyle.h"
#include "render/CGLAttachment.h"
#include "render/CTemplateRenderer2D.h"
#include "render/DRAW_DESC.h"
#include "render/Draw.h"

#include <gtest/gtest.h>

#include <functional>

using namespace gltest;

namespace {

// Channels are int rather than bytes, so sums and margins such as r + 60 cannot wrap at 255.
struct SRgb {
    int r, g, b;
};

// Counts the warnings about entities that could not be drawn, and ignores other log output. The
// log is handed a pointer to the object, so it registers on construction and removes itself on
// destruction; a sink declared in a test stops listening when the test ends.
class CountingSink : public CLogSink {
public:
    CountingSink() { RegisterLogSink(0, this); }
    ~CountingSink() override { RemoveLogSink(this); }
    void Write(int level, const std::string& text) override
    {
        if (level == LOG_WARNING && text.find("drawn as nothing") != std::string::npos)
            ++warnings;
    }
    int warnings = 0;
};

class DrawEntity : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SharedBinder().IsOK()) << SharedBinder().Error();
        rc = SharedRenderContext();
        ASSERT_NE(rc, nullptr);
        ASSERT_TRUE(rc->BeginFrame());
        rc->SetRotation(1, 2, 0, 0);
        // One unit is one pixel, so world (x, y) lands on pixel (160 + x, 119 - y): a line at y =
        // 50 is on row 69.
        rc->Camera().zoom = 1.0;
        // World (0, 0) on the centre of pixel (160, 119), so that thin lines
        // along whole coordinates cover whole pixels.
        rc->Camera().pan = CVertex(0.5, 0.5, 0);
        rc->SetViewport(320, 240);
        desc.renderContext = rc;
    }

    // One frame over a black background with the entity drawn in each pass.
    void Frame(CGeo& geo, std::initializer_list<int> passes)
    {
        // The targets are cleared once and the passes then draw over each other in the order
        // given, so {1, 2} puts wires over faces. The pass is set before its program is bound, and
        // pixels keeps the image until the next call.
        rc->BeginFrame();
        rc->DrawBackground(0, 0);
        rc->SetDrawBuffers(GLDrawBuffers::All);
        rc->ClearDataTargets();
        for (int pass : passes) {
            desc.pass = pass;
            desc.BindPassProgram();
            Draw(&geo, &desc);
        }
        rc->PresentFrame(false);
        pixels = rc->ReadColorPixels();
    }
    SRgb At(int x, int y) const
    {
        // Rows are 320 pixels of four bytes, stored blue, green, red, alpha, hence the reversed
        // order. There is no range check: x must stay below 320 and y below 240.
        const size_t i = (size_t(y) * 320 + size_t(x)) * 4;
        return {pixels[i + 2], pixels[i + 1], pixels[i]};
    }
    bool Lit(int x, int y) const
    {
        // The background is black; the margin of 60 over the three channels keeps faint traces
        // from counting as drawn.
        const SRgb c = At(x, y);
        return c.r + c.g + c.b > 60;
    }

    CGLRenderContext* rc = nullptr;
    DRAW_DESC desc;
    std::vector<uint8_t> pixels;
};

// A plane surface covering x, y in [x0, x0 + size] at z = 0.
std::unique_ptr<CPlaneSurf> Plane(double x0, double y0, double size)
{
    // The first edge vector crossed with the second points to +z, so the plane shows its front to
    // the unrotated camera.
    return std::make_unique<CPlaneSurf>(CVertex(x0, y0, 0), CVektor(size, 0, 0), CVektor(0, size, 0), "plane");
}

TEST_F(DrawEntity, CurvesShowTheirWiresAndSurfacesTheirFacesWhereTheirGeometryIs)
{
    CEdge edge(CVertex(-100, 50, 0), CVertex(100, 50, 0));
    edge.SetColor(0x000000FF);
    Frame(edge, {1});
    EXPECT_FALSE(Lit(160, 69)) << "no wires in the shaded pass";
    Frame(edge, {2});
    const SRgb onEdge = At(160, 69);
    EXPECT_GT(onEdge.r, 150);
    EXPECT_LT(onEdge.g + onEdge.b, 60);
    EXPECT_FALSE(Lit(160, 100));
    EXPECT_EQ(rc->ReadPickAt(160, 69), 0u);

    CCircle circle(CVertex(0, 0, 0), 80.0);
    circle.SetColor(0x0000FF00);
    Frame(circle, {2});
    // Radius 80 puts the rightmost point of the circle at world (80, 0), which is pixel (240,
    // 119).
    EXPECT_TRUE(Lit(160 + 80, 119)) << "on the circle";
    EXPECT_FALSE(Lit(160, 120)) << "inside it";

    auto plane = Plane(-50, -50, 100);
    plane->SetColor(0x00FF0000);
    Frame(*plane, {1});
    const SRgb face = At(160, 120);
    // Shading changes the brightness of a face, so blue is compared with red instead of with a
    // fixed value.
    EXPECT_GT(face.b, face.r + 60);
    EXPECT_EQ(rc->ReadPickAt(160, 120), plane->GetUID()) << "surfaces are pickable";
    EXPECT_EQ(rc->ReadPickAt(20, 20), 0u);
    Frame(*plane, {2});
    EXPECT_EQ(rc->ReadPickAt(160, 120), 0u) << "the wireframe pass draws only wires";
}

TEST_F(DrawEntity, GroupsProxiesAndInstancesDrawTheirTargetsWhereTheyArePlaced)
{
    // Two nested groups, so the plane is reached only if drawing descends more than one level.
    auto* group = new CGroupArray;
    auto* plane = Plane(-100, -20, 40).release();
    group->Add(plane);
    CGroupArray owner;
    owner.Add(group);
    Frame(owner, {1});
    // The plane spans x from -100 to -60; its middle at -80 is column 80.
    EXPECT_EQ(rc->ReadPickAt(160 - 80, 120), plane->GetUID());

    // A proxy shows its target moved by the proxy's placement, once.
    CGeoProxy proxy(*plane, false);
    CTransform shift;
    // Moves the middle from -80 to 70, which is column 230. Applied twice it would reach 220 and
    // leave the view, so the pick below also proves that the shift is applied once.
    shift.Translate(CVektor(150, 0, 0));
    proxy.SetTransform(shift);
    Frame(proxy, {1});
    EXPECT_EQ(rc->ReadPickAt(160 - 80, 120), 0u);
    EXPECT_EQ(rc->ReadPickAt(160 + 70, 120), plane->GetUID());
    EXPECT_TRUE(rc->Camera().custom.IsIdentity()) << "the placement is reset after the target";

    // Four instances, each moved once more by the step.
    CTransform step;
    step.Translate(CVektor(50, 0, 0));
    // The first plane spans x from -140 to -110 with its middle at -125. The four copies are
    // centred on columns 35, 85, 135 and 185, with gaps of 20 between them; a fifth would be at
    // 235.
    CMultiInstanceGeo multi(Plane(-140, -20, 30).release(), 4, CVektor(), step);
    Frame(multi, {1});
    const uint64_t target = multi.GetTarget()->GetUID();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rc->ReadPickAt(160 - 125 + 50 * i, 120), target) << "instance " << i;
    EXPECT_EQ(rc->ReadPickAt(160 - 125 + 200, 120), 0u) << "no fifth instance";
}

TEST_F(DrawEntity, HiddenEntitiesAreSkippedOrShownAsWiresOnly)
{
    auto plane = Plane(-50, -50, 100);
    plane->SetVisible(0);
    Frame(*plane, {1, 2});
    EXPECT_FALSE(Lit(160, 120));
    EXPECT_FALSE(Lit(160 - 50, 120));
    // With this flag a hidden entity gets its wires even in the shaded pass, but neither a face
    // nor a pick value.
    desc.flags = DRAW_HIDDEN_TOO;
    Frame(*plane, {1});
    EXPECT_FALSE(Lit(160, 120)) << "never as a surface";
    EXPECT_EQ(rc->ReadPickAt(160, 120), 0u);
    // Column 110 is the left border at x = -50.
    EXPECT_TRUE(Lit(110, 119)) << "its border as wire";
    desc.flags = 0;
}

TEST_F(DrawEntity, ColourWordsAndColourTypesChooseTheColour)
{
    const uint32_t selectedWire = lumo::GetDefaultColor(7, OUTPUT_SCREEN);
    const uint32_t plainWire = lumo::GetDefaultColor(3, OUTPUT_SCREEN);
    // Words with the bit 0x01000000 set are read as a colour type, those without it as a direct
    // colour. For 0x81FF0007 only the low half counts, which is 7, so the FF above it does not
    // matter.
    const struct {
        uint32_t word;
        bool selected;
        uint32_t expected; // red in the low byte
    } cases[] = {
        {0x000000FF, false, 0x000000FF},   // direct colour
        {0x01000007, false, selectedWire}, // colour type 7 of the setup
        {0x81FF0007, false, selectedWire}, // the type is the low half alone
        {0x01000000, false, plainWire},    // no own colour: the pass colour
        {0x000000FF, true, selectedWire},  // selection wins over the own colour
    };
    for (const auto& c : cases) {
        CEdge edge(CVertex(-100, 0, 0), CVertex(100, 0, 0));
        edge.SetColor(c.word);
        // Selection is a state of the entity beside its colour word; in the last case it must
        // replace a valid direct colour.
        edge.SetSelected(c.selected);
        Frame(edge, {2});
        const SRgb got = At(160, 119);
        // Wires are shown without shading, so a tolerance of 2 for rounding is enough. The
        // expected word is taken apart from its low byte up: red, green, blue.
        EXPECT_NEAR(got.r, int(c.expected & 0xFF), 2) << std::hex << c.word;
        EXPECT_NEAR(got.g, int((c.expected >> 8) & 0xFF), 2) << std::hex << c.word;
        EXPECT_NEAR(got.b, int((c.expected >> 16) & 0xFF), 2) << std::hex << c.word;
    }
}

// A direct colour's top byte is its opacity; 0 and 1 stand for opaque.
TEST_F(DrawEntity, ADirectColourKeepsItsOpacity)
{
    const struct {
        uint32_t word;
        float alpha;
    } cases[] = {{0x80FF0000, 128.f / 255.f}, {0x00FF0000, 1.f}, {0xFEFF0000, 254.f / 255.f}};
    for (const auto& c : cases) {
        CEdge edge(CVertex(-100, 0, 0), CVertex(100, 0, 0));
        edge.SetColor(c.word);
        Frame(edge, {2});
        // Read from the material block the draw leaves behind, since the alpha cannot be told from
        // the pixels of a thin line alone.
        const Material& m = rc->MaterialBlock().material;
        EXPECT_FLOAT_EQ(m.diffuseColor[2], 1.f) << std::hex << c.word;
        EXPECT_FLOAT_EQ(m.diffuseColor[0], 0.f) << std::hex << c.word;
        EXPECT_NEAR(m.diffuseColor[3], c.alpha, 1e-6) << std::hex << c.word;
    }
}

TEST_F(DrawEntity, ValuesOutsideTheTablesDrawNothingAndAreLoggedOnce)
{
    // Declared before the first frame so that no warning is missed. The count runs on through the
    // test: one for the colour type, one for the display kind and one for the pass, 3 in all.
    CountingSink log;
    CEdge edge(CVertex(-100, 0, 0), CVertex(100, 0, 0));
    // The low half 0x03E7 is 999, and the second frame with the same value must not log again.
    edge.SetColor(0x010003E7); // colour type 999
    Frame(edge, {2});
    Frame(edge, {2});
    EXPECT_FALSE(Lit(160, 119));
    EXPECT_EQ(log.warnings, 1);

    CEdge kind(CVertex(-100, 0, 0), CVertex(100, 0, 0));
    GetOrCreateDrawAttachment(kind)->m_nDisplayKind = 7;
    Frame(kind, {2});
    EXPECT_FALSE(Lit(160, 119));
    CEdge plain(CVertex(-100, 0, 0), CVertex(100, 0, 0));
    Frame(plain, {9});
    EXPECT_FALSE(Lit(160, 119));
    EXPECT_EQ(log.warnings, 3);
}

TEST_F(DrawEntity, APassOverrideDrawsInItsPassAndGivesTheCallersProgramBack)
{
    CEdge edge(CVertex(-100, 0, 0), CVertex(100, 0, 0));
    edge.SetColor(0x0000FFFF);
    GetOrCreateDrawAttachment(edge)->m_nPassOverride = 2;
    Frame(edge, {1});
    EXPECT_TRUE(Lit(160, 119)) << "drawn as a wire inside the shaded pass";
    // Draw switches to pass 2 for this entity alone. Pass and program have to be back afterwards,
    // or whatever is drawn next in the same pass would use the wire program.
    EXPECT_EQ(desc.pass, 1);
    EXPECT_EQ(desc.program, &rc->Program(PROGRAM_STANDARD));
}

// An end face of a body seen at a slant, as the plan page shows it with
// faces and wires: the section lines lying on the face are drawn whole over
// it (the faces are pushed back in depth), and the face around them keeps
// one colour instead of stripes where lines and face fight for the depth.
TEST_F(DrawEntity, LinesLyingOnAFaceShowWholeAndTheFaceKeepsOneColour)
{
    CGroupArray body;
    auto* face = Plane(-90, -90, 180).release();
    face->SetColor(0x00FF0000); // blue face
    body.Add(face);
    // A horizontal, a vertical and a diagonal line, each running from border to border of the face
    // and in its plane z = 0, so their depths equal the depth of the face.
    const CVertex ends[][2] = {{{-90, 0, 0}, {90, 0, 0}}, {{0, -90, 0}, {0, 90, 0}}, {{-90, -60, 0}, {90, 60, 0}}};
    for (const auto& e : ends) {
        auto* line = new CEdge(e[0], e[1]);
        line->SetColor(0x000000FF); // red section lines
        body.Add(line);
    }
    // At a slant the depth changes from pixel to pixel, which is where lines and face would
    // compete; seen straight on, the whole face has one depth.
    rc->SetRotation(1, 2, 35, 25);
    rc->Camera().zoom = 1.0;
    rc->Camera().pan = CVertex(0, 0, 0);
    rc->UploadMatrices();
    Frame(body, {1, 2});

    int broken = 0, samples = 0;
    for (const auto& e : ends)
        for (int i = 5; i <= 95; ++i) {
            const double t = i / 100.0;
            int x = 0, y = 0;
            ProjectToPixel(*rc, e[0] + (e[1] - e[0]) * t, x, y);
            // The one-pixel line may fall on a neighbour of the projected pixel.
            bool onLine = false;
            for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const SRgb c = At(x + dx, y + dy);
                // On the blue face a line pixel is recognised by red exceeding blue by more than
                // 40. One match among the projected pixel and its four neighbours is enough.
                onLine = onLine || c.r > c.b + 40;
            }
            ++samples;
            broken += onLine ? 0 : 1;
        }
    EXPECT_EQ(broken, 0) << "of " << samples << " pixels along the lines";

    // The face between the lines: one colour.
    const CVertex inside[] = {{45, 20, 0}, {-45, -20, 0}, {20, 55, 0}, {-20, -55, 0}, {60, -40, 0}, {-60, 40, 0}};
    int x0 = 0, y0 = 0;
    ProjectToPixel(*rc, inside[0], x0, y0);
    const SRgb first = At(x0, y0);
    EXPECT_GT(first.b, first.r + 60) << "the face is shown";
    // A flat face has one normal, so differences of more than 3 would come from depth conflicts or
    // stray lines, not from shading.
    for (const CVertex& p : inside) {
        int x = 0, y = 0;
        ProjectToPixel(*rc, p, x, y);
        const SRgb c = At(x, y);
        EXPECT_NEAR(c.r, first.r, 3) << x << "," << y;
        EXPECT_NEAR(c.g, first.g, 3) << x << "," << y;
        EXPECT_NEAR(c.b, first.b, 3) << x << "," << y;
    }
}

TEST(DrawEntity2D, TemplatesPaintTheirWiresOnA2DGraphics)
{
    InstallTemplateRenderer2D();
    ASSERT_NE(GetTemplateRenderer2D(), nullptr);
    CImage2D image(100, 100);
    CGraphics2D graphics(image);
    // White everywhere, so an untouched pixel can be compared exactly with 0xFFFFFFFF.
    graphics.FillRectangle(*GetCachedSolidBrush(0xFFFFFFFFu), SRectF{0, 0, 100, 100});
    graphics.TranslateTransform(50, 50);
    CEdge edge(CVertex(-40, 10, 0), CVertex(40, 10, 0));
    edge.SetColor(0x000000FF);
    GetOrCreateDrawAttachment(edge)->m_nLineType = 4;
    GetTemplateRenderer2D()->Draw(edge, graphics);
    // The renderer is a global setting; it is taken out again so that later tests do not inherit
    // it.
    SetTemplateRenderer2D(nullptr);
    // y is mirrored: geometry y = 10 is 10 above the centre.
    const ARGB on = image.GetPixel(50, 40);
    // Image pixels hold red in bits 16 to 23, while the entity colour 0x000000FF has it in the low
    // byte. Red here and little blue show that the two were swapped on the way.
    EXPECT_EQ((on >> 16) & 0xFF, 0xFFu) << std::hex << on;
    EXPECT_LT(on & 0xFF, 0x40u) << std::hex << on;
    // Row 60 is where the line would be if y were not mirrored.
    EXPECT_EQ(image.GetPixel(50, 60), 0xFFFFFFFFu);
}

} // namespace

namespace {

TEST(DrawHelpers, FlagPolygonPointsLeftFromTheRectangle)
{
    // The rectangle is x, y, width, height, so it ends at x = 40 and y = 28. The tip sits at half
    // height, y = 24, and the slanted part is as wide as half the height: 10 + 4 = 14. The first
    // point is repeated at the end to close the outline.
    const auto p = BuildFlagPolygon(SRectF{10, 20, 30, 8});
    const SPointF expected[6] = {{10, 24}, {14, 20}, {40, 20}, {40, 28}, {14, 28}, {10, 24}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(p[size_t(i)].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(p[size_t(i)].y, expected[i].y) << i;
    }
}

// An entity's own texture replaces the material colour where its alpha is
// 1, but only when its style asks for it.
TEST_F(DrawEntity, AnEntityTextureShowsWhenItsStyleAsksForIt)
{
    auto plane = Plane(-50, -50, 100);
    plane->SetColor(0x000000FF); // red material
    auto texture = CGLTexture::Create(GL_TEXTURE_2D);
    const float green[4] = {0.f, 1.f, 0.f, 1.f};
    glBindTexture(GL_TEXTURE_2D, texture->Name());
    // A single opaque green texel, so the result does not depend on the texture coordinates of the
    // plane.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_FLOAT, green);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    plane->GetOrCreateAttachment<CGLAttachment>()->texture = texture;
    // The texture is attached in both rounds and only the flag differs, so the first round shows
    // that attaching alone leaves the material red.
    for (bool asked : {false, true}) {
        GetOrCreateDrawAttachment(*plane)->m_nFlags = asked ? 1 : 0;
        Frame(*plane, {1});
        const SRgb c = At(160, 119);
        if (asked) {
            EXPECT_GT(c.g, c.r + 60);
        } else {
            EXPECT_GT(c.r, c.g + 60);
        }
    }
}

// A surface seen from behind carries pink stripes; a face of a closed body,
// whose back shows only through the gaps between its faces, does not.
TEST_F(DrawEntity, TheBackOfAClosedBodysFaceCarriesNoMarks)
{
    // Turned towards -z: the camera sees its back.
    auto plane = std::make_unique<CPlaneSurf>(CVertex(-100, -100, 0), CVektor(0, 200, 0), CVektor(200, 0, 0), "back");
    plane->SetColor(0x00808080);
    // Counts pink pixels of the latest frame within the area of the plane. Pink needs red and blue
    // above 230 with green between 101 and 159, which the grey material cannot produce, as its
    // channels stay about equal.
    const auto pinkPixels = [this] {
        int n = 0;
        for (int y = 20; y < 220; ++y)
            for (int x = 60; x < 260; ++x) {
                const SRgb c = At(x, y);
                n += c.r > 230 && c.b > 230 && c.g > 100 && c.g < 160;
            }
        return n;
    };
    Frame(*plane, {1});
    // Must hold before the second half means anything: without stripes here, finding none later
    // would prove nothing.
    ASSERT_GT(pinkPixels(), 100) << "an open surface's back is marked";
    // The bit is added with |= so that other style flags of the entity survive.
    GetOrCreateDrawAttachment(*plane)->m_nFlags |= DRAW_FLAG_CLOSED_BODY;
    Frame(*plane, {1});
    EXPECT_EQ(pinkPixels(), 0);
    EXPECT_GT(At(160, 119).r, 20) << "still drawn, as the body's inside";
}

} // namespace

#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"

namespace {

// One row of the table. The entity is built by a function when its turn comes, so each case starts
// with a fresh object, and surface also selects the pass it is drawn in.
struct SKindCase {
    const char* name;
    std::function<std::unique_ptr<CGeo>()> make;
    bool surface;     // drawn in the shaded pass and pickable
    bool pickCentre;  // the centre of its box is on it
};

// Every kind of curve and surface the kernel has, drawn in its own colour:
// its pixels lie inside its projected box, and there are some.
TEST_F(DrawEntity, EveryKindOfEntityDrawsItsPixelsWhereItsGeometryIs)
{
    // Tilted, so that the projected box depends on all three coordinates of the geometry.
    rc->SetRotation(1, 2, 20, -15);
    rc->UploadMatrices();
    const SKindCase cases[] = {
        {"edge", [] { return std::make_unique<CEdge>(CVertex(-90, -30, 0), CVertex(80, 40, 10)); }, false, false},
        {"circle", [] { return std::make_unique<CCircle>(CVertex(10, 5, 0), 60.0); }, false, false},
        {"spline segment",
         [] {
             return std::unique_ptr<CGeo>(
                 CCseg::FromEndTangents(CVertex(-80, 0, 0), CVertex(80, 20, 0), CVektor(0, 150, 0), CVektor(0, -150, 0)));
         },
         false, false},
        {"closed segment chain", [] { return std::unique_ptr<CGeo>(CCseg::FromRectangle(-70, 50, -40, 30)); }, false,
         false},
        {"plane surface", [] { return std::unique_ptr<CGeo>(Plane(-60, -40, 90)); }, true, true},
        {"bezier surface",
         [] { return std::make_unique<CBezSurf>(CVertex(-50, -50, 0), CVektor(100, 0, 0), CVektor(0, 80, 0), "bez"); },
         true, true},
        {"nurbs surface",
         [] {
             return std::make_unique<CNurbsSurf>(CVertex(-60, -40, 0), CVertex(60, -40, 10), CVertex(-60, 40, -10),
                                                 CVertex(60, 40, 0), "bilinear");
         },
         true, true},
        {"torus", [] { return std::unique_ptr<CGeo>(CNurbsSurf::MakeTorus(60.0, 15.0, "torus")); }, true, false},
    };
    for (const SKindCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CGeo> geo = c.make();
        ASSERT_NE(geo, nullptr);
        geo->SetColor(0x0000FF00); // green
        Frame(*geo, {c.surface ? 1 : 2});
        BoundingBox box = geo->GetBoundingBox();
        rc->ProjectBoundingBox(box);
        // The projected box runs from -1 to 1 across the view. Columns are (x + 1) * 160, and rows
        // are (1 - y) * 120 because y points up there; xmin = -0.5 gives 80 - 3 = 77. The 3 pixels
        // allow for line width and rounding.
        const double x0 = (box.xmin + 1) * 160 - 3, x1 = (box.xmax + 1) * 160 + 3;
        const double y0 = (1 - box.ymax) * 120 - 3, y1 = (1 - box.ymin) * 120 + 3;
        int inside = 0, outside = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const SRgb p = At(x, y);
                // Skips the background and whatever is not clearly green, so shading may darken
                // the entity without losing it.
                if (p.g < 60 || p.g < p.r + 30 || p.g < p.b + 30)
                    continue;
                (x >= x0 && x <= x1 && y >= y0 && y <= y1 ? inside : outside) += 1;
            }
        // Without a minimum, an entity that draws nothing would pass the check for stray pixels.
        EXPECT_GT(inside, 20);
        EXPECT_EQ(outside, 0);
        // Left out for curves, which have no face there, and for the torus, whose box centre lies
        // in its hole: the tube starts 60 - 15 = 45 from the axis.
        if (c.pickCentre) {
            const int cx = int((box.xmin + box.xmax) / 2 * 160 + 160);
            const int cy = int((1 - (box.ymin + box.ymax) / 2) * 120);
            EXPECT_EQ(rc->ReadPickAt(cx, cy), geo->GetUID());
        }
    }
}

TEST_F(DrawEntity, HatchedChainsShowTheirHatchLinesInTheHatchColour)
{
    std::unique_ptr<CGeo> chain(CCseg::FromRectangle(-60, 60, -40, 40));
    chain->SetColor(0x0000FF00);
    CDrawAttachment& style = *GetOrCreateDrawAttachment(*chain);
    // Kind 1 turns the hatch on; the outline alone would leave the inside of the rectangle black.
    style.m_nDisplayKind = 1;
    style.m_hatch.angle = 0.0; // horizontal lines 10 apart
    style.m_hatch.spacing = 10.0;
    // The reference point fixes where the lines fall: through y = 0, 10, 20 and so on. Row 119 is
    // y = 0 and row 114 is y = 5, midway to the next line.
    style.m_hatch.refX = 0.0;
    style.m_hatch.refY = 0.0;
    Frame(*chain, {2});
    const uint32_t hatch = lumo::GetDefaultColor(25, OUTPUT_SCREEN);
    // The hatch line through y = 0 at pixel row 119, away from the outline.
    const SRgb on = At(160, 119);
    // Compared with colour 25 of the setup instead of the chain's own green; the wide tolerance
    // allows for blending at the line's edge.
    EXPECT_NEAR(on.r, int(hatch & 0xFF), 40);
    EXPECT_NEAR(on.g, int((hatch >> 8) & 0xFF), 40);
    EXPECT_NEAR(on.b, int((hatch >> 16) & 0xFF), 40);
    EXPECT_FALSE(Lit(160, 114)) << "between two hatch lines";
}

} // namespace

namespace {

// Counts pixels whose low byte, blue, is below 128, which is enough for dark text on white. The
// range includes x0 and y0 but not x1 and y1, and has to lie within the image.
int DarkPixels(const CImage2D& image, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += (image.GetPixel(x, y) & 0xFF) < 128 ? 1 : 0;
    return n;
}

// Dimension texts appear in 2D output only.
TEST(DrawEntity2D, DimensionTextsAppearOnlyOn2DGraphics)
{
    SBemStyle style;
    style.textHeight = 10.0;
    style.textAlign = 0; // top left at the anchor
    // With this set, the fourth string is the text that gets drawn.
    style.useOverrideText = 1;
    CBemGde text(style, CVertex(10, -20, 0), {"", "", "", "HELLO"});
    // The graphics object is supplied in both rounds, so the mode alone decides whether the text
    // appears.
    for (int mode : {DRAW_MODE_2D, DRAW_MODE_GL}) {
        CImage2D image(100, 60);
        image.Clear(0xFFFFFFFFu);
        CGraphics2D graphics(image);
        DRAW_DESC desc;
        desc.pass = 2;
        desc.mode = mode;
        desc.graphics = &graphics;
        DrawBem(&text, &desc);
        // Page y runs down: the anchor at geometry y -20 is page row 20.
        const int dark = DarkPixels(image, 10, 18, 80, 34);
        if (mode == DRAW_MODE_2D) {
            EXPECT_GT(dark, 20);
        } else {
            EXPECT_EQ(dark, 0);
        }
        EXPECT_EQ(DarkPixels(image, 0, 40, 100, 60), 0) << "nothing below the text";
    }
}

} // namespace

namespace {

// A proxy lends its target its own selection state and colours.
TEST_F(DrawEntity, AProxyDrawsItsTargetInTheProxysColours)
{
    CEdge edge(CVertex(-100, 0, 0), CVertex(100, 0, 0));
    edge.SetColor(0x000000FF); // red target
    CGeoProxy proxy(edge, false);
    proxy.SetColor(0x00FF0000); // blue proxy
    Frame(proxy, {2});
    SRgb c = At(160, 119);
    // Proxy and target have different colours, so the pixel tells whose colour was used.
    EXPECT_GT(c.b, 200);
    EXPECT_LT(c.r, 40);
    // Only the proxy is selected; the edge itself is not, so the selection colour can come from
    // the proxy alone.
    proxy.SetSelected(true);
    Frame(proxy, {2});
    const uint32_t selected = lumo::GetDefaultColor(7, OUTPUT_SCREEN);
    c = At(160, 119);
    EXPECT_NEAR(c.r, int(selected & 0xFF), 2);
    EXPECT_NEAR(c.g, int((selected >> 8) & 0xFF), 2);
    EXPECT_NEAR(c.b, int((selected >> 16) & 0xFF), 2);
}

} // namespace
