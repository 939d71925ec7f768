// Iso colours of product bodies: locating body points along the product,
// the pass values there, and the colouring of an exported surface that
// samples each quarter body once.

#include "ProductFixtures.h"

#include "Lumo_Techno/passdesign/IIsoPatchSink.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CTridesign.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/IsoTextureMap.h"
#include "geometry/mesh/MeshServices.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/IsoQuantities.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

using namespace plantest;

namespace {

class RecordingSink : public IIsoPatchSink {
public:
    float ToDisplayValue(int, double a, double) const override
    {
        ++conversions;
        return static_cast<float>(a);
    }
    void StorePatch(int patchId, const float* tile) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        patches[patchId].assign(tile, tile + 32 * 32);
    }
    mutable std::atomic<long> conversions{0};
    std::mutex mutex;
    std::map<int, std::vector<float>> patches;
};

std::mutex g_mapMutex;
int g_nextLayer = 1;

void InstallLayerPool()
{
    g_nextLayer = 1;
    SIsoTextureMapServices s;
    s.lock = []() -> std::mutex& { return g_mapMutex; };
    s.allocateLayer = [] { return g_nextLayer++; };
    s.storePatch = [](int, const float*) {};
    s.releaseLayers = [](const std::vector<int>&) {};
    s.pageSize = 1024;
    InstallIsoTextureMap(s);
}

class ProductIsoColours : public ::testing::Test {
protected:
    void SetUp() override
    {
        product = AddProduct(plan, 0, CS_OVAL, {800.0, 800.0, 500.0, 700.0}, 25.0);
        product->BuildProductBody(13);
        ASSERT_NE(product->GetBody(9), nullptr);
    }
    CKaliberplan plan;
    CWalzprodukt* product = nullptr;
};

} // namespace

TEST_F(ProductIsoColours, PointsLocateAlongTheStations)
{
    const CSurface& body = *product->GetBody(9);
    const double nv = body.nv;
    const auto [first, t0] = product->LocateOnBody(9, 0.5, 0.0);
    EXPECT_EQ(first, 1);
    EXPECT_NEAR(t0, 0.0, 1e-9);
    const auto [last, t1] = product->LocateOnBody(9, 0.5, nv);
    EXPECT_EQ(last, 3);
    EXPECT_EQ(t1, 1.0);
    // Halfway along the body: inside the second stretch.
    const CVertex p = body.PointAt(0.5, 0.5 * nv);
    const auto [middle, t] = product->LocateOnBody(9, 0.5, 0.5 * nv);
    ASSERT_GE(middle, 1);
    const double e = product->GetAt(middle - 1)->params.productPosition;
    const double d = product->GetAt(middle)->params.productPosition;
    EXPECT_NEAR(t, (p.x - e) / (d - e), 1e-9);
    // The first stretch runs from 0 whatever station the start position holds.
    product->GetAt(0)->params.productPosition = -10.0;
    const double d1 = product->GetAt(1)->params.productPosition;
    const CVertex q = body.PointAt(0.5, 0.25);
    ASSERT_LT(q.x, d1);
    const auto [one, f] = product->LocateOnBody(9, 0.5, 0.25);
    EXPECT_EQ(one, 1);
    EXPECT_NEAR(f, q.x / d1, 1e-9);
}

TEST_F(ProductIsoColours, PassValuesAtBodyPoints)
{
    const CSurface& body = *product->GetBody(9);
    const double nv = body.nv;
    CQuerschnitt& last = *product->GetAt(3)->GetSection();
    const double height = last.GetDimension(0x5) + last.GetDimension(0x9);
    EXPECT_NEAR(product->GetIsoValue(15, 9, 0.5, nv).first, height, 1e-9);
    EXPECT_NEAR(product->GetIsoValue(28, 9, 0.5, nv).first, 700.0, 1e-6);
    // Equal neighbours: no width difference on the first stretch.
    EXPECT_EQ(product->GetIsoValue(25, 9, 0.5, 0.01).first, 0.0);
    EXPECT_NE(product->GetIsoValue(25, 9, 0.5, nv).first, 0.0);
    EXPECT_EQ(product->GetIsoValue(31, 9, 0.5, 1.0), (std::pair<double, double>{0.0, 0.0}));
    // Groove-only quantities are not shown on a product body.
    for (double u : {0.1, 0.9})
        EXPECT_EQ(product->GetIsoValue(19, 9, u, 1.0).first, 0.0);
    EXPECT_FALSE(product->IsIsoValueShown(19, 9, 0.5, 1.0));
    EXPECT_TRUE(product->IsIsoValueShown(15, 9, 0.5, 1.0));
}

TEST_F(ProductIsoColours, WholeSymmetricBodySamplesOneQuarter)
{
    InstallMeshServices();
    InstallLayerPool();
    RecordingSink sink;
    SetIsoPatchSink(&sink);
    std::unique_ptr<CGroupArray> group = product->Build3DOutput(15);
    ASSERT_EQ(group->GetSize(), 1);
    CSurface& whole = static_cast<CSurface&>(*group->GetAt(0));
    ASSERT_EQ(whole.GetIdent(), 0x3D);
    whole.GenTrirep(CTridesign(0.1, 0.4, 0.5, 1, TridesignFullMask));
    ASSERT_NE(whole.GetTrirep(), nullptr);
    whole.GetTrirep()->EvaluateVertices();

    product->FillIsoColors(28, whole.GetUID());
    const CSurface& quarter = *product->GetBody(5);
    EXPECT_EQ(sink.conversions, long(quarter.nu) * quarter.nv * 32 * 32) << "one quarter sampled, three copied";
    EXPECT_EQ(sink.patches.size(), size_t(whole.nu) * whole.nv);
    // The stored areas lie between the smallest and the largest section.
    for (const auto& [id, tile] : sink.patches)
        for (float value : tile) {
            EXPECT_GE(value, 500.0f - 1e-3f);
            EXPECT_LE(value, 800.0f + 1e-3f);
        }
    SetIsoPatchSink(nullptr);
    InstallIsoTextureMap(SIsoTextureMapServices{});
}

namespace {

// A quarter of an exported piece: the stored body it shows and whether it
// runs against that body's u direction (quadrants 2 and 8 do).
struct SQuarter {
    bool upper;
    bool against;
};

// The quarters of the pieces of each mask, in the piece's u order.
std::vector<SQuarter> QuartersOf(int mask)
{
    const SQuarter q1{true, false}, q2{true, true}, q4{false, false}, q8{false, true};
    switch (mask) {
    case 1: return {q1};
    case 2: return {q2};
    case 4: return {q4};
    case 8: return {q8};
    case 3: return {q1, q2};
    case 12: return {q4, q8};
    case 9: return {q8, q1};
    case 6: return {q2, q4};
    default: return {q4, q8, q1, q2};
    }
}

std::vector<float> Reversed(const std::vector<float>& tile)
{
    std::vector<float> out(tile.size());
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 32; ++i)
            out[static_cast<size_t>(j * 32 + i)] = tile[static_cast<size_t>(j * 32 + 31 - i)];
    return out;
}

} // namespace

// Every patch of an exported piece shows the values of the body patch it
// lies on: a quarter that runs against its body's u direction shows that
// body's patches in reverse column order, each reversed inside, whether it
// was sampled or copied from the quarter before it. Symmetric products take
// the upper quarters' values from the lower body.
TEST(ProductIsoColoursPieces, MirroredQuartersAreColouredAsTheyLie)
{
    InstallMeshServices();
    InstallLayerPool();
    RecordingSink sink;
    SetIsoPatchSink(&sink);
    for (bool symmetric : {true, false}) {
        CKaliberplan plan;
        CWalzprodukt* product = AddProduct(plan, 0, symmetric ? CS_OVAL : 0x82u, {800.0, 800.0, 500.0, 700.0}, 25.0);
        if (!symmetric)
            for (int i = 0; i < product->GetCount(); ++i) {
                SCSData& data = product->GetAt(i)->GetSection()->data;
                data.asymmetryTop = 1;
                data.asymmetryH1Top = 2.0;
                data.productContourValid = false;
            }
        ASSERT_EQ(product->IsSymmetric(), symmetric);
        product->BuildProductBody(13);
        ASSERT_NE(product->GetBody(5), nullptr);
        ASSERT_NE(product->GetBody(9), nullptr);
        // Mode 13 changes along u inside the patches, so a patch that lies
        // the wrong way round shows.
        constexpr int kMode = 13;
        bool oneSided = false;
        // The body's own patches, sampled once per body patch.
        std::map<std::tuple<int, int, int>, std::vector<float>> references;
        auto reference = [&](int flags, int iu, int iv) -> const std::vector<float>& {
            std::vector<float>& tile = references[{flags, iu, iv}];
            if (tile.empty()) {
                product->FillIsoPatch(kMode, flags, iu, iv, -1);
                tile = sink.patches[-1];
            }
            return tile;
        };
        for (int mask : {1, 2, 4, 8, 3, 12, 9, 6, 15}) {
            SCOPED_TRACE(::testing::Message() << (symmetric ? "symmetric" : "asymmetric") << " mask " << mask);
            std::unique_ptr<CGroupArray> group = product->Build3DOutput(mask);
            ASSERT_EQ(group->GetSize(), 1) << "the quarters join into one piece";
            CSurface& piece = static_cast<CSurface&>(*group->GetAt(0));
            piece.GenTrirep(CTridesign(1.0, 10.0, 1.0, 1, TridesignFullMask)); // coarse: only the patch cells count
            ASSERT_NE(piece.GetTrirep(), nullptr);
            piece.GetTrirep()->EvaluateVertices();
            product->FillIsoColors(kMode, piece.GetUID());
            CMatrix2D<int> grid(static_cast<uint32_t>(piece.nu), static_cast<uint32_t>(piece.nv));
            ASSERT_TRUE(piece.GetTrirep()->AssignTextureTiles(grid));

            const std::vector<SQuarter> quarters = QuartersOf(mask);
            int column = 0;
            for (const SQuarter& quarter : quarters) {
                const int flags = quarter.upper && !symmetric ? 9 : 5;
                const CSurface& body = *product->GetBody(flags);
                for (int iv = 0; iv < body.nv; ++iv)
                    for (int iu = 0; iu < body.nu; ++iu) {
                        const std::vector<float>& own = reference(flags, iu, iv);
                        const std::vector<float> expected = quarter.against ? Reversed(own) : own;
                        oneSided = oneSided || own != Reversed(own);
                        const int at = column + (quarter.against ? body.nu - 1 - iu : iu);
                        const int layer = grid(static_cast<uint32_t>(at), static_cast<uint32_t>(iv));
                        ASSERT_EQ(sink.patches.count(layer), 1u) << "cell " << at << ", " << iv;
                        EXPECT_EQ(sink.patches[layer], expected) << "cell " << at << ", " << iv;
                    }
                column += body.nu;
            }
            ASSERT_EQ(column, piece.nu);
        }
        EXPECT_TRUE(oneSided) << "some patches differ from their mirror image";
    }
    SetIsoPatchSink(nullptr);
    InstallIsoTextureMap(SIsoTextureMapServices{});
}

// On a groove body the groove quantities show only where they belong: not
// on the entry rounding's row (the tools have a corner radius), the leading
// groove depth on the last patch column, the flash radius on the second,
// the impression draft angle from the third on, the product draft angle
// nowhere. Hidden points give 0.
TEST(ProductIsoColoursGroove, GrooveQuantitiesShowWhereTheyBelong)
{
    CKaliberplan plan;
    BuildPlanWithTools(plan);
    CWalzprodukt* pass = plan.GetProduct(1);
    ASSERT_GT(plan.toolDimensions->dimensions.toolCornerRadius[0], 0.099);
    ASSERT_TRUE(pass->BuildGrooveBody(10));
    const CSurface& body = *pass->GetBody(10);
    ASSERT_GE(body.nu, 3);
    ASSERT_GE(body.nv, 2);
    for (int mode = 17; mode <= 20; ++mode)
        for (int k = 0; k < body.nu; ++k)
            for (double v : {0.5, 1.5}) {
                SCOPED_TRACE(::testing::Message() << "mode " << mode << " column " << k << " v " << v);
                const double u = k + 0.5;
                bool shown = v >= 1.0;
                if (mode == 17)
                    shown = shown && k == body.nu - 1;
                else if (mode == 18)
                    shown = false;
                else if (mode == 19)
                    shown = shown && k == 1;
                else
                    shown = shown && k >= 2;
                EXPECT_EQ(pass->IsIsoValueShown(mode, 10, u, v), shown);
                if (!shown) {
                    EXPECT_EQ(pass->GetIsoValue(mode, 10, u, v), (std::pair<double, double>{0.0, 0.0}));
                }
            }
    EXPECT_TRUE(pass->IsIsoValueShown(15, 10, 0.5, 0.5)) << "other modes show everywhere";
}
