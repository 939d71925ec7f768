#include "geometry/curves/CRoundedPolygon.h"

#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CTransform.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"
#include "geometry/core/SmallNumerics.h"
#include "platform/RuntimeClass.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct Corner {
    double x, y, r;
};

std::unique_ptr<CRoundedPolygon> Polygon(const std::vector<Corner>& corners)
{
    auto p = std::make_unique<CRoundedPolygon>();
    for (const Corner& c : corners)
        p->AddCorner(QPoint(c.x, c.y, 0.0, c.r));
    return p;
}

double EffectiveRadius(const CRoundedPolygon& p, int i)
{
    return p.GetCorners()[static_cast<std::size_t>(i)].effectiveRadius;
}

// Members chain end to start without gaps.
void ExpectChained(const CComposite& c)
{
    const auto& m = c.GetMembers();
    for (std::size_t i = 1; i < m.size(); ++i)
        ExpectNear(m[i - 1]->GetEndPoint(), m[i]->GetStartPoint(), 1e-9);
}

}  // namespace

TEST(RoundedPolygon, LeftCornerFilletAgainstClosedForm)
{
    auto p = Polygon({{0, 10, 0}, {10, 10, 2}, {10, 20, 0}});
    p->UpdateCornerRadii();
    EXPECT_FALSE(p->IsOutlineDirty());
    EXPECT_DOUBLE_EQ(EffectiveRadius(*p, 1), 2.0);
    const std::vector<double> t = p->GetTangentLengths();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_DOUBLE_EQ(t[0], 0.0);
    EXPECT_NEAR(t[1], 2.0, 1e-12);
    EXPECT_DOUBLE_EQ(t[2], 0.0);

    std::unique_ptr<CCircle> arc(p->GetCornerCircle(1));
    ASSERT_TRUE(arc);
    ExpectNear(arc->GetCenter(), CVertex(8, 12, 0), 1e-9);
    ExpectNear(arc->GetStartPoint(), CVertex(8, 10, 0), 1e-9);
    ExpectNear(arc->GetEndPoint(), CVertex(10, 12, 0), 1e-9);
    EXPECT_DOUBLE_EQ(arc->GetRadius(), 2.0);

    // End corners give a degenerate circle at the corner itself.
    std::unique_ptr<CCircle> end(p->GetCornerCircle(0));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->GetStartPoint(), end->GetEndPoint());
    ExpectNear(end->GetStartPoint(), CVertex(0, 10, 0), 1e-9);
    EXPECT_EQ(p->GetCornerCircle(3), nullptr);
}

TEST(RoundedPolygon, RadiiShareTheEdgesBetweenCorners)
{
    // A radius larger than the edges is limited to what they offer.
    auto big = Polygon({{0, 10, 0}, {10, 10, 20}, {10, 20, 0}});
    big->UpdateCornerRadii();
    EXPECT_NEAR(EffectiveRadius(*big, 1), 10.0, 1e-12);
    EXPECT_NEAR(big->GetTangentLengths()[1], 10.0, 1e-12);

    // Two growing corners share their common edge half and half.
    auto two = Polygon({{0, 10, 0}, {10, 10, 20}, {10, 20, 20}, {0, 20, 0}});
    two->UpdateCornerRadii();
    EXPECT_NEAR(EffectiveRadius(*two, 1), 5.0, 1e-12);
    EXPECT_NEAR(EffectiveRadius(*two, 2), 5.0, 1e-12);

    // A right turn gives the negative radius of the same size.
    auto right = Polygon({{0, 10, 0}, {10, 10, 2}, {10, 0, 0}});
    right->UpdateCornerRadii();
    EXPECT_DOUBLE_EQ(EffectiveRadius(*right, 1), -2.0);
    std::unique_ptr<CCircle> arc(right->GetCornerCircle(1));
    ExpectNear(arc->GetCenter(), CVertex(8, 8, 0), 1e-9);

    // No turn counts as a right turn and leaves no arc in the outline.
    auto straight = Polygon({{0, 10, 0}, {5, 10, 3}, {10, 10, 0}});
    straight->UpdateCornerRadii();
    EXPECT_DOUBLE_EQ(EffectiveRadius(*straight, 1), -3.0);
    EXPECT_DOUBLE_EQ(straight->GetTangentLengths()[1], 0.0);
    CComposite* o = straight->GetOutline();
    for (CGeo* m : o->GetMembers())
        EXPECT_FALSE(m->IsCircle());
}

// The closed outline's area is the polygon's minus, at every rounded
// corner, the piece between the corner and its arc: r^2 (k - atan k) with k
// the tangent of half the turn.
TEST(RoundedPolygon, ClosedOutlineAreaIsPolygonMinusCornerCutOffs)
{
    const std::vector<std::vector<Corner>> shapes = {
        // Counter-clockwise square; the joint corner stays sharp.
        {{0, 0, 0}, {10, 0, 2}, {10, 10, 3}, {0, 10, 1.5}, {0, 0, 0}},
        // Clockwise quadrilateral with unequal turns.
        {{0, 0, 0}, {2, 9, 1}, {11, 7, 2.5}, {8, -1, 0.5}, {0, 0, 0}},
        // Radii far beyond the edges: the fillets meet.
        {{0, 0, 0}, {10, 0, 50}, {5, 8, 50}, {0, 0, 0}},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape[1].x + shape[2].y);
        auto p = Polygon(shape);
        ASSERT_TRUE(p->IsClosedOutline(1e-6));
        CComposite* outline = p->GetOutline();
        ASSERT_NE(outline, nullptr);
        ExpectChained(*outline);
        ExpectNear(outline->GetStartPoint(), outline->GetEndPoint(), 1e-9);

        // Shoelace area, positive for counter-clockwise.
        double area = 0.0;
        for (std::size_t i = 0; i + 1 < shape.size(); ++i)
            area += 0.5 * (shape[i].x * shape[i + 1].y - shape[i + 1].x * shape[i].y);
        double cut = 0.0;
        const auto& c = p->GetCorners();
        for (std::size_t i = 1; i + 1 < c.size(); ++i) {
            const double k = HalfTurnTangent(c[i - 1].Position(), c[i].Position(), c[i + 1].Position());
            const double r = c[i].effectiveRadius;
            cut += r * r * (k - std::atan(k));
        }
        const double expected = area > 0.0 ? area - cut : area + cut;
        // The area integral is positive for a clockwise contour.
        EXPECT_NEAR(-outline->AreaIntegral(), expected, 1e-9);
    }
}

TEST(RoundedPolygon, OutlineIsCachedUntilAChangeAndFollowsTransforms)
{
    auto p = Polygon({{0, 10, 0}, {10, 10, 2}, {20, 20, 0}});
    p->SetColor(0x00123456u);
    CDrawAttachment* style = p->GetOrCreateAttachment<CDrawAttachment>();
    style->m_nLineType = 4;

    CComposite* first = p->GetOutline();
    EXPECT_EQ(p->GetOutline(), first);
    EXPECT_EQ(first->GetColor(), 0x00123456u);
    ASSERT_EQ(first->GetSize(), 3);
    for (CGeo* m : first->GetMembers()) {
        auto* a = m->GetAttachment<CDrawAttachment>();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->m_nLineType, 4);
    }
    ExpectNear(first->GetStartPoint(), CVertex(0, 10, 0), 1e-9);

    // A transform moves the corners; the outline must follow them rather
    // than keep the cached curve of the old position.
    CTransform shift;
    shift.Translate(CVektor(5, 7, 0));
    p->Transform(shift);
    CComposite* moved = p->GetOutline();
    ExpectNear(moved->GetStartPoint(), CVertex(5, 17, 0), 1e-9);
    ExpectNear(moved->GetEndPoint(), CVertex(25, 27, 0), 1e-9);
    ExpectChained(*moved);

    // The identity changes nothing and keeps the cache.
    p->Transform(CTransform());
    EXPECT_EQ(p->GetOutline(), moved);

    // A corner move rebuilds as well.
    ASSERT_TRUE(p->MoveCorner(2, CVertex(30, 17, 0)));
    EXPECT_TRUE(p->IsOutlineDirty());
    ExpectNear(p->GetOutline()->GetEndPoint(), CVertex(30, 17, 0), 1e-9);
}

TEST(RoundedPolygon, ShortPolygonsAndEmptyOne)
{
    CRoundedPolygon empty;
    EXPECT_EQ(empty.GetOutline()->GetSize(), 0);
    EXPECT_TRUE(empty.GetBoundingBox().IsEmpty());

    auto two = Polygon({{0, 10, 0}, {10, 12, 0}});
    CComposite* line = two->GetOutline();
    ASSERT_EQ(line->GetSize(), 1);
    EXPECT_TRUE(line->GetMembers()[0]->IsEdge());
    // With two corners the radii are never computed, so every call builds
    // the one line anew.
    EXPECT_TRUE(two->IsOutlineDirty());
    EXPECT_EQ(two->GetOutline()->GetSize(), 1);
}

TEST(RoundedPolygon, RefusedMovesChangeNothing)
{
    auto p = Polygon({{0, 10, 0}, {10, 10, 2}, {20, 20, 0}});
    p->UpdateCornerRadii();
    struct Case {
        int i;
        CVertex q;
    };
    const Case refusedCorners[] = {
        {1, CVertex(10, 0.5, 0)},   // too near the x axis
        {1, CVertex(0.05, 10, 0)},  // within 0.1 of the previous corner
        {1, CVertex(19.95, 10, 0)}, // within 0.1 of the next corner
        {1, CVertex(10, 10, 5)},    // same x and y
        {-1, CVertex(5, 10, 0)},
        {3, CVertex(30, 10, 0)},
    };
    for (const Case& c : refusedCorners)
        EXPECT_FALSE(p->MoveCorner(c.i, c.q)) << c.i << " " << c.q.x << " " << c.q.y;

    const std::pair<int, CVektor> refusedEdges[] = {
        {1, CVektor(0, 0, 3)},      // no XY length
        {0, CVektor(1, 0, 0)},      // no edge before corner 0
        {3, CVektor(1, 0, 0)},      // no corner 3
        {1, CVektor(0, -9.5, 0)},   // corner 0 would come within 1 of the axis
        {1, CVektor(10, 0, 0)},     // corner 1 would pass corner 2
        {2, CVektor(-10, 0, 0)},    // corner 1 would pass corner 0
    };
    for (const auto& [i, v] : refusedEdges)
        EXPECT_FALSE(p->MoveEdge(i, v)) << i;
    EXPECT_FALSE(p->IsOutlineDirty());
    ExpectNear(p->GetCorners()[1].Position(), CVertex(10, 10, 0), 0.0);

    EXPECT_TRUE(p->MoveEdge(2, CVektor(1, 1, 1)));
    ExpectNear(p->GetCorners()[1].Position(), CVertex(11, 11, 1), 0.0);
    ExpectNear(p->GetCorners()[2].Position(), CVertex(21, 21, 1), 0.0);
    EXPECT_TRUE(p->IsOutlineDirty());
}

TEST(RoundedPolygon, IdsBoxAndDynamicCreation)
{
    auto p = Polygon({{0, 10, 0}, {10, -3, 2}, {20, 20, 0}});
    const auto& c = p->GetCorners();
    EXPECT_NE(c[0].pointId, c[1].pointId);
    EXPECT_NE(c[1].attachIds[2], c[1].pointId);
    EXPECT_EQ(p->IndexOfPointId(c[2].pointId), 2);
    EXPECT_EQ(p->IndexOfPointId(c[2].attachIds[0]), -1);

    const BoundingBox box = p->GetBoundingBox();
    ExpectNear(box.Min(), CVertex(0, -3, 0), 0.0);
    ExpectNear(box.Max(), CVertex(20, 20, 0), 0.0);

    ExpectNear(p->EdgeVector(0), CVektor(10, -13, 0), 0.0);
    ExpectNear(p->EdgeVector(2), CVektor(10, 23, 0), 0.0);

    std::unique_ptr<CObject> made(CRuntimeClass::CreateObject("CRoundedPolygon"));
    ASSERT_NE(made, nullptr);
    auto* fresh = KsDynamicDowncast<CRoundedPolygon>(made.get());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetCornerCount(), 0);
    EXPECT_TRUE(fresh->IsOutlineDirty());
}

TEST(Composite, KindsEndsAndCopies)
{
    auto p = Polygon({{0, 10, 0}, {10, 10, 2}, {20, 20, 0}});
    const CComposite& outline = *p->GetOutline();
    EXPECT_EQ(outline.GetType(), GT_COMPOSITE);
    EXPECT_TRUE(outline.IsComposite());
    EXPECT_TRUE(outline.IsGroup());
    EXPECT_TRUE(outline.IsType(static_cast<GeoType>(20)));

    // A copy owns copies of the members.
    CComposite copy(outline);
    ASSERT_EQ(copy.GetSize(), outline.GetSize());
    for (int i = 0; i < copy.GetSize(); ++i) {
        EXPECT_NE(copy.GetMembers()[i], outline.GetMembers()[i]);
        ASSERT_NE(copy.GetMembers()[i], nullptr);
        ExpectNear(copy.GetMembers()[i]->GetEndPoint(), outline.GetMembers()[i]->GetEndPoint(), 0.0);
    }
    EXPECT_DOUBLE_EQ(copy.AreaIntegral(), outline.AreaIntegral());
    EXPECT_DOUBLE_EQ(copy.VolumeIntegral(0.0, 15.0), outline.VolumeIntegral(0.0, 15.0));

    // Cloning through the entity base keeps the composite's own class.
    std::unique_ptr<CGeo> cloned(outline.Clone());
    ASSERT_NE(dynamic_cast<CComposite*>(cloned.get()), nullptr);
    EXPECT_DOUBLE_EQ(cloned->AreaIntegral(), outline.AreaIntegral());

    CComposite empty;
    ExpectNear(empty.GetStartPoint(), CVertex(0, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(empty.AreaIntegral(), 0.0);
}
