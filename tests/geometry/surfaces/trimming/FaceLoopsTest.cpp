#include "geometry/surfaces/FaceLoops.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"

#include <gtest/gtest.h>

namespace {

// An open U of three edges whose end lies gap away from its start.
void AddOpenU(FaceLoops& rec, double gap)
{
    rec.AddOuterLoopCurve(nullptr);
    CEdge a(CVertex(0, 0, 0), CVertex(10, 0, 0));
    CEdge b(CVertex(10, 0, 0), CVertex(10, 10, 0));
    CEdge c(CVertex(10, 10, 0), CVertex(0, 10, 0));
    CEdge d(CVertex(0, 10, 0), CVertex(0, gap, 0));
    rec.AddOuterLoopCurve(&a);
    rec.AddOuterLoopCurve(&b);
    CGroupArray pair("pair");
    pair.Add(c.Clone());
    pair.Add(d.Clone());
    rec.AddOuterLoopCurve(&pair);
}

} // namespace

TEST(FaceLoops, AddCopiesLeavesAndCountsCalls)
{
    FaceLoops rec;
    EXPECT_EQ(rec.outerLoop, nullptr);
    AddOpenU(rec, 0.5);
    ASSERT_TRUE(rec.outerLoop);
    EXPECT_EQ(rec.outerLoop->GetName(), "Outer_Loop");
    EXPECT_EQ(rec.outerLoop->GetSize(), 4);  // the group was flattened
    EXPECT_EQ(rec.curveCount, 3);            // the null curve did not count
    EXPECT_EQ(rec.innerLoops, nullptr);

    CEdge hole(CVertex(1, 1, 0), CVertex(2, 2, 0));
    rec.AddInnerLoopCurve(&hole);
    ASSERT_TRUE(rec.innerLoops);
    EXPECT_EQ(rec.innerLoops->GetName(), "Inner_Loop");
    EXPECT_NE(rec.innerLoops->GetAt(0), &hole);
    hole.end = CVertex(5, 5, 0);
    EXPECT_EQ(rec.innerLoops->GetAt(0)->GetEndPoint(), CVertex(2, 2, 0));
}

TEST(FaceLoops, CloseOuterLoopByTypeAndGap)
{
    struct Case {
        int type;
        double gap;
        bool closed;
        int members;  // after closing
    };
    const Case cases[] = {
        {128, 0.01, false, 4},   // free-form surface: a real gap stays open
        {108, 0.01, true, 1},    // plane: bridged by an edge and chained
        {194, 0.01, true, 1},
        {128, 0.0005, true, 4},  // tiny gap: the end point moves, for every type
        {108, 0.0005, true, 4},
    };
    for (const Case& c : cases) {
        FaceLoops rec;
        AddOpenU(rec, c.gap);
        rec.CloseOuterLoop(c.type);
        SCOPED_TRACE(testing::Message() << "type " << c.type << " gap " << c.gap);
        EXPECT_EQ(rec.outerLoop->StartEndDistance() < 1e-9, c.closed);
        if (c.members == 1) {
            EXPECT_LE(rec.outerLoop->GetSize(), 2);
        } else {
            EXPECT_EQ(rec.outerLoop->GetSize(), c.members);
        }
    }
    FaceLoops empty;
    empty.CloseOuterLoop(108);
    EXPECT_EQ(empty.outerLoop, nullptr);
}
