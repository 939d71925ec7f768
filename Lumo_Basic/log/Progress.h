#pragma once
// Progress reports: two process-wide callbacks, one for values and one for
// texts, installed by the application for its working dialog. Without them
// reports are dropped. Called on the reporting thread (thread 0 of a
// parallel loop).

#include "Lumo_Basic/host/ProgressSink.h"

#include <string>

// Exchange the callback with the given one and return the previous one, so a
// caller can put it back. An empty function empties the slot.
ProgressValueCallback SetProgressValueCallback(ProgressValueCallback callback);
ProgressTextCallback SetProgressTextCallback(ProgressTextCallback callback);

// Calls the value callback and returns its answer; false when none is installed.
bool ReportProgress(ProgressMsg code, int value);
// Calls the text callback and returns its answer; false when none is installed.
bool ReportProgressText(ProgressMsg code, const std::string& text);

bool HasProgressValueCallback();
bool HasProgressTextCallback();
