// The coordinate-system symbol: its parts and a frame of it.

#include "support/GLTestScene.h"

#include "geometry/core/CGroupArray.h"
#include "render/CCoordSymbol.h"
#include "render/DRAW_DESC.h"
#include "render/Draw.h"

#include <gtest/gtest.h>

#include <memory>

using namespace gltest;

TEST(CoordSymbol, HoldsThreeArrowsThreeLettersAndABoxWithTheirIdentsAndColours)
{
    std::unique_ptr<CGroupArray> symbol(CreateBuiltinSymbols(100));
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->GetName(), "Coordinate System");
    const struct {
        const char* name;
        GeoIdent ident;
        uint32_t color;
    } members[] = {{"X", 2, 0xFF0000}, {"Y", 3, 0x0000FF}, {"Z", 4, 0x00FF00}, {"X", 5, 0xFF0000},
                   {"Y", 6, 0x0000FF}, {"Z", 7, 0x00FF00}, {"Box", kGeoIdentNone, 0x646464}};
    ASSERT_EQ(symbol->GetSize(), 7);
    for (int i = 0; i < 7; ++i) {
        CGeo* m = symbol->GetAt(i);
        ASSERT_NE(m, nullptr) << i;
        EXPECT_EQ(m->GetName(), members[i].name) << i;
        // A group hands its ident to its members (the letters' faces).
        CGeo* carrier = m->IsGroup() ? static_cast<CGroupArray*>(m)->GetAt(0) : m;
        if (i < 6) {
            EXPECT_EQ(carrier->GetIdent(), members[i].ident) << i;
        }
        EXPECT_EQ(m->GetColor(), members[i].color) << i;
    }
    auto* letter = dynamic_cast<CGroupArray*>(symbol->GetAt(3));
    ASSERT_NE(letter, nullptr);
    EXPECT_FALSE(letter->IsEmpty()) << "the letters are solids";

    auto* box = dynamic_cast<CGroupArray*>(symbol->GetAt(6));
    ASSERT_NE(box, nullptr);
    const struct {
        const char* name;
        GeoIdent ident;
        double x, y, z; // the face's centre
    } faces[] = {{"Front", 10, 0, 0, 20},  {"Back", 13, 0, 0, -20}, {"Left", 11, -20, 0, 0},
                 {"Right", 8, 20, 0, 0},   {"Top", 9, 0, 20, 0},    {"Bottom ", 12, 0, -20, 0}};
    ASSERT_EQ(box->GetSize(), 6);
    for (int i = 0; i < 6; ++i) {
        CGeo* face = box->GetAt(i);
        EXPECT_EQ(face->GetName(), faces[i].name);
        EXPECT_EQ(face->GetIdent(), faces[i].ident) << faces[i].name;
        const BoundingBox b = face->GetBoundingBox();
        EXPECT_NEAR((b.xmin + b.xmax) / 2, faces[i].x, 1e-9) << faces[i].name;
        EXPECT_NEAR((b.ymin + b.ymax) / 2, faces[i].y, 1e-9) << faces[i].name;
        EXPECT_NEAR((b.zmin + b.zmax) / 2, faces[i].z, 1e-9) << faces[i].name;
    }

    // Arrows of length 100 with a head of radius 10, along their own axes.
    const BoundingBox x = symbol->GetAt(0)->GetBoundingBox();
    EXPECT_NEAR(x.xmin, 0, 1e-6);
    EXPECT_NEAR(x.xmax, 100, 1e-6);
    EXPECT_NEAR(x.ymax, 10, 1.0);
    EXPECT_NEAR(x.zmin, -10, 1.0);
    EXPECT_NEAR(symbol->GetAt(1)->GetBoundingBox().ymax, 100, 1e-6);
    EXPECT_NEAR(symbol->GetAt(1)->GetBoundingBox().xmax, 10, 1.0);
    EXPECT_NEAR(symbol->GetAt(2)->GetBoundingBox().zmax, 100, 1e-6);
    // Each letter stands beyond the tip of its arrow.
    const BoundingBox lx = symbol->GetAt(3)->GetBoundingBox();
    EXPECT_GT((lx.xmin + lx.xmax) / 2, 100);
    EXPECT_LT(lx.zmax - lx.zmin, 30);
    const BoundingBox ly = symbol->GetAt(4)->GetBoundingBox();
    EXPECT_GT((ly.ymin + ly.ymax) / 2, 100);
    const BoundingBox lz = symbol->GetAt(5)->GetBoundingBox();
    EXPECT_GT(lz.zmin, 110);

    EXPECT_NE(symbol->GetAt(0)->GetTrirep(), nullptr) << "tessellated when built";
}

TEST(CoordSymbol, IsBuiltOnceForTheProcess)
{
    CGroupArray* first = CCoordSymbol::Create(100);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CCoordSymbol::Create(50), first);
    EXPECT_EQ(CCoordSymbol::Get(), first);
    CCoordSymbol::Destroy();
    EXPECT_EQ(CCoordSymbol::Get(), nullptr);
}

TEST(CoordSymbol, AFrameShowsItsPartsWherePickingFindsTheirIdents)
{
    ASSERT_TRUE(SharedBinder().IsOK()) << SharedBinder().Error();
    CGLRenderContext* rc = SharedRenderContext();
    ASSERT_NE(rc, nullptr);
    ASSERT_TRUE(rc->BeginFrame());
    rc->SetRotation(1, 2, 0, 0); // looking down the Z axis
    rc->Camera().zoom = 1.0;
    rc->Camera().pan = CVertex(-10.5, -10.5, 0); // the symbol a little left and down
    rc->SetViewport(320, 240);
    std::unique_ptr<CGroupArray> symbol(CreateBuiltinSymbols(100));

    DRAW_DESC desc;
    desc.renderContext = rc;
    rc->BeginFrame();
    rc->DrawBackground(0, 0);
    rc->SetDrawBuffers(GLDrawBuffers::All);
    rc->ClearDataTargets();
    desc.pass = 1;
    desc.BindPassProgram();
    Draw(symbol.get(), &desc);
    rc->PresentFrame(false);
    const std::vector<uint8_t> pixels = rc->ReadColorPixels();

    auto pixelOf = [&](double x, double y, int& px, int& py) { ProjectToPixel(*rc, CVertex(x, y, 0), px, py); };
    auto identAt = [&](double x, double y) -> GeoIdent {
        int px, py;
        pixelOf(x, y, px, py);
        CGeo* hit = symbol->FindByUID(rc->ReadPickAt(px, py));
        return hit ? hit->GetIdent() : kGeoIdentNone;
    };
    const struct {
        double x, y;
        GeoIdent ident;
    } picks[] = {
        {60, 0, 2},    // X arrow
        {85, 0, 2},    // its head
        {0, 60, 3},    // Y arrow
        {-8, 0, 4},    // the head of the Z arrow, which points at the viewer
        {0, -10, 7},   // the letter Z in front of it
        {-18, 18, 10}, // the box's front face around them
        {60, 30, kGeoIdentNone},
    };
    for (const auto& p : picks)
        EXPECT_EQ(identAt(p.x, p.y), p.ident) << p.x << ", " << p.y;

    // Colours: the X arrow 0xFF0000, the Y arrow 0x0000FF (red in the low byte).
    int px, py;
    pixelOf(60, 0, px, py);
    size_t i = (size_t(py) * 320 + size_t(px)) * 4;
    EXPECT_GT(pixels[i], pixels[i + 2] + 60) << "the X arrow is blue";
    pixelOf(0, 60, px, py);
    i = (size_t(py) * 320 + size_t(px)) * 4;
    EXPECT_GT(pixels[i + 2], pixels[i] + 60) << "the Y arrow is red";
}

// The symbol is made of solids: turned so that its letters and box show
// their sides, no pink back-face mark shows along their edges.
TEST(CoordSymbol, TurnedItShowsNoBackFaceMarks)
{
    ASSERT_TRUE(SharedBinder().IsOK()) << SharedBinder().Error();
    CGLRenderContext* rc = SharedRenderContext();
    ASSERT_NE(rc, nullptr);
    ASSERT_TRUE(rc->BeginFrame());
    rc->SetRotation(1, 2, 35, 25);
    rc->Camera().zoom = 1.0;
    rc->Camera().pan = CVertex(-10.5, -10.5, 0);
    rc->SetViewport(320, 240);
    std::unique_ptr<CGroupArray> symbol(CreateBuiltinSymbols(100));

    DRAW_DESC desc;
    desc.renderContext = rc;
    rc->BeginFrame();
    rc->DrawBackground(0, 0);
    rc->SetDrawBuffers(GLDrawBuffers::All);
    rc->ClearDataTargets();
    desc.pass = 1;
    desc.BindPassProgram();
    Draw(symbol.get(), &desc);
    rc->PresentFrame(false);
    const std::vector<uint8_t> bgra = rc->ReadColorPixels();
    int shown = 0, pink = 0;
    for (size_t i = 0; i + 3 < bgra.size(); i += 4) {
        const int b = bgra[i], g = bgra[i + 1], r = bgra[i + 2];
        shown += r + g + b > 60;
        pink += r > 200 && b > 200 && g > 90 && g < 180;
    }
    ASSERT_GT(shown, 2000) << "the symbol is drawn";
    EXPECT_EQ(pink, 0);
}
