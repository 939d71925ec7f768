/*
 * Empties a plane-section cache.
 */
#include "geometry/surfaces/SectionLines.h"

void ClearSectionChains(SectionLineCache& cache)
{
    // Each unique_ptr frees its plane's polylines; null entries need no check.
    cache.clear();
}
