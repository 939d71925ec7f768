/*
 * Checks that CCseg1 is loaded from an archive but never stored to one. Because Serialize writes
 * nothing, the load tests put the bytes together by hand and reopen them for reading through
 * Loading. The layout is a 32-bit segment count, one order byte per segment, then three doubles
 * per point.
 */
#include "geometry/curves/CCseg1.h"

#include "platform/CObjectArchive.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

CObjectArchive Loading(const CObjectArchive& written)
{
    return CObjectArchive(written.GetBuffer().data(), written.GetBuffer().size());
}

}  // namespace

TEST(CCseg1, StoringWritesNothing)
{
    CCseg1 rec;
    rec.segmentCount = 1;
    rec.orders = {1};
    rec.points = {CVertex(1, 2, 3)};
    CObjectArchive ar;
    rec.Serialize(ar);
    EXPECT_TRUE(ar.GetBuffer().empty());
}

TEST(CCseg1, LoadsCountsOrdersAndPointsWithoutEndPoint)
{
    CObjectArchive w;
    w << std::int32_t(2);
    w << std::uint8_t(3) << std::uint8_t(1);
    // The orders 3 and 1 add up to four points; a full chain would need a fifth, its end point.
    for (int i = 0; i < 4; ++i)
        w << double(i) << double(10 * i) << double(-i);
    w << double(99);  // trailing bytes stay unread

    CObjectArchive r = Loading(w);
    std::unique_ptr<CObject> obj(CRuntimeClass::CreateObject("CCseg1"));
    auto* rec = KsDynamicDowncast<CCseg1>(obj.get());
    ASSERT_NE(rec, nullptr);
    rec->Serialize(r);
    EXPECT_EQ(rec->segmentCount, 2);
    EXPECT_EQ(rec->pointCount, 4);
    ASSERT_EQ(rec->orders.size(), 2u);
    EXPECT_EQ(rec->orders[0], 3);
    ASSERT_EQ(rec->points.size(), 4u);
    EXPECT_EQ(rec->points[3], CVertex(3, 30, -3));
    EXPECT_EQ(r.Remaining(), sizeof(double));
}

TEST(CCseg1, HostileCountsThrowAndLeaveTheRecordEmpty)
{
    struct Case {
        std::int32_t n;
        std::vector<std::uint8_t> orders;
        int points;
    };
    // In the third case order 100 calls for 100 points, 2400 bytes, and only 48 follow. In the
    // fourth, 0x80 reads as -128, so the sum is -127.
    const Case cases[] = {
        {-1, {}, 0},              // negative segment count
        {0x7fffffff, {1, 1}, 0},  // more order bytes than bytes left
        {1, {100}, 2},            // too few points for the orders
        {2, {0x80, 0x01}, 0},     // negative sum of signed order bytes
    };
    for (const Case& c : cases) {
        CObjectArchive w;
        w << c.n;
        for (std::uint8_t o : c.orders)
            w << o;
        for (int i = 0; i < c.points; ++i)
            w << 1.0 << 2.0 << 3.0;
        CObjectArchive r = Loading(w);
        CCseg1 rec;
        EXPECT_THROW(rec.Serialize(r), CObjectArchiveException) << c.n;
        EXPECT_EQ(rec.segmentCount, 0);
        EXPECT_TRUE(rec.points.empty());
    }
}
