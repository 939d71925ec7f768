// Fuzz entry point of the NURBS and power-basis curve records; the first
// byte picks the class. Whatever loads must answer its cheap queries without
// harm and store a record that loads back to the same counts.
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCpoly.h"
#include "platform/CObjectArchive.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<CSpline> MakeCurve(std::uint8_t selector)
{
    if (selector & 1)
        return std::make_unique<CCpoly>();
    return std::make_unique<CCnurb>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::unique_ptr<CSpline> curve = MakeCurve(data[0]);
    try {
        CObjectArchive ar(data + 1, size - 1);
        curve->Serialize(ar);
    } catch (const CObjectArchiveException&) {
        return 0;
    }
    (void)curve->IsValid();
    (void)curve->GetBoundingBox();
    const double a = curve->GetStartParam(), b = curve->GetEndParam();
    for (double f : {-0.25, 0.0, 0.5, 1.0, 1.25}) {
        const double t = a + f * (b - a);
        (void)curve->PointAt(t);
        (void)curve->DerivativeAt(t);
    }

    CObjectArchive out;
    curve->Serialize(out);
    std::unique_ptr<CSpline> back = MakeCurve(data[0]);
    try {
        CObjectArchive in(out.GetBuffer().data(), out.GetBuffer().size());
        back->Serialize(in);
    } catch (const CObjectArchiveException&) {
        std::abort();
    }
    if (back->pointCount != curve->pointCount || back->segmentCount != curve->segmentCount)
        std::abort();
    return 0;
}
