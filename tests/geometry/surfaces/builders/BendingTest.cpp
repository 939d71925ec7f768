/*
 * Checks that bending a surface, a chain or mesh corners about an axis puts points where
 * WrapOntoCylinder puts the flat ones. Bend and BendMeshCorners work in place, so a test that
 * needs the flat shape keeps a copy from before the call. The surface tests then read both copies
 * at equal parameters and take the wrapped flat point as the target. Piece counts and degrees are
 * checked beside the distances, because a polynomial piece can only approximate a circular arc and
 * stays close only over a small angle.
 */
#include "geometry/surfaces/Bending.h"

#include "geometry/core/CKnots.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/CCseg.h"
#include "geometry/core/SmallNumerics.h"
#include "geometry/surfaces/CBezSurf.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {


CKnots Breakpoints(std::vector<double> values)
{
    // Each value gets a count of 1. A row of n patches needs n + 1 values, so {0, 1} belongs to a
    // single patch.
    return CKnots(values, std::vector<int>(values.size(), 1), 0);
}

// One bilinear patch: u from p00 to p10, v from p00 to p01.
CBezSurf Bilinear(const CVertex& p00, const CVertex& p10, const CVertex& p01, const CVertex& p11)
{
    CMatrix2D<CPatch> net(1, 1);
    net(0, 0) = CPatch(p00, p10, p01, p11);
    return CBezSurf(net, Breakpoints({0, 1}), Breakpoints({0, 1}), "flat");
}

CVertex Wrapped(CVertex p, double r, AxisCode a, AxisCode b)
{
    // The wrap changes its argument in place; p is a by-value copy, so the caller's point stays
    // flat.
    WrapOntoCylinder(p, r, a, b);
    return p;
}

double RadiusAboutX(const CVertex& p)
{
    return std::hypot(p.y, p.z);
}

// Largest distance between the bent surface and the wrapped unbent one
// over a grid of parameters.
double LargestDeviation(const CBezSurf& bent, const CBezSurf& unbent, double r)
{
    double worst = 0.0;
    for (int a = 0; a <= 20; ++a)
        for (int b = 0; b <= 20; ++b) {
            // Both surfaces are read at the same (u, v), so the result also grows when the bend
            // shifts the parametrisation, not only when the shape is off. The 21 x 21 samples
            // include the borders.
            const double u = a / 20.0, v = b / 20.0;
            worst = std::max(worst, Distance(bent.PointAt(u, v), Wrapped(unbent.PointAt(u, v), r, 1, 2)));
        }
    return worst;
}

}  // namespace

TEST(Bending, FlatPatchIsCutIntoTwentyDegreePiecesAndFollowsTheCylinder)
{
    // On the plane z = 100 with r = 100: 100 along y spans about 57 degrees.
    const CBezSurf unbent = Bilinear(CVertex(0, 0, 100), CVertex(10, 0, 100), CVertex(0, 100, 100),
                                     CVertex(10, 100, 100));
    CBezSurf s = unbent;
    s.Bend(100.0, 1, 2);
    EXPECT_EQ(s.nu, 1);
    // 100 / 100 = 1 radian, about 57.3 degrees, needs at least three pieces of 20 degrees. The
    // expected 4 fits repeated halving: 28.6, then 14.3 degrees.
    EXPECT_EQ(s.nv, 4);
    for (int j = 0; j < s.nv; ++j) {
        const CPatch& p = s.Patch(0, j);
        EXPECT_EQ(p.DegreeU(), 1);  // nothing varies along y across u
        EXPECT_EQ(p.DegreeV(), 3);
        // Index 3 is the last control point of a cubic. Corner control points lie on the patch
        // itself, so they must meet the cylinder to rounding, while the inside may miss it by up
        // to 1e-3.
        for (const CVertex& corner : {p.Point(0, 0), p.Point(1, 0), p.Point(0, 3), p.Point(1, 3)})
            EXPECT_NEAR(RadiusAboutX(corner), 100.0, 1e-9);
    }
    EXPECT_NEAR(Distance(s.PointAt(1.0, 1.0), Wrapped(CVertex(10, 100, 100), 100.0, 1, 2)), 0.0, 1e-9);
    EXPECT_LT(LargestDeviation(s, unbent, 100.0), 1e-3);
}

TEST(Bending, PatchConstantAlongBendDirectionIsOnlyRotated)
{
    // y is 30 at all four corners, so every point turns by the same 0.3 radians. A rotation keeps
    // the patch bilinear, hence one piece, degree 1 and a tolerance at rounding level.
    const CBezSurf unbent = Bilinear(CVertex(0, 30, 50), CVertex(10, 30, 50), CVertex(0, 30, 80),
                                     CVertex(10, 30, 80));
    CBezSurf s = unbent;
    s.Bend(100.0, 1, 2);
    ASSERT_EQ(s.nu * s.nv, 1);
    EXPECT_EQ(s.Patch(0, 0).DegreeU(), 1);
    EXPECT_EQ(s.Patch(0, 0).DegreeV(), 1);
    EXPECT_LT(LargestDeviation(s, unbent, 100.0), 1e-9);
}

TEST(Bending, TinyRadiusStopsSubdividingAtThePieceLimit)
{
    CBezSurf s = Bilinear(CVertex(0, 0, 1), CVertex(100, 0, 1), CVertex(0, 100, 1), CVertex(100, 100, 1));
    // 100 / 0.01 is 10000 radians, about 1592 turns. Pieces of 20 degrees would number more than
    // 28000, so the limit has to end the cutting.
    s.Bend(0.01, 1, 2);
    // The limit is not an exact cap: the count may pass it, but by no more than a factor of two.
    EXPECT_GT(s.nu * s.nv, kMaxBendPieces);
    EXPECT_LE(s.nu * s.nv, 2 * kMaxBendPieces);
    for (const CPatch& p : s.patchNet.elements)
        for (const CVertex& q : p.net.elements)
            ASSERT_TRUE(q.IsFinite());
}

TEST(Bending, WithoutCylinderNothingChanges)
{
    const CBezSurf unbent = Bilinear(CVertex(0, 0, 100), CVertex(10, 0, 100), CVertex(0, 100, 100),
                                     CVertex(10, 100, 100));
    // The cases are a zero radius, a NaN radius, two equal axes, and the axis codes 0 and 4. NAN
    // is a float macro; the cast keeps all tuples of one type, which the braced list needs.
    for (const auto& [r, a, b] : {std::tuple{0.0, 1, 2}, std::tuple{double(NAN), 1, 2}, std::tuple{100.0, 2, 2},
                                  std::tuple{100.0, 1, 0}, std::tuple{100.0, 4, 1}}) {
        CBezSurf s = unbent;
        s.Bend(r, a, b);
        EXPECT_EQ(s.patchNet.elements, unbent.patchNet.elements) << r << " " << a << " " << b;
    }
}

TEST(Bending, TrimLoopsKeepTheirPlaceOnTheSurface)
{
    const CBezSurf flat = Bilinear(CVertex(0, 0, 100), CVertex(10, 0, 100), CVertex(0, 100, 100),
                                   CVertex(10, 100, 100));
    CBezSurf s = flat;
    // Trim points hold (u, v) in x and y, and the last point repeats the first to close the loop.
    const CVertexArray loop{CVertex(0.2, 0.1, 0), CVertex(0.8, 0.15, 0), CVertex(0.7, 0.9, 0), CVertex(0.2, 0.1, 0)};
    ASSERT_TRUE(s.SetOuterTrimLoop(&loop));
    // Copied after trimming, so the flat copy carries the loop as the surface stores it and can be
    // compared point by point.
    const CBezSurf unbent = s;
    s.Bend(100.0, 1, 2);
    ASSERT_TRUE(s.trimLoops);
    const CVertexArray& bentLoop = (*s.trimLoops)[0];
    const CVertexArray& oldLoop = (*unbent.trimLoops)[0];
    ASSERT_EQ(bentLoop.GetSize(), oldLoop.GetSize());
    for (int i = 0; i < bentLoop.GetSize(); ++i) {
        const CVertex target = Wrapped(unbent.PointAt(oldLoop[i].x, oldLoop[i].y), 100.0, 1, 2);
        // The bent surface follows the cylinder to about 1e-4 here; the loop
        // point is the surface point nearest the wrapped image.
        EXPECT_LT(Distance(s.PointAt(bentLoop[i].x, bentLoop[i].y), target), 2e-4) << i;
    }
}

TEST(Bending, ChainsAlongTheAxisStayAndChainsAroundItAreCut)
{
    const double r = 100.0;
    std::unique_ptr<CCseg> along(CCseg::FromLine(CVertex(0, 0, r), CVertex(50, 0, r)));
    // The line runs parallel to the bend axis at y = 0, so its angle is 0 and it must remain one
    // segment of order 1.
    along->Bend(r, 1, 2);
    EXPECT_EQ(along->segmentCount, 1);
    EXPECT_EQ(along->GetSegmentOrder(0), 1);
    EXPECT_NEAR(Distance(along->GetEndPoint(), CVertex(50, 0, r)), 0.0, 1e-12);

    const double L = 2 * kPi * r / 3;  // 120 degrees
    std::unique_ptr<CCseg> around(CCseg::FromLine(CVertex(5, 0, r), CVertex(5, L, r)));
    const CCseg unbent(*around);
    around->Bend(r, 1, 2);
    // 120 degrees halves to 60, 30 and 15, which gives 8 pieces; 30 would still be above 20
    // degrees.
    ASSERT_EQ(around->segmentCount, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(around->GetSegmentOrder(i), 3);
    EXPECT_NEAR(Distance(around->GetEndPoint(), CVertex(5, r * std::sin(2 * kPi / 3), r * std::cos(2 * kPi / 3))), 0.0,
                1e-9);
    for (int k = 0; k <= 64; ++k) {
        // The parameter comes from the flat copy, so the bent chain must still cover the old
        // parameter range.
        const double t = unbent.GetStartParam() + (unbent.GetEndParam() - unbent.GetStartParam()) * k / 64.0;
        const CVertex p = around->PointAt(t);
        EXPECT_NEAR(RadiusAboutX(p), r, 1e-3) << t;
        EXPECT_NEAR(p.x, 5.0, 1e-12);
    }
}

TEST(Bending, MeshNormalsTurnWithTheCylinder)
{
    const double r = 50.0;
    // One triangle on the plane z = r whose normal is +z, and one on z = 2r.
    std::vector<CVertex> vertices{CVertex(0, 0, r), CVertex(1, 20, r), CVertex(0, 40, r), CVertex(3, 30, 2 * r)};
    std::vector<CVektor> normals{CVektor(0, 0, 1), CVektor(0.6, 0, 0.8)};
    const std::vector<int> vertexIndex{0, 1, 2, 3, 2, 1};
    // Three corners share normal 0 but sit at different y and turn by different angles. The shared
    // entries therefore have to be split into one normal per corner, which makes 6 out of 2.
    std::vector<int> normalIndex{0, 0, 0, 1, 1, 1};
    const std::vector<CVertex> before = vertices;
    BendMeshCorners(vertices, normals, vertexIndex, normalIndex, r, 1, 2);
    ASSERT_EQ(normals.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(normalIndex[k], int(k));
        const CVertex& q = before[std::size_t(vertexIndex[k])];
        // The angle is the arc length y over r. Corner 1 has y = 20, so 0.4 radians turns +z into
        // about (0, 0.389, 0.921).
        const double angle = q.y / r, rho = q.z;
        const CVektor n = k < 3 ? CVektor(0, 0, 1) : CVektor(0.6, 0, 0.8);
        const CVektor expected(n.x, std::cos(angle) * (rho / r) * n.y + std::sin(angle) * n.z,
                               std::cos(angle) * n.z - std::sin(angle) * (rho / r) * n.y);
        EXPECT_NEAR(Distance(normals[k], expected), 0.0, 1e-12) << k;
    }
    // On the cylinder itself the normal of the plane becomes the radial direction.
    EXPECT_NEAR(Distance(normals[1], CVektor(0, std::sin(20 / r), std::cos(20 / r))), 0.0, 1e-12);
    // Vertices 1 and 2 belong to both triangles, yet each may be wrapped only once.
    for (std::size_t i = 0; i < vertices.size(); ++i)
        EXPECT_NEAR(Distance(vertices[i], Wrapped(before[i], r, 1, 2)), 0.0, 1e-12);
}
