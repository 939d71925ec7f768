/*
 * Checks the vector, line, plane, frame and bounding box code of the geometry core against results
 * worked out by hand. The tests build their own inputs and share no state, so they can run in any
 * order. Results that rounding may disturb go through ExpectNear or EXPECT_NEAR with a tolerance.
 * EXPECT_EQ marks results that must come out exactly, above all the kZeroVector and kOrigin
 * fallbacks returned for degenerate input.
 */
#include "geometry/core/BoundingBox.h"
#include "geometry/core/CVertex.h"
#include "geometry/core/Line3D.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

}  // namespace

TEST(VectorMath, NormalizeLeavesTinyVectorsAlone)
{
    // Very short vectors come back unchanged instead of being divided by a length near zero, so
    // 1e-21 stays 1e-21, while (3, 0, 4) is divided by its length 5.
    EXPECT_EQ(Normalized(CVektor(0, 0, 0)), CVektor(0, 0, 0));
    EXPECT_EQ(Normalized(CVektor(1e-21, 0, 0)), CVektor(1e-21, 0, 0));
    ExpectNear(Normalized(CVektor(3, 0, 4)), CVektor(0.6, 0, 0.8), 1e-12);

    CVertex v(0, 3, 4);
    // The member form scales in place and returns the length it had before: sqrt(9 + 16) = 5. A
    // zero vector returns 0 and keeps its value.
    EXPECT_DOUBLE_EQ(v.Normalize(), 5.0);
    ExpectNear(v, CVertex(0, 0.6, 0.8), 1e-12);
    CVertex zero;
    EXPECT_EQ(zero.Normalize(), 0.0);
    EXPECT_EQ(zero, CVertex());

    CVertex w(3, 4, 7);
    // Normalize2D divides by the length in XY only and clears z: (3, 4, 7) has XY length 5 and
    // becomes (0.6, 0.8, 0). A vector along z has no XY length and ends as zero.
    w.Normalize2D();
    ExpectNear(w, CVertex(0.6, 0.8, 0), 1e-12);
    CVertex up(0, 0, 5);
    up.Normalize2D();
    EXPECT_EQ(up, CVertex(0, 0, 0));
}

TEST(VectorMath, AngleToIsAccurateNearParallel)
{
    // A zero vector has no direction; the agreed answer is a right angle rather than NaN.
    EXPECT_DOUBLE_EQ(CVertex::AngleTo(CVektor(1, 0, 0), CVektor(0, 0, 0)), M_PI / 2);
    const double tenth = 0.1 * M_PI / 180.0;
    // The 1e-15 tolerance rules out a plain acos of the dot product. The cosine is flat near zero,
    // so at 0.1 degrees a rounding error of 1e-16 in it already moves the angle by about 6e-14.
    EXPECT_NEAR(CVertex::AngleTo(CVektor(1, 0, 0), CVektor(std::cos(tenth), std::sin(tenth), 0)), tenth, 1e-15);
    EXPECT_NEAR(CVertex::AngleTo(CVektor(1, 0, 0), CVektor(-1, 1e-9, 0)), M_PI - 1e-9, 1e-15);
    EXPECT_NEAR(CVektor(0, 2, 0).AngleTo(CVektor(1, 1, 0)), M_PI / 4, 1e-15);
}

TEST(VectorMath, AxisCodes)
{
    // The dominant code is 1, 2 or 3 for x, y or z. The signed code adds 3 when that component is
    // negative, so (1, -3, 2) gives 2 and 5.
    struct Case {
        CVektor v;
        int dominant;
        int signedCode;
    };
    // Ties go to the earlier axis: (2, -2, 1) and (-1, 1, 0) both pick x. A zero vector, and one
    // with -0.0 in x, count as positive x.
    const Case cases[] = {
        {{2, -2, 1}, 1, 1}, {{1, -3, 2}, 2, 5}, {{0, 0, 0}, 1, 1},
        {{0, 0, -1}, 3, 6}, {{-0.0, 0, 0}, 1, 1}, {{-1, 1, 0}, 1, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DominantAxisCode(c.v), c.dominant) << c.v.x << "," << c.v.y << "," << c.v.z;
        EXPECT_EQ(DominantSignedAxisCode(c.v), c.signedCode) << c.v.x << "," << c.v.y << "," << c.v.z;
    }
    // Codes outside 1 to 6 have no axis and give the zero vector. Inside that range the two
    // conversions must undo each other, which the loop below checks.
    EXPECT_EQ(AxisCodeToVector(0), kZeroVector);
    EXPECT_EQ(AxisCodeToVector(7), kZeroVector);
    EXPECT_EQ(AxisCodeToVector(-1), kZeroVector);
    EXPECT_EQ(AxisCodeToVector(5), CVektor(0, -1, 0));
    for (int code = 1; code <= 6; ++code)
        EXPECT_EQ(DominantSignedAxisCode(AxisCodeToVector(code)), code);
}

TEST(VectorMath, PerpendicularVectorIsPerpendicularAndNonZero)
{
    const CVektor vs[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}, {-5, 1e-3, 0}, {0, 0, -2}};
    for (const CVektor& v : vs) {
        const CVektor w = PerpendicularVector(v);
        // Exact zero can be demanded when the result swaps two components and negates one: for (1,
        // 2, 3) and (0, 3, -2) the products 6 and -6 cancel without rounding.
        EXPECT_EQ(Dot(v, w), 0.0);
        EXPECT_GT(w.Length(), 0.0);
    }
    EXPECT_EQ(PerpendicularVector(kZeroVector), kZeroVector);
}

TEST(VectorMath, LerpPointIsExactAtTheEnds)
{
    // The magnitudes are far apart on purpose. The formula a + t * (b - a) would lose b.x =
    // -7.77e-5 beside 1e300 and give 0 at t = 1, so both ends need a form that returns them
    // exactly.
    const CVertex a(1e300, -3.3, 0.1);
    const CVertex b(-7.77e-5, 1e200, 12345.678);
    EXPECT_EQ(LerpPoint(a, b, 0.0), a);
    EXPECT_EQ(LerpPoint(a, b, 1.0), b);
    ExpectNear(LerpPoint(CVertex(0, 0, 0), CVertex(2, 4, 6), 0.25), CVertex(0.5, 1, 1.5), 1e-12);
    ExpectNear(LerpPoint(CVertex(0, 0, 0), CVertex(2, 4, 6), 0.75), CVertex(1.5, 3, 4.5), 1e-12);
    // Parameters are not clamped: t = 2 runs on to twice the distance.
    ExpectNear(LerpPoint(CVertex(0, 0, 0), CVertex(2, 0, 0), 2.0), CVertex(4, 0, 0), 1e-12);
}

TEST(VectorMath, SortKeysAndSnap)
{
    const CVertex p(1, 2, 2);
    const CVektor dir(0, 1, 0);
    // The array index is the sort mode, so the order of these values fixes the mode numbers. A
    // failure prints its mode.
    const double expect[] = {1, 2, 2, 3, std::sqrt(2.0), 5, 2, 0};
    for (int mode = 0; mode < 8; ++mode)
        EXPECT_DOUBLE_EQ(p.SortKey(mode, dir), expect[mode]) << mode;
    EXPECT_EQ(p.SortKey(-1, dir), 0.0);

    // 2.9999999999999 is 1e-13 from an integer and snaps; 2.99999 is 1e-5 away and stays. The tiny
    // negative z becomes -0.0, which compares equal to 0.0, so signbit has to check that the sign
    // survived.
    CVertex s(2.9999999999999, 2.99999, -0.0000000000001);
    s.SnapToIntegers();
    EXPECT_EQ(s.x, 3.0);
    EXPECT_EQ(s.y, 2.99999);
    EXPECT_EQ(s.z, 0.0);
    EXPECT_TRUE(std::signbit(s.z));
    CVertex big(1e300, -5e12, std::nan(""));
    big.SnapToIntegers();  // huge and non-finite values are left alone
    EXPECT_EQ(big.x, 1e300);
    EXPECT_EQ(big.y, -5e12);
}

TEST(VectorMath, UnitVectorAtAngleAndCylinderWrap)
{
    // Exact equality matters here, because std::cos(M_PI / 2) gives about 6e-17 and not 0; right
    // angles must come out without that residue.
    EXPECT_EQ(UnitVectorAtAngle(M_PI / 2), CVektor(0, 1, 0));
    EXPECT_EQ(UnitVectorAtAngle(M_PI), CVektor(-1, 0, 0));

    // Arc length along +X wrapped around the Z axis at radius h = y.
    double v[3] = {M_PI / 2 * 10.0, 10.0, 7.0};
    // The arc length 5 pi over the radius 10 is an angle of pi / 2, a quarter turn that carries
    // the point to (10, 0). The array is changed in place, and the return value equals the new
    // v[1].
    const double r = WrapOntoCylinder(v, 10.0, 3, 1);
    EXPECT_NEAR(v[0], 10.0, 1e-12);
    EXPECT_NEAR(v[1], 0.0, 1e-12);
    EXPECT_EQ(v[2], 7.0);
    EXPECT_EQ(r, v[1]);
    double same[3] = {1, 2, 3};
    EXPECT_EQ(WrapOntoCylinder(same, 1.0, 1, 4), 0.0);  // same axis: nothing to wrap
    EXPECT_EQ(same[0], 1.0);
}

TEST(VectorMath, LinesAndPlanes)
{
    // The constructor scales the direction to unit length, so parameters along a line are
    // distances.
    const Line3D xAxis(CVertex(0, 0, 0), CVektor(5, 0, 0));
    EXPECT_EQ(xAxis.dir, CVektor(1, 0, 0));
    EXPECT_DOUBLE_EQ(DistancePointToLine(xAxis, CVertex(3, 4, 0)), 4.0);

    // Skew lines: the x axis and the line along y through (5, 0, 2).
    const Line3D skew(CVertex(5, 0, 2), CVektor(0, 1, 0));
    // Selector 1 gives the point on the first line, 2 the one on the second and 3 the midpoint,
    // here z = (0 + 2) / 2 = 1.
    ExpectNear(ClosestPointOfTwoLines(xAxis, skew, 1), CVertex(5, 0, 0), 1e-12);
    ExpectNear(ClosestPointOfTwoLines(xAxis, skew, 2), CVertex(5, 0, 2), 1e-12);
    ExpectNear(ClosestPointOfTwoLines(xAxis, skew, 3), CVertex(5, 0, 1), 1e-12);
    ExpectNear(ClosestPointOfTwoLines(xAxis, skew, 0), CVertex(5, 0, 2), 1e-12);  // |t| = 0 is not above |s| = 5

    // Parallel lines: s = 0, t = 1; selector 0 takes the first line's point.
    const Line3D par(CVertex(0, 3, 0), CVektor(1, 0, 0));
    EXPECT_EQ(ClosestPointOfTwoLines(xAxis, par, 0), xAxis.point);
    EXPECT_EQ(ClosestPointOfTwoLines(xAxis, par, 2), CVertex(1, 3, 0));

    const CPlane z5(CVertex(0, 0, 5), CVektor(0, 0, 1));
    ExpectNear(IntersectLinePlane(Line3D(CVertex(1, 2, 0), CVektor(0, 0, 2)), z5), CVertex(1, 2, 5), 1e-12);
    // Without a single intersection point the result is kOrigin, which is also a possible genuine
    // hit, so a caller has to rule out parallel input by other means.
    EXPECT_EQ(IntersectLinePlane(Line3D(CVertex(1, 2, 5), CVektor(1, 0, 0)), z5), kOrigin);  // lies in it

    const Line3D cut = IntersectTwoPlanes(z5, CPlane(CVertex(3, 0, 0), CVektor(1, 0, 0)));
    // The cut of z = 5 and x = 3 runs along y, but its sense depends on the order of the planes,
    // so the sign is dropped.
    EXPECT_NEAR(std::fabs(Dot(cut.dir, CVektor(0, 1, 0))), 1.0, 1e-15);
    ExpectNear(cut.point, CVertex(3, 0, 5), 1e-12);
    // Opposite normals still mean parallel planes. The zero direction is what tells a caller that
    // there is no line.
    const Line3D none = IntersectTwoPlanes(z5, CPlane(CVertex(0, 0, 1), CVektor(0, 0, -1)));
    EXPECT_EQ(none.point, kOrigin);
    EXPECT_EQ(none.dir, kZeroVector);

    // The edges (1, 0, 0) and (0, 1, 0) span the plane, so their cross product gives +z. Collinear
    // points, or a normal as short as 1e-11, leave the normal zero.
    const CPlane tri = PlaneThroughThreePoints(CVertex(1, 1, 1), CVertex(2, 1, 1), CVertex(1, 2, 1));
    EXPECT_EQ(tri.point, CVertex(1, 1, 1));
    ExpectNear(tri.normal, CVektor(0, 0, 1), 1e-12);
    EXPECT_EQ(PlaneThroughThreePoints(CVertex(0, 0, 0), CVertex(1, 1, 1), CVertex(2, 2, 2)).normal, kZeroVector);
    EXPECT_EQ(PlaneOfTriangle(CVertex(1, 0, 0), CVektor(1e-11, 0, 0)).normal, kZeroVector);

    // A plane stands in for its normal line.
    const Line3D normalLine = z5;
    EXPECT_EQ(normalLine.dir, z5.normal);
}

TEST(VectorMath, IntersectLines2DCases)
{
    // Computed intersections get z = 0 even for inputs at z = 9. When the lines are parallel or
    // collinear an input point is returned as it is, which is why the collinear case expects z =
    // 3. Two vertical lines combine the x of p1 with the y of p3.
    struct Case {
        const char* name;
        CVertex p1, p2, p3, p4;
        CVertex expect;
    };
    const Case cases[] = {
        {"two vertical", {1, 0, 9}, {1, 5, 9}, {4, 7, 9}, {4, 8, 9}, {1, 7, 0}},
        {"vertical and oblique", {2, -1, 0}, {2, 1, 0}, {0, 0, 0}, {4, 4, 0}, {2, 2, 0}},
        {"horizontal and oblique", {0, 3, 0}, {1, 3, 0}, {0, 0, 0}, {2, 2, 0}, {3, 3, 0}},
        {"oblique and vertical", {0, 0, 0}, {1, 2, 0}, {3, 5, 0}, {3, 9, 0}, {3, 6, 0}},
        {"oblique and horizontal", {0, 0, 0}, {1, 2, 0}, {7, 4, 0}, {9, 4, 0}, {2, 4, 0}},
        {"crossing", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, {1, 1, 0}},
        {"collinear, p1 inside p3-p4", {1, 1, 3}, {5, 5, 3}, {0, 0, 0}, {2, 2, 0}, {1, 1, 3}},
        // Projection parameters, not distances, decide: p2 projects inside p3-p4.
        {"parallel apart", {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 2, 0}, {1, 1, 0}},
        {"parallel, all beyond", {0, 0, 0}, {1, 1, 0}, {5, 6, 0}, {6, 7, 0}, {5, 6, 0}},
    };
    for (const Case& c : cases)
        ExpectNear(IntersectLines2D(c.p1, c.p2, c.p3, c.p4), c.expect, 1e-12);
}

TEST(VectorMath, BuildFrameFromAxis)
{
    // Removing the part of the hint along z leaves (-1, 0, 0), which is turned to (1, 0, 0)
    // because its largest component is negative. Then y is z cross x.
    const Frame3D f = BuildFrameFromAxis(Line3D(CVertex(), CVektor(0, 0, 1)), CVektor(-1, 0, 0.5));
    ExpectNear(f.x, CVektor(1, 0, 0), 1e-12);  // made perpendicular and turned positive
    ExpectNear(f.y, CVektor(0, 1, 0), 1e-12);
    ExpectNear(f.z, CVektor(0, 0, 1), 1e-12);

    // A hint along the axis (or zero) falls back to a perpendicular of z.
    for (const CVektor& hint : {CVektor(0, 0, 3), CVektor()}) {
        const Frame3D g = BuildFrameFromAxis(Line3D(CVertex(), CVektor(0, 1, 0)), hint);
        EXPECT_NEAR(Dot(g.x, g.z), 0.0, 1e-15);
        EXPECT_NEAR(g.x.Length(), 1.0, 1e-15);
        ExpectNear(Cross(g.x, g.y), g.z, 1e-12);
        // Axis codes start at 1, hence the subtraction before indexing. The largest component of x
        // must be positive in the fallback too.
        EXPECT_GT(g.x[DominantAxisCode(g.x) - 1], 0.0);
    }
}

TEST(BoundingBoxTest, EmptyGrowAndExtent)
{
    BoundingBox box;
    EXPECT_TRUE(box.IsEmpty());
    // The inverted limits let the first Grow replace minimum and maximum alike, without a special
    // case for an empty box.
    EXPECT_EQ(box.xmin, DBL_MAX);
    EXPECT_EQ(box.xmax, -DBL_MAX);
    box.Grow(CVertex(1, 2, 3));
    EXPECT_FALSE(box.IsEmpty());
    EXPECT_EQ(box, BoundingBox(1, 1, 2, 2, 3, 3));
    box.Grow(BoundingBox());  // an empty box adds nothing
    EXPECT_EQ(box, BoundingBox(1, 1, 2, 2, 3, 3));

    // The corners may come in any order, as each axis is sorted separately. The constructor takes
    // xmin, xmax, ymin, ymax, zmin, zmax.
    EXPECT_EQ(BoundingBox::FromTwoPoints(CVertex(3, -1, 0), CVertex(1, 2, -4)), BoundingBox(1, 3, -1, 2, -4, 0));
    EXPECT_TRUE(BoundingBox::FromPoints({}).IsEmpty());
    EXPECT_TRUE(ComputePointsBoundingRect({}).IsEmpty());
    const CVertex pts[] = {{1, 5, 9}, {-2, 3, 0}};
    EXPECT_EQ(ComputePointsBoundingRect(pts), BoundingRect(-2, 1, 3, 5));

    // The y range 0 to 2 is widened by 0.5 at both ends. The direction's length of 10 has no
    // influence, and the segment lies on the line through the origin.
    const auto seg = BoundingBox(0, 1, 0, 2, 0, 3).ExtentAlong(CVektor(0, 10, 0), 0.5);
    ExpectNear(seg[0], CVertex(0, -0.5, 0), 1e-12);
    ExpectNear(seg[1], CVertex(0, 2.5, 0), 1e-12);
}
