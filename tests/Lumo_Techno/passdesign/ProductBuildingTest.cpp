// Product building: lengths fitted to constant volume on the bodies, the
// same on any number of threads, and the 3D overview of all products.

#include "ProductFixtures.h"

#include "geometry/core/CGroupArray.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <vector>

using namespace plantest;

namespace {

// A generated plan whose second pass is made of ovals, so that both the
// revolved and the swept bodies are fitted.
void BuildMixedPlan(CKaliberplan& plan)
{
    // The shapes change after the plan is generated and before any fit, so callers must run
    // BuildProductsExact afterwards to get lengths and volumes that belong to the ovals.
    BuildPlanFromCurve(plan, TargetCurve(6), 4, 0.01, false);
    CWalzprodukt* pass = plan.GetProduct(2);
    for (int i = 0; i < pass->GetCount(); ++i)
        pass->GetAt(i)->ChangeCrossSectionType(CS_OVAL);
}

// Both lists are flat, product by product and position by position, so one index means the same
// position in two results as long as the plans have equal counts.
struct SFitResult {
    std::vector<double> lengths;
    std::vector<double> volumes;
};

SFitResult FitWithThreads(int threads)
{
    // The OpenMP thread limit outlives this call, so it is saved here and put back after the fit;
    // otherwise later tests would run with this count.
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    // Each run gets a plan of its own, so the second fit cannot start from lengths the first has
    // already fitted.
    CKaliberplan plan;
    BuildMixedPlan(plan);
    plan.BuildProductsExact();
    omp_set_num_threads(before);
    SFitResult result;
    for (int p = 0; p <= plan.lastProduct; ++p)
        for (int i = 0; i < plan.GetProduct(p)->GetCount(); ++i) {
            result.lengths.push_back(plan.GetPosition(p, i)->params.positionLength);
            result.volumes.push_back(plan.GetPosition(p, i)->params.volume);
        }
    return result;
}

} // namespace

TEST(ProductBuilding, BodyVolumesHitTheirTargets)
{
    CKaliberplan plan;
    BuildMixedPlan(plan);
    ASSERT_FALSE(plan.GetProduct(2)->IsRound());
    // Cleared so that the bits checked below come from the fit and not from generating the plan.
    plan.changeBits = 0;
    plan.BuildProductsExact();
    EXPECT_EQ(plan.changeBits & 0x115u, 0x115u);

    const int n = plan.lastProduct;
    const CWalzprodukt* finished = plan.GetFinishedProduct();
    // The loop stops before the last product, since that one supplies the target volumes.
    for (int p = 0; p < n; ++p) {
        const CWalzprodukt* product = plan.GetProduct(p);
        ASSERT_NE(product->GetBody(9), nullptr) << p;
        // The ratio of two linear factors is cubed to scale a volume: a ratio of 1.01 gives d =
        // 1.030301, a target about 3 percent larger.
        const double d = std::pow(plan.ThermalFactor(p) / plan.ThermalFactor(n), 3.0);
        // Targets pair positions by index. Position 0 has no stretch before it, so only its zero
        // length is checked.
        for (int i = 1; i < product->GetCount(); ++i) {
            const double target = d * finished->GetAt(i)->params.volume;
            EXPECT_NEAR(product->GetAt(i)->params.volume, target, 1e-5 * target) << p << " " << i;
        }
        EXPECT_EQ(product->GetAt(0)->params.positionLength, 0.0);
    }
}

TEST(ProductBuilding, SameResultOnOneAndEightThreads)
{
    const SFitResult one = FitWithThreads(1);
    const SFitResult eight = FitWithThreads(8);
    ASSERT_EQ(one.lengths.size(), eight.lengths.size());
    for (size_t i = 0; i < one.lengths.size(); ++i) {
        // Exact equality is intended: a sum whose order depended on the thread count could differ
        // in the last bits and fail here.
        EXPECT_EQ(one.lengths[i], eight.lengths[i]) << i;
        EXPECT_EQ(one.volumes[i], eight.volumes[i]) << i;
    }
}

TEST(ProductBuilding, FinishedProductAloneIsLeftAsItIs)
{
    CKaliberplan plan;
    // With a single product, the finished one, there is nothing to fit: no change bit is set and
    // no body is built.
    BuildPlanFromCurve(plan, TargetCurve(4), 1, 0.0, false);
    ASSERT_EQ(plan.lastProduct, 0);
    plan.changeBits = 0;
    plan.BuildProductsExact();
    EXPECT_EQ(plan.changeBits, 0u);
    EXPECT_EQ(plan.GetProduct(0)->GetBody(9), nullptr);
}

TEST(ProductBuilding, OverviewPlacesTheProductsSideBySide)
{
    CKaliberplan plan;
    BuildMixedPlan(plan);
    plan.BuildProductsExact();
    ASSERT_TRUE(plan.Build3DProducts());
    const int n = plan.lastProduct;
    ASSERT_NE(plan.productBodies, nullptr);
    EXPECT_EQ(plan.productBodies->GetName(), "3D-Products");
    ASSERT_EQ(plan.productBodies->GetSize(), n + 1);
    EXPECT_EQ(plan.productBodies->GetColor(), 0xFFFF66u);
    EXPECT_EQ(plan.productBodies->GetAt(0)->GetColor(), 0x00FFFFu);
    EXPECT_EQ(plan.productBodies->GetAt(1)->GetColor(), 0xFFFF66u);
    EXPECT_EQ(plan.productBodies->GetAt(n)->GetColor(), 0xFFFFFFu);

    double a = 0.0, b = 0.0;
    for (int p = 0; p <= n; ++p) {
        b = std::max(b, plan.GetProduct(p)->GetMaxProductSize());
        for (int i = 0; i < plan.GetProduct(p)->GetCount(); ++i)
            a = std::max(a, plan.GetPosition(p, i)->GetSection()->data.halfWidth);
    }
    // A step of 2.1 half widths is slightly more than a full width. With b = 15, a = 12 and n = 3,
    // c = ceil(31.5) = 32 and e = ceil(25.2) = 26, so the billet stands at y = 96 and the finished
    // product at z = 78. Whole-number steps allow the exact comparisons below.
    const double c = std::ceil(2.1 * b), e = std::ceil(2.1 * a);
    const auto& billet = plan.GetBillet()->GetPlacement().point1;
    EXPECT_EQ(billet[1], n * c);
    EXPECT_EQ(billet[2], 0.0);
    const auto& finished = plan.GetFinishedProduct()->GetPlacement().point1;
    EXPECT_EQ(finished[1], 0.0);
    EXPECT_EQ(finished[2], n * e);
    // The finished product's body stands at its place.
    const BoundingBox box = plan.productBodies->GetAt(n)->GetBoundingBox();
    // The middle of the box gives the place only because the body reaches equally far to both
    // sides of its axis in z.
    EXPECT_NEAR(0.5 * (box.zmin + box.zmax), n * e, 1e-6);
}

TEST(ProductBuilding, DefaultPlanIsBuilt)
{
    CKaliberplan plan;
    // No separate Build3DProducts call follows: the default plan has to come with its overview
    // bodies.
    plan.BuildDefaultPlan();
    ASSERT_NE(plan.productBodies, nullptr);
    EXPECT_EQ(plan.productBodies->GetSize(), plan.lastProduct + 1);
}
