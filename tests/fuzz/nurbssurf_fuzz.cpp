// Fuzz entry point of the NURBS surface and planar surface records. The
// first byte picks the class (bit 0) and the document version the record is
// read with (bits 1-2). Whatever loads must answer its cheap queries without
// harm; a surface that calls itself valid must also evaluate; the record
// must survive a store - load - store trip byte for byte.
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CPlaneSurf.h"
#include "platform/CObjectArchive.h"
#include "tests/fuzz/FuzzRoundTrip.h"

#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<CSurface> MakeSurface(std::uint8_t selector)
{
    if (selector & 1)
        return std::make_unique<CPlaneSurf>();
    return std::make_unique<CNurbsSurf>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::uint16_t versions[4] = {279, 281, 282, 0xFFFF};
    CSurface::SetLoadingDocumentVersion(versions[(data[0] >> 1) & 3]);
    std::unique_ptr<CSurface> surface = MakeSurface(data[0]);
    try {
        CObjectArchive ar(data + 1, size - 1);
        surface->Serialize(ar);
    } catch (const CObjectArchiveException&) {
        return 0;
    }
    const bool valid = surface->IsValid();
    (void)surface->GetBoundingBox();
    (void)surface->GetParamRange();
    if (valid) {
        const BoundingRect r = surface->GetParamRange();
        for (double f : {-0.5, 0.0, 0.37, 1.0, 1.5}) {
            const double u = r.xmin + f * (r.xmax - r.xmin), v = r.ymin + f * (r.ymax - r.ymin);
            (void)surface->PointAt(u, v);
            CVektor d[3];
            surface->FirstDerivsAndNormal(u, v, d);
        }
        (void)surface->GetCentroid();
    }

    // Stored records are always of the current version.
    CSurface::SetLoadingDocumentVersion(0xFFFF);
    const fuzz::Bytes first = fuzz::Store(*surface);
    std::unique_ptr<CSurface> back = MakeSurface(data[0]);
    fuzz::RequireSameStoreAfterReload(first, *back);
    fuzz::Require(back->nu == surface->nu && back->nv == surface->nv && back->IsValid() == valid,
                  "the reloaded surface differs in counts or validity");
    return 0;
}
