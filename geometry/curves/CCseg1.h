#pragma once
// Segment chain record of old project files.
//
// Early files stored a Bezier chain as a plain record (segment count, one
// order byte per segment, the control points) without knots and without the
// shared end point. It is kept only so that such files still load; nothing
// writes it and nothing turns it into a CCseg.

#include "geometry/core/CVertex.h"
#include "platform/RuntimeClass.h"

#include <cstdint>
#include <vector>

class CObjectArchive;

class CCseg1 : public CObject {
    KS_DECLARE_DYNCREATE(CCseg1)

public:
    // Version of the stored record.
    static constexpr int kSchema = 1;

    std::int32_t segmentCount = 0;
    std::int32_t pointCount = 0;  // sum of the orders, set on load
    std::vector<std::uint8_t> orders;
    std::vector<CVertex> points;

    CCseg1() = default;
    ~CCseg1() override = default;

    // Reads the record when the archive loads; a storing archive gets
    // nothing. A record whose counts do not fit the bytes left (or are
    // negative) throws CObjectArchiveException before anything is allocated
    // and leaves this record unchanged.
    void Serialize(CObjectArchive& ar);
};
