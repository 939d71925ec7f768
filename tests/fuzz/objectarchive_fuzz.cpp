// Reads arbitrary bytes as a flat entity record and as an object archive
// (values of every width, counted strings and counted arrays, chosen by the
// bytes themselves). The flat record must load exactly when the bytes hold
// one and store back the fields it read; every archive value read is written
// again, and the written bytes must be the bytes that were read (booleans as
// 0 or 1) and read back to the same values.
#include "geometry/core/CGeoVertex.h"
#include "platform/CObjectArchive.h"
#include "tests/fuzz/FuzzRoundTrip.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Flat = std::array<unsigned char, CGeo::kFlatRecordSize>;

// Byte offsets of the two flags inside the flat record.
constexpr std::size_t kSelectedByte = 16, kHighlightedByte = 17;

Flat SaveFlat(const CGeo& geo)
{
    Flat flat{};
    fuzz::Require(geo.SaveFlat(flat.size(), flat.data()) == flat.size(), "flat record of the wrong size");
    return flat;
}

void CheckFlatRecord(const uint8_t* data, size_t size)
{
    const Flat untouched = SaveFlat(CGeoVertex());
    CGeoVertex geo;
    const std::size_t read = geo.LoadFlat(data, size);
    const Flat saved = SaveFlat(geo);
    if (size < CGeo::kFlatRecordSize) {
        fuzz::Require(read == 0 && saved == untouched, "a short flat record was taken");
        return;
    }
    fuzz::Require(read == CGeo::kFlatRecordSize, "a whole flat record was not read");
    // The type word is the entity's own; every other field is kept as read.
    Flat expected;
    std::memcpy(expected.data(), data, expected.size());
    std::memcpy(expected.data(), saved.data(), 4);
    expected[kSelectedByte] = expected[kSelectedByte] != 0;
    expected[kHighlightedByte] = expected[kHighlightedByte] != 0;
    fuzz::Require(saved == expected, "the flat record does not store what it read");

    CGeoVertex again;
    fuzz::Require(again.LoadFlat(saved.data(), saved.size()) == saved.size(), "a stored flat record does not load");
    fuzz::Require(SaveFlat(again) == saved, "a reloaded flat record stores other bytes");
}

// Reads one value of the kind the selector names from `in` and writes it to
// `out`.
void CopyValue(std::uint8_t selector, CObjectArchive& in, CObjectArchive& out)
{
    switch (selector % 12) {
    case 0: { std::int32_t v; in >> v; out << v; break; }
    case 1: { double v; in >> v; out << v; break; }
    case 2: { std::string s; in >> s; out << s; break; }
    case 3: {
        const std::uint32_t n = in.ReadCount(sizeof(double));
        std::vector<double> values(n);
        for (double& v : values)
            in >> v;
        out.WriteCount(values.size());
        for (double v : values)
            out << v;
        break;
    }
    case 4: { std::uint64_t v; in >> v; out << v; break; }
    case 5: { bool b; in >> b; out << b; break; }
    case 6: { std::int16_t v; in >> v; out << v; break; }
    case 7: { std::uint16_t v; in >> v; out << v; break; }
    case 8: { float v; in >> v; out << v; break; }
    case 9: { std::int64_t v; in >> v; out << v; break; }
    case 10: { std::uint32_t v; in >> v; out << v; break; }
    default: {
        const std::uint32_t n = in.ReadCount(sizeof(std::int32_t));
        std::vector<std::int32_t> values(n);
        for (std::int32_t& v : values)
            in >> v;
        out.WriteCount(values.size());
        for (std::int32_t v : values)
            out << v;
        break;
    }
    }
}

// Copies values until the bytes end or a read fails; returns the copy, the
// number of input bytes behind it and the positions of the boolean bytes.
struct Copy {
    fuzz::Bytes written;
    std::size_t consumed = 0;
    std::vector<std::size_t> boolPositions;
};

Copy CopyValues(const uint8_t* data, size_t size)
{
    Copy copy;
    CObjectArchive in(data, size);
    CObjectArchive out;
    try {
        while (in.Remaining() > 0) {
            const std::size_t start = size - in.Remaining();
            std::uint8_t selector = 0;
            in >> selector;
            out << selector;
            CopyValue(selector, in, out);
            if (selector % 12 == 5)
                copy.boolPositions.push_back(start + 1);
            copy.consumed = size - in.Remaining();
            copy.written = out.GetBuffer();
        }
    } catch (const CObjectArchiveException&) {
        // The values read before the failing one stay in the copy.
    }
    return copy;
}

void CheckArchiveValues(const uint8_t* data, size_t size)
{
    const Copy copy = CopyValues(data, size);
    fuzz::Bytes expected(data, data + copy.consumed);
    for (std::size_t pos : copy.boolPositions)
        expected[pos] = expected[pos] != 0;
    fuzz::Require(copy.written == expected, "archive values are not written as they were read");

    // The copy holds only whole values: it reads back completely and the
    // same way.
    const Copy again = CopyValues(copy.written.data(), copy.written.size());
    fuzz::Require(again.consumed == copy.written.size() && again.written == copy.written,
                  "written archive values do not read back the same");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckFlatRecord(data, size);
    CheckArchiveValues(data, size);
    return 0;
}
