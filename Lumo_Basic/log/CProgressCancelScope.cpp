/*
 * Counts open scopes and keeps one stop flag for the whole process. The first scope to open and
 * the last to close clear it; inner scopes leave a pending request standing.
 */
#include "Lumo_Basic/log/CProgressCancelScope.h"

#include <atomic>

namespace {

std::atomic<int> g_depth{0};
std::atomic<bool> g_stop{false};

} // namespace

CProgressCancelScope::CProgressCancelScope()
{
    if (g_depth.fetch_add(1) == 0)
        g_stop = false;
}

CProgressCancelScope::~CProgressCancelScope()
{
    if (g_depth.fetch_sub(1) == 1)
        g_stop = false;
}

bool CProgressCancelScope::IsActive()
{
    return g_depth.load() > 0;
}

void CProgressCancelScope::RequestStop()
{
    if (IsActive())
        g_stop = true;
}

bool CProgressCancelScope::StopRequested()
{
    return g_stop.load();
}
