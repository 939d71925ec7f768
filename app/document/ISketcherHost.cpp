/*
 * Holds the one sketcher host pointer; a later call replaces it.
 */
#include "app/document/ISketcherHost.h"

namespace {
ISketcherHost* g_sketcherHost = nullptr;
}

void SetSketcherHost(ISketcherHost* host)
{
    g_sketcherHost = host;
}

ISketcherHost* GetSketcherHost()
{
    return g_sketcherHost;
}
