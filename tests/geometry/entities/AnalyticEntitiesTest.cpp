/*
 * Checks planes, conical surfaces, extrusion surfaces, conics and edges against values worked out
 * by hand. Each test builds its own entities, so no state passes between them and their order is
 * free. CreateByName goes through the runtime class registry and shows the state a default-built
 * entity starts in, while the other objects come from their constructors. Implicit puts a point
 * back into a conic's own coefficients, which tests whole polylines without knowing how their
 * points were spaced. Exact comparisons mark values that must be kept as stored; tolerances mark
 * computed ones.
 */
#include "geometry/core/CConic.h"
#include "geometry/core/CConical.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CExtrusionSurface.h"
#include "geometry/core/CGeoPlane.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CWireframeAttachment.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

template <class T>
std::unique_ptr<T> CreateByName(const char* name)
{
    std::unique_ptr<CObject> obj(CRuntimeClass::CreateObject(name));
    // A name that yields nothing or an object of another class makes the cast null. obj then still
    // owns whatever was created and deletes it, and the caller gets an empty pointer. Ownership is
    // given up only once the cast has succeeded.
    T* typed = dynamic_cast<T*>(obj.get());
    if (typed)
        obj.release();
    return std::unique_ptr<T>(typed);
}

// Value of the scaled implicit function at a point.
double Implicit(const CConic& c, const CVertex& p)
{
    // Zero on the curve. z takes no part, and because the coefficients are the scaled ones, the
    // 1e-12 tolerances used with this value refer to that scale.
    return c.A() * p.x * p.x + c.B() * p.x * p.y + c.C() * p.y * p.y + c.D() * p.x + c.E() * p.y + c.F();
}

}  // namespace

TEST(GeoPlaneTest, CreatedByNameAndMovedByItsPoint)
{
    auto plane = CreateByName<CGeoPlane>("CGeoPlane");
    ASSERT_TRUE(plane);
    EXPECT_EQ(plane->GetType(), GT_PLANE);
    EXPECT_TRUE(plane->IsPlane());
    EXPECT_TRUE(plane->IsGeoPlane());
    EXPECT_EQ(plane->point, kOrigin);
    EXPECT_EQ(plane->normal, kZeroVector);
    // The plane has a single point, so a value set as the end point is read back as the start
    // point.
    plane->SetEndPoint(CVertex(1, 2, 3));
    EXPECT_EQ(plane->GetStartPoint(), CVertex(1, 2, 3));
    EXPECT_EQ(plane->ToNurbsCurve(), nullptr);
    EXPECT_TRUE(plane->GetBoundingBox().IsEmpty());
}

TEST(GeoPlaneTest, TransformTurnsTheNormalWithoutTheTranslation)
{
    CGeoPlane plane(CVertex(1, 0, 0), kAxisZ);
    plane.AddAttachment(new CWireframeAttachment());
    CTransform t;
    t.Translate(CVektor(0, 0, 5));
    t.RotateAboutAxis(kAxisX, M_PI / 2);
    t.Scale(2, 2, 2);
    plane.Transform(t);
    // The call made last acts on the point first: (1, 0, 0) is scaled to (2, 0, 0), left there by
    // the turn about x, then moved to (2, 0, 5). With the translation acting first, the 5 would
    // have been turned and doubled too.
    ExpectNear(plane.point, CVertex(2, 0, 5), 1e-9);
    // Scaled with the 3x3 part and not normalised again.
    ExpectNear(plane.normal, CVertex(0, -2, 0), 1e-9);
    // The wireframe attachment added before Transform is gone after it.
    EXPECT_EQ(plane.GetAttachment<CWireframeAttachment>(), nullptr);

    std::unique_ptr<CGeo> copy(plane.Clone());
    auto* p = dynamic_cast<CGeoPlane*>(copy.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->point, plane.point);
    EXPECT_EQ(p->normal, plane.normal);
}

TEST(ConicalTest, ConstructionNormalisesAxisAndReference)
{
    auto byName = CreateByName<CConical>("CConical");
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->GetType(), GT_GEO);
    EXPECT_EQ(byName->GetRadius(), 1.0);
    EXPECT_EQ(byName->axis, kAxisZ);
    // A conical surface has no copy, so callers of Clone have to expect null.
    EXPECT_EQ(byName->Clone(), nullptr);

    const CConical c(CVertex(1, 2, 3), CVektor(0, 0, 2), 4.0, 0.25, CVektor(0, 0, 0));
    EXPECT_EQ(c.axis, CVertex(0, 0, 1));
    // A zero reference vector can't be normalised and is replaced by the x direction. Its z is
    // negative zero, which compares equal to 0, so only the signbit check below can tell the two
    // apart.
    EXPECT_EQ(c.refDirection, CVertex(1, 0, 0));
    EXPECT_TRUE(std::signbit(c.refDirection.z));
    EXPECT_EQ(c.radius, 4.0);
    EXPECT_EQ(c.semiAngle, 0.25);

    // Not made perpendicular to the axis, only normalised.
    const CConical d(kOrigin, kAxisZ, 1.0, 0.0, CVektor(3, 0, 4));
    // (3, 0, 4) has length 5, giving (0.6, 0, 0.8). The part along the axis, 0.8, stays in.
    ExpectNear(d.refDirection, CVertex(0.6, 0, 0.8), 1e-9);
}

TEST(ConicalTest, RigidTransformKeepsRadiusAndAngleScalingChangesThem)
{
    CConical c(CVertex(1, 0, 0), kAxisZ, 3.0, 0.3, kAxisX);
    CTransform rot;
    rot.RotateAboutAxis(CVektor(1, 2, 3), 1.1);
    rot.Translate(CVektor(4, 5, 6));
    c.Transform(rot);
    // Compared exactly: a rigid motion must leave both numbers untouched, without even the
    // rounding that recomputing them would bring.
    EXPECT_EQ(c.radius, 3.0);
    EXPECT_EQ(c.semiAngle, 0.3);
    CVertex o(1, 0, 0);
    // TransformPoint changes its argument in place, so o becomes the expected origin.
    TransformPoint(o, rot);
    ExpectNear(c.origin, o, 1e-9);
    EXPECT_NEAR(c.axis.Length(), 1.0, 1e-12);

    CTransform twice;
    twice.Scale(2, 2, 2);
    c.Transform(twice);
    EXPECT_NEAR(c.radius, 6.0, 1e-12);
    EXPECT_NEAR(c.semiAngle, 0.3, 1e-12);

    // Stretching y alone opens the cone: tan grows by the factor.
    CConical s(kOrigin, kAxisZ, 1.0, 0.3, kAxisX);
    CTransform stretch;
    stretch.Scale(1, 3, 1);
    s.Transform(stretch);
    // tan(0.3) is about 0.309; three times that is 0.928, an angle of about 0.748. The radius
    // stays 1 because the factor along the reference direction x is 1.
    EXPECT_NEAR(s.semiAngle, std::atan(3 * std::tan(0.3)), 1e-12);
    EXPECT_EQ(s.radius, 1.0);
}

TEST(ExtrusionSurfaceTest, OwnsACloneOfItsProfile)
{
    auto byName = CreateByName<CExtrusionSurface>("CExtrusionSurface");
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->profile, nullptr);
    EXPECT_EQ(byName->direction, kZeroVector);
    byName->Transform(CTransform());  // no profile: nothing to do

    const CEdge edge(CVertex(0, 0, 0), CVertex(1, 0, 0));
    CExtrusionSurface ext(&edge, CVektor(0, 0, 5));
    ASSERT_NE(ext.profile, nullptr);
    EXPECT_NE(ext.profile, &edge);
    EXPECT_EQ(ext.direction, CVertex(0, 0, 5));  // as given
    EXPECT_EQ(ext.Clone(), nullptr);

    CTransform t;
    t.Translate(CVektor(1, 1, 1));
    t.Scale(2, 2, 2);
    ext.Transform(t);
    // The profile's end (1, 0, 0) is doubled and then shifted by 1 to (3, 1, 1). The edge passed
    // in keeps its end, since the surface moved only its clone.
    EXPECT_EQ(ext.profile->GetEndPoint(), CVertex(3, 1, 1));
    EXPECT_EQ(edge.end, CVertex(1, 0, 0));
    // The constructor keeps the length 5 of the direction, but Transform leaves a unit vector.
    ExpectNear(ext.direction, CVertex(0, 0, 1), 1e-9);

    const CGeo noCopy;
    CExtrusionSurface none(&noCopy, kAxisX);
    // A plain CGeo has no clone, so the profile stays null. Code that uses a profile must allow
    // for that even when one was passed in.
    EXPECT_EQ(none.profile, nullptr);
}

TEST(ConicTest, ConstructionScalesAndClassifies)
{
    auto byName = CreateByName<CConic>("CConic");
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->GetType(), GT_CONIC);
    EXPECT_TRUE(byName->IsConic());
    EXPECT_TRUE(byName->IsCurve());
    EXPECT_EQ(byName->kind, 0);
    EXPECT_EQ(byName->PointAt(1.0), kOrigin);

    const CConic e({1, 0, 4, 0, 0, -4}, CVertex(2, 0, 0), CVertex(0, 1, 0));
    EXPECT_EQ(e.kind, CConic::kEllipse);
    // All six coefficients are divided by 4, which leaves the curve itself unchanged.
    const std::array<double, 6> scaled{0.25, 0, 1, 0, 0, -1};
    EXPECT_EQ(e.coefficients, scaled);
    ExpectNear(e.PointAt(0), CVertex(2, 0, 0), 1e-15);
    ExpectNear(e.PointAt(M_PI / 2), CVertex(0, 1, 0), 1e-15);
    ExpectNear(e.DerivativeAt(0), CVertex(0, 1, 0), 1e-15);

    // The kinds follow the sign of B^2 - 4AC: 0 for the first row, 4 for the hyperbola, 1 - 16 =
    // -15 for the tilted ellipse and 4 - 4 = 0 for the fourth. That fourth row is really the pair
    // of lines x + y = 1 and x + y = -1, yet it counts as a parabola.
    struct Case {
        std::array<double, 6> c;
        int kind;
    } cases[] = {
        {{0, 0, 1, -1, 0, 0}, CConic::kParabola},
        {{1, 0, -1, 0, 0, -1}, CConic::kHyperbola},
        {{2, 1, 2, 0, 0, -3}, CConic::kEllipse},
        {{1, 2, 1, 0, 0, -1}, CConic::kParabola},
        {{0, 0, 0, 0, 0, 0}, CConic::kNone},
    };
    for (const Case& c : cases) {
        const CConic k(c.c, kOrigin, kOrigin);
        EXPECT_EQ(k.kind, c.kind);
        // Only an ellipse is evaluated by angle here. The other kinds answer the origin and a zero
        // vector, which a caller can't tell from a real point at the origin without looking at
        // kind.
        if (c.kind != CConic::kEllipse) {
            EXPECT_EQ(k.PointAt(0.3), kOrigin);
            EXPECT_EQ(k.DerivativeAt(0.3), kZeroVector);
        }
        // Matters for the all-zero row, where dividing by a largest coefficient of 0 would give
        // NaN.
        for (double v : k.coefficients)
            EXPECT_FALSE(std::isnan(v));
    }

    // End points read from files are cleaned.
    const CConic snapped({1, 0, 1, 0, 0, -1}, CVertex(1.0 + 1e-13, -1e-14, 0), CVertex(0, 1, 0));
    EXPECT_EQ(snapped.start, CVertex(1, 0, 0));
}

TEST(ConicTest, TangentsAgainstClosedForms)
{
    // Ellipse x^2/4 + y^2 = 1: at angle t the tangent is along
    // (-2 sin t, cos t).
    const CConic e({1, 0, 4, 0, 0, -4}, CVertex(2, 0, 0), CVertex(0, 1, 0));
    ExpectNear(e.TangentAt(2, 0), CVertex(0, 1, 0), 1e-15);
    for (double t : {0.3, 1.2, 2.5, 4.0}) {
        const CVertex p = e.PointAt(t);
        ExpectNear(e.TangentAt(p.x, p.y), Normalized(CVektor(-2 * std::sin(t), std::cos(t), 0)), 1e-12);
    }
    // Both end tangents point counter-clockwise, the way the arc runs from (2, 0) to (0, 1).
    ExpectNear(e.GetStartTangent(), CVertex(0, 1, 0), 1e-15);
    ExpectNear(e.GetEndTangent(), CVertex(-1, 0, 0), 1e-15);

    // Parabola y^2 = x at (1, 1): slope dy/dx = 1 / (2y), tangent (2, 1)/sqrt5
    // up to orientation.
    const CConic p({0, 0, 1, -1, 0, 0}, kOrigin, CVertex(1, 1, 0));
    const CVektor tp = p.TangentAt(1, 1);
    // The absolute value accepts either orientation; a dot product of 1 or -1 between unit vectors
    // means they are parallel.
    EXPECT_NEAR(std::fabs(Dot(tp, Normalized(CVektor(2, 1, 0)))), 1.0, 1e-12);
    EXPECT_NEAR(tp.Length(), 1.0, 1e-12);

    // Where the gradient vanishes (the centre), end - start.
    const CConic c({1, 0, 1, 0, 0, -1}, CVertex(1, 0, 0), CVertex(0, 2, 0));
    // (0, 2, 0) - (1, 0, 0), not normalised, so this fallback is the one tangent here whose length
    // isn't 1.
    EXPECT_EQ(c.TangentAt(0, 0), CVertex(-1, 2, 0));
}

TEST(ConicTest, RayIntersectionsAgainstClosedForms)
{
    const CConic e({1, 0, 4, 0, 0, -4}, CVertex(2, 0, 0), CVertex(0, 1, 0));
    // From inside: roots -2 and 2, not both non-negative, so the larger.
    ExpectNear(e.RayIntersection(Line3D(kOrigin, kAxisX)), CVertex(2, 0, 0), 1e-12);
    // From outside, both ahead: the nearer crossing.
    ExpectNear(e.RayIntersection(Line3D(CVertex(-5, 0, 0), kAxisX)), CVertex(-2, 0, 0), 1e-12);
    // Oblique from the centre: x = 2 cos t, y = sin t on the ray direction.
    const CVektor d = Normalized(CVektor(1, 1, 0));
    // Setting y = x in x^2/4 + y^2 = 1 gives 5x^2/4 = 1, so x = 2/sqrt(5), about 0.894.
    const double r = 2.0 / std::sqrt(5.0);  // x = y = r on the ellipse
    // The conic is met in x and y alone; the height 3 of the ray's start is carried into the
    // result.
    ExpectNear(e.RayIntersection(Line3D(CVertex(0, 0, 3), d)), CVertex(r, r, 3), 1e-12);
    // A direction of length 7 gives the same crossing as a unit one would.
    ExpectNear(e.IntersectRay(kOrigin, CVektor(0, 7, 0)), CVertex(0, 1, 0), 1e-12);

    // Hyperbola x^2 - y^2 = 1 along +x from the origin: x = 1.
    const CConic h({1, 0, -1, 0, 0, -1}, CVertex(1, 0, 0), CVertex(2, std::sqrt(3.0), 0));
    ExpectNear(h.RayIntersection(Line3D(kOrigin, kAxisX)), CVertex(1, 0, 0), 1e-12);
    // Parabola y^2 = x along +x from (-1, 2): meets at x = 4.
    const CConic p({0, 0, 1, -1, 0, 0}, kOrigin, CVertex(1, 1, 0));
    // Along this ray the squared term vanishes: 4 - (-1 + t) = 0 gives t = 5 and x = 4. A solver
    // that always divided by the quadratic coefficient would divide by zero here.
    ExpectNear(p.RayIntersection(Line3D(CVertex(-1, 2, 0), kAxisX)), CVertex(4, 2, 0), 1e-12);
}

TEST(ConicTest, PolylinesFollowTheArc)
{
    // Equal end points stand for the full turn, not for an arc of no length. The 122 points are
    // 120 interior ones and the two ends, four times the 30 interior points of the quarter below.
    const CConic closed({1, 0, 4, 0, 0, -4}, CVertex(2, 0, 0), CVertex(2, 0, 0));
    std::unique_ptr<CVertexArray> pl(closed.ToPolyline(-1, 0.01, 1000));
    ASSERT_TRUE(pl);
    EXPECT_EQ(pl->GetSize(), 122);
    for (const CVertex& q : pl->Points())
        EXPECT_NEAR(Implicit(closed, q), 0.0, 1e-12);

    // Quarter arc counter-clockwise from (2, 0) to (0, 1): 30 interior
    // points, all in the first quadrant and on the ellipse.
    const CConic quarter({1, 0, 4, 0, 0, -4}, CVertex(2, 0, 0), CVertex(0, 1, 0));
    std::unique_ptr<CVertexArray> q(quarter.ToPolyline(0, 0.01, 1000));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->GetSize(), 32);
    EXPECT_EQ(q->First(), quarter.start);
    EXPECT_EQ(q->Last(), quarter.end);
    for (const CVertex& v : q->Points()) {
        EXPECT_NEAR(Implicit(quarter, v), 0.0, 1e-12);
        // The slack is needed because the cosine of a rounded pi/2 is not exactly zero.
        EXPECT_GE(v.x, -1e-12);
        EXPECT_GE(v.y, -1e-12);
    }
    // More points when asked for.
    std::unique_ptr<CVertexArray> many(quarter.ToPolyline(50, 0.01, 1000));
    // The 50 asked for exceeds the 30 the arc would get anyway, and counts interior points: the
    // two ends come on top.
    EXPECT_EQ(many->GetSize(), 52);

    // Clockwise order of the same end points sweeps the other three quarters.
    const CConic rest({1, 0, 4, 0, 0, -4}, CVertex(0, 1, 0), CVertex(2, 0, 0));
    EXPECT_NEAR(rest.SweptAngle(), 1.5 * M_PI, 1e-12);

    // Off-centre axis-parallel ellipse (x - 3)^2 + 4 (y + 1)^2 = 4.
    const CConic shifted({1, 0, 4, -6, 8, 9}, CVertex(5, -1, 0), CVertex(3, 0, 0));
    // Seen from the centre (3, -1), the ends lie at (2, 0) and (0, 1), a quarter turn. Angles
    // taken about the origin would give another sweep.
    EXPECT_NEAR(shifted.SweptAngle(), M_PI / 2, 1e-12);
    std::unique_ptr<CVertexArray> s(shifted.ToPolyline(0, 0.01, 1000));
    for (const CVertex& v : s->Points())
        EXPECT_NEAR(Implicit(shifted, v), 0.0, 1e-12);

    const CConic none;
    std::unique_ptr<CVertexArray> z(none.ToPolyline(-1, 0.01, 1000));
    ASSERT_TRUE(z);
    // A conic without coefficients still returns a list as long as that of a full turn, so neither
    // a non-null result nor its size proves there is a curve.
    EXPECT_EQ(z->GetSize(), 122);
}

TEST(ConicTest, CloneKeepsAllDataAndTransformChangesNothing)
{
    CConic e({1, 0, 4, 0, 0, -4}, CVertex(2, 0, 0), CVertex(0, 1, 0));
    e.SetColor(0x123456u);
    std::unique_ptr<CGeo> c(e.Clone());
    auto* copy = dynamic_cast<CConic*>(c.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->kind, e.kind);
    EXPECT_EQ(copy->coefficients, e.coefficients);
    EXPECT_EQ(copy->start, e.start);
    EXPECT_EQ(copy->end, e.end);
    EXPECT_EQ(copy->GetColor(), 0x123456u);

    CTransform t;
    t.Translate(CVektor(1, 2, 3));
    e.Transform(t);
    EXPECT_EQ(e.start, CVertex(2, 0, 0));
    // The clone was taken before the Transform call and so serves as the record of the old
    // coefficients.
    EXPECT_EQ(e.coefficients, copy->coefficients);
    const std::unique_ptr<CGeo> nurbs(e.ToNurbs());
    ASSERT_NE(nurbs, nullptr);
    // An elliptic arc has no exact polynomial form, so the curve needs weights.
    EXPECT_TRUE(nurbs->IsRationalNurbsCurve());
}

TEST(EdgeTest, PolylineOfEvenlySpacedPoints)
{
    const CEdge e(CVertex(0, 0, 0), CVertex(5, 0, 0));
    std::unique_ptr<CVertexArray> a(e.ToPolyline(1, 0.01, 2));
    ASSERT_TRUE(a);
    // Length 5 with at most 2 per step needs 3 steps, more than the 1 asked for, and so 4 points.
    ASSERT_EQ(a->GetSize(), 4);
    ExpectNear((*a)[1], CVertex(5.0 / 3, 0, 0), 1e-9);
    EXPECT_EQ(a->Last(), e.end);

    std::unique_ptr<CVertexArray> b(e.ToPolyline(0, 0.01, 1000));
    EXPECT_EQ(b->GetSize(), 2);
    std::unique_ptr<CVertexArray> c(e.ToPolyline(4, 0.01, 5000));
    // For an edge the count asked for is steps, so 4 gives 5 points; for a conic it is interior
    // points, where 50 gave 52.
    EXPECT_EQ(c->GetSize(), 5);

    const CEdge d(CVertex(1, 1, 1), CVertex(1, 1, 1));
    std::unique_ptr<CVertexArray> dd(d.ToPolyline(3, 0.01, 1000));
    // With no length to divide, the 3 steps asked for still apply and all 4 points coincide.
    ASSERT_EQ(dd->GetSize(), 4);
    for (const CVertex& p : dd->Points())
        EXPECT_EQ(p, CVertex(1, 1, 1));

    // A vanishing or negative max length asks for no step count of its own,
    // a tiny one for a bounded number of points.
    std::unique_ptr<CVertexArray> z(e.ToPolyline(2, 0.01, 0.0));
    EXPECT_EQ(z->GetSize(), 3);
    std::unique_ptr<CVertexArray> neg(e.ToPolyline(2, 0.01, -1.0));
    EXPECT_EQ(neg->GetSize(), 3);
    std::unique_ptr<CVertexArray> tiny(e.ToPolyline(1, 0.01, 1e-300));
    // 5 / 1e-300 is far beyond any int, so the step count has to be limited before it is
    // converted. The limit allows 1048576 steps and one more point.
    EXPECT_LE(tiny->GetSize(), (1 << 20) + 1);
}
