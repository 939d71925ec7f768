#pragma once
// The message log of CAD file import and export: every reader and writer
// appends what went wrong (a code, the file and the input line), and the
// front end judges a read by the codes it finds afterwards.
//
// Readers and writers append to CurrentCADFileMessages(): the log that the
// running import or export installed on their thread, or the process-wide log
// when none is installed. A second import running at the same time therefore
// never clears or mixes into the log of the first.

#include <mutex>
#include <string>
#include <vector>

struct CADFileMessage {
    std::string file;   // the path as the caller passed it (UTF-8)
    int code = 0;       // a CADFileMessageCode, or any other number
    int line = -1;      // input line as the reporting reader counts it; -1 for none
};

// Codes of the log. Fatal ones make an import discard its result.
enum CADFileMessageCode : int {
    CADMsg_InvalidPath = 1,
    CADMsg_CannotOpen = 2,
    CADMsg_CannotCreate = 3,
    CADMsg_UnknownError = 4,
    CADMsg_AmbiguousFormat = 5,
    CADMsg_UnexpectedEnd = 6,
    CADMsg_CannotCreateTemp = 7,
    CADMsg_Aborted = 8,
    CADMsg_VersionNotSupported = 9,
    CADMsg_UnknownFileError = 10,
    CADMsg_NoSurface = 11,
    CADMsg_InvalidGeometry = 12,
    CADMsg_MaxDegreeExceeded = 13,
    CADMsg_GeometryEmpty = 14,
    CADMsg_ZeroAreaSurface = 15,
    CADMsg_EdxSyntax = 16,
    CADMsg_VdaSyntax = 17,
    CADMsg_StlSyntax = 18,
    CADMsg_MaxTrianglesExceeded = 19,
    CADMsg_IgesSyntax = 20,
    CADMsg_IgesStartSection = 21,
    CADMsg_IgesGlobalSection = 22,
    CADMsg_IgesDirectorySection = 23,
    CADMsg_IgesParameterSection = 24,
    CADMsg_IgesTerminateSection = 25,
};

class CADFileMessages {
public:
    // Whether a code makes an import discard its result (1 to 10, 14, 19, 25).
    static bool IsFatalCode(int code);

    void Add(const std::string& file, int code, int line = -1);
    void Clear();

    // A copy of the entries in the order they were added.
    std::vector<CADFileMessage> Entries() const;
    bool Empty() const;
    bool Contains(int code) const;
    // Position of the first entry with a fatal code; -1 when there is none.
    int FirstFatalIndex() const;

private:
    mutable std::mutex m_mutex;
    std::vector<CADFileMessage> m_entries;
};

// The process-wide log (what callers read when no import installed its own).
CADFileMessages& GetCADFileMessages();

// The log that readers and writers on this thread append to.
CADFileMessages& CurrentCADFileMessages();

// Installs a log for the current thread for the lifetime of the object;
// the previous one (or the process-wide log) is current again afterwards.
class CScopedCADFileMessages {
public:
    explicit CScopedCADFileMessages(CADFileMessages& log);
    ~CScopedCADFileMessages();
    CScopedCADFileMessages(const CScopedCADFileMessages&) = delete;
    CScopedCADFileMessages& operator=(const CScopedCADFileMessages&) = delete;

private:
    CADFileMessages* m_previous;
};

// The text of an entry in the current UI language: %s is the entry's file
// name without its folder, %d the entry's line plus one.
std::string CADFileMessageText(const CADFileMessage& message);
