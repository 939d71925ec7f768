#pragma once
// The lines of the output pane, one list per tab: "Application" shows the
// application channel, "Project" the project channel; other channels (the
// timing reports) are shown nowhere. Lines are only appended until the user
// clears a tab.
//
// Writers on any thread never touch the model: the output callback posts
// each line as an event, and the model takes it when the UI thread
// dispatches the event queue, so each thread's lines keep their order. The
// model is still locked, so a reader on another thread sees whole lines.

#include "Lumo_Basic/events/CEventManager.h"
#include "Lumo_Basic/host/OutputSink.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class COutputModel {
public:
    enum ETab : int { kApplicationTab = 0, kProjectTab = 1, kTabCount = 2 };

    // Told on the appending thread after a line joined a tab.
    using Listener = std::function<void(ETab tab)>;

    // The tab of a channel, -1 for a channel that is not shown.
    static int TabOfChannel(OutputChannel channel);

    // Takes every COutputEvent dispatched from now on until Detach (or the
    // model goes).
    void AttachToEvents();
    void Detach() { m_registration.Reset(); }
    void SetListener(Listener listener);

    // Appends the line to its channel's tab; false for a channel not shown.
    bool Append(OutputChannel channel, const std::string& text);
    void Clear(ETab tab);
    size_t GetLineCount(ETab tab) const;
    std::string GetLine(ETab tab, size_t index) const;
    // The tab's text for the clipboard: every line followed by "\r\n", as
    // UTF-8 bytes of any length.
    std::string GetCopyText(ETab tab) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines[kTabCount];
    Listener m_listener;
    SEventRegistration m_registration;
};
