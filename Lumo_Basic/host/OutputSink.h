#pragma once
// What the foundation needs of the application's output pane: numbered
// channels and one callback that takes a line. The shell installs the
// callback (Lumo_Basic/log/Output.h); without one, lines go to standard output.

#include <string>

enum OutputChannel : int {
    OUTPUT_TIMING = 11,      // timing and diagnostic reports (shown nowhere)
    OUTPUT_APPLICATION = 12, // application output list
    OUTPUT_PROJECT = 13,     // project output list
};

// Called from any thread with one line of UTF-8 text (no line end).
using OutputCallback = void (*)(OutputChannel channel, const std::string& text);
