#pragma once
// The project document an entry names, looked up at each use.

#include <cstdint>

class CCADDocEx;

// The open project with that id; null when none has it.
CCADDocEx* FindProject(std::uint32_t documentId);
