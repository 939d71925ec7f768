// Fuzz entry point of the segment-chain readers: the flat record (even
// first byte) and the object archive (odd first byte). Whatever loads and
// passes IsValid must survive evaluation, sampling and editing, write a
// flat record that reads back equal and an archive record that survives a
// store - load - store trip byte for byte.
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"
#include "platform/CObjectArchive.h"
#include "tests/fuzz/FuzzRoundTrip.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void Exercise(CCseg& chain)
{
    if (!chain.IsValid())
        return;
    const double a = chain.GetStartParam();
    const double b = chain.GetEndParam();
    const double m = a + 0.37 * (b - a);
    (void)chain.PointAt(m);
    (void)chain.DerivativeAtSide(m, 0);
    (void)chain.SecondDerivativeAt(b + 1.0);
    (void)chain.GetMaxCurvature();
    (void)chain.GetLength();
    (void)chain.ParamOfPoint(chain.PointAt(m));
    std::unique_ptr<CVertexArray> poly(chain.ToPolyline(0, 0.01, 1000.0));

    std::vector<unsigned char> flat(chain.SaveFlat(0, nullptr));
    chain.SaveFlat(flat.size(), flat.data());
    CCseg back;
    if (back.LoadFlat(flat.data(), flat.size()) != flat.size() || !back.IsEqual(chain, 0.0))
        std::abort();
    CCseg reloaded;
    fuzz::RequireSameStoreAfterReload(fuzz::Store(chain), reloaded);

    CCseg edited(chain);
    edited.SplitAt(m, 1);
    edited.ElevateSegmentOrder(0, 15);
    edited.GetPart(b, a + 0.5 * (b - a));
    edited.Reverse();
    edited.ReparametrizeByLength();
    edited.AppendLineTo(CVertex(1, 2, 3));
    (void)edited.PointAt(edited.GetEndParam());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    CCseg chain;
    if ((data[0] & 1) == 0) {
        if (chain.LoadFlat(data + 1, size - 1) == 0)
            return 0;
    } else {
        CObjectArchive ar(data + 1, size - 1);
        try {
            chain.Serialize(ar);
        } catch (const CObjectArchiveException&) {
            return 0;
        }
    }
    Exercise(chain);
    return 0;
}
