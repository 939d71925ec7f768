#include "app/document/ISketcherHost.h"

namespace {
ISketcherHost* g_host = nullptr;
}

void SetSketcherHost(ISketcherHost* host)
{
    g_host = host;
}

ISketcherHost* GetSketcherHost()
{
    return g_host;
}
