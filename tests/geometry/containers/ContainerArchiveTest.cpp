/*
 * Checks that the point, vector, knot and matrix containers survive a trip through the binary
 * archive and refuse damaged bytes. Store writes an object to a memory archive, LoadFrom builds a
 * fresh object from a prefix of those bytes, and ExpectTruncationsRefused repeats that for every
 * shorter prefix. Sizes and single header bytes are pinned too, so a change of the stored layout
 * shows up here.
 */
#include "geometry/core/CKnots.h"
#include "geometry/core/CPoint2DArray.h"
#include "geometry/core/CVektorArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "platform/CObjectArchive.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <class T>
std::vector<std::uint8_t> Store(T& obj)
{
    CObjectArchive ar;
    obj.Serialize(ar);
    return ar.GetBuffer();
}

template <class T>
T LoadFrom(const std::vector<std::uint8_t>& bytes, std::size_t n)
{
    // Only the first n bytes are handed over. The same Serialize call that stored the object now
    // reads, because this archive is opened on existing bytes.
    CObjectArchive ar(bytes.data(), n);
    T obj;
    obj.Serialize(ar);
    return obj;
}

// Every cut of the stored bytes is refused with the archive's exception.
template <class T>
void ExpectTruncationsRefused(const std::vector<std::uint8_t>& bytes)
{
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_THROW(LoadFrom<T>(bytes, n), CObjectArchiveException) << "cut at " << n;
}

}  // namespace

TEST(ContainerArchive, PointListLayoutAndRoundTrip)
{
    CVertexArray list{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    const auto bytes = Store(list);
    // Eight header bytes, then three points of three doubles: 3 * 24 = 72. Byte 4 holds one less
    // than the count, 2 here and 1 for the two 2D points below.
    ASSERT_EQ(bytes.size(), 8u + 72u);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[4], 2);
    EXPECT_EQ(LoadFrom<CVertexArray>(bytes, bytes.size()).Points(), list.Points());
    ExpectTruncationsRefused<CVertexArray>(bytes);

    std::vector<std::uint8_t> huge = bytes;
    huge[3] = 0x7F;  // a count of about 2^31 points over 72 bytes of data
    EXPECT_THROW(LoadFrom<CVertexArray>(huge, huge.size()), CObjectArchiveException);
}

TEST(ContainerArchive, MatrixRoundTripAppendsRows)
{
    CVertexMatrix m{CVertexArray{{1, 0, 0}, {2, 0, 0}}, CVertexArray{}, CVertexArray{{3, 3, 3}}};
    const auto bytes = Store(m);
    CObjectArchive ar(bytes.data(), bytes.size());
    // The target already holds one row. Loading adds the three stored rows behind it, so stored
    // row 0 comes back as row 1.
    CVertexMatrix back{CVertexArray{{9, 9, 9}}};
    back.Serialize(ar);
    ASSERT_EQ(back.GetSize(), 4);
    EXPECT_EQ(back[1].Points(), m[0].Points());
    EXPECT_TRUE(back[2].IsEmpty());
    EXPECT_EQ(back[3].Points(), m[2].Points());
    ExpectTruncationsRefused<CVertexMatrix>(bytes);

    std::vector<std::uint8_t> wrongClass = bytes;
    wrongClass[10] = 'X';  // first letter of the class name
    EXPECT_THROW(LoadFrom<CVertexMatrix>(wrongClass, wrongClass.size()), CObjectArchiveException);
}

TEST(ContainerArchive, KnotsVectorsAndCurvesRoundTrip)
{
    CKnots e({0, 0.5, 2}, {3, 1, 3}, 3);
    auto bytes = Store(e);
    EXPECT_EQ(bytes.size(), 10u + 7 * 8u);
    EXPECT_TRUE(LoadFrom<CKnots>(bytes, bytes.size()).IsEqual(e));
    ExpectTruncationsRefused<CKnots>(bytes);
    // Order 3 with 2 spans calls for 2 * 3 + 2 - 1 = 7 knots, which 9 contradicts.
    bytes[6] = 9;  // count that does not fit spans and order
    EXPECT_THROW(LoadFrom<CKnots>(bytes, bytes.size()), CObjectArchiveException);

    CKnots u({0, 1, 2}, {3, 1, 3}, 3);
    const auto ubytes = Store(u);
    // Order and spans imply the evenly spaced knots, so the header alone is stored.
    EXPECT_EQ(ubytes.size(), 10u);
    EXPECT_TRUE(LoadFrom<CKnots>(ubytes, ubytes.size()).IsEqual(u));

    CVektorArray v{{1, 0, 0}, {0, -1, 0.5}};
    const auto vbytes = Store(v);
    EXPECT_EQ(LoadFrom<CVektorArray>(vbytes, vbytes.size()).Vectors(), v.Vectors());
    ExpectTruncationsRefused<CVektorArray>(vbytes);

    CPoint2DArray c{{0, 1}, {10, 3}};
    const auto cbytes = Store(c);
    ASSERT_EQ(cbytes.size(), 8u + 32u);
    EXPECT_EQ(cbytes[4], 1);
    EXPECT_EQ(LoadFrom<CPoint2DArray>(cbytes, cbytes.size()).Points(), c.Points());
    ExpectTruncationsRefused<CPoint2DArray>(cbytes);
}
