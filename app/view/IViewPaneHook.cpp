/*
 * Holds the one pane hook pointer, null until a frame installs it.
 */
#include "app/view/IViewPaneHook.h"

namespace {
IViewPaneHook* g_paneHook = nullptr;
} // namespace

void SetViewPaneHook(IViewPaneHook* hook)
{
    g_paneHook = hook;
}

IViewPaneHook* GetViewPaneHook()
{
    return g_paneHook;
}
