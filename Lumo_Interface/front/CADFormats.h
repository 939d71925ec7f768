#pragma once
// The CAD formats of the program in one place: which reader and writer the
// front end's tables hold for each file type, and who writes the STEP
// reader's geometry dumps.

#include "Lumo_Interface/front/CADReaderRegistry.h"
#include "Lumo_Interface/front/CADWriterRegistry.h"

#include <map>

// Enters the reader and the writer of every format (EDX, IGES, VDA-FS, STL,
// STEP) in the front end's tables, replacing whatever was entered for those
// types before, and makes the EDX writer the writer of STEP geometry dumps.
// The program calls it once at start-up; tools and tests that import or
// export call it as the program does. Any thread; calling it again does no
// harm.
void RegisterCADFormats();

// The readers and the writers RegisterCADFormats enters, by file type. The
// tables start with them, so a lookup before start-up finds the same.
std::map<int, CADReaderFunction> BuiltInCADReaders();
std::map<int, CADWriterFunction> BuiltInCADWriters();
