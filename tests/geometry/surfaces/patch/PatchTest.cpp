/*
 * Checks how a patch is built, addressed, mirrored and stored. Columns run along u and rows along
 * v, and the constructors, side lookups, chord parameters and reversals are tested against that
 * layout. Serialize works in both directions, writing to an empty archive and reading from one
 * made over existing bytes, so the storage tests chain two archives. Loading is expected to be all
 * or nothing: a record that cannot be read in full must not disturb the patch.
 */
#include "PatchTestUtil.h"

#include "geometry/surfaces/CPatch.h"
#include "platform/CObjectArchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using patchtest::MakePatch;
using patchtest::WavyPatch;

TEST(Patch, CreatedByNameIsEmpty)
{
    std::unique_ptr<CObject> obj(CRuntimeClass::CreateObject("CPatch"));
    // p only points into the object that obj owns, so it must not be deleted or used after obj is
    // gone.
    auto* p = KsDynamicDowncast<CPatch>(obj.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetColumns(), 0u);
    EXPECT_TRUE(p->net.IsEmpty());
}

TEST(Patch, BilinearCornersInOrder)
{
    const CPatch p(CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(0, 1, 0), CVertex(2, 1, 0));
    EXPECT_EQ(p.GetColumns(), 2u);
    EXPECT_EQ(p.GetRows(), 2u);
    EXPECT_EQ(p.Point(1, 0), CVertex(2, 0, 0));
    EXPECT_EQ(p.Point(0, 1), CVertex(0, 1, 0));
}

TEST(Patch, SubNetPatchesShareTheirBoundaryColumn)
{
    CMatrix2D<CVertex> grid(7, 4);
    for (std::uint32_t j = 0; j < 4; ++j)
        for (std::uint32_t i = 0; i < 7; ++i) grid(i, j) = CVertex(i, j, i * j);
    // The last two arguments are degrees, not point counts: 3 takes 4 points. Two cubic patches
    // sharing column 3 therefore need 3 + 3 + 1 = 7 columns.
    const CPatch a(grid, 0, 0, 3, 3), b(grid, 3, 0, 3, 3);
    ASSERT_EQ(a.GetColumns(), 4u);
    ASSERT_EQ(b.GetRows(), 4u);
    for (std::uint32_t j = 0; j < 4; ++j) {
        EXPECT_EQ(a.Point(3, j), grid(3, j));
        EXPECT_EQ(b.Point(0, j), grid(3, j));
        EXPECT_EQ(b.Point(3, j), grid(6, j));
    }
    // Columns 4 to 7 would be needed, but the grid ends at 6.
    EXPECT_THROW(CPatch(grid, 4, 0, 3, 3), std::out_of_range);
}

TEST(Patch, SideControlIndex)
{
    const CPatch p = WavyPatch(4, 4);
    int c = 99, r = 99;
    // u side, min, one step inward: column 1.
    EXPECT_TRUE(p.SideControlIndex(25, 2, c, r));
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 2);
    // A position past the end is reported as false, yet the indices are still written. Callers
    // must look at the result before using c and r.
    EXPECT_FALSE(p.SideControlIndex(25, 4, c, r));
    EXPECT_EQ(r, 4);
    // The 99s show whether anything was written: a negative position leaves both indices alone.
    c = r = 99;
    EXPECT_FALSE(p.SideControlIndex(25, -1, c, r));
    EXPECT_EQ(c, 99);
    EXPECT_EQ(r, 99);
    // v max side: last row.
    EXPECT_TRUE(p.SideControlIndex(2, 1, c, r));
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 3);
    // Adding 16 moves one line inward, from the last row 3 to row 2.
    EXPECT_TRUE(p.SideControlIndex(2 | 16, 0, c, r));
    EXPECT_EQ(r, 2);

    // The inward line of a single-row patch does not exist: not a position.
    const CPatch flat = MakePatch(3, 1, [](int i, int) { return CVertex(i, 0, 0); });
    EXPECT_FALSE(flat.SideControlIndex(2 | 16, 0, c, r));
    // Stepping inward from row 0 gives -1, which is written even though the call returns false.
    EXPECT_EQ(r, -1);
}

TEST(Patch, ChordParams)
{
    // Row 0 equally spaced and collinear; row 1 uneven; column 2 collapsed.
    const CPatch p = MakePatch(4, 3, [](int i, int j) {
        if (j == 0) return CVertex(i, 0, 0);
        if (j == 1) return CVertex(i * i, 1, 0);
        return CVertex(i, 2, 0);
    });
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(p.ChordParamsOfControlPoint(i, 0).x, i / 3.0);
    EXPECT_EQ(p.ChordParamsOfControlPoint(0, 1).x, 0.0);
    EXPECT_EQ(p.ChordParamsOfControlPoint(3, 1).x, 1.0);
    // Row 1 has x = 0, 1, 4, 9, so the chords are 1, 3 and 5 long, and point 2 lies at (1 + 3) /
    // 9.
    EXPECT_DOUBLE_EQ(p.ChordParamsOfControlPoint(2, 1).x, 4.0 / 9.0);
    EXPECT_EQ(p.ChordParamsOfControlPoint(2, 2).y, 1.0);

    // A row whose points coincide spreads its points evenly instead of 0/0.
    const CPatch point = MakePatch(3, 3, [](int, int j) { return CVertex(0, j, 0); });
    // x is measured along the point's row and y along its column. The row has length 0, so x falls
    // back to the index ratio 1 / 2, while y comes from real chords.
    EXPECT_DOUBLE_EQ(point.ChordParamsOfControlPoint(1, 1).x, 0.5);
    EXPECT_DOUBLE_EQ(point.ChordParamsOfControlPoint(1, 1).y, 0.5);
    EXPECT_THROW(point.ChordParamsOfControlPoint(3, 0), std::out_of_range);
}

TEST(Patch, ReverseAndSwap)
{
    const CPatch p = WavyPatch(4, 2);
    CPatch q = p;
    q.ReverseU();
    EXPECT_EQ(q.Point(0, 1), p.Point(3, 1));
    q.ReverseU();
    EXPECT_EQ(q, p);
    q.ReverseV();
    EXPECT_EQ(q.Point(2, 0), p.Point(2, 1));

    CPatch s = p;
    s.SwapUV();
    ASSERT_EQ(s.GetColumns(), 2u);
    ASSERT_EQ(s.GetRows(), 4u);
    // Swapping the directions exchanges the indices as well as the counts: the point at (i, j)
    // moves to (j, i).
    for (std::uint32_t j = 0; j < 2; ++j)
        for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(s.Point(j, i), p.Point(i, j));
}

TEST(Patch, ArchiveRoundTripIsBitExact)
{
    CPatch p = WavyPatch(3, 5);
    // These values expose lossy storage: 1/3 needs every mantissa bit, -0.0 its sign, and 1e-300
    // lies far below the range of a float.
    p.net(1, 2) = CVertex(1.0 / 3.0, -0.0, 1e-300);
    CObjectArchive out;
    p.Serialize(out);
    const auto& bytes = out.GetBuffer();
    // Two count bytes come first, then 15 points of three 8-byte doubles, 362 bytes together.
    ASSERT_EQ(bytes.size(), 2u + 15u * 24u);
    EXPECT_EQ(bytes[0], 5);  // rows first
    EXPECT_EQ(bytes[1], 3);

    CObjectArchive in(bytes.data(), bytes.size());
    CPatch q;
    q.Serialize(in);
    ASSERT_EQ(q.GetColumns(), 3u);
    ASSERT_EQ(q.GetRows(), 5u);
    // Bytes are compared because == on doubles takes -0.0 and 0.0 as equal and would miss a lost
    // sign.
    EXPECT_EQ(std::memcmp(q.net.elements.data(), p.net.elements.data(), 15 * sizeof(CVertex)), 0);
}

TEST(Patch, ArchiveRefusesBadRecords)
{
    // A truncated record throws and leaves the patch as it was.
    CPatch p = WavyPatch(2, 2);
    CObjectArchive out;
    p.Serialize(out);
    auto bytes = out.GetBuffer();
    // The record shrinks from 98 to 97 bytes, so the counts can still be read and the data runs
    // out only in the last coordinate.
    bytes.resize(bytes.size() - 1);
    CObjectArchive in(bytes.data(), bytes.size());
    // A size other than the stored 2 x 2 makes a half-finished load visible in the comparison.
    CPatch q = WavyPatch(3, 3);
    const CPatch before = q;
    EXPECT_THROW(q.Serialize(in), CObjectArchiveException);
    EXPECT_EQ(q, before);

    // Counts beyond a byte cannot be stored faithfully.
    CPatch big;
    // A byte holds at most 255, and 256 would wrap to 0, so saving has to throw instead of writing
    // a wrong count.
    big.net = CMatrix2D<CVertex>(256, 1);
    CObjectArchive out2;
    EXPECT_THROW(big.Serialize(out2), CObjectArchiveException);
}
