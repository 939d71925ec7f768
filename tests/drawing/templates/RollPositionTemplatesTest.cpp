// The product cross-section and groove drawings of the roll positions of a
// default plan, and their way into the pass design's caches through the
// installed builder.

#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "drawing/layout/TemplateLayout.h"
#include "drawing/templates/CPassTemplateBuilder.h"
#include "drawing/templates/CSchablone.h"
#include "drawing/templates/TemplateRoles.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CCseg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Draws templates from a default plan and compares their members, by role and order, with values
// worked out again from the section data. One plan serves the whole suite through a static
// pointer, so a test that changes section data puts it back, and one that checks the filling of a
// cache drops its templates first. The layout is an ordinary member and starts fresh for each
// test. The first four fixture tests construct CSchablone directly; the cache tests install the
// builder, let the pass design build the drawings, and set the builder back to null at the end.
class RollPositionTemplates : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plan = new CKaliberplan;
        plan->BuildDefaultPlan();
    }
    static void TearDownTestSuite()
    {
        delete plan;
        plan = nullptr;
    }

    static CKaliberplan* plan;
    TemplateLayout layout;
};

CKaliberplan* RollPositionTemplates::plan = nullptr;

// Keeps the order of the group's members, so comparing the result checks the drawing order as well
// as the roles. Reads t.geometry without a null test: the template must have geometry.
std::vector<GeoIdent> Roles(const CSchablone& t)
{
    std::vector<GeoIdent> roles;
    for (const CGeo* g : t.geometry->GetMembers())
        roles.push_back(g->GetIdent());
    return roles;
}

// Gives the first member with the role, or null if there is none. Role 0 is shared by several
// members, so those have to be found by index or by type instead.
const CGeo* Member(const CSchablone& t, GeoIdent ident)
{
    for (const CGeo* g : t.geometry->GetMembers())
        if (g->GetIdent() == ident)
            return g;
    return nullptr;
}

// The cast is needed because GetAttachment is called on a non-const object; the attachment goes
// back as const, for reading only.
const CDrawAttachment* Draw(const CGeo& g)
{
    return const_cast<CGeo&>(g).GetAttachment<CDrawAttachment>();
}

// Centre lines are the plain edges of the group (role 0).
std::vector<const CEdge*> CentreLines(const CSchablone& t)
{
    // Order follows the group: the tests rely on index 0 being the horizontal line and index 1 the
    // vertical one. A groove's hatched body has role 0 too, but it is a curve segment and IsEdge
    // keeps it out.
    std::vector<const CEdge*> lines;
    for (const CGeo* g : t.geometry->GetMembers())
        if (g->IsEdge())
            lines.push_back(static_cast<const CEdge*>(g));
    return lines;
}

} // namespace

TEST_F(RollPositionTemplates, ProductCrossSectionOfEveryPosition)
{
    ASSERT_GE(plan->lastProduct, 1);
    // lastProduct is an index, not a count, so the loop includes it; product 0 is covered too.
    for (int i = 0; i <= plan->lastProduct; ++i)
        for (int j = 0; j < plan->GetProduct(i)->GetCount(); ++j) {
            SCOPED_TRACE(testing::Message() << i << "/" << j);
            CWalzposition& position = *plan->GetPosition(i, j);
            // The second argument selects the drawing: 1 gives the product cross-section, 2 the
            // groove.
            const CSchablone t(position, 1, layout);
            EXPECT_EQ(t.kind, TEMPLATE_PRODUCT_CROSSSECTION);
            EXPECT_EQ(t.position, &position);
            EXPECT_EQ(t.product, nullptr);
            EXPECT_TRUE(t.annotations.empty());
            EXPECT_EQ(t.name, position.GetProduct()->GetCaption(1) + ": " + std::to_string(j + 1));
            ASSERT_NE(t.geometry, nullptr);
            EXPECT_EQ(Roles(t), (std::vector<GeoIdent>{ROLE_TOP_LEFT, ROLE_BOTTOM_LEFT, 0, 0}));

            const auto* top = static_cast<const CComposite*>(Member(t, ROLE_TOP_LEFT));
            const auto* bottom = static_cast<const CComposite*>(Member(t, ROLE_BOTTOM_LEFT));
            EXPECT_EQ(top->GetName(), "Top");
            EXPECT_EQ(bottom->GetName(), "Bottom");
            EXPECT_EQ(top->GetColor(), 0x01000018u);
            ASSERT_NE(Draw(*top), nullptr);
            EXPECT_EQ(Draw(*top)->m_nLineType, 2);
            // The line type has to be on each element of the composite, not just on the composite
            // itself.
            for (const CGeo* element : top->GetMembers())
                EXPECT_EQ(Draw(*element)->m_nLineType, 2);

            // Upper and lower halves meet on the parting line: one closed outline.
            EXPECT_NEAR(Distance(top->GetStartPoint(), bottom->GetStartPoint()), 0.0, 1e-6);
            EXPECT_NEAR(Distance(top->GetEndPoint(), bottom->GetEndPoint()), 0.0, 1e-6);
            // A symmetric section: the lower half is the upper one mirrored.
            CQuerschnitt& q = *position.GetSection();
            // Mirror symmetry is checked only for section types with neither of these two bits
            // set; the closed outline above is checked for all.
            if ((q.data.type & 0x180u) == 0)
                for (double s : {0.1, 0.5, 0.9}) {
                    // Each half is sampled at a fraction of its own end parameter, so the points
                    // correspond only if both halves run in the same direction with matching
                    // parameters.
                    const CVertex a = top->PointAt(top->GetEndParam() * s);
                    const CVertex b = bottom->PointAt(bottom->GetEndParam() * s);
                    EXPECT_NEAR(a.x, b.x, 1e-9);
                    EXPECT_NEAR(a.y, -b.y, 1e-9);
                }

            const double f = q.GetRadius(1);
            // Centre lines overhang the section by a tenth of its radius, but by at least 10. With
            // f = 50 the overhang is 10 and the line runs from -60 to 60; with f = 200 it is 20
            // and the line runs from -220 to 220.
            const double e = std::max(f * 0.1, 10.0);
            const auto lines = CentreLines(t);
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_NEAR(lines[0]->GetStartPoint().x, -(f + e), 1e-9);
            EXPECT_NEAR(lines[0]->GetEndPoint().x, f + e, 1e-9);
            // The extents below and above are queried separately, so the vertical line need not be
            // centred on the origin.
            EXPECT_NEAR(lines[1]->GetStartPoint().y, -(q.GetDimension(1 | 4) + e), 1e-9);
            EXPECT_NEAR(lines[1]->GetEndPoint().y, q.GetDimension(1 | 8) + e, 1e-9);
            for (const CEdge* line : lines) {
                EXPECT_EQ(line->GetColor(), 0x00FF0000u);
                EXPECT_EQ(Draw(*line)->m_nLineType, 10);
            }
        }
}

TEST_F(RollPositionTemplates, GrooveWithHatchedRollBodyProductAndPreviousPass)
{
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse);
        layout.switches[TLS_REVERSE_HATCH_THEO_CROSSSECTION] = reverse;
        const int i = 1;
        CWalzposition& position = *plan->GetPosition(i, 1);
        const CSchablone t(position, 2, layout);
        EXPECT_EQ(t.kind, TEMPLATE_GROOVE);
        EXPECT_FALSE(t.cold) << "a groove is drawn warm";
        ASSERT_NE(t.geometry, nullptr);
        const std::vector<GeoIdent> roles = Roles(t);
        ASSERT_GE(roles.size(), 6u);
        // Only the first six members and the last are fixed; right-side variants may stand between
        // them.
        EXPECT_EQ(std::vector<GeoIdent>(roles.begin(), roles.begin() + 6),
                  (std::vector<GeoIdent>{ROLE_PRODUCT, 0, ROLE_TOP_LEFT, ROLE_BOTTOM_LEFT, 0, 0}));
        EXPECT_EQ(roles.back(), ROLE_PREVIOUS) << "a pass after the billet shows the billet turned";

        const CGeo* product = Member(t, ROLE_PRODUCT);
        EXPECT_EQ(product->GetName(), "Product");
        EXPECT_EQ(product->GetColor(), 0x00FF0000u);
        const CGeo* previous = Member(t, ROLE_PREVIOUS);
        EXPECT_EQ(previous->GetName(), "Previous");
        EXPECT_EQ(previous->GetColor(), 0x000000FFu);

        // Taken by index, since its role 0 does not tell it from the centre lines.
        const CGeo& hatch = *t.geometry->GetAt(1);
        EXPECT_TRUE(hatch.IsCseg());
        const CDrawAttachment* draw = Draw(hatch);
        ASSERT_NE(draw, nullptr);
        EXPECT_EQ(draw->m_nLineType, 0);
        EXPECT_EQ(draw->m_nDisplayKind, 1);
        EXPECT_DOUBLE_EQ(draw->m_hatch.angle, (reverse ? -1 : 1) * std::numbers::pi / 4);
        EXPECT_DOUBLE_EQ(draw->m_hatch.spacing, 10.0);

        // The roll body reaches down to -f; the vertical centre line to -(f + e).
        const BoundingBox box = hatch.GetBoundingBox();
        // The body's size is read back from the drawing and then held against the section: it must
        // exceed the section's radius by at least 1.
        const double f = -box.ymin;
        EXPECT_NEAR(box.xmin, -f, 1e-6);
        EXPECT_NEAR(box.xmax, f, 1e-6);
        const CQuerschnitt& q = *position.GetSection();
        EXPECT_GE(f, q.GetRadius(2 | 8 | 0x40) + 1.0 - 1e-9);
        const auto lines = CentreLines(t);
        ASSERT_EQ(lines.size(), 2u);
        // Same overhang rule as in the cross-section, here from the body's edge: f = 60 gives -70,
        // f = 150 gives -165.
        EXPECT_NEAR(lines[1]->GetStartPoint().y, -(f + std::max(0.1 * f, 10.0)), 1e-6);
    }
}

TEST_F(RollPositionTemplates, RightSideVariantOnlyWhenTheSidesDiffer)
{
    CWalzposition& position = *plan->GetPosition(1, 1);
    CQuerschnitt& q = *position.GetSection();
    // The section belongs to the shared plan, so its data is saved here and restored at the end;
    // the checks between are non-fatal, so a failed one still reaches the restore.
    const SCSData saved = q.data;
    // Builds a new drawing on every call, so that each query sees the section data as just
    // changed.
    const auto has = [&](GeoIdent ident) {
        const CSchablone t(position, 2, layout);
        return Member(t, ident) != nullptr;
    };
    q.data.draftAngleRight = q.data.draftAngleLeft;
    q.data.optionFlashRadius = false;
    EXPECT_FALSE(has(ROLE_TOP_RIGHT));
    EXPECT_FALSE(has(ROLE_BOTTOM_RIGHT));
    // The flash radius option stays off, so the differing draft angle alone must bring in both
    // right-side members.
    q.data.draftAngleRight = q.data.draftAngleLeft + 0.05;
    EXPECT_TRUE(has(ROLE_TOP_RIGHT));
    EXPECT_TRUE(has(ROLE_BOTTOM_RIGHT));
    q.data = saved;
}

TEST_F(RollPositionTemplates, FirstProductHasNoPreviousPassAndOtherVariantsAreEmpty)
{
    const CSchablone first(*plan->GetPosition(0, 1), 2, layout);
    EXPECT_EQ(Member(first, ROLE_PREVIOUS), nullptr);
    const CSchablone none(*plan->GetPosition(1, 1), 4, layout);
    EXPECT_EQ(none.kind, TEMPLATE_NONE);
    EXPECT_EQ(none.geometry, nullptr);
}

TEST_F(RollPositionTemplates, CachesBuildThroughTheInstalledBuilder)
{
    InstallPassTemplateBuilder();
    CWalzposition& position = *plan->GetPosition(plan->lastProduct, 1);
    // Templates left from earlier use of the shared plan would hide whether the builder is called.
    position.DropTemplates();
    IPassTemplate* warm = position.GetProductTemplate(layout, false);
    ASSERT_NE(warm, nullptr);
    auto* product = dynamic_cast<CSchablone*>(warm);
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->kind, TEMPLATE_PRODUCT_CROSSSECTION);
    EXPECT_FALSE(product->cold);
    EXPECT_EQ(position.GetProductTemplate(layout, false), warm) << "built once, then kept";

    // The cold copy: the warm drawing shrunk by the plan's cooling factor.
    auto* cold = dynamic_cast<CSchablone*>(position.GetProductTemplate(layout, true));
    ASSERT_NE(cold, nullptr);
    EXPECT_TRUE(cold->cold);
    const double e = plan->rawMaterial->values.expansion, c = plan->rawMaterial->values.cooling;
    // For the last product the cooling share is lastProduct / lastProduct = 1, so the factor comes
    // to 1 / (1 + e - c). For instance, e = 0.015 and c = 0.005 give 1 / 1.01, about 0.990.
    const double factor = 1.0 / (1.0 + e - plan->lastProduct * c / plan->lastProduct);
    EXPECT_NEAR(cold->GetBoundingBox(false).Width(), product->GetBoundingBox(false).Width() * factor, 1e-9);

    auto* groove = dynamic_cast<CSchablone*>(position.GetGrooveTemplate(layout));
    ASSERT_NE(groove, nullptr);
    EXPECT_EQ(groove->kind, TEMPLATE_GROOVE);
    EXPECT_EQ(position.GetGrooveTemplate(layout), groove);

    SetPassTemplateBuilder(nullptr);
}

TEST(PassTemplateBuilder, ReadsArrangementAndPassSwitchesOfTheLayout)
{
    CPassTemplateBuilder builder;
    TemplateLayout layout;
    layout.layout = LAYOUT_CALIBRATION_PLAN_COLD;
    EXPECT_EQ(builder.GetLayoutKind(layout), 8);
    layout.switches[TLS_SHOW_PASS3] = false;
    layout.switches[TLS_SHOW_PASS1] = true;
    // Stages count from 0 and the switches from 1: stage 2 follows TLS_SHOW_PASS3, stage 0 follows
    // TLS_SHOW_PASS1.
    EXPECT_FALSE(builder.DrawsStage(layout, 2));
    EXPECT_TRUE(builder.DrawsStage(layout, 0));
}

TEST_F(RollPositionTemplates, ParallelPreparationFillsEveryPositionsCache)
{
    InstallPassTemplateBuilder();
    struct Case {
        LayoutKind arrangement;
        bool groove;
    };
    // The arrangement decides which cache is filled: the warm calibration plan needs product
    // sections, the tool segment needs grooves.
    for (const Case& c : {Case{LAYOUT_CALIBRATION_PLAN_WARM, false}, Case{LAYOUT_TOOLSEGMENT_STANDARD, true}}) {
        SCOPED_TRACE(c.arrangement);
        layout.layout = c.arrangement;
        plan->ForEachPosition([](CWalzposition* p) { p->DropTemplates(); });
        plan->PrepareTemplatesMT(layout);
        plan->ForEachPosition([&](CWalzposition* p) {
            // Reads the cache members directly, because the getters build on demand and would
            // cover up a position the preparation had left out.
            const auto* t = dynamic_cast<const CSchablone*>(c.groove ? p->grooveTemplate.get()
                                                                      : p->productTemplate.get());
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->kind, c.groove ? TEMPLATE_GROOVE : TEMPLATE_PRODUCT_CROSSSECTION);
            // Guards against drawings ending up in another position's cache during the parallel
            // run.
            EXPECT_EQ(t->position, p);
        });
    }
    SetPassTemplateBuilder(nullptr);
}
