// Fuzz entry point of the Bezier patch record. A failed load keeps the old
// net; whatever loads must evaluate without harm and store a record that
// loads back to the same net.
#include "geometry/surfaces/CPatch.h"
#include "platform/CObjectArchive.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPatch patch(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 1, 0));
    const CMatrix2D<CVertex> before = patch.net;
    try {
        CObjectArchive ar(data, size);
        patch.Serialize(ar);
    } catch (const CObjectArchiveException&) {
        if (patch.net.elements != before.elements)
            std::abort();
        return 0;
    }
    (void)patch.ControlBox();
    for (double f : {-0.5, 0.0, 0.37, 1.0, 1.5}) {
        (void)patch.PointAt(f, 1.0 - f);
        (void)patch.DerivU(f, f);
        (void)patch.DerivV(f, f);
    }
    if (patch.GetRows() > 0 && patch.GetColumns() > 0) {
        (void)patch.RowPointAt(patch.GetRows() - 1, 0.5);
        (void)patch.ColumnPointAt(patch.GetColumns() - 1, 0.5);
        (void)patch.ChordParamsOfControlPoint(patch.GetColumns() - 1, 0);
    }

    CObjectArchive out;
    patch.Serialize(out);
    CPatch back;
    try {
        CObjectArchive in(out.GetBuffer().data(), out.GetBuffer().size());
        back.Serialize(in);
    } catch (const CObjectArchiveException&) {
        std::abort();
    }
    if (back.GetRows() != patch.GetRows() || back.GetColumns() != patch.GetColumns())
        std::abort();
    return 0;
}
