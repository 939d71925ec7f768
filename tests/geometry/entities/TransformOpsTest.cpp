#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoPlane.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/core/CWireframeAttachment.h"
#include "geometry/curves/CCseg.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Counts the Transform calls that reach an entity.
class CountingEdge : public CEdge {
public:
    using CEdge::CEdge;
    void Transform(const CTransform& t) override
    {
        ++calls;
        last = t;
        CEdge::Transform(t);
    }
    int calls = 0;
    CTransform last;
};

using Factory = std::function<CGeo*()>;

std::vector<Factory> SampleEntities()
{
    return {
        [] { return new CGeoVertex(1.5, -2, 0.25); },
        [] { return new CEdge(CVertex(1, 2, 3), CVertex(-4, 0.5, 2)); },
        [] { return new CGeoPlane(CVertex(3, -1, 2), kAxisZ); },
        []() -> CGeo* {
            return CCseg::FromPointsAndOrders({CVertex(0, 0, 0), CVertex(1, 2, 0), CVertex(3, 2, 1), CVertex(4, 0, 0)},
                                              COrder(1, 3));
        },
        []() -> CGeo* {
            auto* g = new CGroupArray("g");
            g->Add(new CEdge(CVertex(1, 1, 1), CVertex(2, 3, 4)));
            return g;
        },
    };
}

std::vector<CVertex> Samples(const CGeo& g)
{
    std::vector<CVertex> pts;
    if (g.IsCurve() || g.IsVertex())
        for (double t : {0.0, 0.3, 0.5, 1.0})
            pts.push_back(g.PointAt(t));
    pts.push_back(g.GetStartPoint());
    pts.push_back(g.GetEndPoint());
    return pts;
}

// Applies the operation to every sample entity and compares its points with
// the reference transform applied to the points taken before.
void CheckAgainstPoints(const std::function<void(CGeo&)>& op, const CTransform& reference)
{
    for (const Factory& make : SampleEntities()) {
        std::unique_ptr<CGeo> g(make());
        std::vector<CVertex> before = Samples(*g);
        op(*g);
        std::vector<CVertex> after = Samples(*g);
        for (std::size_t i = 0; i < before.size(); ++i) {
            TransformPoint(before[i], reference);
            ExpectNear(after[i], before[i], 1e-9);
        }
    }
}

}  // namespace

TEST(GeoTransformOpsTest, EveryKindMovesLikeItsSamplePoints)
{
    CTransform scale;
    scale.Scale(2, -1, 0.5);
    CheckAgainstPoints([](CGeo& g) { g.Scale(CVertex(2, -1, 0.5)); }, scale);

    CTransform move;
    move.Translate(CVektor(1, 2, 3));
    CheckAgainstPoints([](CGeo& g) { g.Translate(CVektor(1, 2, 3)); }, move);

    CTransform turn;
    turn.RotateAboutAxis(CVektor(1, 1, 0), 0.7);
    CheckAgainstPoints([](CGeo& g) { g.Rotate(CVektor(1, 1, 0), 0.7); }, turn);

    CTransform turnY;
    turnY.RotateAboutAxis(kAxisY, -1.2);
    CheckAgainstPoints([](CGeo& g) { g.RotateAboutYAxis(-1.2); }, turnY);
}

TEST(GeoTransformOpsTest, MirrorAtPlanes)
{
    // y -> -y, as the product geometry is mirrored.
    CGeoVertex v(1, 2, 3);
    v.Mirror(CPlane(kOrigin, kAxisY));
    ExpectNear(v.GetPoint(), CVertex(1, -2, 3), 1e-9);

    // An oblique plane off the origin: the mirror image of a point is the
    // point reflected through its foot on the plane.
    const CPlane plane(CVertex(1, 1, 1), Normalized(CVektor(1, 2, 2)));
    CEdge e(CVertex(3, -1, 2), CVertex(0, 0, 0));
    const CEdge original(e);
    e.Mirror(plane);
    for (const auto& [p, q] : {std::pair{original.start, e.start}, std::pair{original.end, e.end}}) {
        const double d = Dot(p - plane.point, plane.normal);
        ExpectNear(q, p - 2.0 * d * plane.normal, 1e-9);
    }
    // Mirroring twice gives the original back.
    e.Mirror(plane);
    ExpectNear(e.start, original.start, 1e-9);
    ExpectNear(e.end, original.end, 1e-9);
}

TEST(GeoTransformOpsTest, ProjectionOntoPlanes)
{
    const CPlane plane(CVertex(0, 0, 2), kAxisZ);
    CEdge e(CVertex(1, 2, 7), CVertex(-3, 4, -5));
    e.ProjectOntoPlane(plane);
    EXPECT_EQ(e.start, CVertex(1, 2, 2));
    EXPECT_EQ(e.end, CVertex(-3, 4, 2));

    // Oblique plane: every point lands on the plane along its normal.
    const CPlane oblique(CVertex(1, -1, 3), Normalized(CVektor(2, -1, 2)));
    CGeoVertex v(4, 5, 6);
    v.ProjectOntoPlane(oblique);
    EXPECT_NEAR(Dot(v.GetPoint() - oblique.point, oblique.normal), 0.0, 1e-12);
    EXPECT_NEAR(Cross(v.GetPoint() - CVertex(4, 5, 6), oblique.normal).Length(), 0.0, 1e-12);

    // A zero normal leaves only the (zero) translation: nothing moves.
    CGeoVertex w(4, 5, 6);
    w.ProjectOntoPlane(CPlane(CVertex(1, 2, 3), kZeroVector));
    EXPECT_EQ(w.GetPoint(), CVertex(4, 5, 6));
}

TEST(GeoTransformOpsTest, LocalFrameRowsAreNormalised)
{
    CGeoVertex v(1, 2, 3);
    // Rows y, z, x (scaled): the point's coordinates in that frame.
    v.ToLocalFrame(CVektor(0, 5, 0), CVektor(0, 0, 2), CVektor(3, 0, 0));
    ExpectNear(v.GetPoint(), CVertex(2, 3, 1), 1e-9);
}

TEST(GeoTransformOpsTest, SkippedAndUnskippedCalls)
{
    CountingEdge e(CVertex(0, 0, 0), CVertex(1, 0, 0));
    e.AddAttachment(new CWireframeAttachment());

    e.Translate(CVektor(1e-13, 0, 0));
    e.Rotate(kAxisZ, 1e-13);
    e.RotateAboutYAxis(-1e-13);
    EXPECT_EQ(e.calls, 0);
    EXPECT_NE(e.GetAttachment<CWireframeAttachment>(), nullptr);

    // Scaling by one still reaches Transform, which drops the wireframe.
    e.Scale(CVertex(1, 1, 1));
    EXPECT_EQ(e.calls, 1);
    EXPECT_TRUE(e.last.IsIdentity());
    EXPECT_EQ(e.GetAttachment<CWireframeAttachment>(), nullptr);

    e.Mirror(CPlane(kOrigin, kZeroVector));
    e.ProjectOntoPlane(CPlane(kOrigin, kAxisZ));
    e.ToLocalFrame(kAxisX, kAxisY, kAxisZ);
    EXPECT_EQ(e.calls, 4);
}

namespace {

// A curve whose polyline set is two fixed rows.
class TwoRows : public CGeo {
public:
    CVertexMatrix* ToPolylineSet(int, double, double) const override
    {
        auto* m = new CVertexMatrix();
        m->Add(CVertexArray{CVertex(1, 0, 0), CVertex(3, 5, 0)});
        m->Add(CVertexArray{CVertex(-2, 1, 7)});
        return m;
    }
};

}  // namespace

TEST(GeoTransformOpsTest, ExtentAlongDirection)
{
    const TwoRows g;
    const auto seg = g.ExtentAlongDirection(CVektor(2, 0, 0), 0.5);
    ExpectNear(seg[0], CVertex(-2.5, 0, 0), 1e-9);
    ExpectNear(seg[1], CVertex(3.5, 0, 0), 1e-9);

    // No polylines: the empty point set's answer.
    const CGeo none;
    const auto empty = none.ExtentAlongDirection(kAxisX, 1.0);
    EXPECT_EQ(empty[0].x, DBL_MAX - 1.0);
    EXPECT_EQ(empty[1].x, -DBL_MAX + 1.0);
}
