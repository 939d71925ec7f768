// The drawing of a sketched product outline. The outlines sketch round
// sections, so the half-height of a section of area A is sqrt(A / pi) and a
// section line is that section's diameter.

#include "drawing/dimension/CBemVert.h"
#include "drawing/layout/TemplateLayout.h"
#include "drawing/templates/CSchablone.h"
#include "drawing/templates/TemplateRoles.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CRoundedPolygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

double HalfHeight(double area)
{
    return std::sqrt(area / std::numbers::pi);
}

int LineType(const CGeo& g)
{
    const auto* draw = const_cast<CGeo&>(g).GetAttachment<CDrawAttachment>();
    return draw ? draw->m_nLineType : -1;
}

std::unique_ptr<CSchablone> Build(std::vector<QPoint> corners)
{
    CRoundedPolygon polygon;
    polygon.SetCorners(std::move(corners));
    return std::unique_ptr<CSchablone>(CSchablone::BuildProductView(polygon));
}

void ExpectSectionLine(const CGeo& line, int index, double x, double halfHeight)
{
    SCOPED_TRACE(index);
    EXPECT_EQ(line.GetIdent(), ROLE_STATION);
    EXPECT_EQ(line.GetIdentIndex(), index);
    EXPECT_EQ(line.GetColor(), 0x01000018u);
    EXPECT_EQ(LineType(line), 2);
    EXPECT_NEAR(line.GetStartPoint().x, x, 1e-9);
    EXPECT_NEAR(line.GetEndPoint().x, x, 1e-9);
    EXPECT_NEAR(line.GetStartPoint().y, -halfHeight, 1e-9);
    EXPECT_NEAR(line.GetEndPoint().y, halfHeight, 1e-9);
}

} // namespace

TEST(ProductOutlineTemplate, SteppedRoundOutlineByHand)
{
    // A bar of 2000 mm^2 stepping down to 800 mm^2 over a sharp taper.
    const double r0 = HalfHeight(2000), r1 = HalfHeight(800);
    const auto t = Build({QPoint(0, r0, 0, 0), QPoint(40, r0, 0, 0), QPoint(60, r1, 0, 0), QPoint(100, r1, 0, 0)});
    EXPECT_EQ(t->kind, TEMPLATE_PRODUCT_SIDE_VIEW);
    EXPECT_EQ(t->name, "PRODUCT");
    EXPECT_EQ(t->product, nullptr);
    EXPECT_FALSE(t->cold);
    ASSERT_NE(t->geometry, nullptr);

    // Section lines first, one per corner, then the two outlines and the
    // centre line.
    const auto& members = t->geometry->GetMembers();
    ASSERT_EQ(members.size(), 7u);
    const double xs[] = {0, 40, 60, 100};
    const double hs[] = {r0, r0, r1, r1};
    for (int i = 0; i < 4; ++i)
        ExpectSectionLine(*members[static_cast<size_t>(i)], i, xs[i], hs[i]);

    const auto* upper = dynamic_cast<const CComposite*>(members[4]);
    const auto* lower = dynamic_cast<const CComposite*>(members[5]);
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(upper->GetIdent(), ROLE_OUTLINE_UPPER);
    EXPECT_EQ(lower->GetIdent(), ROLE_OUTLINE_LOWER);
    for (const CComposite* outline : {upper, lower}) {
        EXPECT_EQ(outline->GetColor(), 0x01000018u);
        EXPECT_EQ(LineType(*outline), 2);
        ASSERT_EQ(outline->GetSize(), 3);
        for (const CGeo* element : outline->GetMembers()) {
            EXPECT_EQ(element->GetColor(), 0x01000018u);
            EXPECT_EQ(LineType(*element), 2);
        }
    }
    EXPECT_NEAR(upper->GetStartPoint().y, r0, 1e-9);
    EXPECT_NEAR(upper->GetEndPoint().y, r1, 1e-9);
    EXPECT_NEAR(lower->GetStartPoint().y, -r0, 1e-9) << "the mirror of the upper outline";
    EXPECT_NEAR(lower->GetEndPoint().y, -r1, 1e-9);

    const CGeo& centre = *members[6];
    EXPECT_EQ(centre.GetColor(), 0x00FF0000u);
    EXPECT_EQ(LineType(centre), 10);
    EXPECT_NEAR(centre.GetStartPoint().y, 0.0, 1e-12);
    EXPECT_NEAR(centre.GetEndPoint().y, 0.0, 1e-12);
}

TEST(ProductOutlineTemplate, CentreLineOverhang)
{
    struct Case {
        double length;
        double overhang; // max(2 % of the length, 5)
    };
    for (const Case c : {Case{100, 5}, Case{1000, 20}, Case{250, 5}, Case{400, 8}}) {
        SCOPED_TRACE(c.length);
        // Two corners: the section lines at the ends, the outlines and the
        // centre line.
        const double r = HalfHeight(1500);
        const auto t = Build({QPoint(10, r, 0, 0), QPoint(10 + c.length, r, 0, 0)});
        const auto& members = t->geometry->GetMembers();
        ASSERT_EQ(members.size(), 5u);
        ExpectSectionLine(*members[0], 0, 10, r);
        ExpectSectionLine(*members[1], 1, 10 + c.length, r);
        EXPECT_NEAR(members[4]->GetStartPoint().x, 10 - c.overhang, 1e-9);
        EXPECT_NEAR(members[4]->GetEndPoint().x, 10 + c.length + c.overhang, 1e-9);
    }
}

TEST(ProductOutlineTemplate, SectionAtAFilletedCornerMeetsTheArc)
{
    // A ridge rising and falling with slope 0.2, rounded with r = 10 at its
    // top: the bisector is vertical, so the section line at the corner ends
    // on the arc's middle, r (1 / cos(a) - 1) below the corner, tan(a) = 0.2.
    const auto t = Build({QPoint(0, 10, 0, 0), QPoint(50, 20, 0, 10), QPoint(100, 10, 0, 0)});
    const auto& members = t->geometry->GetMembers();
    ASSERT_EQ(members.size(), 6u);
    const double drop = 10.0 * (std::sqrt(1.0 + 0.2 * 0.2) - 1.0);
    ExpectSectionLine(*members[0], 0, 0, 10);
    ExpectSectionLine(*members[1], 1, 50, 20 - drop);
    ExpectSectionLine(*members[2], 2, 100, 10);
    const auto* upper = dynamic_cast<const CComposite*>(members[3]);
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->GetSize(), 3) << "line, fillet arc, line";
}

TEST(ProductOutlineTemplate, DegenerateOutlinesGiveNoSections)
{
    // Nothing sketched yet: an empty drawing. One corner: no outline to cut,
    // only the centre line around it.
    const auto none = Build({});
    ASSERT_NE(none->geometry, nullptr);
    EXPECT_EQ(none->geometry->GetSize(), 0);
    const auto one = Build({QPoint(20, 10, 0, 0)});
    ASSERT_NE(one->geometry, nullptr);
    const auto& members = one->geometry->GetMembers();
    ASSERT_EQ(members.size(), 3u);
    EXPECT_NEAR(members[2]->GetStartPoint().x, 15.0, 1e-9);
    EXPECT_NEAR(members[2]->GetEndPoint().x, 25.0, 1e-9);
}

TEST(ProductOutlineTemplate, DimensionedLikeTheSketcherDoes)
{
    // The sketcher dimensions the drawing from the same polygon; the
    // heights are the sections' diameters.
    const double r0 = HalfHeight(2000), r1 = HalfHeight(800);
    CRoundedPolygon polygon;
    polygon.SetCorners({QPoint(0, r0, 0, 0), QPoint(40, r0, 0, 5), QPoint(60, r1, 0, 5), QPoint(100, r1, 0, 0)});
    std::unique_ptr<CSchablone> t(CSchablone::BuildProductView(polygon));
    TemplateLayout layout;
    t->AddContourDimensions(polygon, layout);
    std::vector<double> heights;
    for (const auto& a : t->annotations)
        if (const auto* v = dynamic_cast<const CBemVert*>(a.get()))
            heights.push_back(v->value);
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_NEAR(heights[0], 2 * r0, 1e-9);
    EXPECT_NEAR(heights[1], 2 * r1, 1e-9);

    const BoundingBox2D drawing = t->GetBoundingBox(false);
    EXPECT_NEAR(drawing.xmin, -5.0, 1e-9);
    EXPECT_NEAR(drawing.xmax, 105.0, 1e-9);
    EXPECT_NEAR(drawing.ymax, r0, 1e-9);
    EXPECT_NEAR(drawing.ymin, -r0, 1e-9);
    EXPECT_LT(t->GetBoundingBox(true).ymin, drawing.ymin) << "the dimensions hang below";
}
