/*
 * Exercises the pool that packs 32 x 32 value patches into the layers of a texture array, from
 * slot bookkeeping on the CPU up to the colour of a drawn pixel. A test allocates a slot, stores a
 * patch in it, which marks the layer dirty, and calls UploadDirty to bring the texels to the GPU
 * before anything samples them. The layer container and the colour ramp are tested without a GL
 * context. The fixture and the frame test share one context, so state set there outlives a single
 * test.
 */
#include "support/GLTestScene.h"

#include "Lumo_Basic/exception/CMemoryAllocateException.h"
#include "Lumo_Basic/log/Log.h"
#include "render/CIsoTextureLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace gltest;

namespace {

// Collects log text for as long as the object lives: the constructor registers it as a sink and
// the destructor takes it out again. Its scope therefore decides which messages the test sees.
class CLines : public CLogSink {
public:
    CLines() { RegisterLogSink(0, this); }
    ~CLines() override { RemoveLogSink(this); }
    void Write(int, const std::string& text) override { all += text + "\n"; }
    std::string all;
};

// Gives a patch of exactly one cell, 32 x 32 texels, filled with one value; tests then overwrite
// single texels.
CIsoTextureLayer Patch(float value)
{
    CIsoTextureLayer p(32, 32);
    for (float& v : p.Values())
        v = value;
    return p;
}

class IsoTextureMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no GL call is made without
        // a current context.
        ASSERT_TRUE(SharedBinder().IsOK()) << SharedBinder().Error();
        ASSERT_TRUE(SharedBinder().MakeCurrent());
    }
};

TEST_F(IsoTextureMap, SlotsAreTakenLowestFirstReusedAndGrowTheMapByLayers)
{
    // 64 x 64 texels: 2 x 2 patch cells, 4 slots a layer, at most 3 layers.
    CIsoTextureMap map(2, 3, 64, 3);
    EXPECT_EQ(map.AllocateLayer(), 1); // slot 0 stays reserved
    map.ReleaseLayers({1});
    EXPECT_EQ(map.AllocateLayer(), 1);
    EXPECT_EQ(map.AllocateLayer(), 2);
    EXPECT_EQ(map.AllocateLayer(), 3);
    {
        CLines log;
        // Slots 1 to 3 use up the first layer because 0 is reserved. The fourth allocation adds a
        // layer of 4 slots, giving 8.
        EXPECT_EQ(map.AllocateLayer(), 4); // the first slot of a new layer
        EXPECT_NE(log.all.find("Resizing texture pool to 2 layers/8 patches."), std::string::npos) << log.all;
    }
    EXPECT_EQ(map.LayerCount(), 2);
    EXPECT_TRUE(map.IsLayerDirty(0));
    EXPECT_TRUE(map.IsLayerDirty(1));
    // Three layers of 4 slots end at slot 11, so the next request must throw and leave the layer
    // count at 3.
    for (int expected = 5; expected < 12; ++expected)
        EXPECT_EQ(map.AllocateLayer(), expected);
    EXPECT_THROW(map.AllocateLayer(), CMemoryAllocateException); // 3 layers is the limit
    EXPECT_EQ(map.LayerCount(), 3);

    // Released out of order, merged, handed out again lowest first; slot 0,
    // slots outside the map and a second release of a free slot change nothing.
    map.ReleaseLayers({5, 3, 4, 0, 99, -1});
    map.ReleaseLayers({4});
    map.ReleaseLayers({});
    // Of the six numbers released only 3, 4 and 5 were in use, and the second release of 4 must
    // not count it twice.
    EXPECT_EQ(map.FreeSlots(), 3);
    EXPECT_EQ(map.AllocateLayer(), 3);
    EXPECT_EQ(map.AllocateLayer(), 4);
    EXPECT_EQ(map.AllocateLayer(), 5);
    EXPECT_THROW(map.AllocateLayer(), CMemoryAllocateException);
}

TEST_F(IsoTextureMap, SlotsLieRowByRowInTheirLayer)
{
    CIsoTextureMap map(2, 3, 256, 2); // 8 x 8 cells
    // A cell is 32 texels wide, so a 256 layer holds 8 cells a row and 64 in all. Slot 73 is 73 -
    // 64 = 9 in layer 1, which is column 1, row 1, at texel (32, 32).
    const struct {
        int slot, layer, x, y;
    } cases[] = {{0, 0, 0, 0}, {10, 0, 64, 32}, {63, 0, 224, 224}, {64, 1, 0, 0}, {73, 1, 32, 32}};
    for (const auto& c : cases) {
        int layer = -1, x = -1, y = -1;
        map.SlotPlace(c.slot, layer, x, y);
        EXPECT_EQ(layer, c.layer) << c.slot;
        EXPECT_EQ(x, c.x) << c.slot;
        EXPECT_EQ(y, c.y) << c.slot;
    }
}

TEST_F(IsoTextureMap, StoredPatchesLandInTheirSlotAndWidenTheValueRange)
{
    CIsoTextureMap map(2, 3, 64, 2);
    const int slot = map.AllocateLayer(); // 1: cell column 1, row 0
    CIsoTextureLayer patch = Patch(2.5f);
    patch.At(3, 4) = -1.f;
    // NaN marks a texel without a value. It must stay out of the range, which here runs from -1 to
    // 2.5.
    patch.At(5, 6) = std::numeric_limits<float>::quiet_NaN();
    // Uploading first clears the dirty flag, so the flag seen after StorePatch can only come from
    // the store.
    map.UploadDirty();
    ASSERT_FALSE(map.IsLayerDirty(0));
    map.StorePatch(slot, patch);
    EXPECT_EQ(map.Layer(0).At(32 + 3, 4), -1.f);
    EXPECT_EQ(map.Layer(0).At(32 + 31, 31), 2.5f);
    EXPECT_EQ(map.Layer(0).At(31, 0), 0.f); // the cell beside stays
    EXPECT_EQ(map.MinValue(), -1.f);
    EXPECT_EQ(map.MaxValue(), 2.5f);
    EXPECT_TRUE(map.IsLayerDirty(0));

    map.UploadDirty();
    // A patch of NaN alone leaves the range as it was, yet its texels changed and the layer still
    // has to be uploaded.
    map.StorePatch(slot, Patch(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(map.MinValue(), -1.f);
    EXPECT_EQ(map.MaxValue(), 2.5f);
    EXPECT_TRUE(map.IsLayerDirty(0));
    map.ResetValueRange();
    // A reset range is empty, shown by a minimum above the maximum. If the store to slot 1000 had
    // an effect, 7 would end that state.
    EXPECT_GT(map.MinValue(), map.MaxValue());
    map.StorePatch(1000, Patch(7.f)); // no such slot: nothing
    EXPECT_GT(map.MinValue(), map.MaxValue());
}

TEST_F(IsoTextureMap, AnUploadAfterAResizeGivesTheTextureEveryLayer)
{
    CIsoTextureMap map(2, 3, 64, 3);
    std::lock_guard lock(map.Mutex());
    map.Resize(3);
    map.UploadDirty();
    GLint depth = 0;
    // The level query reads the texture bound to the active unit, and the map's array sits on unit
    // 2. Unit 0 is made active again afterwards for code that expects it.
    glActiveTexture(GL_TEXTURE2);
    glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_DEPTH, &depth);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(depth, 3);
    EXPECT_FALSE(map.IsLayerDirty(2));
    map.Resize(4); // beyond the limit: refused
    EXPECT_EQ(map.LayerCount(), 3);
}

TEST(IsoTextureLayer, CopiesExtractsMirrorsAndResizesWithinItsBounds)
{
    CIsoTextureLayer layer(64, 64);
    layer.CopyPatch(64 - 16, 0, Patch(1.f)); // only 16 columns fit
    EXPECT_EQ(layer.At(63, 31), 1.f);
    EXPECT_EQ(layer.At(47, 0), 0.f);
    EXPECT_EQ(layer.At(63, 32), 0.f);
    // The cut starts at column 32, so layer column 48, the first one filled, turns up as patch
    // column 16.
    const CIsoTextureLayer back = layer.ExtractPatch(32, 0);
    EXPECT_EQ(back.At(15, 0), 0.f);
    EXPECT_EQ(back.At(16, 0), 1.f);

    const struct {
        int direction;
        std::vector<float> expected;
    } mirrors[] = {{0, {3, 2, 1, 6, 5, 4}}, {1, {4, 5, 6, 1, 2, 3}}, {2, {1, 2, 3, 4, 5, 6}}};
    // Direction 0 reverses the columns, 1 the rows, and 2 leaves the values alone.
    for (const auto& m : mirrors) {
        CIsoTextureLayer rows(3, 2);
        rows.Values() = {1, 2, 3, 4, 5, 6};
        rows.Mirror(m.direction);
        EXPECT_EQ(rows.Values(), m.expected) << m.direction;
    }

    CIsoTextureLayer small(2, 2);
    small.Values() = {1, 2, 3, 4};
    // Resizing keeps the texels common to both sizes by position: row 0 keeps 1 and 2, the new
    // third column is 0, and the row with 3 and 4 is dropped.
    small.Resize(3, 1);
    EXPECT_EQ(small.Values(), (std::vector<float>{1, 2, 0}));
}

TEST(IsoRamp, RunsFromClearOverGreenToRed)
{
    const auto ramp = DefaultIsoRamp();
    ASSERT_EQ(ramp.size(), 128u);
    EXPECT_EQ(ramp[0], (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(ramp[1], (std::array<float, 4>{0, 1, 0, 1}));
    EXPECT_EQ(ramp[127], (std::array<float, 4>{1, 0, 0, 1}));
    // Green is at index 1 and red at 127, so 64 lies 63 of 126 steps along, where both channels
    // are full.
    EXPECT_NEAR(ramp[64][0], 1.f, 0.02f); // yellow half way
    EXPECT_NEAR(ramp[64][1], 1.f, 0.02f);
}

// A square drawn with constant iso texture coordinates that point into a
// stored patch: the iso target holds the value, the colour follows the ramp.
TEST(IsoFrame, ValuesOfAPatchReachTheIsoTargetAndTheRampColour)
{
    ASSERT_TRUE(SharedBinder().IsOK()) << SharedBinder().Error();
    CGLRenderContext* rc = SharedRenderContext();
    ASSERT_NE(rc, nullptr);
    ASSERT_TRUE(rc->BeginFrame());
    rc->SetRotation(1, 2, 0, 0);
    rc->Camera().zoom = 1.0;
    rc->Camera().pan = CVertex();
    rc->SetViewport(320, 240);
    std::shared_ptr<CIsoTextureMap> map = GetIsoTextureMapInstance();
    ASSERT_NE(map, nullptr);
    const int slot = map->AllocateLayer();
    int layer = 0, x = 0, y = 0;
    map->SlotPlace(slot, layer, x, y);
    CIsoTextureLayer patch = Patch(5.f);
    patch.At(0, 0) = 20.f;
    patch.At(1, 0) = std::numeric_limits<float>::quiet_NaN();
    map->StorePatch(slot, patch);

    CTriangleMesh mesh;
    mesh.AddBox({-60, -60, 0}, {60, 60, 10});
    mesh.Upload();
    const float size = float(map->LayerSize());
    const struct {
        int column;
        float value; // expected in the iso target, NaN: none
        int r, g, b; // expected colour: 1 high, 0 low, -1 any
    } cases[] = {{2, 5.f, 1, 1, 0}, {0, 20.f, 1, 0, 0}, {1, std::numeric_limits<float>::quiet_NaN(), -1, -1, 1}};
    for (const auto& c : cases) {
        rc->BeginFrame();
        rc->DrawBackground(0, 0);
        rc->SetDrawBuffers(GLDrawBuffers::All);
        rc->ClearDataTargets();
        // The patch was stored on the CPU side only; without this upload the draw would sample old
        // texels.
        map->UploadDirty();
        rc->UseProgram(PROGRAM_STANDARD);
        const CGLProgram& p = rc->Program(PROGRAM_STANDARD);
        // glUniform calls act on the program in use, so they have to follow UseProgram.
        glUniform1i(p.FindUniform("u_isoColors").location, 1);
        glUniform1i(p.FindUniform("u_uvData").location, 1);
        // With limits 0 to 10, the value 5 falls in the middle of the ramp and gives yellow. The
        // value 20 lies above and takes the red end, while the iso target still holds 20.
        glUniform2f(p.FindUniform("u_isoColorLimits").location, 0.f, 10.f);
        // Texel centres of the chosen patch texel.
        glVertexAttrib3f(7, (float(x + c.column) + 0.5f) / size, (float(y) + 0.5f) / size, float(layer));
        // Attribute 3 supplies the u and v that the iso record returns below.
        glVertexAttrib2f(3, 0.25f, 0.75f);
        mesh.Draw(*rc, PROGRAM_STANDARD, 3, 0x00FF0000); // blue material
        // Uniform values stay with the program, which other tests share, so both switches are
        // turned off again.
        glUniform1i(p.FindUniform("u_isoColors").location, 0);
        glUniform1i(p.FindUniform("u_uvData").location, 0);
        rc->PresentFrame(true);

        const SIsoRecord iso = rc->ReadIsoValueAt(160, 120);
        // NaN compares unequal even to itself, so this case checks the flag: 0 says that no value
        // was written, and the blue material shows instead.
        if (std::isnan(c.value)) {
            EXPECT_EQ(iso.flag, 0.f) << c.column;
        } else {
            EXPECT_EQ(iso.value, c.value) << c.column;
            EXPECT_EQ(iso.u, 0.25f);
            EXPECT_EQ(iso.v, 0.75f);
            EXPECT_EQ(iso.flag, 1.f);
        }
        EXPECT_EQ(rc->ReadIsoValueAt(2, 2).flag, 0.f); // background
        const std::vector<uint8_t> pixels = rc->ReadColorPixels();
        // Four bytes a pixel in the order blue, green, red, so the red byte is at offset 2.
        const size_t i = (size_t{120} * 320 + 160) * 4;
        const int rgb[3] = {pixels[i + 2], pixels[i + 1], pixels[i]};
        const int want[3] = {c.r, c.g, c.b};
        for (int k = 0; k < 3; ++k) {
            if (want[k] == 1) {
                EXPECT_GT(rgb[k], 150) << c.column << " channel " << k;
            } else if (want[k] == 0) {
                EXPECT_LT(rgb[k], 80) << c.column << " channel " << k;
            }
        }
    }
    // The map is a shared instance, and a slot kept here would stay taken after the test.
    map->ReleaseLayers({slot});
}

} // namespace
