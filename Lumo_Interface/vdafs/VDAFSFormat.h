#pragma once
// The VDA-FS format as the import and export front end drives it.

#include <string>

class CGeo;
class CGroupArray;

// Reads the file into a new group named after it (owned by the caller), or
// null; problems go to the CAD file message log of the running import.
CGroupArray* ImportVDAFSFile(const std::string& path);
// The same in the form of the front end's reader table: *out receives the
// group or stays null.
void ReadVDAFSForImport(const std::string& path, CGeo** out);

// Writes the geometry with the number format of the current 3D export
// profile; the target is replaced only by a complete file. No geometry logs
// "Geometry is empty." and writes nothing.
bool ExportVDAFSFile(const CGeo* geometry, const std::string& path);
