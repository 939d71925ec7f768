// A finished product made from the points of a target curve.

#include "PlanTestUtil.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/profiles/ProfileLists.h"

#include <gtest/gtest.h>

#include <memory>

using namespace plantest;

namespace {

// Turns pairs of location and area from a target curve into a finished product and checks its
// positions. A position's length is the distance from the point before it, and its area is the
// given one, raised to 0.1 where it is smaller. Section type and fillets follow the current mass
// distribution profile, so the expected values are read from there. The caller owns the product;
// fewer than two points yield null. Whether the dimensions count as cold is decided by a global
// setting at creation.
TEST(FinishedProduct, FromPoints)
{
    const lumo::SMassDisProfile& profile = GetMassDisProfiles().GetCurrent();
    const std::vector<std::pair<double, double>> points = {{0.0, 100.0}, {50.0, 200.0}, {80.0, 0.0}, {90.0, -5.0}};
    std::unique_ptr<CFertigprodukt> product(CFertigprodukt::CreateFromPoints(points));
    ASSERT_NE(product, nullptr);
    ASSERT_EQ(product->GetCount(), 4);
    const double lengths[] = {0.0, 50.0, 30.0, 10.0};
    // Both the 0 and the -5 become 0.1, so no position is left without a positive area.
    const double areas[] = {100.0, 200.0, 0.1, 0.1};
    const double fillets[] = {1.0, std::max(1.0, profile.firstRadius), std::max(1.0, profile.otherRadius),
                              std::max(1.0, profile.otherRadius)};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const CWalzposition& position = *product->GetAt(i);
        EXPECT_DOUBLE_EQ(position.params.positionLength, lengths[i]);
        EXPECT_DOUBLE_EQ(position.GetSection()->data.productArea, areas[i]);
        EXPECT_EQ(position.GetSection()->data.widthToHeight, 1.5);
        EXPECT_EQ(position.GetSection()->data.type, profile.csType);
        EXPECT_EQ(position.params.filletUser, fillets[i]);
        EXPECT_EQ(position.params.filletTop, fillets[i]);
        EXPECT_EQ(position.params.filletBottom, fillets[i]);
        EXPECT_EQ(position.GetSection()->host, &position);
    }
    EXPECT_TRUE(product->dimensionsCold);
}

TEST(FinishedProduct, FewerThanTwoPointsGiveNothing)
{
    EXPECT_EQ(CFertigprodukt::CreateFromPoints({}), nullptr);
    const std::vector<std::pair<double, double>> one = {{0.0, 100.0}};
    EXPECT_EQ(CFertigprodukt::CreateFromPoints(one), nullptr);
}

TEST(FinishedProduct, WarmDisplayGivesWarmDimensions)
{
    GlobalSettings& settings = GetGlobalSettings();
    const uint8_t kept = settings.coldWarm;
    settings.coldWarm = 0;
    std::unique_ptr<CFertigprodukt> product(CFertigprodukt::CreateFromPoints(TargetCurve(3)));
    // Restored before the first assertion, because a failed ASSERT leaves the test at once and the
    // changed setting would reach later tests.
    settings.coldWarm = kept;
    ASSERT_NE(product, nullptr);
    EXPECT_FALSE(product->dimensionsCold);
}

} // namespace
