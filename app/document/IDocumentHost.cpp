/*
 * Keeps the one installed host in an atomic pointer, readable across threads.
 */
#include "app/document/IDocumentHost.h"

#include <atomic>

namespace {
std::atomic<IDocumentHost*> g_host{nullptr};
}

void SetDocumentHost(IDocumentHost* host)
{
    g_host.store(host);
}

IDocumentHost* GetDocumentHost()
{
    return g_host.load();
}
