// Fuzz entry point of the surface base record. Whatever loads must use its
// domain without harm and survive a store - load - store trip byte for byte
// with the same counts, name, knots in both directions and trim loops.
#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/CObjectArchive.h"
#include "tests/fuzz/FuzzRoundTrip.h"

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the document version the record is read with.
    if (size == 0)
        return 0;
    const std::uint16_t versions[4] = {279, 281, 282, 0xFFFF};
    CSurface::SetLoadingDocumentVersion(versions[data[0] & 3]);
    CSurface surface;
    try {
        CObjectArchive ar(data + 1, size - 1);
        surface.Serialize(ar);
    } catch (const CObjectArchiveException&) {
        return 0;
    }
    (void)surface.GetParamRange();
    (void)surface.GetReferenceParam();
    (void)surface.ClassifyTrimLoops();
    (void)surface.BorderFlags(CVertex(0.5, 0.5, 0));
    CVertex uv(0.25, 0.75, 0);
    (void)surface.SnapUvToKnotLines(uv);

    // Stored records are always of the current version.
    CSurface::SetLoadingDocumentVersion(0xFFFF);
    const fuzz::Bytes first = fuzz::Store(surface);
    CSurface back;
    fuzz::RequireSameStoreAfterReload(first, back);
    fuzz::Require(back.nu == surface.nu && back.nv == surface.nv && back.GetName() == surface.GetName() &&
                      back.knotsU.IsEqual(surface.knotsU) && back.knotsV.IsEqual(surface.knotsV) &&
                      (back.trimLoops == nullptr) == (surface.ClassifyTrimLoops() == TRIM_NONE),
                  "the reloaded surface has other fields");
    return 0;
}
