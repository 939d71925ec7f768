/*
 * Checks CVertexMatrix, whose rows are point lists, and the bounds checks of CVektorArray. The
 * matrix operations work in place: joining lowers the number of rows, while remapping, scaling and
 * projecting change coordinates row by row. The box and transform test runs its steps on one
 * matrix, so each expected value builds on the step before.
 */
#include "geometry/core/CKnots.h"
#include "geometry/core/CVektorArray.h"
#include "geometry/core/CVertexMatrix.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Pts = std::vector<CVertex>;

namespace {
CVertexArray Seg(double x0, double x1)
{
    return CVertexArray(CVertex(x0, 0, 0), CVertex(x1, 0, 0));
}
}  // namespace

TEST(VertexMatrix, JoinPolylinesChainsPiecesAtTheirEnds)
{
    // The first two rows don't touch; the third bridges them, so joining has to go on after the
    // first match.
    CVertexMatrix m{Seg(0, 1), Seg(2, 3), Seg(1, 2)};
    m.JoinPolylines(0.001);
    ASSERT_EQ(m.GetSize(), 1);
    EXPECT_EQ(m[0].Points(), (Pts{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));

    CVertexMatrix apart{Seg(0, 1), Seg(2, 3)};
    apart.JoinPolylines(0.5);
    EXPECT_EQ(apart.GetSize(), 2);

    CVertexMatrix reversed{Seg(3, 2), Seg(0, 1), CVertexArray(), Seg(2, 1)};
    reversed.JoinPolylines(1e-9);  // the empty row stays, the others chain
    // Rows stored backwards are turned round as they are chained.
    ASSERT_EQ(reversed.GetSize(), 2);
    EXPECT_EQ(reversed[0].GetSize(), 4);
    EXPECT_TRUE(reversed[1].IsEmpty());

    CVertexMatrix single{Seg(0, 1)};
    single.JoinPolylines(10);
    EXPECT_EQ(single.GetSize(), 1);

    CVertexMatrix negative{Seg(0, 1), Seg(1, 2)};
    // A negative tolerance joins nothing, not even ends that coincide.
    negative.JoinPolylines(-1.0);
    EXPECT_EQ(negative.GetSize(), 2);
}

TEST(VertexMatrix, RemapBetweenKnotVectors)
{
    CKnots from({0, 4, 6}, {3, 1, 3}, 3);
    CKnots to({0, 1, 2}, {3, 1, 3}, 3);
    ASSERT_TRUE(to.uniform);
    CVertexMatrix m{CVertexArray{{5, 5, 0}, {2, 2, 0}}};
    m.RemapU(from, to);
    // Each value keeps its relative place within its knot span: 5 is halfway through 4..6 and
    // becomes 1.5, 2 is halfway through 0..4 and becomes 0.5.
    EXPECT_EQ(m[0].Points(), (Pts{{1.5, 5, 0}, {0.5, 2, 0}}));
    m.RemapV(from, to);
    EXPECT_EQ(m[0].Points(), (Pts{{1.5, 1.5, 0}, {0.5, 0.5, 0}}));

    CVertexMatrix same{CVertexArray{{5.3, 0, 0}, {0.7, 0, 0}, {6, 0, 0}}};
    same.RemapU(from, from);
    EXPECT_NEAR(same[0][0].x, 5.3, 1e-12);
    EXPECT_NEAR(same[0][1].x, 0.7, 1e-12);
    EXPECT_NEAR(same[0][2].x, 6.0, 1e-12);

    CKnots oneSpan({0, 1}, {3, 3}, 3);
    CVertexMatrix far{CVertexArray{{1, 0, 0}, {5, 0, 0}}};
    // The value 5 is in the second span, which the target doesn't have.
    EXPECT_THROW(far.RemapU(from, oneSpan), std::out_of_range);
    EXPECT_DOUBLE_EQ(far[0][0].x, 0.25);  // points before the failure stay changed
}

TEST(VertexMatrix, BoxTransformsAndExtent)
{
    EXPECT_TRUE(CVertexMatrix().GetBoundingBox().IsEmpty());
    EXPECT_TRUE((CVertexMatrix{CVertexArray()}.GetBoundingBox().IsEmpty()));

    CVertexMatrix m{CVertexArray{{1, 5, 0}, {3, -2, 0}}};
    EXPECT_EQ(m.GetBoundingBox(), BoundingBox(1, 3, -2, 5, 0, 0));
    // The direction's length plays no part: the x range 1..3 is widened by the margin of 1 at both
    // ends.
    const auto seg = m.ExtentAlongDirection(CVektor(2, 0, 0), 1);
    EXPECT_EQ(seg[0], CVertex(0, 0, 0));
    EXPECT_EQ(seg[1], CVertex(4, 0, 0));

    m.ScaleAbout(CVertex(1, 1, 1), CVertex(2, 3, 4));
    // Each coordinate moves away from the centre by its own factor: y = 5 becomes 1 + 4 * 3 = 13.
    EXPECT_EQ(m[0].Points(), (Pts{{1, 13, -3}, {5, -8, -3}}));
    m.ProjectRowsToAxes(2, 1);
    EXPECT_EQ(m[0].Points(), (Pts{{13, 1, 0}, {-8, 5, 0}}));

    CVertexMatrix copy = m;
    copy[0][0] = CVertex(9, 9, 9);
    EXPECT_EQ(m[0][0], CVertex(13, 1, 0));  // rows are values
    EXPECT_THROW(m[1], std::out_of_range);
    EXPECT_THROW(m.RemoveAt(3), std::out_of_range);
}

TEST(VektorArray, GuardedAccess)
{
    CVektorArray v{{1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(v[1], CVektor(0, 1, 0));
    EXPECT_THROW(v[2], std::out_of_range);
    v.SetSize(5);
    EXPECT_EQ(v[4], CVektor(0, 0, 0));
}
