/*
 * Stores the vectors as a count followed by x, y and z of each.
 */
#include "geometry/core/CVektorArray.h"

#include "platform/CObjectArchive.h"

KS_IMPLEMENT_DYNCREATE(CVektorArray, CObject)

void CVektorArray::Serialize(CObjectArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(m_vectors.size());
        for (const CVektor& v : m_vectors) ar << v.x << v.y << v.z;
        return;
    }
    // One vector takes 24 bytes, three doubles of 8.
    const std::uint32_t n = ar.ReadCount(24);
    // Filling a separate list leaves m_vectors unchanged if reading throws.
    std::vector<CVektor> read(n);
    for (CVektor& v : read) ar >> v.x >> v.y >> v.z;
    m_vectors = std::move(read);
}
