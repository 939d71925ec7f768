#pragma once
// Named timers: StartNamedTimer at the beginning of an operation,
// StopNamedTimer at its end reports "Timer %s took %g milliseconds." to
// standard output, the debugger output (the log, level D) and channel 11.
// Any thread.

#include <cstdint>
#include <string>

// Stores the name and the start time under a new id and returns the id.
int StartNamedTimer(const std::string& name);
// Reports the time since the start and forgets the timer. Nothing for an id
// that is not running (never started, or stopped already).
void StopNamedTimer(int id);

// The report of a timer that ran `nanoseconds`, with its line end.
std::string FormatTimerReport(const std::string& name, std::int64_t nanoseconds);
