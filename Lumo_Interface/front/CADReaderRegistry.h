#pragma once
// The readers of the CAD formats by file-type code. The import front end
// dispatches through this table; it starts with the readers of every format
// of the program (BuiltInCADReaders, CADFormats.h).

#include <functional>
#include <string>

class CGeo;

// Reads the file at path (UTF-8). On success *out receives the new geometry
// (owned by the caller); otherwise *out stays null. Problems go to
// CurrentCADFileMessages(). Runs on the import worker thread; whatever it
// throws is reported by the worker.
using CADReaderFunction = std::function<void(const std::string& path, CGeo** out)>;

// Enters a reader for a file-type code, replacing any earlier one; an empty
// function removes the entry. Any thread.
void RegisterCADReader(int type, CADReaderFunction reader);

// The reader of a code; an empty function when the format has none.
CADReaderFunction FindCADReader(int type);

// The IGES reader (code 2) and the STL reader (code 4, a CTrirep).
void ReadIGESForImport(const std::string& path, CGeo** out);
void ReadSTLForImport(const std::string& path, CGeo** out);

// The STEP reader (codes 5 and 6): a read error is shown in a message box
// and entered in the message log.
void ReadSTEPForImport(const std::string& path, CGeo** out);
