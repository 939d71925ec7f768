/*
 * Loads an old segment chain record: a count, one order byte per segment, then the points. The
 * data goes through local vectors, and the members are assigned after the last read.
 */
#include "geometry/curves/CCseg1.h"

#include "platform/CObjectArchive.h"

KS_IMPLEMENT_DYNCREATE(CCseg1, CObject)

void CCseg1::Serialize(CObjectArchive& ar)
{
    if (!ar.IsLoading())
        return;  // the record is read-only: current files store CCseg

    std::int32_t n = 0;
    ar >> n;
    if (n < 0 || static_cast<std::size_t>(n) > ar.Remaining())
        throw CObjectArchiveException("CCseg1: segment count does not fit the record");
    std::vector<std::uint8_t> ord(static_cast<std::size_t>(n));
    if (n > 0)
        ar.Read(ord.data(), ord.size());

    // The order bytes were signed in the old writer.
    std::int64_t sum = 0;
    // A byte of 255 counts as -1, so orders 3 and 255 sum to 2.
    for (std::uint8_t b : ord)
        sum += static_cast<std::int8_t>(b);
    constexpr std::size_t kPointBytes = 3 * sizeof(double);
    if (sum < 0 || static_cast<std::uint64_t>(sum) > ar.Remaining() / kPointBytes)
        throw CObjectArchiveException("CCseg1: control points do not fit the record");

    std::vector<CVertex> pts(static_cast<std::size_t>(sum));
    for (CVertex& p : pts)
        ar >> p.x >> p.y >> p.z;

    // A read that throws above never gets here, so the old contents survive.
    segmentCount = n;
    pointCount = static_cast<std::int32_t>(sum);
    orders = std::move(ord);
    points = std::move(pts);
}
