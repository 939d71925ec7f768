// Product bodies: the revolved and swept quarter bodies, their slots and
// identifiers, the exported and capped pieces and the position volumes
// measured on them.

#include "ProductFixtures.h"

#include "Lumo_Techno/passdesign/CWalzenabmessung.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/surfaces/CBezSurf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

using namespace plantest;

namespace {

double Radius(double area)
{
    return std::sqrt(area / std::numbers::pi);
}

std::vector<int> Idents(const CGroupArray& group)
{
    std::vector<int> out;
    for (int i = 0; i < group.GetSize(); ++i)
        out.push_back(group.GetAt(i)->GetIdent());
    return out;
}

std::vector<std::string> Names(const CGroupArray& group)
{
    std::vector<std::string> out;
    for (int i = 0; i < group.GetSize(); ++i)
        out.push_back(group.GetAt(i)->GetName());
    return out;
}

} // namespace

TEST(ProductBodies, SlotsAndIdentifiers)
{
    const std::vector<std::tuple<int, int, int>> table{
        {5, 0, 0x15}, {9, 1, 0x19}, {6, 2, 0x16}, {10, 3, 0x1A}, {262, 4, 0x116}, {266, 5, 0x11A}, {13, 1, 0x1D},
    };
    for (const auto& [flags, slot, ident] : table) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(CWalzprodukt::BodySlot(flags), slot);
        EXPECT_EQ(CWalzprodukt::BodyIdent(flags), ident);
    }
    const std::vector<std::pair<int, int>> exported{{1, 0x19}, {2, 0x29}, {4, 0x25}, {8, 0x15}, {3, 0x39},
                                                    {12, 0x35}, {9, 0x1D}, {6, 0x2D}, {15, 0x3D}};
    for (const auto& [mask, ident] : exported)
        EXPECT_EQ(CWalzprodukt::ExportIdent(mask), ident) << mask;
}

TEST(ProductBodies, RevolvedRoundBodyHoldsTheExactVolume)
{
    // A cylinder stretch and a cone stretch without fillets: the volume of
    // revolution is exact, the body's volume is measured on its patches.
    CKaliberplan plan;
    const double a0 = 700.0, a1 = 700.0, a2 = 1500.0;
    CWalzprodukt* product = AddProduct(plan, 0, CS_CIRCLE, {a0, a1, a2}, 30.0);
    ASSERT_TRUE(product->IsRound());
    product->BuildProductBody(13);
    ASSERT_NE(product->GetBody(9), nullptr);
    EXPECT_EQ(product->GetBody(9)->GetName(), "Rotsurf");

    const double r0 = Radius(a0), r1 = Radius(a1), r2 = Radius(a2);
    const double cylinder = std::numbers::pi * r0 * r0 * 30.0;
    const double cone = std::numbers::pi * 30.0 * (r1 * r1 + r1 * r2 + r2 * r2) / 3.0;

    product->UpdateRoundVolumes();
    EXPECT_NEAR(product->GetAt(1)->params.volume, cylinder, 1e-9 * cylinder);
    EXPECT_NEAR(product->GetAt(2)->params.volume, cone, 1e-9 * cone);

    product->UpdateBodyVolumes();
    EXPECT_NEAR(product->GetAt(1)->params.volume, cylinder, 1e-3 * cylinder);
    EXPECT_NEAR(product->GetAt(2)->params.volume, cone, 1e-3 * cone);
}

TEST(ProductBodies, SymmetricSecondHalfIsACloneOfTheFirst)
{
    CKaliberplan plan;
    CWalzprodukt* product = AddProduct(plan, 0, CS_OVAL, {900.0, 700.0, 800.0}, 25.0, 4.0);
    ASSERT_FALSE(product->IsRound());
    product->BuildProductBody(13);
    CSurface* upper = product->GetBody(9);
    CSurface* lower = product->GetBody(5);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(upper->GetIdent(), 0x19);
    EXPECT_EQ(lower->GetIdent(), 0x15);
    EXPECT_EQ(upper->GetName(), "Product Surface no 0");
    for (double u : {0.0, 0.5, 1.0})
        for (double v : {0.0, 1.0, 2.5}) {
            const CVertex p = upper->PointAt(u, v), q = lower->PointAt(u, v);
            EXPECT_NEAR((p - q).Length(), 0.0, 1e-12);
        }
    // The body runs along +X from the first to the last station, the
    // section quarter in y >= 0, z <= 0.
    const BoundingBox box = upper->GetBoundingBox();
    EXPECT_NEAR(box.xmin, 0.0, 1e-6);
    EXPECT_NEAR(box.xmax, 50.0, 1e-6);
    EXPECT_GE(box.ymin, -1e-6);
    EXPECT_LE(box.zmax, 1e-6);
}

TEST(ProductBodies, SweptBodyVolumesFollowTheSections)
{
    // Equal sections make a prism: its volume is area times length exactly.
    CKaliberplan plan;
    CWalzprodukt* prism = AddProduct(plan, 0, CS_OVAL, {800.0, 800.0, 800.0}, 25.0);
    prism->BuildProductBody(13);
    prism->UpdateBodyVolumes();
    for (int i = 1; i < 3; ++i)
        EXPECT_NEAR(prism->GetAt(i)->params.volume, 800.0 * 25.0, 1e-3 * 800.0 * 25.0) << i;

    // Sections that change: close to the frustums between them.
    CWalzprodukt* product = AddProduct(plan, 1, CS_OVAL, {900.0, 600.0, 800.0, 800.0}, 25.0);
    product->BuildProductBody(13);
    product->UpdateBodyVolumes();
    for (int i = 1; i < 4; ++i) {
        const double a = AreaOf(product->GetAt(i - 1)), b = AreaOf(product->GetAt(i));
        const double frustum = (a + b + std::sqrt(a * b)) * 25.0 / 3.0;
        EXPECT_NEAR(product->GetAt(i)->params.volume, frustum, 0.02 * frustum) << i;
    }
}

TEST(ProductBodies, ExportedPiecesCarryTheirQuadrants)
{
    CKaliberplan plan;
    CWalzprodukt* product = AddProduct(plan, 0, CS_OVAL, {900.0, 700.0, 800.0}, 25.0);
    const std::vector<std::pair<int, int>> single{{1, 0x19}, {2, 0x29}, {4, 0x25}, {8, 0x15},
                                                  {3, 0x39}, {12, 0x35}, {9, 0x1D}, {6, 0x2D}, {15, 0x3D}};
    for (const auto& [mask, ident] : single) {
        SCOPED_TRACE(mask);
        std::unique_ptr<CGroupArray> group = product->Build3DOutput(mask);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(Idents(*group), std::vector<int>{ident}) << "the pieces join into one";
        EXPECT_EQ(group->GetName(), product->GetCaption(0));
        EXPECT_EQ(group->GetAt(0)->GetIdentIndex(), 0);
    }
    // The quadrants lie where their masks say.
    const std::vector<std::tuple<int, double, double>> sides{{1, 1, -1}, {2, 1, 1}, {4, -1, 1}, {8, -1, -1}};
    for (const auto& [mask, ySign, zSign] : sides) {
        const BoundingBox box = product->Build3DOutput(mask)->GetAt(0)->GetBoundingBox();
        EXPECT_GT(ySign * (box.ymin + box.ymax), 0.0) << mask;
        EXPECT_GT(zSign * (box.zmin + box.zmax), 0.0) << mask;
    }
}

TEST(ProductBodies, ClosedExportAddsTheCapsItNeeds)
{
    CKaliberplan plan;
    CWalzprodukt* product = AddProduct(plan, 0, CS_OVAL, {900.0, 700.0, 800.0}, 25.0);
    const std::string body = "Product Surface no 0";
    const std::vector<std::pair<int, std::vector<std::string>>> table{
        {15, {body, "Front", "Back"}},
        {8, {body, "Front", "Back", "Center", "Base"}},
        {3, {body, "Front", "Back", "Base"}},
        {9, {body, "Front", "Back", "Center"}},
    };
    for (const auto& [mask, names] : table) {
        std::unique_ptr<CGroupArray> closed = product->BuildClosed3DOutput(mask);
        ASSERT_NE(closed, nullptr);
        EXPECT_EQ(Names(*closed), names) << mask;
        for (int i = 0; i < closed->GetSize(); ++i)
            EXPECT_EQ(closed->GetAt(i)->GetColor(), 0xFFFF66u);
    }
}

TEST(ProductBodies, GrooveBodyNeedsToolsAndThreePositions)
{
    CKaliberplan plan;
    CWalzprodukt* billet = AddProduct(plan, 0, CS_CIRCLE, {900.0, 900.0, 900.0}, 25.0);
    CWalzprodukt* two = AddProduct(plan, 1, CS_OVAL, {900.0, 700.0}, 25.0);
    CWalzprodukt* three = AddProduct(plan, 2, CS_OVAL, {900.0, 700.0, 800.0}, 25.0);
    ASSERT_EQ(plan.toolDimensions, nullptr);
    EXPECT_FALSE(three->BuildGrooveBody(10)) << "no tool dimensions of the plan's own";
    plan.toolDimensions = std::make_unique<CWalzenabmessung>();
    plan.LinkOwners();
    EXPECT_FALSE(two->BuildGrooveBody(10));
    EXPECT_EQ(two->GetOrBuildBody(10), nullptr);
    (void)billet;
}

TEST(ProductBodies, ProductWithOnePositionHasNoBody)
{
    CKaliberplan plan;
    CWalzprodukt* product = AddProduct(plan, 0, CS_OVAL, {900.0});
    EXPECT_EQ(product->GetOrBuildBody(9), nullptr);
    std::unique_ptr<CGroupArray> group = product->BuildClosed3DOutput(15);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetSize(), 0);
}
