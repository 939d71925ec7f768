/*
 * Finds the reader for a file type and fits the IGES, STL and STEP file classes to the one
 * signature the import calls. A locked map holds the readers; the import's worker thread fetches
 * one, runs it, and receives the geometry through the out pointer.
 */
#include "Lumo_Interface/front/CADReaderRegistry.h"

#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADFormats.h"
#include "Lumo_Interface/iges/CIGSFile.h"
#include "Lumo_Interface/stl/CSTLFile.h"
#include "Lumo_Interface/step/CSTEPException.h"
#include "Lumo_Interface/step/CSTEPFile.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/mesh/CTrirep.h"

#include <climits>
#include <map>
#include <mutex>
#include <utility>

namespace {

struct SReaderTable {
    std::mutex lock;
    std::map<int, CADReaderFunction> readers;

    SReaderTable() : readers(BuiltInCADReaders()) {}
};

SReaderTable& Table()
{
    // Never deleted, so a thread that still looks up a reader while the program exits finds the
    // table intact.
    static SReaderTable* table = new SReaderTable;
    return *table;
}

// The log code of a failed STEP read: the file could not be opened, it ended
// too early, or anything else was wrong with it.
int CodeOfSTEPError(const CSTEPException& e)
{
    if (e.GetDetail() == "Could not open file for reading.")
        return CADMsg_CannotOpen;
    const bool atEnd = e.GetInputLine() == 0 && e.GetInputColumn() == 0 &&
                       std::string(e.GetSourceFile()) == CSTEPException::SourceP21;
    if (atEnd || e.GetDetail() == "Unexpected end of file.")
        return CADMsg_UnexpectedEnd;
    // All three possible codes are fatal, so a STEP read error makes the import fail.
    return CADMsg_UnknownFileError;
}

} // namespace

void RegisterCADReader(int type, CADReaderFunction reader)
{
    SReaderTable& table = Table();
    std::lock_guard guard(table.lock);
    if (reader)
        table.readers[type] = std::move(reader);
    else
        table.readers.erase(type);
}

CADReaderFunction FindCADReader(int type)
{
    SReaderTable& table = Table();
    std::lock_guard guard(table.lock);
    const auto it = table.readers.find(type);
    // Returning a copy lets the caller run the reader without the lock, even if another thread
    // replaces the entry meanwhile.
    return it == table.readers.end() ? CADReaderFunction() : it->second;
}

void ReadIGESForImport(const std::string& path, CGeo** out)
{
    CIGSFile file(path);
    CGroupArray* group = nullptr;
    file.Read(&group);
    *out = group;
}

void ReadSTLForImport(const std::string& path, CGeo** out)
{
    CSTLFile file(path);
    CTrirep* mesh = nullptr;
    file.Read(&mesh);
    *out = mesh;
}

void ReadSTEPForImport(const std::string& path, CGeo** out)
{
    if (path.empty()) {
        CurrentCADFileMessages().Add(path, CADMsg_InvalidPath);
        return;
    }
    CSTEPFile file(path);
    try {
        file.Read(out);
    } catch (const CSTEPException& e) {
        *out = nullptr;
        ShowMessageBox(e.GetMessage(), MB_OK | MB_ICONERROR);
        // In the log too, so the failure is judged and shown with the others.
        const std::uint64_t line = e.GetInputLine();
        const int logLine = line >= 1 && line <= static_cast<std::uint64_t>(INT_MAX) ? static_cast<int>(line - 1) : -1;
        CurrentCADFileMessages().Add(path, CodeOfSTEPError(e), logLine);
    }
}
