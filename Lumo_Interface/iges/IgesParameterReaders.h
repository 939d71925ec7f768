#pragma once
// The readers of the parameter data of each supported IGES entity type.

#include <memory>

class CIGSFile;
class CIgesItem;
struct SIgesDirEntry;

// Reads the entity's parameter data (from its first P line) into a new
// entity object; null when a value fails to read or a check fails. The
// reader makes the geometry of arcs, conics, lines, splines and points
// itself.
std::unique_ptr<CIgesItem> ReadIgesEntity(CIGSFile& file, const SIgesDirEntry& entry);
