/*
 * Hands out curve colours in rotation: the atomic counter gives concurrent callers separate
 * positions, and the tenth call returns the first colour again.
 */
#include "Lumo_Techno/massdis/AutoCurveColor.h"

#include <atomic>

namespace {
constexpr uint32_t kCycle[] = {0x000000, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x0080FF,
                               0x9F00C0, 0x008000, 0x00FF00, 0x00FFFF};
constexpr unsigned kCycleLength = sizeof(kCycle) / sizeof(kCycle[0]);
std::atomic<unsigned> g_position{0};
} // namespace

uint32_t NextAutoCurveColor()
{
    return kCycle[g_position.fetch_add(1) % kCycleLength];
}
