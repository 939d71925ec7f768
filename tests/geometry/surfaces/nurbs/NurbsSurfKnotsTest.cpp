// Knot insertion, clamping, seam moves, cutting, border projection,
// transforms, reversal and exchange of the directions of NURBS surfaces.

#include "NurbsSurfTestUtil.h"

#include "geometry/core/CPlane.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace nurbssurftest;

namespace {

// Every sample of a evaluates like b at the mapped parameters.
void ExpectSameShape(const CNurbsSurf& a, const CNurbsSurf& b, double tol = 1e-10)
{
    // Samples cover the domain of a, so that domain must lie inside the domain of b, while b may
    // reach further. The clamping test relies on this when it compares the clamped surface with
    // the unclamped one.
    for (const CVertex& uv : Samples(a)) ExpectNear(a.PointAt(uv.x, uv.y), b.PointAt(uv.x, uv.y), tol);
}

void AddLoop(CNurbsSurf& s, std::initializer_list<CVertex> points)
{
    if (!s.trimLoops) s.trimLoops = std::make_unique<CVertexMatrix>();
    s.trimLoops->Add(CVertexArray(points));
}

// Cubic surface closed in u: the last column repeats the first.
CNurbsSurf ClosedInU()
{
    const CKnots ku = Knots(4, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3});
    const CKnots kv = Knots(2, {0, 0, 1, 1});
    // Ten knots of order 4 give six columns, and i % 5 makes column 5 equal to column 0. The five
    // distinct columns stand 72 degrees apart, at radius 2 in row 0 and radius 3 in row 1.
    CNurbsSurf s = MakeSurf(4, 2, ku, kv, [](int i, int j) {
        const double a = 2.0 * M_PI * (i % 5) / 5.0;
        return CVertex(std::cos(a) * (2 + j), std::sin(a) * (2 + j), j + 0.1 * (i % 5));
    });
    // MakeSurf fills the net without touching the closed flags, so the flag has to be derived
    // afterwards; the seam and swap tests depend on it.
    s.UpdateClosedU();
    return s;
}

} // namespace

TEST(NurbsSurfKnots, InsertionKeepsTheShape)
{
    for (bool weighted : {false, true}) {
        const CNurbsSurf orig = CubicQuadratic(weighted);
        CNurbsSurf s = orig;
        s.InsertKnotU(0.7, 1);
        EXPECT_EQ(s.GetNetColumns(), orig.GetNetColumns() + 1);
        EXPECT_EQ(s.nu, orig.nu + 1);
        EXPECT_EQ(s.knotsU.Multiplicity(0.7), 1);
        // The second argument is the multiplicity to reach, not the number of copies to add: 2.5
        // goes from one to two, so the rows grow from 5 to 6.
        s.InsertKnotV(2.5, 2);  // 2.5 is already there once
        EXPECT_EQ(s.GetNetRows(), orig.GetNetRows() + 1);
        EXPECT_EQ(s.rational, weighted);
        ExpectSameShape(s, orig);
        // Multiplicity already reached: nothing happens.
        const CNurbsSurf again = s;
        // 0.3 is a simple interior knot and 1.0 already stands three times at the clamped start of
        // v, so both requests are met beforehand. Comparing without a tolerance shows that the net
        // is left as it was.
        s.InsertKnotU(0.3, 1);
        s.InsertKnotV(1.0, 3);
        EXPECT_EQ(s.controlPoints.elements, again.controlPoints.elements);
        EXPECT_TRUE(s.knotsU.IsEqual(again.knotsU));
    }
}

TEST(NurbsSurfKnots, FullMultiplicityMakesPiecewiseBezierNets)
{
    const CNurbsSurf orig = CubicQuadratic(true);
    CNurbsSurf s = orig;
    // 0.3 and 1.1 are present once and need two more each, the new 1.5 needs three: 7 insertions
    // take the columns from 6 to 13.
    EXPECT_EQ(s.InsertKnotsU({0.3, 1.1, 1.5}, 3), 2 + 2 + 3);
    EXPECT_EQ(s.InsertKnotsV({1.5, 2.5}, 2), 2);
    // Three u pieces of degree 3 and three v pieces of degree 2... plus the new 1.5.
    EXPECT_EQ(s.GetNetColumns(), 4 * 3 + 1);
    EXPECT_EQ(s.GetNetRows(), 3 * 2 + 1);
    ExpectSameShape(s, orig);
    // A piece end is a control point of the net.
    ExpectNear(s.controlPoints(3, 0), orig.PointAt(0.3, 1.0), 1e-10);
    // Values outside the domain or NaN insert nothing.
    EXPECT_EQ(s.InsertKnotsU({-1.0, 2.5, std::nan("")}, 1), 0);
}

TEST(NurbsSurfKnots, ClampToDomainClampsAndKeepsTheShapeInside)
{
    // Unclamped uniform-spaced knots: u domain [3, 5], v domain [2, 3].
    const CKnots ku = Knots(4, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    const CKnots kv = Knots(3, {0, 1, 2, 3, 4, 5});
    const CNurbsSurf orig = MakeSurf(4, 3, ku, kv, Wavy, VaryingWeight);
    CNurbsSurf s = orig;
    s.ClampToDomain();
    EXPECT_EQ(s.knotsU.GetValues(), (std::vector<double>{3, 3, 3, 3, 4, 5, 5, 5, 5}));
    EXPECT_EQ(s.knotsV.GetValues(), (std::vector<double>{2, 2, 2, 3, 3, 3}));
    // The interior knot 4 splits [3, 5] into two spans. Spans plus degree give 2 + 3 = 5 columns,
    // as many as before clamping.
    EXPECT_EQ(s.nu, 2);
    EXPECT_EQ(s.nv, 1);
    EXPECT_EQ(s.GetNetColumns(), 5);
    EXPECT_EQ(s.GetNetRows(), 3);
    EXPECT_EQ(s.weights.GetColumns(), 5u);
    ExpectSameShape(s, orig);

    const CNurbsSurf clamped = s;
    s.ClampToDomain();
    EXPECT_EQ(s.controlPoints.elements, clamped.controlPoints.elements);
    EXPECT_TRUE(s.knotsU.IsEqual(clamped.knotsU));
}

TEST(NurbsSurfKnots, SeamMoveRestartsTheClosedDirection)
{
    const CNurbsSurf orig = ClosedInU();
    ASSERT_TRUE(orig.closedU);
    CNurbsSurf s = orig;
    AddLoop(s, {CVertex(0.5, 0.2, 0), CVertex(2.5, 0.2, 0), CVertex(2.5, 0.8, 0), CVertex(0.5, 0.2, 0)});
    s.MoveSeamU(1.5);
    // Started at 1.5, the direction has the interior knots 2, 3 (three times, where the old ends
    // are joined) and 4. These five plus the order 4 give 9 columns instead of 6.
    EXPECT_EQ(s.GetNetColumns(), orig.GetNetColumns() + 3);
    const BoundingRect r = s.GetParamRange();
    EXPECT_NEAR(r.xmin, 1.5, 1e-12);
    EXPECT_NEAR(r.xmax, 4.5, 1e-12);
    // u' in [1.5, 4.5] is the old u' below 3 and u' - 3 above.
    for (double u : {1.5, 2.0, 2.9, 3.2, 4.0, 4.5})
        for (double v : {0.0, 0.6}) ExpectNear(s.PointAt(u, v), orig.PointAt(u <= 3.0 ? u : u - 3.0, v), 1e-9);
    // The loop point at u = 0.5 now sits at 3.5.
    EXPECT_NEAR((*s.trimLoops)[0][0].x, 3.5, 1e-12);

    // Ends of the domain and open surfaces are left alone.
    CNurbsSurf near = orig;
    // Both values are 1e-13 away from an end, close enough to count as the present seam. A real
    // move would insert knots, so an identical net shows that nothing was done.
    near.MoveSeamU(3.0 - 1e-13);
    near.MoveSeamU(1e-13);
    EXPECT_EQ(near.controlPoints.elements, orig.controlPoints.elements);
    CNurbsSurf open = CubicQuadratic(false);
    const CNurbsSurf openCopy = open;
    open.MoveSeamU(1.0);
    EXPECT_EQ(open.controlPoints.elements, openCopy.controlPoints.elements);
}

TEST(NurbsSurfKnots, TrimToParamRangeCutsBothDirections)
{
    const CNurbsSurf orig = CubicQuadratic(true);
    // The second pass gives both pairs of limits in descending order and expects the same
    // rectangle as the first.
    for (bool swapped : {false, true}) {
        CNurbsSurf s = orig;
        AddLoop(s, {CVertex(0, 1, 0), CVertex(2, 1, 0), CVertex(2, 4, 0), CVertex(0, 1, 0)});
        if (swapped)
            s.TrimToParamRange(1.5, 3.0, 0.5, 1.2);
        else
            s.TrimToParamRange(0.5, 1.2, 1.5, 3.0);
        EXPECT_EQ(s.GetParamRange(), BoundingRect(0.5, 1.5, 1.2, 3.0));
        // The loop reaches the corners of the old domain, beyond the new rectangle. Cutting
        // discards the loops instead of clipping them.
        EXPECT_FALSE(s.trimLoops);
        EXPECT_EQ(s.GetNetColumns(), s.nu + 3);
        EXPECT_EQ(s.GetNetRows(), s.nv + 2);
        for (const CVertex& uv : Samples(s)) ExpectNear(s.PointAt(uv.x, uv.y), orig.PointAt(uv.x, uv.y), 1e-10);
    }
}

TEST(NurbsSurfKnots, BorderProjectionMovesOneBorderAlongItsNeighbours)
{
    const CKnots k2 = Knots(2, {0, 0, 1, 2, 2});
    const CNurbsSurf orig = MakeSurf(2, 2, k2, k2, [](int i, int j) { return CVertex(i, j, 0.0); });
    const CPlane x5(CVertex(5, 0, 0), CVektor(1, 0, 0));
    CNurbsSurf s = orig;
    // Side 1 is the last column. Its points travel along the line from column 1 to column 2, so
    // (2, j) moves on in +x until it meets x = 5.
    s.ProjectBorderToPlane(x5, 1);
    for (int j = 0; j < 3; ++j) ExpectNear(s.controlPoints(2, j), CVertex(5, j, 0), 1e-10);
    // Side 3 (no side of its own) is the first row, moved away from row 1.
    const CPlane yMinus(CVertex(0, -4, 0), CVektor(0, 1, 0));
    CNurbsSurf t = orig;
    t.ProjectBorderToPlane(yMinus, 3);
    for (int i = 0; i < 3; ++i) ExpectNear(t.controlPoints(i, 0), CVertex(i, -4, 0), 1e-10);
    ExpectNear(t.controlPoints(1, 1), CVertex(1, 1, 0), 1e-10);
}

TEST(NurbsSurfKnots, TransformMovesTheNetOnly)
{
    const CNurbsSurf orig = CubicQuadratic(true);
    CNurbsSurf s = orig;
    CTransform t;
    t.RotateAboutAxis(CVektor(0, 0, 1), 0.7);
    t.Translate(CVektor(1, -2, 3));
    s.Transform(t);
    EXPECT_EQ(s.weights.elements, orig.weights.elements);
    for (const CVertex& uv : Samples(s)) {
        // Rational basis functions sum to 1, so an affine map of the control points under
        // unchanged weights moves each surface point by that same map.
        CVertex p = orig.PointAt(uv.x, uv.y);
        TransformPoint(p, t);
        ExpectNear(s.PointAt(uv.x, uv.y), p, 1e-10);
    }
}

TEST(NurbsSurfKnots, ReversalMirrorsParametersAndLoops)
{
    CNurbsSurf orig = CubicQuadratic(true);
    AddLoop(orig, {CVertex(0.2, 1.5, 0), CVertex(1.0, 1.5, 0), CVertex(1.0, 3.0, 0), CVertex(0.2, 1.5, 0)});
    CNurbsSurf s = orig;
    s.ReverseU();
    for (const CVertex& uv : Samples(s)) ExpectNear(s.PointAt(uv.x, uv.y), orig.PointAt(2.0 - uv.x, uv.y), 1e-10);
    // u becomes 2 - u and the points are stored in the opposite order, since mirroring alone would
    // turn the sense of the loop around. Index 0 now holds the old last point, 0.2 mapped to 1.8,
    // and index 1 the old index 2.
    EXPECT_EQ((*s.trimLoops)[0][0], CVertex(1.8, 1.5, 0));
    EXPECT_EQ((*s.trimLoops)[0][1], CVertex(1.0, 3.0, 0));
    s.ReverseV();
    for (const CVertex& uv : Samples(s)) ExpectNear(s.PointAt(uv.x, uv.y), orig.PointAt(2.0 - uv.x, 5.0 - uv.y), 1e-10);
    s.ReverseV();
    s.ReverseU();
    EXPECT_EQ(s.controlPoints.elements, orig.controlPoints.elements);
    EXPECT_EQ(s.weights.elements, orig.weights.elements);
    // Net and weights are merely reordered and come back exactly, but the loop values pass through
    // 2 - u and 5 - v twice, where rounding may change the last bits.
    for (int i = 0; i < 4; ++i) ExpectNear((*s.trimLoops)[0][i], (*orig.trimLoops)[0][i], 1e-15);
    EXPECT_TRUE(s.knotsU.IsEqual(orig.knotsU));
}

TEST(NurbsSurfKnots, SwapExchangesDirections)
{
    CNurbsSurf orig = ClosedInU();
    AddLoop(orig, {CVertex(0.5, 0.2, 0), CVertex(2.5, 0.2, 0), CVertex(2.5, 0.8, 0)});
    orig.periodicU = 1;
    CNurbsSurf s = orig;
    s.SwapUV();
    EXPECT_FALSE(s.closedU);
    EXPECT_TRUE(s.closedV);
    EXPECT_EQ(s.periodicV, 1);
    EXPECT_EQ(s.orderU, 2);
    EXPECT_EQ(s.nv, orig.nu);
    // The middle of three points keeps its index even if a loop is reversed, so this line fixes
    // just the exchange of the coordinates: (2.5, 0.2) becomes (0.2, 2.5).
    EXPECT_EQ((*s.trimLoops)[0][1], CVertex(0.2, 2.5, 0));
    for (const CVertex& uv : Samples(orig)) ExpectNear(s.PointAt(uv.y, uv.x), orig.PointAt(uv.x, uv.y), 1e-12);
}
