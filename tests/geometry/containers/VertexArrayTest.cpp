/*
 * Checks CVertexArray from construction and guarded access up to closing, thinning, joining and
 * convex chains of point lists. Tests compare whole point lists, so point order and the choice of
 * which duplicate survives are part of what they fix. Closing a contour works in two steps:
 * classification turns the gap between the last and the first point into flags, and closing acts
 * on those flags. Operations that return a new array hand it over as a raw pointer, which the
 * tests put into a unique_ptr, and a null result means that there is nothing to return.
 */
#include "geometry/core/CPoint2DArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>

using Pts = std::vector<CVertex>;

TEST(VertexArray, ConstructorsAndGuardedAccess)
{
    const CVertexArray rect(BoundingRect(0, 2, 0, 1));
    // A rectangle becomes a closed counter-clockwise ring: five points from the lower left corner,
    // the first repeated last, z = 0.
    EXPECT_EQ(rect.Points(), (Pts{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 0}}));

    CVertexMatrix m{CVertexArray{{1, 0, 0}, {2, 0, 0}}, CVertexArray{}, CVertexArray{{3, 0, 0}}};
    // Rows are strung together in order, and an empty row adds nothing.
    EXPECT_EQ(CVertexArray(m).Points(), (Pts{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));

    const CPoint2DArray curve{{1, 2}, {3, 4}};
    EXPECT_EQ(CVertexArray(curve).Points(), (Pts{{1, 2, 0}, {3, 4, 0}}));
    EXPECT_EQ(CPoint2DArray(CVertexArray(curve)).Points(), curve.Points());

    CVertexArray three(3);
    EXPECT_EQ(three.GetSize(), 3);
    EXPECT_THROW(three[3], std::out_of_range);
    EXPECT_THROW(three[-1], std::out_of_range);
    // Two points from index 2 would reach index 3, past the last of three, so the whole range is
    // checked and not just its start.
    EXPECT_THROW(three.RemoveAt(2, 2), std::out_of_range);
    EXPECT_THROW(CVertexArray().Last(), std::out_of_range);
}

TEST(VertexArray, SimpleOperations)
{
    EXPECT_EQ(CVertexArray().EndGap(), 0.0);
    EXPECT_EQ((CVertexArray{{1, 1, 1}}.EndGap()), 0.0);
    EXPECT_EQ((CVertexArray{{0, 0, 0}, {3, 4, 0}}.EndGap()), 5.0);

    CVertexArray odd{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    odd.Reverse();
    EXPECT_EQ(odd.Points(), (Pts{{3, 0, 0}, {2, 0, 0}, {1, 0, 0}}));
    CVertexArray empty;
    empty.Reverse();
    EXPECT_TRUE(empty.IsEmpty());

    CVertexArray p{{1, 2, 3}};
    // Axis codes 1, 2 and 3 pick x, y and z for the new x and y, and the new z is 0. Code 3 brings
    // z = 3 into x here.
    p.ProjectToAxes(3, 2);
    EXPECT_EQ(p[0], CVertex(3, 2, 0));
    CVertexArray q{{1, 2, 3}};
    // Codes 4 to 6 pick the same axes as 1 to 3, so 6 reads z and 4 reads x.
    q.ProjectToAxes(6, 4);  // signs play no part
    EXPECT_EQ(q[0], CVertex(3, 1, 0));
    // Codes outside 1 to 6 give the coordinate 0.
    q.ProjectToAxes(0, 9);
    EXPECT_EQ(q[0], CVertex(0, 0, 0));

    CVertexArray s{{1, 2, 3}};
    s.SwapXY();
    s.ScaleAxes(CVertex(1, 4, 0));
    EXPECT_EQ(s[0], CVertex(2, 4, 0));
}

TEST(VertexArray, PointAtXAndY)
{
    const CVertexArray line{{0, 0, 1}, {10, 10, 2}};
    CVertex out(-1, -1, -1);
    ASSERT_TRUE(line.PointAtX(5, out));
    // x and y are interpolated, but z comes unchanged from the start of the segment: 1, not 1.5.
    // An exact hit on the last point takes that point's own z.
    EXPECT_EQ(out, CVertex(5, 5, 1));
    ASSERT_TRUE(line.PointAtX(10, out));
    EXPECT_EQ(out, CVertex(10, 10, 2));
    // Reset to a marker value, so that the check below shows a miss leaves the output untouched.
    out = CVertex(-1, -1, -1);
    EXPECT_FALSE(line.PointAtX(10.000001, out));
    EXPECT_FALSE(line.PointAtX(std::nan(""), out));
    EXPECT_EQ(out, CVertex(-1, -1, -1));

    const CVertexArray one{{4, 7, 9}};
    ASSERT_TRUE(one.PointAtX(4, out));
    EXPECT_EQ(out, CVertex(4, 7, 9));
    EXPECT_FALSE(CVertexArray().PointAtX(0, out));

    const CVertexArray flat{{0, 3, 0}, {5, 3, 0}, {5, 3, 0}};
    ASSERT_TRUE(flat.PointAtX(2, out));
    EXPECT_EQ(out.y, 3.0);

    const CVertexArray byY{{0, 0, 0}, {4, 2, 0}, {6, 8, 0}};
    // y = 5 lies halfway from 2 to 8, so x is halfway from 4 to 6.
    ASSERT_TRUE(byY.PointAtY(5, out));
    EXPECT_EQ(out, CVertex(5, 5, 0));
}

TEST(VertexArray, ExtractCyclicRangeAndUniquePoints)
{
    CVertexArray ring;
    for (int i = 0; i < 9; ++i) ring.Add(CVertex(i, 0, 0));
    ring.Add(CVertex(0, 0, 0));  // n = 10, closed
    // Equal indices give null, not a one-point list.
    EXPECT_EQ(ring.ExtractCyclicRange(4, 4), nullptr);
    std::unique_ptr<CVertexArray> wrap(ring.ExtractCyclicRange(7, 2));
    ASSERT_TRUE(wrap);
    // The range runs over the end of the ring. The start point is stored at index 0 and index 9
    // but appears once in the result, otherwise the piece would contain a zero-length segment.
    EXPECT_EQ(wrap->Points(), (Pts{{7, 0, 0}, {8, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    std::unique_ptr<CVertexArray> plain(ring.ExtractCyclicRange(2, 5));
    // Both ends are included: indices 2, 3, 4 and 5.
    EXPECT_EQ(plain->GetSize(), 4);
    EXPECT_THROW(ring.ExtractCyclicRange(2, 10), std::out_of_range);

    CVertexArray u;
    // The result is the index of the matching point, or of the new one if none matches, so a
    // repeated point returns 0 again and the list doesn't grow.
    EXPECT_EQ(u.AddUniquePoint(CVertex(1, 0, 0), 0.0), 0);
    EXPECT_EQ(u.AddUniquePoint(CVertex(1, 0, 0), 0.0), 0);
    EXPECT_EQ(u.AddUniquePoint(CVertex(1.5, 0, 0), 0.0), 1);
    EXPECT_EQ(u.AddUniquePoint(CVertex(2, 0, 0), 0.5), 1);  // exactly tol away is the same point
    EXPECT_EQ(u.GetSize(), 2);
}

TEST(VertexArray, ClassifyAndCloseEachEndGapClass)
{
    struct Case {
        const char* name;
        Pts points;
        EndGapFlags flags;
        Pts closed;
    };
    const EndGapFlags crossing = GapCrossing;
    const EndGapFlags parallel = GapParallel;
    // The parameters run inward from the open ends: on the first segment from the first point, on
    // the last segment from the last point backwards. Low is before the open end, or right at it
    // as in the second case, mid is inside the segment, high is at its far end or beyond. In that
    // second case the lines meet at (0, 0), which is 0 on the first segment and 1/11 on the last,
    // hence low and mid. For parallel segments the opposite end point is projected instead: x = 2
    // on a first segment from 0 to 10 gives 0.2, mid.
    const Case cases[] = {
        {"crossing, both params low: straight closing segment",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 1, 0}},
         crossing | GapFirstParamLow | GapLastParamLow | GapAppendFirst,
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 1, 0}, {0, 0, 0}}},
        {"crossing, overlapping end: both ends move to the crossing",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, -1, 0}},
         crossing | GapFirstParamLow | GapLastParamMid | GapMoveFirst | GapMoveLast,
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}},
        {"crossing, both ends overshoot: first point dropped",
         {{-1, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, -3, 0}},
         crossing | GapFirstParamHigh | GapLastParamMid | GapDropFirst | GapMoveFirst | GapMoveLast,
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}},
        {"coincident ends snap to the axis-parallel first segment",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0.0000005, 0}},
         GapCoincident,
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}},
        {"parallel, first param mid: first point moves, then closing segment",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0.5, 0}, {2, 0.5, 0}},
         parallel | GapFirstParamMid | GapLastParamHigh | GapMoveFirst | GapAppendFirst,
         {{2, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0.5, 0}, {2, 0.5, 0}, {2, 0, 0}}},
        {"parallel, last param mid: last point moves, then closing segment",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {2, 0.1, 0}, {-1, 0.1, 0}},
         parallel | GapFirstParamLow | GapLastParamMid | GapMoveLast | GapAppendFirst,
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {2, 0.1, 0}, {0, 0.1, 0}, {0, 0, 0}}},
        {"parallel, end runs back over the start: last point becomes the first",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0.5}, {-3, 0, 0.5}},
         parallel | GapFirstParamLow | GapLastParamHigh | GapLastToFirst,
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0.5}, {0, 0, 0}}},
        {"parallel, tiny remaining gap is snapped instead of a closing segment",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 0.00002, 0}, {1, 0.00002, 0}},
         parallel | GapFirstParamMid | GapLastParamLow | GapMoveFirst | GapAppendFirst,
         {{1, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 0.00002, 0}, {1, 0, 0}}},
    };
    for (const Case& c : cases) {
        CVertexArray list(c.points);
        EXPECT_EQ(list.ClassifyEndGap(), c.flags) << c.name;
        // The flags describe the list as it is now; changing points between the two calls would
        // make them stale.
        list.CloseEndGap(list.ClassifyEndGap());
        ASSERT_EQ(list.GetSize(), static_cast<int>(c.closed.size())) << c.name;
        for (int i = 0; i < list.GetSize(); ++i) {
            EXPECT_NEAR(list[i].x, c.closed[i].x, 1e-12) << c.name << " point " << i;
            EXPECT_NEAR(list[i].y, c.closed[i].y, 1e-12) << c.name << " point " << i;
            EXPECT_NEAR(list[i].z, c.closed[i].z, 1e-12) << c.name << " point " << i;
        }
        // A fresh copy is needed because the list above is already closed. The one-call form must
        // give exactly the same points, not just close ones.
        CVertexArray again(c.points);
        EXPECT_TRUE(again.CloseContour());
        EXPECT_EQ(again.Points(), list.Points()) << c.name;
    }
}

TEST(VertexArray, CloseContourOnShortLists)
{
    CVertexArray two{{0, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(two.ClassifyEndGap(), GapNone);
    two.CloseEndGap(GapDropFirst | GapLastToFirst);  // at most two points: untouched
    EXPECT_EQ(two.GetSize(), 2);
    EXPECT_TRUE(two.CloseContour());
    // Two points have no contour to close, so the list shrinks to its last point.
    EXPECT_EQ(two.Points(), (Pts{{1, 0, 0}}));

    CVertexArray one{{1, 2, 3}};
    EXPECT_TRUE(one.CloseContour());
    EXPECT_EQ(one.GetSize(), 1);

    CVertexArray empty;
    EXPECT_THROW(empty.CloseContour(), std::out_of_range);

    // Zero-length end segment: its parameter is 0/0 and counts as low.
    CVertexArray degenerate{{0, 0, 0}, {0, 0, 0}, {5, 5, 0}, {5, 0, 0}};
    EXPECT_NO_THROW(degenerate.CloseContour());

    // A move without a gap geometry has no target and is skipped.
    CVertexArray noTarget{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    noTarget.CloseEndGap(GapMoveFirst);
    EXPECT_EQ(noTarget[0], CVertex(0, 0, 0));
}

TEST(VertexArray, ThinningOperations)
{
    CVertexArray close{{0, 0, 0}, {0.005, 0, 0}, {1, 0, 0}, {1.004, 0, 0}};
    close.RemoveClosePoints(0.01);
    // The last point wins over its neighbour: 1.004 stays and 1 goes, so the end of the line
    // doesn't move. At the start, the first point stays and 0.005 goes.
    EXPECT_EQ(close.Points(), (Pts{{0, 0, 0}, {1.004, 0, 0}}));

    CVertexArray exact{{0, 0, 0}, {0.01, 0, 0}, {1, 0, 0}};
    exact.RemoveClosePoints(0.01);  // exactly tol away is dropped
    EXPECT_EQ(exact.GetSize(), 2);

    CVertexArray bend{{0, 0, 0}, {1, 0.001, 0}, {2, 0, 0}};
    bend.RemoveCollinear(0.01);
    // The middle point is 0.001 off the line between its neighbours, within the tolerance.
    EXPECT_EQ(bend.Points(), (Pts{{0, 0, 0}, {2, 0, 0}}));

    // All three points are on one line, but (3, 0) is a turning point outside the stretch from 0
    // to 2. Dropping it would shorten the path, so distance to the line is not enough as a test.
    CVertexArray back{{0, 0, 0}, {3, 0, 0}, {2, 0, 0}};
    back.RemoveCollinear(0.01);
    EXPECT_EQ(back.GetSize(), 3);

    CVertexArray corner{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    corner.RemoveCollinear(0.01);
    EXPECT_EQ(corner.GetSize(), 3);
}

// A densely sampled arc: each sample lies near the line to its neighbour,
// so thinning point by point drops the whole arc onto one chord; thinned
// along chords every sample stays within the tolerance of the polyline
// kept, and straight runs, bends and turns back behave as before.
TEST(VertexArray, ThinningAlongChordsKeepsCurvedStretches)
{
    CVertexArray arc;
    for (int i = 0; i <= 2000; ++i) {
        // Radius 10 over 0.5 rad. A single chord across it misses the arc by 10 * (1 - cos 0.25),
        // about 0.31, some thirty times the tolerance used below.
        const double t = 0.5 * i / 2000.0;
        arc.Add(CVertex(10.0 * std::sin(t), 10.0 * (1.0 - std::cos(t)), 0.0));
    }
    CVertexArray pointwise = arc;
    pointwise.RemoveCollinear(0.01);
    EXPECT_EQ(pointwise.GetSize(), 2) << "the drift this thinning avoids";

    CVertexArray chords = arc;
    chords.RemoveCollinearAlongChords(0.01);
    ASSERT_GT(chords.GetSize(), 2);
    // A chord stays within 0.01 of this arc up to about 0.09 rad, so six or so chords are enough;
    // the bound leaves room and still proves real thinning.
    EXPECT_LT(chords.GetSize(), 20);
    int segment = 1;
    for (int i = 0; i < arc.GetSize(); ++i) {
        // x grows along the whole arc, so the matching chord can be found by moving forward only.
        // The size check keeps the last chord for the final samples.
        while (segment + 1 < chords.GetSize() && chords[segment].x < arc[i].x)
            ++segment;
        const CVektor d = chords[segment] - chords[segment - 1];
        const CVektor u = arc[i] - chords[segment - 1];
        // The length of the cross product divided by the chord length is the distance of the
        // sample from the chord's line.
        EXPECT_LE(Cross(d, u).Length() / d.Length(), 0.01) << "sample " << i;
    }

    for (const Pts& line : {Pts{{0, 0, 0}, {1, 0.001, 0}, {2, 0, 0}}, Pts{{0, 0, 0}, {3, 0, 0}, {2, 0, 0}},
                            Pts{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, Pts{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}}) {
        CVertexArray a(line), b(line);
        a.RemoveCollinear(0.01);
        b.RemoveCollinearAlongChords(0.01);
        EXPECT_EQ(b.Points(), a.Points());
    }
}

TEST(VertexArray, OrientationAndRuns)
{
    const CVertexArray ccw{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    CVertexArray cw = ccw;
    cw.Reverse();
    EXPECT_DOUBLE_EQ(ccw.SignedAreaXY(), 1.0);
    EXPECT_DOUBLE_EQ(cw.SignedAreaXY(), -1.0);
    // A closed ring turns by one full circle, positive for counter-clockwise. That includes the
    // corner at the start point, where the last segment meets the first.
    EXPECT_NEAR(ccw.TotalTurning(), 2 * std::numbers::pi, 1e-12);
    EXPECT_NEAR(cw.TotalTurning(), -2 * std::numbers::pi, 1e-12);

    // Repeated points make zero-length segments without a direction. They must not add to the
    // turning.
    const CVertexArray repeated{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    EXPECT_NEAR(repeated.TotalTurning(), 2 * std::numbers::pi, 1e-12);
    EXPECT_EQ((CVertexArray{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}.TotalTurning()), 0.0);
    EXPECT_EQ((CVertexArray{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}.TotalTurning()), 0.0);

    // Segment i runs from point i to point i + 1. Segments 1 and 4 have no length, so the answers
    // are 2 and 5; -1 means that none follows.
    EXPECT_EQ(repeated.NextNonZeroSegment(1), 2);
    EXPECT_EQ(repeated.NextNonZeroSegment(4), 5);
    EXPECT_EQ((CVertexArray{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}.NextNonZeroSegment(1)), -1);

    // The result counts segments, not points: three points at x = 0 make 2. A step back in y ends
    // the run, as the next line shows.
    EXPECT_EQ((CVertexArray{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 2, 0}}.RunLengthConstX(0)), 2);
    EXPECT_EQ((CVertexArray{{0, 0, 0}, {0, 1, 0}, {0, 0.5, 0}}.RunLengthConstX(0)), 1);
    EXPECT_EQ((CVertexArray{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}.RunLengthConstY(0)), 1);
    EXPECT_THROW(ccw.RunLengthConstX(9), std::out_of_range);
}

TEST(VertexArray, JoinAtNearestEnds)
{
    const CVertexArray a{{0, 0, 0}, {1, 0, 0}};
    std::unique_ptr<CVertexArray> j1(a.JoinAtNearestEnds(CVertexArray{{1, 0, 0}, {2, 0, 0}}, 1e-6));
    ASSERT_TRUE(j1);
    // The shared point appears once. In the second join the other list is stored the wrong way
    // round and is reversed first.
    EXPECT_EQ(j1->Points(), (Pts{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    std::unique_ptr<CVertexArray> j2(a.JoinAtNearestEnds(CVertexArray{{2, 0, 0}, {1, 0, 0}}, 1e-6));
    ASSERT_TRUE(j2);
    EXPECT_EQ(j2->Points(), (Pts{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    // The nearest pair is (0, 0, 0) and (-1, 0, 0.1), about 1.005 apart and so within 1.1. The
    // other list goes in front.
    std::unique_ptr<CVertexArray> j3(a.JoinAtNearestEnds(CVertexArray{{-2, 0, 0}, {-1, 0, 0.1}}, 1.1));
    ASSERT_TRUE(j3);
    EXPECT_EQ(j3->Points(), (Pts{{-2, 0, 0}, {-1, 0, 0.1}, {1, 0, 0}}));  // the other list's end point stays
    std::unique_ptr<CVertexArray> j4(a.JoinAtNearestEnds(CVertexArray{{-0.5, 0, 0}, {-3, 0, 0}}, 1.0));
    ASSERT_TRUE(j4);
    // Both lists meet at their starts, so this one is reversed and its (0, 0, 0) gives way to
    // (-0.5, 0, 0).
    EXPECT_EQ(j4->Points(), (Pts{{1, 0, 0}, {-0.5, 0, 0}, {-3, 0, 0}}));
    EXPECT_EQ(a.JoinAtNearestEnds(CVertexArray{{5, 0, 0}}, 1.0), nullptr);
    EXPECT_THROW(a.JoinAtNearestEnds(CVertexArray(), 1.0), std::out_of_range);
}

TEST(VertexArray, ConvexChain)
{
    const CVertexArray zigzag{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}};
    std::unique_ptr<CVertexArray> c(zigzag.ConvexChain(2, -1, -1));
    // Indices of -1 take the whole list. Side 2 keeps left turns, so the peaks go, and (2, 0),
    // which is on the straight line between the ends, goes too.
    EXPECT_EQ(c->Points(), (Pts{{0, 0, 0}, {4, 0, 0}}));

    const CVertexArray bowl{{0, 0, 0}, {1, -1, 0}, {2, -1.5, 0}, {3, -1, 0}, {4, 0, 0}};
    std::unique_ptr<CVertexArray> left(bowl.ConvexChain(2, -1, -1));
    EXPECT_EQ(left->GetSize(), 5);
    std::unique_ptr<CVertexArray> right(ConvexEnvelope(bowl, 1, -1, -1));
    // Side 1 keeps right turns; the bowl has none, which leaves just its ends.
    EXPECT_EQ(right->Points(), (Pts{{0, 0, 0}, {4, 0, 0}}));
    std::unique_ptr<CVertexArray> part(bowl.ConvexChain(2, 1, 3));
    EXPECT_EQ(part->GetSize(), 3);
    // A start after the end gives an empty array, while a list of one point gives null.
    std::unique_ptr<CVertexArray> none(bowl.ConvexChain(2, 3, 1));
    EXPECT_TRUE(none->IsEmpty());
    EXPECT_EQ((CVertexArray{{1, 1, 1}}.ConvexChain(2, -1, -1)), nullptr);
}
