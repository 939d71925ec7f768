#pragma once
// Export of one geometry group to one 3D CAD file in any supported format,
// with the settings of the current 3D export profile. Success and failure
// show only in the message log, which is cleared first.

#include <string>

class CGroupArray;
class CADFileMessages;

// group may be null (logged as code 14); type is a CADFileType. A format
// code without writer logs code 5; codes that name no CAD format log
// nothing. Runs on the calling thread.
void ExportCADFile(const CGroupArray* group, const std::string& path, int type);
// The same into the given log (installed for the calling thread meanwhile).
void ExportCADFile(const CGroupArray* group, const std::string& path, int type, CADFileMessages& log);
