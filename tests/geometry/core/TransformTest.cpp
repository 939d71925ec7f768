/*
 * Checks the 4x4 transform through its effect on points, planes and boxes, and through its matrix
 * elements where layout matters. Builders multiply onto the matrix already present so that the
 * step added last acts on a point first, while the static From functions return a new matrix.
 * Translation sits in column 3, and affine transforms keep (0, 0, 0, 1) as last row. Inputs that
 * define no change must leave the matrix exactly as it was.
 */
#include "geometry/core/BoundingBox.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/Line3D.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Takes the point by value because TransformPoint changes its argument in place; the caller's
// point stays as it was.
CVertex Apply(const CTransform& t, CVertex p)
{
    TransformPoint(p, t);
    return p;
}

// Compares only the upper left 3x3 part, so a translation would go unnoticed here. A tolerance of
// 0 asks for exact elements.
void ExpectRows(const CTransform& t, const CVertex& r0, const CVertex& r1, const CVertex& r2, double tol = 1e-12)
{
    const CVertex* rows[3] = {&r0, &r1, &r2};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(t(i, j), (*rows[i])[j], tol) << "row " << i << " col " << j;
}

}  // namespace

TEST(CTransformTest, IdentityKeepsPointsBitForBit)
{
    const CTransform t;
    EXPECT_TRUE(t.IsIdentity());
    const CVertex p(1.0 / 3.0, -1e300, 12345.678901234);
    EXPECT_EQ(Apply(t, p), p);
}

TEST(CTransformTest, CompositionOrderAndBuilders)
{
    struct Case {
        const char* name;
        void (*build)(CTransform&);
        CVertex in;
        CVertex out;
    };
    // Some expected values by hand: mirroring z = 3 at the plane z = 5 gives 2 * 5 - 3 = 7.
    // Scaling (2, 2, 2) about (1, 1, 1) by 2, 3, 4 gives (1+2, 1+3, 1+4) = (3, 4, 5). The oblique
    // projection follows (1, 0, 1) from the origin until z = 2, which is at (2, 0, 2).
    const Case cases[] = {
        {"rotation acts first",
         [](CTransform& t) {
             // Although composed first, the shift acts second: the rotation turns (1, 0, 0) into
             // (0, 1, 0), and the shift then moves it to (1, 1, 0).
             t.Translate(CVektor(1, 0, 0));
             t.RotateAboutAxis(CVektor(0, 0, 1), M_PI / 2);
         },
         {1, 0, 0}, {1, 1, 0}},
        {"rotate about line", [](CTransform& t) { t.RotateAboutLine(CVertex(1, 0, 0), CVektor(0, 0, 1), M_PI); },
         {2, 0, 0}, {0, 0, 0}},
        {"mirror", [](CTransform& t) { t.MirrorAtPlane(CPlane(CVertex(0, 0, 5), CVektor(0, 0, 2))); }, {1, 2, 3},
         {1, 2, 7}},
        {"scale about", [](CTransform& t) { t.ScaleAbout(CVertex(1, 1, 1), CVektor(2, 3, 4)); }, {2, 2, 2},
         {3, 4, 5}},
        {"align +X to Z", [](CTransform& t) { t.AlignToZ(CVektor(1, 0, 0)); }, {1, 0, 0}, {0, 0, 1}},
        {"align -Z to Z", [](CTransform& t) { t.AlignToZ(CVektor(0, 0, -1)); }, {0, 0, -1}, {0, 0, 1}},
        {"align oblique", [](CTransform& t) { t.AlignToZ(CVektor(1, 2, 3)); }, {1, 2, 3}, {0, 0, std::sqrt(14.0)}},
        {"placement", [](CTransform& t) { t = CTransform::FromPlacement(CVertex(1, 2, 3), kAxisZ, kAxisX); },
         {1, 0, 0}, {2, 2, 3}},
        {"oblique projection",
         [](CTransform& t) { t.SetObliqueProjection(CVektor(1, 0, 1), CPlane(CVertex(0, 0, 2), CVektor(0, 0, 1))); },
         {0, 0, 0}, {2, 0, 2}},
        {"orthogonal projection", [](CTransform& t) { t.SetProjection(CVektor(0, 0, 3)); }, {4, 5, 6}, {4, 5, 0}},
    };
    for (const Case& c : cases) {
        CTransform t;
        c.build(t);
        SCOPED_TRACE(c.name);
        ExpectNear(Apply(t, c.in), c.out, 1e-12);
        EXPECT_EQ(t(3, 0), 0.0);
        EXPECT_EQ(t(3, 3), 1.0);
    }
}

TEST(CTransformTest, DegenerateInputComposesNothing)
{
    CTransform t;
    // Starts from a rotation and not from the identity, so a builder that reset the matrix would
    // be caught as well.
    t.RotateAboutAxis(CVektor(1, 2, 3), 0.3);
    const CTransform before = t;
    t.Scale(CVektor(1, 1, 1));
    // A shift of 1e-13 counts as no shift, so the exact comparison below still holds.
    t.Translate(CVektor(1e-13, 0, 0));
    t.RotateAboutAxis(CVektor(0, 0, 1), 0.0);
    t.RotateAboutLine(CVertex(5, 5, 5), CVektor(0, 0, 1), 0.0);
    t.ScaleAbout(CVertex(5, 5, 5), CVektor(1, 1, 1));
    // A zero normal defines no mirror plane. In the next call the projection direction lies within
    // the plane, so its lines would never meet it.
    t.MirrorAtPlane(CPlane(CVertex(1, 2, 3), CVektor()));
    t.SetObliqueProjection(CVektor(1, 0, 0), CPlane(CVertex(), CVektor(0, 0, 1)));
    t.ToLocalFrame(CVektor(0, 0, 1), CVektor(1, 0, 0));
    EXPECT_EQ(t, before);

    CTransform a;
    a.AlignToZ(CVektor(1e-13, 0, 1));  // identity rows of its own
    EXPECT_TRUE(a.IsIdentity());
    a.AlignToZ(CVektor(0, 0, 0));  // no rotation defined; nothing composed
    EXPECT_TRUE(a.IsIdentity());
}

TEST(CTransformTest, AlignToZRowsAndDeterminant)
{
    CTransform t;
    t.AlignToZ(CVektor(0, 0, -1));
    // Reversing Z alone would give a reflection. X and Y are exchanged as well, which keeps the
    // determinant at +1.
    ExpectRows(t, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, 0.0);
    EXPECT_EQ(t.Determinant(), 1.0);

    CTransform s;
    s.Scale(2, 3, 4);
    s.Translate(CVektor(7, 8, 9));
    // Only the scale factors count, 2 * 3 * 4 = 24; the translation does not enter.
    EXPECT_DOUBLE_EQ(s.Determinant(), 24.0);

    // A matrix whose last row is not (0, 0, 0, 1).
    CTransform p;
    p(3, 2) = -1.0;
    p(3, 3) = 0.0;
    p(2, 3) = 1.0;
    // Rows and columns 2 and 3 hold the block (1, 1), (-1, 0), whose determinant is 1 * 0 - 1 *
    // (-1) = 1.
    EXPECT_DOUBLE_EQ(p.Determinant(), 1.0);
}

TEST(CTransformTest, AdjugateAndInverse)
{
    CTransform r;
    r.RotateAboutAxis(CVektor(1, 2, 3), 0.7);
    CTransform adj = r;
    // For a rotation the determinant is 1 and the inverse is the transpose, so the adjugate must
    // equal the transpose.
    adj.Adjugate();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(adj(i, j), r(j, i), 1e-15);

    CTransform m;
    m.Translate(CVektor(1, -2, 3));
    m.RotateAboutAxis(CVektor(0, 1, 1), 1.1);
    m.Scale(2, 0.5, 3);
    CTransform inv;
    ASSERT_TRUE(m.Inverse(inv));
    CTransform prod = m;
    prod.Multiply(inv);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(prod(i, j), i == j ? 1.0 : 0.0, 1e-12);
    const CVertex p(3, 4, 5);
    ExpectNear(Apply(inv, Apply(m, p)), p, 1e-12);

    CTransform flat;
    flat.Scale(1, 1, 0);
    // A zero scale factor makes the matrix singular. Inverse then returns false and sets its
    // output to the identity, replacing the inverse stored there earlier.
    EXPECT_FALSE(flat.Inverse(inv));
    EXPECT_TRUE(inv.IsIdentity());
}

TEST(CTransformTest, CopiesAreIndependent)
{
    CTransform a;
    a.Translate(CVektor(1, 2, 3));
    CTransform b = a;
    b.Translate(CVektor(1, 0, 0));
    EXPECT_EQ(a(0, 3), 1.0);
    EXPECT_EQ(b(0, 3), 2.0);
    a = b;
    b.SetIdentity();
    EXPECT_EQ(a(0, 3), 2.0);
}

TEST(CTransformTest, FrameBuilders)
{
    // Front view: rows +X, +Z, X x Z = -Y.
    const CTransform v = CTransform::FromAxisCodes(1, 3, 0.0, 0.0);
    ExpectRows(v, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});
    const CTransform w = CTransform::FromAxisCodes(1, 2, M_PI / 2, 0.0);
    CTransform expect = CTransform::FromAxisCodes(1, 2, 0.0, 0.0);
    expect.RotateAboutAxis(kAxisY, M_PI / 2);
    EXPECT_EQ(w, expect);

    CTransform f;
    // The first argument gives the third row and the second the first row, both normalised. The
    // middle row is the cross product of third and first.
    f.SetFrameRows(CVektor(0, 0, 2), CVektor(1, 1, 0));
    const CVektor s = std::sqrt(0.5) * CVektor(1, 1, 0);
    ExpectRows(f, s, CVektor(-s.x, s.y, 0), {0, 0, 1});

    CTransform l;
    l.ToLocalFrame(CVektor(1, 0, 0), CVektor(0, 1, 0));
    // The first argument becomes the local Z axis, so that direction maps to (0, 0, 1).
    ExpectNear(Apply(l, CVertex(1, 0, 0)), CVertex(0, 0, 1), 1e-12);

    // Rotating points and vectors through the vertex helpers.
    ExpectNear(CVertex(1, 0, 0).RotateAboutAxis(kAxisZ, M_PI / 2), CVertex(0, 1, 0), 1e-12);
    ExpectNear(CVektor(0, 1, 0).RotateVectorAboutAxis(CVektor(2, 0, 0), M_PI / 2), CVektor(0, 0, 1), 1e-12);
}

TEST(CTransformTest, PlanesAndBoxes)
{
    CTransform t;
    t.Translate(CVektor(0, 0, 1));
    // The scale acts before the shift, so z becomes 2z + 1: the plane point goes from 1 to 3 and
    // the box from 3 to 7. The normal is only scaled, from 1 to 2.
    t.Scale(1, 1, 2);
    CPlane plane(CVertex(1, 1, 1), CVektor(0, 0, 1));
    plane.Transform(t);
    EXPECT_EQ(plane.point, CVertex(1, 1, 3));
    EXPECT_EQ(plane.normal, CVektor(0, 0, 2));  // not normalised again

    BoundingBox point(1, 1, 2, 2, 3, 3);
    point.Transformed(t);
    EXPECT_EQ(point, BoundingBox(1, 1, 2, 2, 7, 7));

    CTransform r;
    r.RotateAboutAxis(kAxisZ, M_PI / 4);
    BoundingBox unit(0, 1, 0, 1, 0, 0);
    // The box is fitted again around the turned corners: (0, 1) and (1, 0) set the x limits at
    // -sqrt(0.5) and sqrt(0.5), and (1, 1) lands on (0, sqrt(2)).
    unit.Transformed(r);
    EXPECT_NEAR(unit.xmin, -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(unit.xmax, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(unit.ymin, 0.0, 1e-12);
    EXPECT_NEAR(unit.ymax, std::sqrt(2.0), 1e-12);

    BoundingRect rect(0, 1, 0, 1);
    rect.Transformed(r);
    EXPECT_NEAR(rect.xmin, -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(rect.ymax, std::sqrt(2.0), 1e-12);

    // An empty box stays empty instead of turning into an infinite one.
    BoundingBox empty;
    empty.Transformed(r);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty, BoundingBox());
    BoundingRect emptyRect;
    emptyRect.Transformed(t);
    EXPECT_TRUE(emptyRect.IsEmpty());
}
