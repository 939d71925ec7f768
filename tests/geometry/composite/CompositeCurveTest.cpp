/*
 * These tests drive CComposite as one parametrised curve: they build chains from points,
 * rectangles and rounded polylines, then evaluate, trim, search, flatten, integrate and style
 * them. A composite parameter is a member index plus a position inside that member, so 2.5 is the
 * middle of member 2, and evaluation, trimming and searching share this scale. Results are often
 * checked through the string from Kinds, with L for a line, A for an arc, V for a marker and 0 for
 * a null entry. The factories return raw pointers, which the tests wrap in unique_ptr or hand to
 * another composite with Add.
 */
#include "CompositeTestUtil.h"

#include "geometry/core/BoundingBox.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/Line3D.h"
#include "geometry/curves/CCircle.h"
#include "geometry/core/DrawDefaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

using namespace compositetest;

namespace {

// Four lines (0,0)-(1,0)-(2,0)-(3,0)-(4,0).
std::unique_ptr<CComposite> StraightFour()
{
    const std::vector<CVertex> p{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    return std::unique_ptr<CComposite>(CComposite::FromPoints(p));
}

// Twice the signed area of the polygon through the members' start points.
double ShoelaceOfStarts(const CComposite& c)
{
    // The modulo pairs the last start point with the first, which closes the polygon. The sum is
    // positive for a counter-clockwise run. Only start points enter, so arcs would count as their
    // chords, and a null member must not occur.
    double s = 0.0;
    const auto& m = c.GetMembers();
    for (std::size_t i = 0; i < m.size(); ++i) {
        const CVertex a = m[i]->GetStartPoint();
        const CVertex b = m[(i + 1) % m.size()]->GetStartPoint();
        s += a.x * b.y - b.x * a.y;
    }
    return s;
}

} // namespace

TEST(CompositeCurve, KindAndCreationByName)
{
    std::unique_ptr<CObject> made(CRuntimeClass::CreateObject("CComposite"));
    auto* c = dynamic_cast<CComposite*>(made.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetType(), 13);
    EXPECT_TRUE(c->IsComposite() && c->IsGroup());
    // Without members the parameter range shrinks to 0..0, points and tangents fall back to zero,
    // and there is no polyline at all rather than an empty one.
    EXPECT_EQ(c->GetStartParam(), 0.0);
    EXPECT_EQ(c->GetEndParam(), 0.0);
    ExpectNear(c->GetStartPoint(), kOrigin, 1e-9);
    ExpectNear(c->GetEndTangent(), kZeroVector, 1e-9);
    EXPECT_EQ(c->ToPolyline(4, 0.01, 1000.0), nullptr);
}

TEST(CompositeCurve, Constructions)
{
    std::unique_ptr<CComposite> corner(CComposite::FromCorner({0, 0, 0}, {1, 0, 0}, {1, 1, 0}));
    EXPECT_EQ(Kinds(*corner), "LL");
    ExpectNear(corner->GetEndPoint(), {1, 1, 0}, 1e-9);

    const std::vector<CVertex> p{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    struct Case {
        int n;
        int members;
    };
    // The count is in lines, not points: 2 gives two lines through three points. 0 means all, 99
    // is cut to the three lines that four points allow, and a negative count gives none.
    for (const Case c : {Case{0, 3}, Case{2, 2}, Case{99, 3}, Case{-1, 0}}) {
        std::unique_ptr<CComposite> poly(CComposite::FromPolyline(p, c.n));
        EXPECT_EQ(poly->GetSize(), c.members) << c.n;
        ExpectChained(*poly);
    }
    std::unique_ptr<CComposite> one(CComposite::FromPoints({{0, 0, 0}}));
    EXPECT_TRUE(one->IsEmpty());

    // The rectangle runs counter-clockwise from (x0, y1) for x0 < x1, y0 < y1.
    std::unique_ptr<CComposite> rect(CComposite::FromRectangle(BoundingRect(1, 4, 2, 3)));
    EXPECT_EQ(Kinds(*rect), "LLLL");
    ExpectNear(rect->GetStartPoint(), {1, 3, 0}, 1e-9);
    ExpectNear(rect->GetEndPoint(), {1, 3, 0}, 1e-9);
    ExpectChained(*rect);
    // Width 3 times height 1, doubled by the helper. The sign matters: a clockwise rectangle would
    // give -6.
    EXPECT_NEAR(ShoelaceOfStarts(*rect), 2 * 3.0, 1e-12);

    // Joining two composites clones members and keeps null entries.
    CComposite a;
    a.Add(new CEdge({0, 0, 0}, {1, 0, 0}));
    a.Add(nullptr);
    CComposite b;
    b.Add(new CGeoVertex(CVertex(1, 0, 0)));
    CComposite joined(a, b);
    EXPECT_EQ(Kinds(joined), "L0V");
    // Different pointers show that the joined composite holds its own member, so a and b keep
    // theirs.
    EXPECT_NE(joined.GetAt(0), a.GetAt(0));
    ExpectNear(joined.GetEndPoint(), {1, 0, 0}, 1e-9);
}

TEST(CompositeCurve, EvaluationThroughTheCompositeParameter)
{
    auto c = StraightFour();
    EXPECT_EQ(c->GetEndParam(), 4.0);
    struct Case {
        double t;
        double x;
    };
    // 3.25 is a quarter into member 3. Values past the end parameter 4 stop at x = 4, even 1e300,
    // which no int index could hold. -0.5 still uses member 0 and extends its line backwards to x
    // = -0.5.
    for (const Case k : {Case{0.0, 0.0}, Case{1.5, 1.5}, Case{3.25, 3.25}, Case{4.0, 4.0}, Case{17.0, 4.0},
                         Case{1e300, 4.0}, Case{-0.5, -0.5}}) {
        EXPECT_NEAR(c->PointAt(k.t).x, k.x, 1e-12) << k.t;
        EXPECT_NEAR(c->DerivativeAt(k.t).x, 1.0, 1e-12) << k.t;
    }
    // No member below index 0; NaN never reaches an index.
    EXPECT_THROW(c->PointAt(-1.5), std::out_of_range);
    EXPECT_THROW(c->PointAt(std::numeric_limits<double>::quiet_NaN()), std::out_of_range);
    EXPECT_THROW(c->DerivativeAt(-1e300), std::out_of_range);
    CComposite empty;
    EXPECT_THROW(empty.PointAt(0.0), std::out_of_range);
    // A null member evaluates to the origin instead of crashing.
    c->InsertAt(1, nullptr);
    // The null entry now has index 1, so 1.5 falls on it.
    ExpectNear(c->PointAt(1.5), kOrigin, 1e-9);
}

TEST(CompositeCurve, TrimStartAndEnd)
{
    struct Case {
        double t;
        int members;
        double endX;
    };
    // A fraction up to 1e-6 keeps the member out; a larger one trims it.
    for (const Case k : {Case{2.0000001, 2, 2.0}, Case{2.5, 3, 2.5}, Case{0.0, 0, 0.0}, Case{4.0, 4, 4.0},
                         Case{9.0, 4, 4.0}, Case{-0.1, 4, 4.0}}) {
        auto c = StraightFour();
        c->TrimEnd(k.t);
        EXPECT_EQ(c->GetSize(), k.members) << k.t;
        if (k.members > 0) {
            EXPECT_NEAR(c->GetEndPoint().x, k.endX, 1e-12) << k.t;
        }
    }
    {
        auto c = StraightFour();
        c->TrimStart(1.5);
        EXPECT_EQ(c->GetSize(), 3);
        EXPECT_NEAR(c->GetStartPoint().x, 1.5, 1e-12);
        // Three members remain, so the end parameter is now 3. Trimming the start there, below 0
        // or at NaN is ignored, unlike TrimEnd(0.0), which removes everything.
        c->TrimStart(-1.0);
        c->TrimStart(3.0);
        c->TrimStart(std::numeric_limits<double>::quiet_NaN());
        EXPECT_EQ(c->GetSize(), 3);
    }
    {
        // Trimming a member down to nothing leaves a marker in its place.
        auto c = StraightFour();
        // About 1e-10 of the first line is left, too short for a line, so a marker keeps its index
        // and the size stays 4.
        c->TrimStart(0.9999999999);
        EXPECT_EQ(Kinds(*c), "VLLL");
        auto d = StraightFour();
        // The fraction 5e-7 is under the 1e-6 limit, so the fourth line is dropped without leaving
        // a marker.
        d->TrimEnd(3.0000005);
        EXPECT_EQ(d->GetSize(), 3);
    }
}

TEST(CompositeCurve, SearchesIgnoreZAndReportMisses)
{
    std::unique_ptr<CComposite> rect(CComposite::FromRectangle(0, 4, 0, 2));
    // A point above the curve finds the parameter of its projection in XY.
    EXPECT_NEAR(rect->ParamOfPoint({2, -0.1, 7}), 1.5, 1e-12);
    EXPECT_NEAR(rect->ParamOfPoint({4.2, 1, 0}), 2.5, 1e-12);
    CComposite markers;
    markers.Add(new CGeoVertex(CVertex(1, 1, 1)));
    // Markers have no parameter range to search, so even an exact hit reports the miss value -1.
    EXPECT_EQ(markers.ParamOfPoint({1, 1, 1}), -1.0);

    // The first side the ray meets ahead of its point wins.
    const Line3D ray(CVertex(1, 1, 0), CVektor(1, 0, 0));
    // The left side at 0.5 lies on the same line but behind the ray's point, so it does not count.
    EXPECT_NEAR(rect->RayIntersectParam(ray), 2.5, 1e-12);
    const Line3D away(CVertex(9, 1, 0), CVektor(1, 0, 0));
    EXPECT_EQ(rect->RayIntersectParam(away), -1.0);

    // Of the plane's two crossings the one nearer its point.
    double t = 0.0;
    // The plane x = 3 cuts the bottom at 1.75 and the top at 3.25, as the top runs from x = 4 back
    // to 0. The point's y of 1.9 is closer to the top at y = 2.
    EXPECT_TRUE(rect->FindNearestParameter(CPlane(CVertex(3, 1.9, 0), CVektor(1, 0, 0)), t));
    EXPECT_NEAR(t, 3.25, 1e-12);
    EXPECT_FALSE(rect->FindNearestParameter(CPlane(CVertex(9, 0, 0), CVektor(1, 0, 0)), t));
    // A miss overwrites the 3.25 found before, so callers cannot rely on t keeping its old value.
    EXPECT_EQ(t, -1.0);
}

TEST(CompositeCurve, PolylineJoinsTheMembersPolylines)
{
    std::unique_ptr<CComposite> c(CComposite::FromCorner({0, 0, 0}, {1, 0, 0}, {1, 1, 0}));
    c->InsertAt(1, new CGeoVertex(CVertex(1, 0, 0)));
    std::unique_ptr<CVertexArray> line(c->ToPolyline(2, 0.01, 1000.0));
    ASSERT_NE(line, nullptr);
    // Three points per line, joint repeated; the marker gives none.
    ASSERT_EQ(line->GetSize(), 6);
    ExpectNear(line->GetAt(0), {0, 0, 0}, 1e-9);
    ExpectNear(line->GetAt(5), {1, 1, 0}, 1e-9);
}

TEST(CompositeCurve, IntegralsSumOverMembers)
{
    std::unique_ptr<CComposite> rect(CComposite::FromRectangle(0, 4, 0, 2));
    double area = 0.0;
    double volume = 0.0;
    for (const CGeo* m : rect->GetMembers()) {
        area += m->AreaIntegral();
        volume += m->VolumeIntegral(0.0, 4.0);
    }
    // Only the size 4 * 2 is fixed here; the sign is left open by the absolute value.
    EXPECT_NEAR(std::fabs(rect->AreaIntegral()), 8.0, 1e-12);
    EXPECT_DOUBLE_EQ(rect->AreaIntegral(), area);
    EXPECT_DOUBLE_EQ(rect->VolumeIntegral(0.0, 4.0), volume);
}

TEST(CompositeCurve, RoundedPolyline)
{
    // Radius 0 everywhere: lines only.
    const std::vector<CVertex> open{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}};
    std::unique_ptr<CComposite> sharp(CComposite::FromRoundedPolyline(open, std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(Kinds(*sharp), "LLL");

    // Open: a left and a right corner, arcs turning the way of the corner.
    std::unique_ptr<CComposite> bent(CComposite::FromRoundedPolyline(open, std::vector<double>{0, 2, -2, 0}));
    EXPECT_EQ(Kinds(*bent), "LALAL");
    ExpectChained(*bent);
    EXPECT_NEAR(bent->GetAt(1)->GetRadius(), 2.0, 1e-9);
    EXPECT_NEAR(bent->GetAt(3)->GetRadius(), -2.0, 1e-9);
    ExpectNear(bent->GetStartPoint(), {0, 0, 0}, 1e-9);
    ExpectNear(bent->GetEndPoint(), {20, 10, 0}, 1e-9);

    // Closed: starts with a line from the closing corner's tangent point and
    // ends with that corner's arc back to it.
    const std::vector<CVertex> square{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}};
    // The repeated first point marks the outline as closed. At a right angle a radius of 1 uses up
    // 1 of each edge, so the loop starts at (1,0,0) and the arcs sit at the odd indices.
    std::unique_ptr<CComposite> loop(CComposite::FromRoundedPolyline(square, std::vector<double>(5, 1.0)));
    EXPECT_EQ(Kinds(*loop), "LALALALA");
    ExpectChained(*loop);
    ExpectNear(loop->GetStartPoint(), {1, 0, 0}, 1e-9);
    ExpectNear(loop->GetEndPoint(), {1, 0, 0}, 1e-9);
    for (int i = 1; i < 8; i += 2)
        EXPECT_NEAR(loop->GetAt(i)->GetRadius(), 1.0, 1e-9);

    // Radii larger than the edges allow are cut down: the arcs meet.
    std::unique_ptr<CComposite> tight(CComposite::FromRoundedPolyline(square, std::vector<double>(5, 9.0)));
    // No line survives, so each arc must end where the next begins, which the chain check
    // confirms.
    EXPECT_EQ(Kinds(*tight), "AAAA");
    ExpectChained(*tight);

    // Two points have no corner, so an empty radius list is enough.
    std::unique_ptr<CComposite> two(CComposite::FromRoundedPolyline(std::vector<CVertex>{{0, 0, 0}, {1, 0, 0}},
                                                                    std::vector<double>{}));
    EXPECT_EQ(Kinds(*two), "L");
}

TEST(CompositeCurve, DrawStyleReachesNestedMembers)
{
    CComposite outer;
    outer.Add(new CEdge({0, 0, 0}, {1, 0, 0}));
    auto* inner = CComposite::FromCorner({1, 0, 0}, {2, 0, 0}, {2, 1, 0});
    outer.Add(inner);
    outer.Add(nullptr);
    CDrawAttachment style;
    style.m_nLineType = 4;
    CopyDrawAttachmentRecursive(outer, style);
    // The composites themselves get the style as well as their members. The null entry at index 2
    // must be passed over by the recursion and is left out of this list, since the loop
    // dereferences each pointer.
    for (CGeo* g : std::vector<CGeo*>{&outer, outer.GetAt(0), outer.GetAt(1), inner->GetAt(0), inner->GetAt(1)}) {
        const auto* a = g->GetAttachment<CDrawAttachment>();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->m_nLineType, 4);
    }
}
