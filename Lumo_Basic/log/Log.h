#pragma once
// The log: every line goes to each registered sink whose minimum level is at
// most the line's level. A sink line is the level letter, "> " and the text.
//
// Sinks are registered at start-up; log lines may come from any thread.

#include <filesystem>
#include <mutex>
#include <string>

enum LogLevel : int {
    LOG_DEBUG = 0,   // "D"
    LOG_VERBOSE = 1, // "V": start-up and loading steps
    LOG_INFO = 2,    // "I"
    LOG_WARNING = 3, // "W"
    LOG_SEVERE = 4,  // "S": failures
};

// "D", "V", "I", "W", "S" for levels 0 to 4, "?" for any other.
const char* LogLevelLetter(int level);

class CLogSink {
public:
    virtual ~CLogSink();
    // One line of UTF-8 text, without line end. Called from any thread.
    virtual void Write(int level, const std::string& text) = 0;
};

// Writes each line whole to a file and hands it to the system at once, so a
// crash loses nothing already logged.
class CFileSink : public CLogSink {
public:
    CFileSink() = default;
    ~CFileSink() override;
    CFileSink(const CFileSink&) = delete;
    CFileSink& operator=(const CFileSink&) = delete;

    // Opens the file for writing, truncated. Refuses a symbolic link or a
    // file of another user (the temporary folder is shared). On failure the
    // sink stays closed and drops every line. Returns whether it is open.
    bool Open(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const;

    void Write(int level, const std::string& text) override;

private:
    mutable std::mutex m_lock; // keeps lines of different threads apart
    int m_fd = -1;
};

// Hands the text to every sink whose minimum level is at most `level`
// (or to the CLogCapture active on this thread).
void WriteLog(int level, const std::string& text);

// Appends a sink to the sink list; the caller keeps it alive until removed.
void RegisterLogSink(int minLevel, CLogSink* sink);
// Removes every registration of the sink.
void RemoveLogSink(CLogSink* sink);

// The process-wide file sink.
CFileSink& GetLogFileSink();
// The log file: the product name with ".log" in the temporary folder.
std::filesystem::path GetLogFilePath();
// Opens the file sink on GetLogFilePath (truncating it) and registers it with
// minimum level 0, once. Returns whether the file is open.
bool OpenLogFile();

// Debugger output: goes to the log at level D. A trailing line end is dropped.
void WriteDebugOutput(const std::string& text);
