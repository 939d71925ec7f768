// Template drawings of positions and products (built through the installed
// builder, cached, scaled to the size after cooling), their parallel
// preparation, and the dimension curves of a product.

#include "ProductFixtures.h"

#include "Lumo_Techno/passdesign/CWalzenabmessung.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CComposite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <numbers>
#include <set>

using namespace plantest;

namespace {

// Draws stand-in templates; counts what it was asked for.
class FakeBuilder : public IPassTemplateBuilder {
public:
    std::unique_ptr<IPassTemplate> BuildPositionTemplate(CWalzposition&, int kind, const TemplateLayout&) override
    {
        ++built;
        // The tag records which request made a template, so a test can read back what the code
        // under test asked for: here the kind, for groove bodies the flags.
        return std::make_unique<FakeTemplate>(kind);
    }
    std::unique_ptr<IPassTemplate> BuildProductTemplate(CWalzprodukt&, const TemplateLayout&) override
    {
        ++built;
        return std::make_unique<FakeTemplate>(7);
    }
    std::unique_ptr<IPassTemplate> BuildGrooveBodyTemplate(CWalzprodukt&, int flags, const TemplateLayout&) override
    {
        ++built;
        return std::make_unique<FakeTemplate>(flags);
    }
    std::unique_ptr<IPassTemplate> BuildFrontViewTemplate(CWalzprodukt&, int flags, const TemplateLayout&) override
    {
        ++built;
        // The offset of 1000 keeps front views apart from groove bodies, which carry their flags
        // unchanged.
        return std::make_unique<FakeTemplate>(1000 + flags);
    }
    int GetLayoutKind(const TemplateLayout&) const override { return kind; }
    // The default hiddenStage of -1 lets stages counted from 0 all be drawn; a test sets a stage
    // number to leave that one out.
    bool DrawsStage(const TemplateLayout&, int stage) const override { return stage != hiddenStage; }

    int kind = 0;
    int hiddenStage = -1;
    // Atomic because the parallel preparation may call the build methods from several threads at
    // once.
    std::atomic<int> built{0};
};

// Installs the builder for one test.
class PassTemplates : public ::testing::Test {
protected:
    void SetUp() override { SetPassTemplateBuilder(&builder); }
    // The installed pointer refers to a member of this fixture, so it must be cleared before the
    // fixture is destroyed; otherwise later tests would call a dead builder.
    void TearDown() override { SetPassTemplateBuilder(nullptr); }

    FakeBuilder builder;
    // The layout belongs to the drawing layer; the pass design only hands it
    // on, and the stand-in builder never reads it.
    alignas(std::max_align_t) unsigned char layoutStorage[64]{};
    const TemplateLayout& layout = *reinterpret_cast<const TemplateLayout*>(layoutStorage);
};

// The cast is unchecked: it holds only for templates built while FakeBuilder is installed.
FakeTemplate* Fake(IPassTemplate* t)
{
    return static_cast<FakeTemplate*>(t);
}

} // namespace

TEST_F(PassTemplates, PositionTemplatesAreCachedAndScaledToTheColdSize)
{
    CKaliberplan plan;
    BuildPlanFromCurve(plan, TargetCurve(4), 3, 0.01, false);
    const double e = plan.rawMaterial->values.expansion, c = plan.rawMaterial->values.cooling;
    const int n = plan.lastProduct;
    // Product k has the warm factor 1 + e - c * k / n. A drawing of the cold size is divided by
    // it: the billet by 1 + e, the finished product, after the full cooling, by 1 + e - c.
    const std::vector<std::pair<int, double>> table{{0, 1.0 / (1.0 + e)}, {n, 1.0 / (1.0 + e - c)}};
    for (const auto& [k, factor] : table) {
        SCOPED_TRACE(k);
        CWalzposition& position = *plan.GetPosition(k, 1);
        IPassTemplate* scaled = position.GetProductTemplate(layout, true);
        ASSERT_NE(scaled, nullptr);
        ASSERT_NE(position.productTemplate, nullptr) << "the scaled copy needs the template first";
        EXPECT_NEAR(Fake(scaled)->scale, factor, 1e-12);
        // The mark tells the scaled copy from the template it was made from; scaling must leave
        // the original unmarked, since both are cached side by side.
        EXPECT_TRUE(scaled->GetCopyMark());
        EXPECT_FALSE(position.productTemplate->GetCopyMark());
        EXPECT_EQ(position.GetProductTemplate(layout, true), scaled);
        EXPECT_EQ(position.GetProductTemplate(layout, false), position.productTemplate.get());
        IPassTemplate* groove = position.GetGrooveTemplate(layout);
        ASSERT_NE(groove, nullptr);
        EXPECT_EQ(Fake(groove)->tag, 2);
        EXPECT_EQ(position.GetGrooveTemplate(layout), groove);
    }
    // A changed section drops them; the next request builds new ones.
    CWalzposition& position = *plan.GetPosition(n, 1);
    position.OnSubjectChanged();
    EXPECT_EQ(position.productTemplate, nullptr);
    EXPECT_EQ(position.scaledProductTemplate, nullptr);
}

TEST_F(PassTemplates, ProductTemplateKinds)
{
    CKaliberplan plan;
    BuildPlanFromCurve(plan, TargetCurve(4), 3, 0.01, false);
    // Groove drawings need the tool dimensions: without them kinds 9 to 14 answer null, as the
    // test after this one shows. They are set before LinkOwners runs.
    plan.toolDimensions = std::make_unique<CWalzenabmessung>();
    plan.LinkOwners();
    CWalzprodukt& billet = *plan.GetBillet();
    CWalzprodukt& pass = *plan.GetProduct(1);

    EXPECT_EQ(billet.GetTemplate(layout, 9, 0, false), nullptr) << "the billet has no groove";
    // Requests the pass cannot answer return null: an index of -1, kind 5, and an index of 99.
    EXPECT_EQ(pass.GetTemplate(layout, 6, -1, false), nullptr);
    EXPECT_EQ(pass.GetTemplate(layout, 5, 0, false), nullptr);
    EXPECT_EQ(pass.GetTemplate(layout, 8, 99, false), nullptr);

    // Kinds 9 and 11 (10 and 12) are drawn from different bodies and so
    // must not answer with each other's drawing.
    std::set<IPassTemplate*> groove;
    for (int kind : {9, 10, 11, 12}) {
        // All four drawings stay alive in the cache, so comparing addresses is enough to tell that
        // no two kinds share one.
        IPassTemplate* t = pass.GetTemplate(layout, kind, 0, false);
        ASSERT_NE(t, nullptr) << kind;
        groove.insert(t);
        EXPECT_EQ(pass.GetTemplate(layout, kind, 0, false), t) << "cached";
    }
    EXPECT_EQ(groove.size(), 4u);
    // The tags show the flags GetTemplate handed on: 262 for the groove body of kind 11, and 6 for
    // the front view of kind 13 below, tagged 1006.
    EXPECT_EQ(Fake(pass.GetTemplate(layout, 11, 0, false))->tag, 262);

    IPassTemplate* front = pass.GetTemplate(layout, 13, 0, false);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(Fake(front)->tag, 1006);

    IPassTemplate* copy = pass.GetTemplate(layout, 7, 0, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(pass.GetTemplate(layout, 7, 0, true), copy);
    const double e = plan.rawMaterial->values.expansion, c = plan.rawMaterial->values.cooling;
    // Pass 1 has taken one of lastProduct equal steps of the cooling, so with three products,
    // lastProduct being 2, half of c is subtracted.
    EXPECT_NEAR(Fake(copy)->scale, 1.0 / ((1.0 + e) - c / plan.lastProduct), 1e-12);
    // This frees the product template in slot 0 and its scaled copy in slot 1, so the pointer in
    // copy must not be used from here on. The next request has to build both again.
    pass.InvalidateProductBodies();
    EXPECT_EQ(pass.templates[0], nullptr);
    EXPECT_EQ(pass.templates[1], nullptr);
    EXPECT_NE(pass.GetTemplate(layout, 7, 0, true), nullptr);
}

TEST_F(PassTemplates, GrooveTemplatesNeedAGrooveBody)
{
    CKaliberplan plan;
    BuildPlanFromCurve(plan, TargetCurve(4), 3, 0.01, false);
    ASSERT_EQ(plan.toolDimensions, nullptr);
    CWalzprodukt& pass = *plan.GetProduct(1);
    for (int kind = 9; kind <= 14; ++kind)
        EXPECT_EQ(pass.GetTemplate(layout, kind, 0, false), nullptr) << kind;
    // A refused request must not leave an entry in the cache either.
    for (const auto& slot : pass.templates)
        EXPECT_EQ(slot, nullptr);
}

TEST_F(PassTemplates, PreparationFollowsTheLayout)
{
    CKaliberplan plan;
    BuildPlanFromCurve(plan, TargetCurve(4), 4, 0.01, false);
    plan.toolDimensions = std::make_unique<CWalzenabmessung>();
    plan.LinkOwners();

    builder.kind = 9;
    plan.PrepareTemplatesMT(layout);
    EXPECT_EQ(builder.built, 0) << "kind 9 draws nothing";

    // The run with kind 9 built nothing, so the slots are still empty here; had it drawn anything,
    // a hidden product could hold a drawing from before and the check for null would fail.
    builder.kind = 4;
    builder.hiddenStage = 1;
    plan.PrepareTemplatesMT(layout);
    for (int p = 0; p <= plan.lastProduct; ++p) {
        CWalzprodukt& product = *plan.GetProduct(p);
        SCOPED_TRACE(p);
        const bool hidden = product.GetStageIndex() == 1;
        EXPECT_EQ(product.templates[0] != nullptr, !hidden) << "annotated product template";
        EXPECT_EQ(product.GetAt(1)->scaledProductTemplate != nullptr, !hidden);
    }

    // Kind 1 fills the groove slots instead, which again needs the tool dimensions set above.
    // Hiding is switched off so that pass 1 is drawn whatever its stage.
    builder.kind = 1;
    builder.hiddenStage = -1;
    plan.PrepareTemplatesMT(layout);
    CWalzprodukt& pass = *plan.GetProduct(1);
    EXPECT_NE(pass.templates[2], nullptr);
    EXPECT_NE(pass.templates[3], nullptr);
    EXPECT_NE(pass.templates[5], nullptr);
    EXPECT_NE(pass.GetAt(1)->grooveTemplate, nullptr);
}

TEST(DimensionCurves, PolylineAndRoundAreas)
{
    CKaliberplan plan;
    const double area = 600.0;
    // Three equal sections 30 apart stand at x = 0, 30 and 60. The constant area makes the
    // expected values simple: the area curve is a level line, and its middle sample drops out.
    CWalzprodukt* cylinder = AddProduct(plan, 0, CS_CIRCLE, {area, area, area}, 30.0);
    std::unique_ptr<CComposite> curve = cylinder->BuildDimensionCurve(5);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetIdent(), 5);
    EXPECT_EQ(curve->GetSize(), 2) << "no fillets asked: the plain polyline";

    std::unique_ptr<CVertexArray> areas = cylinder->BuildRoundAreaPoints();
    ASSERT_EQ(areas->GetSize(), 2) << "collinear samples are removed";
    for (const CVertex& p : *areas)
        EXPECT_NEAR(p.y, area, 1e-6);
    EXPECT_NEAR(areas->Last().x, 60.0, 1e-9);

    const std::vector<CVertex> widths = cylinder->GetDimensionPoints(53);
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_NEAR(widths[1].x, 30.0, 1e-12);
    // Curve 53 gives the radius of the circle of equal area, not its diameter: sqrt(600 / pi) is
    // about 13.82.
    EXPECT_NEAR(widths[1].y, std::sqrt(area / std::numbers::pi), 1e-6);
    EXPECT_EQ(cylinder->GetFilletRequests(), (std::vector<double>{0.0, 0.0, 0.0}));
}
