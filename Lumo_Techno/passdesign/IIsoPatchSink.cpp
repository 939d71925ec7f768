/*
 * An atomic pointer lets threads fetch the sink while another installs or removes it.
 */
#include "Lumo_Techno/passdesign/IIsoPatchSink.h"

#include <atomic>

namespace {
std::atomic<IIsoPatchSink*> g_sink{nullptr};
}

void SetIsoPatchSink(IIsoPatchSink* sink)
{
    g_sink.store(sink);
}

IIsoPatchSink* GetIsoPatchSink()
{
    return g_sink.load();
}
