#pragma once
// The output callback of the application: posts every line as a
// COutputEvent, so worker threads can write output at any time and the
// output pane receives it on the UI thread at the next idle.

#include "Lumo_Basic/host/OutputSink.h"

#include <string>

void PostOutputEvent(OutputChannel channel, const std::string& text);
