/*
 * Writes values of many types into a storing CObjectArchive and reads them back in the same order
 * through a loading one over the same bytes. The second test gives the archive too little data, or
 * the wrong direction, and expects CObjectArchiveException.
 */
#include "platform/CObjectArchive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

TEST(CObjectArchiveTest, RoundTripTable)
{
    CObjectArchive out;
    out << true << std::uint8_t(0xAB) << std::int16_t(-2) << std::uint16_t(0xBEEF) << std::int32_t(-123456)
        << std::uint32_t(0xDEADBEEF) << std::int64_t(-1) << std::uint64_t(0x0102030405060708ull) << 1.5f
        << -0.0 << std::numeric_limits<double>::infinity() << std::string("Grüße") << std::string();
    out.WriteCount(3);

    // Little-endian on every host: the 16-bit value 0xBEEF is EF BE.
    ASSERT_GE(out.GetBuffer().size(), 6u);
    // The bool takes byte 0, the next value byte 1 and the int16 bytes 2 and 3, so 0xBEEF starts
    // at offset 4 with no tag or padding before it.
    EXPECT_EQ(out.GetBuffer()[4], 0xEF);
    EXPECT_EQ(out.GetBuffer()[5], 0xBE);

    CObjectArchive in(out.GetBuffer().data(), out.GetBuffer().size());
    EXPECT_TRUE(in.IsLoading());
    bool b = false;
    std::uint8_t u8 = 0;
    std::int16_t i16 = 0;
    std::uint16_t u16 = 0;
    std::int32_t i32 = 0;
    std::uint32_t u32 = 0;
    std::int64_t i64 = 0;
    std::uint64_t u64 = 0;
    float f = 0;
    double negZero = 1, inf = 0;
    std::string s1, s2 = "x";
    in >> b >> u8 >> i16 >> u16 >> i32 >> u32 >> i64 >> u64 >> f >> negZero >> inf >> s1 >> s2;
    EXPECT_TRUE(b);
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u16, 0xBEEF);
    EXPECT_EQ(i32, -123456);
    EXPECT_EQ(u32, 0xDEADBEEFu);
    EXPECT_EQ(i64, -1);
    EXPECT_EQ(u64, 0x0102030405060708ull);
    EXPECT_EQ(f, 1.5f);
    // -0.0 compares equal to 0.0, so only the sign bit shows that it survived.
    EXPECT_TRUE(std::signbit(negZero));
    EXPECT_TRUE(std::isinf(inf));
    EXPECT_EQ(s1, "Grüße");
    EXPECT_EQ(s2, "");
    EXPECT_EQ(in.ReadCount(0), 3u);
    // Zero bytes left shows that the reads took up exactly what the writes produced.
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(CObjectArchiveTest, HostileInputThrowsInsteadOfOverreading)
{
    // Truncated value.
    const std::uint8_t three[3] = {1, 2, 3};
    CObjectArchive a(three, sizeof three);
    std::int32_t v = 0;
    EXPECT_THROW(a >> v, CObjectArchiveException);

    // A string claiming 4 GB, and a count larger than the bytes left.
    const std::uint8_t bigString[6] = {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'};
    CObjectArchive b(bigString, sizeof bigString);
    std::string s;
    EXPECT_THROW(b >> s, CObjectArchiveException);
    // A fresh archive over the same bytes, since the failed read has already used b.
    CObjectArchive c(bigString, sizeof bigString);
    EXPECT_THROW(c.ReadCount(8), CObjectArchiveException);

    // Empty input and wrong direction.
    CObjectArchive empty(nullptr, 0);
    double d = 0;
    EXPECT_THROW(empty >> d, CObjectArchiveException);
    CObjectArchive storing;
    EXPECT_THROW(storing >> d, CObjectArchiveException);
    // An archive built over a buffer loads even when that buffer is empty, so storing into it is
    // refused.
    EXPECT_THROW(empty << d, CObjectArchiveException);
}
