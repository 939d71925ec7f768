#pragma once
// The VDA-FS format as the import and export front end drives it.

#include <string>

class CGeo;
class CGroupArray;

// Reads the file into a new group named after it (owned by the caller), or
// null; problems go to the CAD file message log of the running import.
CGroupArray* ImportVDAFSFile(const std::string& path);

// Writes the geometry with the number format of the current 3D export
// profile; the target is replaced only by a complete file.
bool ExportVDAFSFile(const CGeo* geometry, const std::string& path);
