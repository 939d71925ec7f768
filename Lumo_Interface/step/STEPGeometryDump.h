#pragma once
// The geometry dump of a STEP import: an instance of the pseudo-entity
// __DBG_DUMP_GEO, added to a file by hand for diagnosis, writes the geometry
// of the instances it lists to a file while the file is read.
//
// The file never goes where the STEP file says: only the last component of
// the name it gives is used, and the dump is a fresh file created in the
// temporary folder (a random part is added to the name), so an import can
// neither overwrite nor place a file anywhere else.

#include <functional>
#include <string>

class CGroupArray;

// Writes the group to the file at path (which exists, empty); returns success.
using STEPGeometryDumpWriter = std::function<bool(const CGroupArray& geometry, const std::string& path)>;

// Installs the writer of dump files (the EDX writer); an empty function
// removes it. Without a writer a dump is only logged.
void SetSTEPGeometryDumpWriter(STEPGeometryDumpWriter writer);

// The name a dump may use: the text after the last "/" or "\", control
// characters replaced by "_", at most 100 bytes; empty when nothing is left.
std::string GeometryDumpFileName(const std::string& requested);

// Creates a new, empty file for a dump named like `requested` in the
// temporary folder ("stem_XXXXXX.ext", readable by the user only) and returns
// its path; empty when the name has nothing usable or no file could be made.
std::string CreateGeometryDumpFile(const std::string& requested);
