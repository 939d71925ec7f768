#pragma once
// The writers of the CAD formats by file-type code. The export front end
// dispatches through this table; it starts with the writers of every format
// of the program (BuiltInCADWriters, CADFormats.h).

#include <functional>
#include <string>

class CGroupArray;
namespace lumo {
struct S3DExportProfile;
}

// Writes the group (only read) to path (UTF-8) with the settings of the
// profile. Problems go to CurrentCADFileMessages(); a writer never throws.
using CADWriterFunction =
    std::function<void(const CGroupArray& group, const std::string& path, const lumo::S3DExportProfile& profile)>;

// Enters a writer for a file-type code, replacing any earlier one; an empty
// function removes the entry. Any thread.
void RegisterCADWriter(int type, CADWriterFunction writer);

// The writer of a code; an empty function when the format has none.
CADWriterFunction FindCADWriter(int type);

// The writers of the table.
void WriteIGESForExport(const CGroupArray& group, const std::string& path, const lumo::S3DExportProfile& profile);
void WriteVDAFSForExport(const CGroupArray& group, const std::string& path, const lumo::S3DExportProfile& profile);
void WriteSTLForExport(const CGroupArray& group, const std::string& path, const lumo::S3DExportProfile& profile);
// A write error becomes code 10 with the file and line the error names.
void WriteSTEPForExport(const CGroupArray& group, const std::string& path, const lumo::S3DExportProfile& profile);
