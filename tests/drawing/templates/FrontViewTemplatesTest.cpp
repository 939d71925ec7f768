// The front view of a pass's roll segment: the impression from the groove
// body, the centre lines and the segment's outline, seen and hidden, for the
// classes of the segment angle. The plan is a generated one of four products
// with tool dimensions of its own; each case sets the tool values it needs
// and puts them back.

#include "tests/Lumo_Techno/passdesign/PlanTestUtil.h"
#include "tests/drawing/templates/ToolViewTestSupport.h"

#include "Lumo_Techno/passdesign/CWalzenabmessung.h"
#include "Lumo_Techno/passdesign/SToolDimensions.h"
#include "drawing/dimension/BemCodes.h"
#include "drawing/dimension/CBem.h"
#include "drawing/dimension/CBemThreePoints.h"
#include "drawing/layout/TemplateLayout.h"
#include "drawing/templates/CPassTemplateBuilder.h"
#include "drawing/templates/CSchablone.h"
#include "drawing/templates/TemplateRoles.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/curves/CCseg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

int LineType(const CGeo* g)
{
    const CDrawAttachment* draw = const_cast<CGeo*>(g)->GetAttachment<CDrawAttachment>();
    return draw ? draw->m_nLineType : -1;
}

bool HasEdge(const CGroupArray& group, double x0, double y0, double x1, double y1)
{
    for (const CGeo* g : group.GetMembers())
        if (g->IsEdge() && std::fabs(g->GetStartPoint().x - x0) < 1e-9 && std::fabs(g->GetStartPoint().y - y0) < 1e-9 &&
            std::fabs(g->GetEndPoint().x - x1) < 1e-9 && std::fabs(g->GetEndPoint().y - y1) < 1e-9)
            return true;
    return false;
}

class FrontViews : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plan = NewPlanWithTools();
        ASSERT_NE(plan->GetProduct(1)->GetOrBuildBody(6), nullptr);
        ASSERT_NE(plan->GetProduct(1)->GetOrBuildBody(10), nullptr);
    }
    static void TearDownTestSuite()
    {
        delete plan;
        plan = nullptr;
    }

    void SetUp() override { kept = Tools(); }
    void TearDown() override { Tools() = kept; }

    static SToolDimensions& Tools() { return plan->toolDimensions->dimensions; }
    static CWalzprodukt& Pass() { return *plan->GetProduct(1); }
    static size_t Stage() { return static_cast<size_t>(Pass().GetStageIndex()); }

    // The visible and the hidden group: the last members, hidden last.
    static void Groups(const CSchablone& t, const CGroupArray*& visible, const CGroupArray*& hidden)
    {
        visible = hidden = nullptr;
        for (const CGeo* g : t.geometry->GetMembers())
            if (g->IsGroup() && g->GetColor() == 0x01000018u)
                (LineType(g) == 2 ? visible : hidden) = static_cast<const CGroupArray*>(g);
    }

    static CKaliberplan* plan;
    SToolDimensions kept;
    TemplateLayout layout;
};

CKaliberplan* FrontViews::plan = nullptr;

} // namespace

// Default tools (tongue, side groove, a quarter turn): the knot-line net and
// its mirror image, the three centre lines, two contour lines and the fitted
// rounding, the outline of the quarter and the dashed hidden lines.
TEST_F(FrontViews, QuarterSegmentOfTheDefaultTools)
{
    const SToolDimensions& tools = Tools();
    const double h = tools.toolWidth[Stage()] / 2, ri = tools.diameterInner / 2, ro = tools.diameterOuter / 2;
    const double f = tools.featherDepth, hd = h / 10, Ht = layout.Value(TLV_DIM_TEXT_HEIGHT);
    std::unique_ptr<CSchablone> t(CSchablone::BuildFrontViewTemplate(Pass(), 6, layout));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind, TEMPLATE_FRONTVIEW_LOWER);
    EXPECT_EQ(t->name, "FRONTVIEW");
    EXPECT_EQ(t->product, &Pass());
    EXPECT_FALSE(t->cold);
    ASSERT_NE(t->geometry, nullptr);
    const auto& m = t->geometry->GetMembers();
    ASSERT_EQ(m.size(), 10u);

    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(m[static_cast<size_t>(i)]->IsGroup());
        const auto& net = static_cast<const CGroupArray*>(m[static_cast<size_t>(i)])->GetMembers();
        ASSERT_FALSE(net.empty());
        EXPECT_EQ(net.front()->GetColor(), 0x00FF9CFAu);
        EXPECT_EQ(LineType(net.front()), 8);
        EXPECT_EQ(net.front()->GetStartPoint().z, 0.0);
    }
    // The mirrored net lies on the other side of the mid-plane.
    EXPECT_NEAR(static_cast<const CGroupArray*>(m[0])->GetAt(0)->GetStartPoint().x,
                -static_cast<const CGroupArray*>(m[1])->GetAt(0)->GetStartPoint().x, 1e-9);

    const double yT = ro + hd + 2 * Ht;
    const double cA = std::cos(std::numbers::pi / 2);
    struct {
        double x0, y0, x1, y1;
    } centre[] = {{-h - f - hd - 5 * Ht, 0, h + hd + 14 * Ht, 0},
                  {0, yT, 0, std::min(yT * cA, (ri - hd) * cA)},
                  {-h - f - hd, ro, h + hd + 14 * Ht, ro}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CGeo* line = m[static_cast<size_t>(2 + i)];
        EXPECT_EQ(line->GetColor(), 0x00FF0000u);
        EXPECT_EQ(LineType(line), 10);
        EXPECT_NEAR(line->GetStartPoint().x, centre[i].x0, 1e-9);
        EXPECT_NEAR(line->GetStartPoint().y, centre[i].y0, 1e-9);
        EXPECT_NEAR(line->GetEndPoint().x, centre[i].x1, 1e-9);
        EXPECT_NEAR(line->GetEndPoint().y, centre[i].y1, 1e-9);
    }

    // Contour lines at v(1) and v(2), the second the impression's role; each
    // symmetric about the mid-plane.
    for (int i = 5; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m[static_cast<size_t>(i)]->GetColor(), 0x01000018u);
        EXPECT_EQ(LineType(m[static_cast<size_t>(i)]), 2);
        EXPECT_NEAR(m[static_cast<size_t>(i)]->GetStartPoint().x, -m[static_cast<size_t>(i)]->GetEndPoint().x, 1e-6);
    }
    EXPECT_EQ(m[5]->GetIdent(), 0);
    EXPECT_EQ(m[6]->GetIdent(), ROLE_FRONTVIEW_IMPRESSION);
    const double rp = m[6]->GetStartPoint().y;

    const CGroupArray *visible = nullptr, *hidden = nullptr;
    Groups(*t, visible, hidden);
    ASSERT_TRUE(visible && hidden);
    EXPECT_EQ(visible, m[8]);
    EXPECT_EQ(hidden, m[9]);
    for (const CGeo* g : visible->GetMembers())
        EXPECT_EQ(LineType(g), 2);
    for (const CGeo* g : hidden->GetMembers())
        EXPECT_EQ(LineType(g), 6);
    EXPECT_TRUE(HasEdge(*visible, h, ri, h, rp)) << "the right face up to the impression";
    EXPECT_TRUE(HasEdge(*visible, -h, ri, h, ri)) << "the bore";
    EXPECT_TRUE(HasEdge(*visible, -h - f, 0, h, 0)) << "the axis line of a quarter with a tongue";
    EXPECT_TRUE(HasEdge(*hidden, h - tools.rollGrooveDepth, 0, h - tools.rollGrooveDepth,
                        tools.innerGrooveRadius / 2 + tools.grooveCornerRadius));
}

// The outline by the class of the segment angle: how many elements are seen
// and how many hidden (the end contour counted), and where the mid-plane
// line ends.
TEST_F(FrontViews, OutlineFollowsTheSegmentAngle)
{
    const double h = Tools().toolWidth[Stage()] / 2, ri = Tools().diameterInner / 2, ro = Tools().diameterOuter / 2;
    const double yT = ro + h / 10 + 2 * layout.Value(TLV_DIM_TEXT_HEIGHT);
    struct {
        double angle;
        size_t visible, hidden;
        double yB;
        bool lowerOuterLine;
    } cases[] = {
        {std::numbers::pi / 2, 25, 5, 0.0, false},
        {1.0, 31, 17, std::cos(1.0) * (ri - h / 10), false},
        {2.0, 48, 7, std::cos(2.0) * yT, false},
        {std::numbers::pi, 47, 8, -yT, false},
        {3.5, 56, 26, -yT, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        Tools().toolAngle[Stage()] = c.angle;
        std::unique_ptr<CSchablone> t(CSchablone::BuildFrontViewTemplate(Pass(), 6, layout));
        const CGroupArray *visible = nullptr, *hidden = nullptr;
        Groups(*t, visible, hidden);
        ASSERT_TRUE(visible && hidden);
        EXPECT_EQ(visible->GetSize(), static_cast<int>(c.visible));
        EXPECT_EQ(hidden->GetSize(), static_cast<int>(c.hidden));
        const auto& m = t->geometry->GetMembers();
        EXPECT_NEAR(m[3]->GetEndPoint().y, c.yB, 1e-9);
        EXPECT_EQ(m[5]->GetStartPoint().y == -ro, c.lowerOuterLine);
    }
}

// Without a tongue the left face runs from the bore to the impression;
// without a side groove there is no groove element at all; without a corner
// radius one contour line at v(0) carries the role and nothing is fitted.
TEST_F(FrontViews, ToolValuesLeaveOutTheirElements)
{
    const double h = Tools().toolWidth[Stage()] / 2, ri = Tools().diameterInner / 2;
    struct {
        double featherDepth, grooveDepth;
        size_t visible, hidden;
    } cases[] = {{0.0, 6.0, 13, 3}, {5.0, 0.0, 17, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.featherDepth);
        Tools().featherDepth = c.featherDepth;
        Tools().rollGrooveDepth = c.grooveDepth;
        std::unique_ptr<CSchablone> t(CSchablone::BuildFrontViewTemplate(Pass(), 10, layout));
        EXPECT_EQ(t->kind, TEMPLATE_FRONTVIEW_UPPER);
        const CGroupArray *visible = nullptr, *hidden = nullptr;
        Groups(*t, visible, hidden);
        ASSERT_TRUE(visible && hidden);
        EXPECT_EQ(visible->GetSize(), static_cast<int>(c.visible));
        EXPECT_EQ(hidden->GetSize(), static_cast<int>(c.hidden));
        ASSERT_GT(t->geometry->GetSize(), 6);
        const double rp = t->geometry->GetMembers()[6]->GetStartPoint().y;
        EXPECT_EQ(HasEdge(*visible, -h, ri, -h, rp), c.featherDepth == 0.0);
    }

    Tools() = kept;
    Tools().toolCornerRadius[Stage()] = 0.0;
    std::unique_ptr<CSchablone> t(CSchablone::BuildFrontViewTemplate(Pass(), 6, layout));
    const auto& m = t->geometry->GetMembers();
    ASSERT_EQ(m.size(), 8u) << "nets, centre lines, one contour line, the two groups";
    EXPECT_EQ(m[5]->GetIdent(), ROLE_FRONTVIEW_IMPRESSION);
    EXPECT_FALSE(m[5]->IsGroup());
}

// Through the pass design: kinds 13 and 14 of a pass, the same object on
// the second request.
TEST_F(FrontViews, BuiltThroughThePassDesignCaches)
{
    InstallPassTemplateBuilder();
    CWalzprodukt& product = Pass();
    product.DropTemplateSlots(4 | 8);
    auto* lower = dynamic_cast<CSchablone*>(product.GetTemplate(layout, 13, -1, false));
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->kind, TEMPLATE_FRONTVIEW_LOWER);
    EXPECT_EQ(product.GetTemplate(layout, 13, -1, false), lower);
    auto* upper = dynamic_cast<CSchablone*>(product.GetTemplate(layout, 14, -1, false));
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->kind, TEMPLATE_FRONTVIEW_UPPER);
}

// Default tools: the widths, the tongue's and the groove's chamfer and
// corner radius with their suffixes, and seven diameters measured from the
// axis and shown doubled with the diameter sign; a second call replaces the
// dimensions instead of adding to them.
TEST_F(FrontViews, DimensionsOfTheDefaultTools)
{
    const SToolDimensions& tools = Tools();
    const double h = tools.toolWidth[Stage()] / 2;
    std::unique_ptr<CSchablone> t(CSchablone::BuildFrontViewTemplate(Pass(), 6, layout));
    t->AddFrontViewDimensions(Pass(), 6, layout);
    t->AddFrontViewDimensions(Pass(), 6, layout);
    ASSERT_EQ(t->annotations.size(), 16u);

    const std::vector<int> kinds{BEM_KIND_HORZ, BEM_KIND_HORZ, BEM_KIND_HORZ,   BEM_KIND_RADIUS,
                                 BEM_KIND_HORZ, BEM_KIND_HORZ, BEM_KIND_HORZ,   BEM_KIND_RADIUS,
                                 BEM_KIND_HORZ, BEM_KIND_VERT, BEM_KIND_VERT,   BEM_KIND_VERT,
                                 BEM_KIND_VERT, BEM_KIND_VERT, BEM_KIND_VERT,   BEM_KIND_VERT};
    for (size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(i);
        const CBem& d = *t->annotations[i];
        EXPECT_EQ(d.kind, kinds[i]);
        EXPECT_EQ(d.style.arrowLength, layout.Value(TLV_ARROW_LENGTH));
        EXPECT_EQ(d.style.textHeight, layout.Value(TLV_DIM_TEXT_HEIGHT));
    }
    const auto& a = t->annotations;
    EXPECT_NEAR(a[0]->value, h, 1e-9);
    EXPECT_TRUE(a[0]->style.HasFlag(BEM_NO_WITNESS1));
    EXPECT_EQ(a[0]->style.textOffset, 1.0);
    const double impression = t->geometry->GetMembers()[6]->GetStartPoint().x;
    EXPECT_NEAR(a[1]->value, h - impression, 1e-9) << "from the impression's contour line";
    EXPECT_NEAR(a[2]->value, 2 * h + tools.featherDepth, 1e-9);
    EXPECT_EQ(a[3]->GetDisplayText(), "R0.5(2x)");
    EXPECT_EQ(a[4]->GetDisplayText(), "1x45");
    EXPECT_NEAR(a[5]->value, 2 * h, 1e-9);
    EXPECT_EQ(a[5]->style.textOffset, -6.0);
    EXPECT_NEAR(a[6]->value, tools.rollGrooveDepth, 1e-9);
    EXPECT_EQ(a[7]->GetDisplayText(), "R0.5(2x)");
    EXPECT_EQ(a[8]->GetDisplayText(), "1x45");

    const std::vector<std::string> diameters{"Ø325", "Ø286", "Ø240", "Ø285", "Ø325", "Ø367", "Ø370"};
    for (size_t i = 0; i < diameters.size(); ++i) {
        SCOPED_TRACE(i);
        const CBem& d = *a[9 + i];
        EXPECT_EQ(d.GetDisplayText(), diameters[i]);
        EXPECT_TRUE(d.style.HasFlag(BEM_HALF | BEM_PREFIX_DIAMETER | BEM_NO_WITNESS1));
        EXPECT_EQ(d.style.HasFlag(BEM_NO_WITNESS2), i == 6);
    }
    const auto* bore = dynamic_cast<const CBemThreePoints*>(a[11].get());
    ASSERT_NE(bore, nullptr);
    EXPECT_EQ(bore->p1.y, 0.0) << "from the axis";
    EXPECT_NEAR(bore->p3.x, h + h / 10, 1e-9) << "beside the right face";
    EXPECT_NEAR(dynamic_cast<const CBemThreePoints*>(a[9].get())->p3.x, -h - h / 10, 1e-9) << "beside the tongue";
}

// A half turn shows full diameters from -y to y; without a tongue or a side
// groove their dimensions are left out.
TEST_F(FrontViews, DimensionsFollowTheToolValues)
{
    struct {
        double angle, featherDepth, grooveDepth;
        size_t count;
        bool half;
    } cases[] = {
        {std::numbers::pi, 5.0, 6.0, 16, false},
        {std::numbers::pi / 2, 0.0, 6.0, 11, true},
        {std::numbers::pi / 2, 5.0, 0.0, 11, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count + 100 * c.featherDepth);
        Tools().toolAngle[Stage()] = c.angle;
        Tools().featherDepth = c.featherDepth;
        Tools().rollGrooveDepth = c.grooveDepth;
        std::unique_ptr<CSchablone> t(CSchablone::BuildFrontViewTemplate(Pass(), 6, layout));
        t->AddFrontViewDimensions(Pass(), 6, layout);
        ASSERT_EQ(t->annotations.size(), c.count);
        const std::vector<const CBem*> verticals = AnnotationsOfKind(*t, BEM_KIND_VERT);
        ASSERT_FALSE(verticals.empty());
        for (const CBem* d : verticals) {
            EXPECT_EQ(d->style.HasFlag(BEM_HALF), c.half);
            const auto* v = static_cast<const CBemThreePoints*>(d);
            EXPECT_NEAR(v->p1.y, c.half ? 0.0 : -v->p2.y, 1e-9);
        }
        EXPECT_EQ(AnnotationsOfKind(*t, BEM_KIND_RADIUS).size(), c.featherDepth > 0 && c.grooveDepth > 0 ? 2u : 1u);
    }
    // The bore as a full diameter reads the same.
    Tools() = kept;
    Tools().toolAngle[Stage()] = std::numbers::pi;
    std::unique_ptr<CSchablone> t(CSchablone::BuildFrontViewTemplate(Pass(), 6, layout));
    t->AddFrontViewDimensions(Pass(), 6, layout);
    EXPECT_EQ(t->annotations[11]->GetDisplayText(), "Ø240");
}
