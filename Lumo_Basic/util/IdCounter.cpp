/*
 * Hands out increasing ids; relaxed order suffices because only uniqueness matters.
 */
#include "Lumo_Basic/util/IdCounter.h"

#include <atomic>

namespace {
std::atomic<int32_t> g_nextId{5};
}

int32_t DrawGlobalId()
{
    return g_nextId.fetch_add(1, std::memory_order_relaxed);
}
