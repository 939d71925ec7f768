// The tool views of a rolled product: the roll segment of a pass drawn from
// its groove body, seen along the roll axis or developed. The plan is a
// generated one of four products with tool dimensions of its own, its
// bodies built once for the whole suite.

#include "tests/Lumo_Techno/passdesign/PlanTestUtil.h"
#include "tests/drawing/templates/ToolViewTestSupport.h"

#include "Lumo_Techno/passdesign/CWalzenabmessung.h"
#include "Lumo_Techno/passdesign/SToolDimensions.h"
#include "drawing/dimension/BemCodes.h"
#include "drawing/dimension/CBem.h"
#include "drawing/dimension/CBemText.h"
#include "drawing/layout/TemplateLayout.h"
#include "drawing/templates/CPassTemplateBuilder.h"
#include "drawing/templates/CSchablone.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CPlane.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/core/BoundingBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr std::uint32_t kContour = 0x01000018;
constexpr std::uint32_t kCentre = 0x00FF0000;
constexpr std::uint32_t kMark = 0x00FF9CFA;

constexpr double kDegreeInRadians()
{
    return std::numbers::pi / 180.0;
}

int ToolLineType(const CGeo* g)
{
    const CDrawAttachment* draw = const_cast<CGeo*>(g)->GetAttachment<CDrawAttachment>();
    return draw ? draw->m_nLineType : -1;
}

class ToolViews : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plan = NewPlanWithTools();
    }
    static void TearDownTestSuite()
    {
        delete plan;
        plan = nullptr;
    }

    static SToolDimensions& Tools() { return plan->toolDimensions->dimensions; }

    // A pass with its groove body of the variant built.
    static CWalzprodukt& Pass(int index, int variant)
    {
        CWalzprodukt& product = *plan->GetProduct(index);
        EXPECT_NE(product.GetOrBuildBody(variant), nullptr);
        return product;
    }

    // How many transition marks the stations of the variant get.
    static int TransitionCount(CWalzprodukt& product, int variant)
    {
        int count = 0;
        for (int i = 2; i < product.GetCount(); ++i)
            for (int side : {0x40, 0x80}) {
                CPlane plane;
                count += product.GetAt(i)->ComputeNeighbourPlacement(variant | side, plane) ? 1 : 0;
            }
        return count;
    }

    static CKaliberplan* plan;
    TemplateLayout layout;
};

CKaliberplan* ToolViews::plan = nullptr;

} // namespace

// The developed view: the centre lines first (axis, roll-gap line, outer
// radius), the corner mark, then per inner station its line across the
// impression and the marks of its transitions, the hatched body and the
// segment edge last. The station lines stand at the stations' groove
// positions and reach the flash radius less the millimetre they are
// shortened by.
TEST_F(ToolViews, DevelopedViewMembersInOrder)
{
    CWalzprodukt& product = Pass(3, 262);
    const SToolDimensions& tools = Tools();
    const double rO = tools.diameterOuter / 2, rI = tools.diameterInner / 2;
    const double rF = rO - tools.flashSize / 2;
    const double H = layout.Value(TLV_DIM_TEXT_HEIGHT);
    CSchablone t(product, 262, layout);
    EXPECT_EQ(t.kind, TEMPLATE_TOOL_DEVELOPED_LOWER);
    EXPECT_EQ(t.name, product.GetCaption(0));
    EXPECT_EQ(t.product, &product);
    EXPECT_EQ(t.position, nullptr);
    ASSERT_NE(t.geometry, nullptr);
    const auto& m = t.geometry->GetMembers();

    const int n = product.GetCount();
    ASSERT_GE(n, 3);
    const int marks = TransitionCount(product, 262);
    ASSERT_GT(marks, 0) << "the last pass has transitions between its stations";
    ASSERT_EQ(m.size(), static_cast<size_t>(3 + 1 + (n - 2) + marks + 2));

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m[static_cast<size_t>(i)]->GetColor(), kCentre) << i;
        EXPECT_EQ(ToolLineType(m[static_cast<size_t>(i)]), 10) << i;
        EXPECT_TRUE(m[static_cast<size_t>(i)]->IsEdge()) << i;
    }
    const BoundingBox box = product.GetBody(262)->GetBoundingBox();
    const double e = std::max(0.02 * std::max(box.xmax - box.xmin, box.ymax - box.ymin), 5 * H);
    EXPECT_NEAR(m[0]->GetStartPoint().x, box.xmin - e, 1e-9);
    EXPECT_NEAR(m[0]->GetEndPoint().x, box.xmax + e, 1e-9);
    EXPECT_EQ(m[0]->GetEndPoint().y, 0.0);
    EXPECT_NEAR(m[1]->GetStartPoint().y, -e, 1e-9);
    EXPECT_NEAR(m[1]->GetEndPoint().y, e + rO + 2 * H, 1e-9);
    EXPECT_EQ(m[2]->GetStartPoint().y, rO);

    EXPECT_EQ(m[3]->GetColor(), kMark) << "the corner radius of 3 is marked";
    EXPECT_EQ(ToolLineType(m[3]), 1);

    // Station lines, each followed by its transition marks.
    size_t k = 4;
    for (int i = 2; i < n; ++i) {
        SCOPED_TRACE(i);
        const CGeo* line = m[k++];
        ASSERT_TRUE(line->IsEdge());
        EXPECT_EQ(line->GetColor(), kContour);
        EXPECT_EQ(ToolLineType(line), 2);
        const double x = product.GetAt(i)->params.groovePosition;
        EXPECT_NEAR(line->GetStartPoint().x, x, 1e-6);
        EXPECT_NEAR(line->GetEndPoint().x, x, 1e-6);
        EXPECT_NEAR(line->GetEndPoint().y, rF - 1.0, 1e-9) << "shortened by 1 at the flash end";
        EXPECT_EQ(line->GetStartPoint().z, 0.0);
        // A transition mark is the knot line across the impression next
        // to the station, between its neighbours.
        const double before = product.GetAt(i - 1)->params.groovePosition;
        const double after = i + 1 < n ? product.GetAt(i + 1)->params.groovePosition : x;
        while (k < m.size() - 2 && m[k]->GetColor() == kMark) {
            EXPECT_EQ(ToolLineType(m[k]), 1);
            EXPECT_GT(m[k]->GetStartPoint().x, before);
            EXPECT_LE(m[k]->GetStartPoint().x, after + 1e-6);
            EXPECT_EQ(m[k]->GetStartPoint().z, 0.0);
            ++k;
        }
    }
    ASSERT_EQ(k, m.size() - 2);

    // B: the hatched body, closed along the bore back to the axis line.
    const CGeo* b = m[k];
    const CGeo* a = m[k + 1];
    EXPECT_EQ(b->GetColor(), kContour);
    EXPECT_EQ(ToolLineType(b), 2);
    const CDrawAttachment* draw = const_cast<CGeo*>(b)->GetAttachment<CDrawAttachment>();
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->m_nDisplayKind, 1);
    EXPECT_DOUBLE_EQ(draw->m_hatch.angle, std::numbers::pi / 4);
    EXPECT_EQ(draw->m_hatch.spacing, 10.0);
    EXPECT_NEAR(b->GetEndPoint().x, 0.0, 1e-9);
    EXPECT_NEAR(b->GetEndPoint().y, rI, 1e-9);
    EXPECT_EQ(a->GetColor(), kContour);
    EXPECT_EQ(ToolLineType(a), 2);
    const CDrawAttachment* drawA = const_cast<CGeo*>(a)->GetAttachment<CDrawAttachment>();
    EXPECT_EQ(drawA->m_nDisplayKind, 0) << "only the body is hatched";
    // A closes across to the end of B's edge: both end at the segment end.
    const auto* body = dynamic_cast<const CBezSurf*>(product.GetBody(262));
    std::unique_ptr<CCseg> edge(body->KnotLineCurveV(body->nu, 0, body->nv));
    const CVertex e1 = edge->GetEndPoint();
    EXPECT_NEAR(a->GetEndPoint().x, e1.x, 1e-9);
    EXPECT_NEAR(a->GetEndPoint().y, e1.y, 1e-9);
    EXPECT_EQ(a->GetEndPoint().z, 0.0) << "flattened";
}

// The circular view adds the outer-diameter arc from the direction of the
// segment end to +y and closes the body along the bore's arc; its station
// lines run towards the flash radius turned by the station's angle (the
// positions are given the angles of their stations on the roll).
TEST_F(ToolViews, CircularViewClosesAlongTheBore)
{
    CWalzprodukt& product = Pass(2, 6);
    const SToolDimensions& tools = Tools();
    const double rO = tools.diameterOuter / 2, rI = tools.diameterInner / 2;
    const double rF = rO - tools.flashSize / 2;
    const int n = product.GetCount();
    for (int i = 0; i < n; ++i)
        product.GetAt(i)->params.windupAngle = product.GetAt(i)->params.groovePosition / rO;
    CSchablone t(product, 6, layout);
    for (int i = 0; i < n; ++i)
        product.GetAt(i)->params.windupAngle = 0.0;
    EXPECT_EQ(t.kind, TEMPLATE_TOOL_CIRCULAR_LOWER);
    ASSERT_NE(t.geometry, nullptr);
    const auto& m = t.geometry->GetMembers();
    ASSERT_EQ(m.size(), static_cast<size_t>(4 + 1 + (n - 2) + TransitionCount(product, 6) + 2));
    const auto* arc = dynamic_cast<const CCircle*>(m[3]);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->GetColor(), kCentre);
    EXPECT_EQ(ToolLineType(arc), 10);
    EXPECT_NEAR(std::abs(arc->radius), rO, 1e-9);
    EXPECT_NEAR(arc->end.x, 0.0, 1e-9);
    EXPECT_NEAR(arc->end.y, rO, 1e-9);

    const CGeo* b = m[m.size() - 2];
    EXPECT_NEAR(std::hypot(b->GetEndPoint().x, b->GetEndPoint().y), rI, 1e-6) << "B ends on the bore";

    int stations = 0;
    for (size_t k = 5; k < m.size() - 2; ++k) {
        if (m[k]->GetColor() != kContour)
            continue;
        SCOPED_TRACE(k);
        const double angle = product.GetAt(2 + stations++)->params.groovePosition / rO;
        const CVertex p = m[k]->GetStartPoint(), r = m[k]->GetEndPoint();
        // P lies on the station's radial plane; the line runs towards the
        // flash point (rF sin, rF cos), stopping 1 short of it.
        EXPECT_NEAR(p.x * std::cos(angle) - p.y * std::sin(angle), 0.0, 1e-6);
        const CVertex f(rF * std::sin(angle), rF * std::cos(angle), 0.0);
        EXPECT_NEAR((f - r).Length(), 1.0, 1e-9);
        const CVektor toR = r - p, toF = f - p;
        EXPECT_NEAR(toR.x * toF.y - toR.y * toF.x, 0.0, 1e-6 * toF.Length() * toR.Length());
    }
    EXPECT_EQ(stations, n - 2);
}

// Kinds of the variants: a symmetric product's upper tool is its lower one;
// other variants give an empty template of kind 0, and a product without the
// groove body its kind and name without geometry.
TEST_F(ToolViews, KindsAndMissingBodies)
{
    CWalzprodukt& product = Pass(1, 10);
    ASSERT_TRUE(product.IsSymmetric());
    EXPECT_EQ(CSchablone(product, 10, layout).kind, TEMPLATE_TOOL_CIRCULAR_LOWER);
    Pass(1, 266);
    EXPECT_EQ(CSchablone(product, 266, layout).kind, TEMPLATE_TOOL_DEVELOPED_LOWER);
    for (unsigned variant : {0u, 2u, 7u, 14u, 270u}) {
        CSchablone t(product, variant, layout);
        EXPECT_EQ(t.kind, TEMPLATE_NONE) << variant;
        EXPECT_EQ(t.geometry, nullptr) << variant;
    }

    CWalzprodukt& billet = *plan->GetProduct(0);
    ASSERT_EQ(billet.GetBody(6), nullptr);
    CSchablone none(billet, 6, layout);
    EXPECT_EQ(none.kind, TEMPLATE_TOOL_CIRCULAR_LOWER);
    EXPECT_EQ(none.name, billet.GetCaption(0));
    EXPECT_EQ(none.geometry, nullptr);
}

// A corner radius of 0.1 or less draws no corner mark: the fourth member is
// then the first station line.
TEST_F(ToolViews, SmallCornerRadiusDrawsNoCornerMark)
{
    CWalzprodukt& product = Pass(1, 262);
    const size_t stage = static_cast<size_t>(product.GetStageIndex());
    const double kept = Tools().toolCornerRadius[stage];
    Tools().toolCornerRadius[stage] = 0.1;
    CSchablone t(product, 262, layout);
    Tools().toolCornerRadius[stage] = kept;
    ASSERT_NE(t.geometry, nullptr);
    const auto& m = t.geometry->GetMembers();
    EXPECT_EQ(m.size(), static_cast<size_t>(3 + (product.GetCount() - 2) + TransitionCount(product, 262) + 2));
    EXPECT_EQ(m[3]->GetColor(), kContour);
}

// The pass design reaches the views through the installed builder: kinds 9
// and 11 of a pass, null for the billet.
TEST_F(ToolViews, BuiltThroughThePassDesignCaches)
{
    InstallPassTemplateBuilder();
    CWalzprodukt& product = *plan->GetProduct(1);
    product.DropTemplateSlots(4);
    auto* circular = dynamic_cast<CSchablone*>(product.GetTemplate(layout, 9, -1, false));
    ASSERT_NE(circular, nullptr);
    EXPECT_EQ(circular->kind, TEMPLATE_TOOL_CIRCULAR_LOWER);
    ASSERT_NE(circular->geometry, nullptr);
    auto* developed = dynamic_cast<CSchablone*>(product.GetTemplate(layout, 11, -1, false));
    ASSERT_NE(developed, nullptr);
    EXPECT_EQ(developed->kind, TEMPLATE_TOOL_DEVELOPED_LOWER);
    EXPECT_EQ(plan->GetProduct(0)->GetTemplate(layout, 9, -1, false), nullptr);
}

// The developed view: caption at the segment's end, the diameters beside
// it, the pass lengths between the stations and the running distances of
// the stations from the entry, the segment's end first; the first running
// distance carries the line with its dot, the others only their arrows.
TEST_F(ToolViews, DevelopedViewDimensions)
{
    CWalzprodukt& product = Pass(3, 262);
    const SToolDimensions& tools = Tools();
    const double ro = tools.diameterOuter / 2, H = layout.Value(TLV_DIM_TEXT_HEIGHT);
    const double L = tools.toolAngle[static_cast<size_t>(product.GetStageIndex())] * ro;
    CSchablone t(product, 262, layout);
    t.AddToolViewDimensions(product, 262, layout);
    t.AddToolViewDimensions(product, 262, layout);

    const auto* caption = dynamic_cast<const CBemText*>(t.annotations.front().get());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->texts[0], t.name);
    EXPECT_NEAR(caption->position.x, L, 1e-9);
    EXPECT_NEAR(caption->position.y, ro - H, 1e-9);
    EXPECT_NEAR(caption->style.textHeight, 1.666 * H, 1e-12);
    EXPECT_EQ(caption->style.textAlign, 10u);
    EXPECT_EQ(caption->style.color, 0x01000017u);
    EXPECT_EQ(AnnotationsOfKind(t, BEM_KIND_TEXT).size(), 1u) << "a second call replaces the dimensions";

    const auto radii = AnnotationsOfKind(t, BEM_KIND_RADIUS);
    ASSERT_GE(radii.size(), 2u);
    EXPECT_EQ(radii[0]->GetDisplayText(), "Ø370");
    EXPECT_EQ(radii[1]->GetDisplayText(), "Ø240");
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(radii[static_cast<size_t>(i)]->style.HasFlag(BEM_HALF | BEM_PREFIX_DIAMETER));
        EXPECT_EQ(radii[static_cast<size_t>(i)]->style.HasFlag(BEM_CENTER_MARK), layout.Switch(TLS_MARK_ARC_CENTER));
    }
    // Corner, end and position radii lie on the impression, below 1000 mm.
    EXPECT_GT(radii.size(), 2u);
    for (size_t i = 2; i < radii.size(); ++i) {
        EXPECT_LT(radii[i]->value, 1000.0) << i;
        EXPECT_EQ(radii[i]->texts[1], "R") << i;
    }

    const int n = product.GetCount();
    const auto lengths = AnnotationsOfKind(t, BEM_KIND_HORZ);
    ASSERT_EQ(lengths.size(), static_cast<size_t>(n - 2));
    for (int i = 2; i < n; ++i) {
        const CBem& d = *lengths[static_cast<size_t>(i - 2)];
        EXPECT_NEAR(d.value, product.GetAt(i)->params.positionLength, 1e-6) << i;
        EXPECT_TRUE(d.style.HasFlag(BEM_TEXT_INSIDE | BEM_NO_WITNESS1));
        EXPECT_EQ(d.style.textOffset, 4.0);
    }

    const auto running = AnnotationsOfKind(t, BEM_KIND_RISING);
    ASSERT_EQ(running.size(), static_cast<size_t>(n - 1));
    EXPECT_NEAR(running[0]->value, L, 1e-9);
    EXPECT_EQ(running[0]->style.startTerminator, BEM_TERM_DOT);
    EXPECT_FALSE(running[0]->style.HasFlag(BEM_NO_ARC));
    for (int i = n - 1, k = 1; i >= 2; --i, ++k) {
        SCOPED_TRACE(i);
        const CBem& d = *running[static_cast<size_t>(k)];
        EXPECT_NEAR(d.value, product.GetAt(i)->params.groovePosition, 1e-9);
        EXPECT_EQ(d.style.startTerminator, BEM_TERM_NONE);
        EXPECT_EQ(d.style.endTerminator, BEM_TERM_ARROW);
        EXPECT_TRUE(d.style.HasFlag(BEM_NO_ARC | BEM_NO_WITNESS1));
        EXPECT_EQ(d.style.textOffset, 6.0);
    }
}

// The circular view measures the positions' angles in degrees on one arc;
// when the last position stands at the segment's end there is no separate
// end dimension and the first position's carries the arc and the dot.
// "markArcCenter" gives both diameters their centre cross; a corner radius
// of 0.1 or less gives no corner and end radii.
TEST_F(ToolViews, CircularViewDimensions)
{
    CWalzprodukt& product = Pass(1, 6);
    const int n = product.GetCount();
    const double ro = Tools().diameterOuter / 2;
    const double A = Tools().toolAngle[static_cast<size_t>(product.GetStageIndex())];
    struct {
        double lastAngle;
        size_t angles;
        bool mark;
        double corner;
    } cases[] = {{0.0, static_cast<size_t>(n - 1), false, 3.0}, {A, static_cast<size_t>(n - 2), true, 0.1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastAngle);
        for (int i = 0; i < n; ++i)
            product.GetAt(i)->params.windupAngle = product.GetAt(i)->params.groovePosition / ro;
        product.GetAt(n - 1)->params.windupAngle = std::max(c.lastAngle, product.GetAt(n - 1)->params.windupAngle);
        layout.switches[TLS_MARK_ARC_CENTER] = c.mark;
        const size_t stage = static_cast<size_t>(product.GetStageIndex());
        const double kept = Tools().toolCornerRadius[stage];
        Tools().toolCornerRadius[stage] = c.corner;
        CSchablone t(product, 6, layout);
        t.AddToolViewDimensions(product, 6, layout);
        Tools().toolCornerRadius[stage] = kept;
        std::vector<double> angles;
        for (int i = 0; i < n; ++i)
            angles.push_back(product.GetAt(i)->params.windupAngle);
        for (int i = 0; i < n; ++i)
            product.GetAt(i)->params.windupAngle = 0.0;

        const auto radii = AnnotationsOfKind(t, BEM_KIND_RADIUS);
        ASSERT_GE(radii.size(), 2u);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(radii[static_cast<size_t>(i)]->style.HasFlag(BEM_CENTER_MARK), c.mark);
        if (c.corner <= 0.1) {
            EXPECT_EQ(radii.size(), 2u) << "this pass has no transitions to give position radii";
        } else {
            EXPECT_GT(radii.size(), 2u);
        }

        const auto rising = AnnotationsOfKind(t, BEM_KIND_RISING);
        ASSERT_EQ(rising.size(), c.angles);
        size_t k = 0;
        if (c.angles == static_cast<size_t>(n - 1)) {
            EXPECT_NEAR(rising[k]->value, A / kDegreeInRadians(), 1e-6) << "the segment's end";
            ++k;
        }
        for (int i = n - 1; i >= 2; --i, ++k) {
            SCOPED_TRACE(i);
            const CBem& d = *rising[k];
            EXPECT_NEAR(d.value, angles[static_cast<size_t>(i)] / kDegreeInRadians(), 1e-6);
            EXPECT_TRUE(d.style.HasFlag(BEM_ARC | BEM_ANGLE_DEGREES | BEM_SUFFIX_DEGREE | BEM_NO_WITNESS1));
            EXPECT_EQ(d.style.HasFlag(BEM_NO_ARC), k > 0);
            EXPECT_EQ(d.style.startTerminator, k > 0 ? BEM_TERM_NONE : BEM_TERM_DOT);
        }
    }
}
