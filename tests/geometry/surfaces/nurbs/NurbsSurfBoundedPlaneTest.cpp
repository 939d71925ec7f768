/*
 * Builds NURBS surfaces from a plane and the outer loops of a face, then maps the resulting
 * parameter-space trim loop back through PointAt to compare it with the model-space rectangle that
 * went in.
 */
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/FaceLoops.h"
#include "geometry/core/Line3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

void AddOuterPolygon(FaceLoops& loops, const std::vector<CVertex>& p)
{
    for (std::size_t i = 0; i < p.size(); ++i) {
        // The modulo closes the polygon: with four corners, i = 3 joins p[3] to p[0], so callers
        // must not repeat the first point.
        std::unique_ptr<CCseg> edge(CCseg::FromLine(p[i], p[(i + 1) % p.size()]));
        loops.AddOuterLoopCurve(edge.get());
    }
    loops.curveSpace = CURVES_IN_MODEL;
    loops.trimState = 8;
}

} // namespace

// A planar face of a tilted plane: the surface covers the face, lies in the
// plane and its trim loop runs along the face's edges.
TEST(NurbsSurfBoundedPlane, CoversAndTrimsTheFaceInItsPlane)
{
    const CVertex o(5, -3, 2);
    const CVektor n = Normalized(CVektor(0, 1, 1));
    const CVektor a(1, 0, 0);
    // Since a is a unit vector perpendicular to n, b is one too, here (0, 0.707, -0.707), and all
    // corners lie in the plane.
    const CVektor b = Cross(n, a);
    const std::vector<CVertex> corners = {o, o + 40.0 * a, o + 40.0 * a + 10.0 * b, o + 10.0 * b};
    FaceLoops loops;
    AddOuterPolygon(loops, corners);

    CNurbsSurf plane(CPlane{o, n}, loops);
    EXPECT_EQ(plane.orderU, 2);
    EXPECT_EQ(plane.orderV, 2);
    EXPECT_FALSE(plane.rational);
    ASSERT_TRUE(plane.trimLoops);
    ASSERT_GE(plane.trimLoops->GetSize(), 1);

    for (const CVertex& uv : (*plane.trimLoops)[0]) {
        const CVertex p = plane.PointAt(uv.x, uv.y);
        EXPECT_NEAR(Dot(p - o, n), 0.0, 1e-9);            // in the plane
        // With a and b orthonormal, s and t are lengths along the 40 by 10 sides.
        const double s = Dot(p - o, a), t = Dot(p - o, b); // on the face's border
        EXPECT_TRUE(s > -1e-6 && s < 40 + 1e-6 && t > -1e-6 && t < 10 + 1e-6) << s << " " << t;
    }
}

TEST(NurbsSurfBoundedPlane, NoOuterLoopLeavesTheUnitPatch)
{
    FaceLoops none;
    CNurbsSurf plane(CPlane{CVertex(0, 0, 0), CVektor(0, 0, 1)}, none);
    // Accepts a null trimLoops as well as an empty one.
    EXPECT_FALSE(plane.trimLoops && plane.trimLoops->GetSize() > 0);
    EXPECT_NEAR(Distance(plane.PointAt(0, 0), CVertex(0, 0, 0)), 0.0, 1e-12);
}
