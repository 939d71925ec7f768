// Fuzz entry point of the Bezier patch record. A failed load keeps the old
// net; whatever loads must evaluate without harm, a patch that a surface
// takes as valid must evaluate to finite points and derivatives, and the
// record must survive a store - load - store trip byte for byte.
#include "geometry/core/CKnots.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CPatch.h"
#include "platform/CObjectArchive.h"
#include "tests/fuzz/FuzzRoundTrip.h"

#include <cmath>
#include <cstdint>

namespace {

bool IsFinite(const CVertex& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Coordinates this small cannot overflow in a sum of Bernstein terms of
// degree 15 and their derivatives.
bool IsModest(const CPatch& patch)
{
    for (const CVertex& p : patch.net.elements)
        if (!(std::fabs(p.x) < 1e100 && std::fabs(p.y) < 1e100 && std::fabs(p.z) < 1e100))
            return false;
    return true;
}

// Validity as a one-patch Bezier surface sees it.
bool IsValidAsSurface(const CPatch& patch)
{
    CMatrix2D<CPatch> net(1, 1);
    net.elements[0] = patch;
    CKnots oneSpan;  // the uniform breakpoints 0, 1
    oneSpan.spans = 1;
    oneSpan.count = 2;
    const CBezSurf surface(net, oneSpan, oneSpan, "fuzz");
    return surface.IsValid();
}

void Evaluate(const CPatch& patch, bool mustBeFinite)
{
    for (double f : {-0.5, 0.0, 0.37, 1.0, 1.5}) {
        const CVertex p = patch.PointAt(f, 1.0 - f);
        const CVektor du = patch.DerivU(f, f), dv = patch.DerivV(f, f);
        const bool inside = f >= 0.0 && f <= 1.0;
        if (mustBeFinite && inside)
            fuzz::Require(IsFinite(p) && IsFinite(du) && IsFinite(dv), "a valid patch evaluates to a non-finite value");
    }
    (void)patch.NormalAt(0.5, 0.5);
    (void)patch.SecondDerivs(0.25, 0.75);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPatch patch(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 1, 0));
    const CMatrix2D<CVertex> before = patch.net;
    try {
        CObjectArchive ar(data, size);
        patch.Serialize(ar);
    } catch (const CObjectArchiveException&) {
        fuzz::Require(patch.net.elements == before.elements && patch.GetRows() == before.GetRows(),
                      "a failed load changed the patch");
        return 0;
    }
    (void)patch.ControlBox();
    const bool valid = IsValidAsSurface(patch);
    Evaluate(patch, valid && IsModest(patch));
    if (patch.GetRows() > 0 && patch.GetColumns() > 0) {
        (void)patch.RowPointAt(patch.GetRows() - 1, 0.5);
        (void)patch.ColumnPointAt(patch.GetColumns() - 1, 0.5);
        (void)patch.ChordParamsOfControlPoint(patch.GetColumns() - 1, 0);
    }

    const fuzz::Bytes first = fuzz::Store(patch);
    CPatch back;
    fuzz::RequireSameStoreAfterReload(first, back);
    fuzz::Require(back.GetRows() == patch.GetRows() && back.GetColumns() == patch.GetColumns(),
                  "the reloaded patch has other counts");
    fuzz::Require(IsValidAsSurface(back) == valid, "the reloaded patch is valid where the loaded one was not");
    return 0;
}
