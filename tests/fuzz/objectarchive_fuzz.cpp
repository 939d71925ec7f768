// Reads arbitrary bytes as an object archive (values, counted strings and
// counted arrays, chosen by the bytes themselves) and as a flat entity
// record: every outcome must be a value or a CObjectArchiveException.
#include "geometry/core/CGeo.h"
#include "platform/CObjectArchive.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        CGeo geo;
        geo.LoadFlat(data, size);
        unsigned char buf[CGeo::kFlatRecordSize];
        geo.SaveFlat(sizeof buf, buf);
    }
    try {
        CObjectArchive ar(data, size);
        while (ar.Remaining() > 0) {
            std::uint8_t kind = 0;
            ar >> kind;
            switch (kind % 6) {
            case 0: { std::int32_t v; ar >> v; break; }
            case 1: { double v; ar >> v; break; }
            case 2: { std::string s; ar >> s; break; }
            case 3: {
                const std::uint32_t n = ar.ReadCount(sizeof(double));
                std::vector<double> values(n);
                for (double& v : values)
                    ar >> v;
                break;
            }
            case 4: { std::uint64_t v; ar >> v; break; }
            default: { bool b; ar >> b; break; }
            }
        }
    } catch (const CObjectArchiveException&) {
    }
    return 0;
}
