// Iso colours of product bodies: locating body points along the product,
// the pass values there, and the colouring of an exported surface that
// samples each quarter body once.

#include "ProductFixtures.h"

#include "Lumo_Techno/passdesign/IIsoPatchSink.h"
#include "geometry/core/CGroupArray.h"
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
