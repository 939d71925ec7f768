#include "Lumo_Basic/log/Output.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/strings/StringTable.h"

#include <atomic>
#include <cstdio>
#include <fmt/printf.h>

namespace {

// Set on the UI thread at start-up and read from any thread.
std::atomic<OutputCallback> g_outputCallback{nullptr};

} // namespace

void WriteOutput(OutputChannel channel, const std::string& text)
{
    if (OutputCallback callback = g_outputCallback.load()) {
        callback(channel, text);
        return;
    }
    // One call per line, so lines of different threads do not interleave.
    std::string line = text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void WriteOutputFormatted(const std::string& format, const std::string& argument)
{
    std::string text;
    try {
        text = fmt::sprintf(format, argument);
    } catch (const fmt::format_error& e) {
        WriteLog(LOG_WARNING, "Output format \"" + format + "\" does not fit: " + e.what());
        text = format;
    }
    WriteOutput(OUTPUT_APPLICATION, text);
}

void WriteOutputResource(unsigned id)
{
    WriteOutput(OUTPUT_PROJECT, id != 0 ? LoadResourceString(id) : std::string());
}

void SetOutputCallback(OutputCallback callback)
{
    g_outputCallback.store(callback);
}

OutputCallback GetOutputCallback()
{
    return g_outputCallback.load();
}
