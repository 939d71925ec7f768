// Fuzz entry point of the point-container and knot readers: the flat records
// of knot vectors and point grids and the object-archive forms of the lists.
#include "geometry/core/CKnots.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CPoint2DArray.h"
#include "geometry/core/CVektorArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "platform/CObjectArchive.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

template <class T>
void ReadArchive(const uint8_t* data, size_t size)
{
    CObjectArchive ar(data, size);
    T obj;
    try {
        obj.Serialize(ar);
    } catch (const CObjectArchiveException&) {
    }
}

// Whatever a flat reader accepts must be written back to the same bytes.
template <class T>
void ReadFlat(const uint8_t* data, size_t size)
{
    T obj;
    const size_t used = obj.LoadFlat(size, data);
    if (used == 0) return;
    if (used > size || obj.SaveFlat(0, nullptr) != used) std::abort();
    std::vector<unsigned char> again(used);
    obj.SaveFlat(again.size(), again.data());
    for (size_t i = 0; i < used; ++i)
        if (again[i] != data[i]) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // The first byte picks the reader.
    const uint8_t which = data[0] % 7;
    ++data;
    --size;
    switch (which) {
    case 0: ReadFlat<CKnots>(data, size); break;
    case 1: ReadFlat<CMatrix2D<CVertex>>(data, size); break;
    case 2: ReadArchive<CKnots>(data, size); break;
    case 3: ReadArchive<CVertexArray>(data, size); break;
    case 4: ReadArchive<CVertexMatrix>(data, size); break;
    case 5: ReadArchive<CVektorArray>(data, size); break;
    default: ReadArchive<CPoint2DArray>(data, size); break;
    }
    // A knot vector that loaded is evaluated too: damaged knots must not
    // make the searches or the basis read outside the vector.
    if (which == 0) {
        CKnots k;
        if (k.LoadFlat(size, data) != 0) {
            try {
                double N[CKnots::kMaxOrder];
                const double t = k.GetBoundary(0);
                k.EvalBasis(t, k.FindSpan(t), N);
                k.Tidy();
                k.DetectUniform();
                (void)k.Multiplicity(t);
            } catch (const std::out_of_range&) {
            }
        }
    }
    return 0;
}
