#pragma once
// Output lines on numbered channels. The application installs a callback at
// start-up that shows them in its output pane; without one (before start-up,
// in tests and tools) every line goes to standard output. Any thread.

#include "Lumo_Basic/host/OutputSink.h"

#include <string>

// Hands the line to the output callback, or writes it with a line end to
// standard output when none is installed.
void WriteOutput(OutputChannel channel, const std::string& text);

// Formats `format` with one string argument (printf rules: "%s") and writes
// the result to channel 12. A format that does not fit one string argument
// is written as it stands and reported in the log.
void WriteOutputFormatted(const std::string& format, const std::string& argument);

// Writes the string-table text of `id` (current UI language) to channel 13;
// id 0 or a missing string gives an empty line.
void WriteOutputResource(unsigned id);

// Replaces the output callback; null empties it. Set at start-up.
void SetOutputCallback(OutputCallback callback);
OutputCallback GetOutputCallback();
