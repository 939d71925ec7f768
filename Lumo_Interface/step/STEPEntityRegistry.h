#pragma once
// The registry of STEP entity handlers: entity name -> handler prototype.
//
// Filled by an explicit registration on first use (a static registrar in a
// static library could be dropped by the linker) and only read afterwards,
// so it may be used by several imports at once.

#include <string>
#include <unordered_map>

class CSTEPEntity;

using CSTEPEntityRegistry = std::unordered_map<std::string, const CSTEPEntity*>;

// The process-wide registry with every handler class registered.
const CSTEPEntityRegistry& GetSTEPEntityRegistry();

// Registers the prototype of every handler class in table order; a later
// registration under a name replaces an earlier one.
void RegisterSTEPEntities(CSTEPEntityRegistry& registry);

// The handler registered under exactly that name (case-sensitive), or null.
const CSTEPEntity* FindSTEPEntity(const CSTEPEntityRegistry& registry, const std::string& name);
