// Fuzz entry point of the Bezier surface record. Whatever loads must answer
// its queries without harm; a surface that calls itself valid must evaluate,
// and every loaded surface must store a record that loads back the same.
#include "geometry/surfaces/CBezSurf.h"
#include "platform/CObjectArchive.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CBezSurf surface;
    try {
        CObjectArchive ar(data, size);
        surface.Serialize(ar);
    } catch (const CObjectArchiveException&) {
        if (surface.nu != 0 || !surface.patchNet.IsEmpty())
            std::abort();  // a failed load leaves an empty surface
        return 0;
    }
    if (surface.IsValid()) {
        const BoundingRect r = surface.GetParamRange();
        for (double f : {-0.5, 0.0, 0.37, 1.0, 1.5}) {
            const double u = r.xmin + f * (r.xmax - r.xmin), v = r.ymin + f * (r.ymax - r.ymin);
            (void)surface.PointAt(u, v);
            CVektor d[5];
            surface.SecondDerivs(u, v, d);
            surface.FirstDerivsAndNormal(u, v, d);
        }
        (void)surface.GetControlNet();
        (void)surface.GetBorderRow(-1);
        (void)surface.NearestPatchParam(CVertex(0.5, 0.5, 0.5));
        surface.UpdateClosedU();
        surface.UpdateClosedV();
    }
    (void)surface.GetMaxDegreeU();
    (void)surface.GetBoundingBox();
    (void)surface.GetCentroid();

    CObjectArchive out;
    try {
        surface.Serialize(out);
    } catch (const CObjectArchiveException&) {
        return 0;  // a patch too large for the one-byte counts is refused
    }
    CBezSurf back;
    CObjectArchive in(out.GetBuffer().data(), out.GetBuffer().size());
    try {
        back.Serialize(in);
    } catch (const CObjectArchiveException&) {
        std::abort();
    }
    // Compared as stored bytes: a NaN coordinate loads and stores back
    // exactly, but never equals itself as a double.
    CObjectArchive again;
    back.Serialize(again);
    if (back.nu != surface.nu || back.nv != surface.nv || again.GetBuffer() != out.GetBuffer())
        std::abort();
    return 0;
}
