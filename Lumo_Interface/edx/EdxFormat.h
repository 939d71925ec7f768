#pragma once
// The EDX format as the import and export front end drive it, and as the
// writer of the STEP reader's geometry dumps.

#include <string>

class CGeo;
class CGroupArray;
namespace lumo {
struct S3DExportProfile;
}

// The reader in the form of the front end's reader table: *out receives a
// new group named after the file, or stays null.
void ReadEdxForImport(const std::string& path, CGeo** out);
// The writer in the form of the front end's writer table: numbers with the
// profile's precision (digits; 0 the default form) and the integer
// tolerance 10^-digits (1e-8 for 0).
void WriteEdxForExport(const CGroupArray& group, const std::string& path, const lumo::S3DExportProfile& profile);

// Writes the geometry into the file at path, which must be an empty regular
// file of this user (a fresh dump file); nothing else is ever opened,
// created or replaced. False when nothing was written.
bool WriteEdxDumpFile(const CGroupArray& geometry, const std::string& path);
// Makes the EDX writer the writer of STEP geometry dumps.
void InstallEdxGeometryDump();
