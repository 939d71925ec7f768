/*
 * Forwards non-zero hints to one installed callback, on the calling thread.
 */
#include "Lumo_Basic/host/DocViewUpdate.h"

#include <atomic>

namespace {

std::atomic<UpdateAllDocViewsCallback> g_callback{nullptr};

} // namespace

void SetUpdateAllDocViewsCallback(UpdateAllDocViewsCallback callback)
{
    g_callback.store(callback);
}

void UpdateAllDocViews(int hint)
{
    if (hint == 0)
        return;
    // Loaded once, so the pointer tested is the pointer called even if another thread replaces it.
    if (UpdateAllDocViewsCallback callback = g_callback.load())
        callback(hint);
}
