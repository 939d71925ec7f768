// Fuzz entry point of the NURBS and power-basis curve records; the first
// byte picks the class. Whatever loads must answer its cheap queries without
// harm; a curve that calls itself valid (with weights of moderate size, for
// NURBS) must give finite points across its range; and the record must
// survive a store - load - store trip byte for byte, validity included.
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCpoly.h"
#include "platform/CObjectArchive.h"
#include "tests/fuzz/FuzzRoundTrip.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<CSpline> MakeCurve(std::uint8_t selector)
{
    if (selector & 1)
        return std::make_unique<CCpoly>();
    return std::make_unique<CCnurb>();
}

// Weights far from 1 can overflow the weighted sums of valid coordinates;
// such a curve may give a non-finite point without being wrong.
bool HasModerateWeights(const CSpline& curve)
{
    const auto* nurbs = dynamic_cast<const CCnurb*>(&curve);
    if (nurbs == nullptr || !nurbs->IsWeighted())
        return true;
    for (double w : nurbs->weights.elements)
        if (!(w >= 1e-10 && w <= 1e10))
            return false;
    return true;
}

bool IsFinite(const CVertex& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

void Evaluate(const CSpline& curve, bool mustBeFinite)
{
    (void)curve.GetBoundingBox();
    const double a = curve.GetStartParam(), b = curve.GetEndParam();
    for (double f : {-0.25, 0.0, 0.3, 0.5, 1.0, 1.25}) {
        const double t = a + f * (b - a);
        const CVertex p = curve.PointAt(t);
        (void)curve.DerivativeAt(t);
        if (mustBeFinite && f >= 0.0 && f <= 1.0)
            fuzz::Require(IsFinite(p), "a valid curve gives a non-finite point in its range");
    }
}

} // namespace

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
    const bool valid = curve->IsValid();
    Evaluate(*curve, valid && HasModerateWeights(*curve));

    const fuzz::Bytes first = fuzz::Store(*curve);
    std::unique_ptr<CSpline> back = MakeCurve(data[0]);
    fuzz::RequireSameStoreAfterReload(first, *back);
    fuzz::Require(back->pointCount == curve->pointCount && back->segmentCount == curve->segmentCount,
                  "the reloaded curve has other counts");
    fuzz::Require(back->IsValid() == valid, "the reloaded curve differs in validity");
    return 0;
}
