#pragma once
// Holds back the log lines of one piece of work so that they can be written
// later, in an order that does not depend on threads: work done in parallel
// (the faces of a file) captures its lines per item, and the caller replays
// the items' lines in the items' order.
//
// While a capture is active on a thread, every line that thread writes goes
// into the capture's list instead of to the sinks. Captures nest: the inner
// one takes the lines until it ends.

#include <string>
#include <vector>

class CLogCapture {
public:
    struct SLine {
        int level;
        std::string text;
    };

    // Appends this thread's lines to `lines` from now until destruction.
    explicit CLogCapture(std::vector<SLine>& lines);
    ~CLogCapture();
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    // Writes the lines to the log as if they were written now (into the
    // capture active on this thread, if any).
    static void Replay(const std::vector<SLine>& lines);

    // Takes the line when a capture is active on this thread (the log's own
    // entry point asks first); false when the line should go to the sinks.
    static bool Take(int level, const std::string& text);

private:
    std::vector<SLine>& m_lines;
    CLogCapture* m_outer;
};
