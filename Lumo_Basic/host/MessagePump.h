#pragma once
// Keeping the user interface alive while the UI thread waits for a worker.
//
// The application installs a callback that dispatches every window message
// already queued, runs its idle work and answers true when it met the quit
// message. Without one (tests, tools) there is nothing to pump.

#include <functional>

using MessagePumpCallback = std::function<bool()>;

// Install at start-up; an empty function restores the headless default.
void SetMessagePumpCallback(MessagePumpCallback callback);
bool HasMessagePumpCallback();

// Runs the installed pump once; true when the application is quitting (the
// caller then ends its wait at once). False without a pump. UI thread only.
bool PumpWaitingMessages();
