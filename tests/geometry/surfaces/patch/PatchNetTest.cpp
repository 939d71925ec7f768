/*
 * Checks the matrix operations on nets whose elements are whole patches, each owning a control net
 * of its own. Every patch starts with its grid place written into its first corner, so after a net
 * is reversed, transposed, rotated or enlarged, reading that corner tells where the patch came
 * from. An operation that alters the patches themselves changes this mark too, which the visiting
 * test uses to see its effect.
 */
#include "PatchTestUtil.h"

#include "geometry/surfaces/PatchNet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A net of C x R bilinear patches whose first corner tells their place.
CMatrix2D<CPatch> Net(std::uint32_t C, std::uint32_t R)
{
    CMatrix2D<CPatch> net(C, R);
    for (std::uint32_t r = 0; r < R; ++r)
        for (std::uint32_t c = 0; c < C; ++c) {
            const CVertex o(c, r, 0);
            net(c, r) = CPatch(o, o + CVertex(1, 0, 0), o + CVertex(0, 1, 0), o + CVertex(1, 1, 0));
        }
    return net;
}

// The place (c, r) a patch of Net came from.
std::pair<int, int> Tag(const CPatch& p) { return {int(p.Point(0, 0).x), int(p.Point(0, 0).y)}; }

} // namespace

TEST(PatchNet, CopyReverseTranspose)
{
    const CMatrix2D<CPatch> a = Net(3, 2);
    CMatrix2D<CPatch> b = a;
    EXPECT_EQ(b.elements, a.elements);
    b(0, 0).net(0, 0) = CVertex(9, 9, 9);
    EXPECT_EQ(Tag(a(0, 0)), std::make_pair(0, 0));  // deep copy

    CMatrix2D<CPatch> r = a;
    // Direction 0 mirrors the column order: column 0 receives old column 2, and the middle column
    // stays.
    r.Reverse(0);
    EXPECT_EQ(Tag(r(0, 1)), std::make_pair(2, 1));
    EXPECT_EQ(Tag(r(1, 1)), std::make_pair(1, 1));
    CMatrix2D<CPatch> one = Net(3, 1);
    one.Reverse(1);
    EXPECT_EQ(one.elements, Net(3, 1).elements);

    CMatrix2D<CPatch> t = a;
    t.Transpose();
    EXPECT_EQ(t.columns, 2u);
    EXPECT_EQ(t.GetRows(), 3u);
    EXPECT_EQ(Tag(t(1, 2)), std::make_pair(2, 1));
    // The patches themselves are not transposed by the net.
    EXPECT_EQ(t(1, 2), a(2, 1));
}

TEST(PatchNet, InsertResizeRotate)
{
    CMatrix2D<CPatch> cols = Net(3, 2);
    // Two columns go in before old column 1. They repeat column 0, the one before the gap, and not
    // the CPatch() passed along; old columns 1 and 2 move to 3 and 4.
    cols.Insert(1, 0, 2, 1, CPatch());
    ASSERT_EQ(cols.columns, 5u);
    EXPECT_EQ(Tag(cols(1, 1)), std::make_pair(0, 1));
    EXPECT_EQ(Tag(cols(2, 1)), std::make_pair(0, 1));
    EXPECT_EQ(Tag(cols(3, 1)), std::make_pair(1, 1));
    EXPECT_EQ(Tag(cols(4, 0)), std::make_pair(2, 0));

    CMatrix2D<CPatch> rows = Net(2, 3);
    // Rows behave differently from columns here: the new row repeats the row that is pushed down,
    // not the one before it.
    rows.Insert(1, 1, 1, 1, CPatch());
    ASSERT_EQ(rows.GetRows(), 4u);
    EXPECT_EQ(Tag(rows(0, 1)), std::make_pair(0, 1));  // a copy of old row 1, not row 0
    EXPECT_EQ(Tag(rows(0, 2)), std::make_pair(0, 1));

    CMatrix2D<CPatch> sized = Net(2, 2);
    sized.Resize(3, 1);
    EXPECT_EQ(Tag(sized(0, 0)), std::make_pair(0, 0));
    EXPECT_EQ(Tag(sized(1, 0)), std::make_pair(1, 0));
    EXPECT_TRUE(sized(2, 0).net.IsEmpty());

    CMatrix2D<CPatch> x = Net(4, 1), y = Net(4, 1);
    // The shift wraps around, so in a line of 4 a shift of -1 equals one of 3, and the first patch
    // ends up last.
    x.Rotate(0, -1);
    y.Rotate(0, 3);
    EXPECT_EQ(x.elements, y.elements);
    EXPECT_EQ(Tag(x(3, 0)), std::make_pair(0, 0));
}

TEST(PatchNet, VisitAndSwap)
{
    CMatrix2D<CPatch> a = Net(2, 2), b = Net(1, 1);
    std::vector<std::pair<int, int>> order;
    a.ForEach([&](const CPatch& p) { order.push_back(Tag(p)); });
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    // The visitor gets the stored patch by reference. Reversing u brings the corner at x + 1 to
    // the front, so patch (1, 1) now reads (2, 1).
    a.ForEach([](CPatch& p) { p.ReverseU(); });
    EXPECT_EQ(Tag(a(1, 1)), std::make_pair(2, 1));

    // The mark (1, 0) found in b below comes from the reversal above; a(0, 0) started as (0, 0).
    SwapPatches(a(0, 0), b(0, 0));
    EXPECT_EQ(Tag(b(0, 0)), std::make_pair(1, 0));
    // Swapping nets exchanges their dimensions along with the patches.
    a.Swap(b);
    EXPECT_EQ(a.columns, 1u);
    EXPECT_EQ(b.GetRows(), 2u);
}
