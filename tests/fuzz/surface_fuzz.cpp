// Fuzz entry point of the surface base record. Whatever loads must use its
// domain without harm and store a record that loads back to the same fields.
#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/CObjectArchive.h"

#include <cstdint>
#include <cstdlib>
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

    CSurface::SetLoadingDocumentVersion(0xFFFF);
    CObjectArchive out;
    surface.Serialize(out);
    CSurface back;
    try {
        CObjectArchive in(out.GetBuffer().data(), out.GetBuffer().size());
        back.Serialize(in);
    } catch (const CObjectArchiveException&) {
        std::abort();
    }
    if (back.nu != surface.nu || back.nv != surface.nv || back.GetName() != surface.GetName()
        || !back.knotsU.IsEqual(surface.knotsU) || (back.trimLoops == nullptr) != (surface.ClassifyTrimLoops() == TRIM_NONE))
        std::abort();
    return 0;
}
