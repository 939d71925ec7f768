#pragma once
// The product of a STEP model: its identifier, its name and its geometry.
// Copies share the geometry group.

#include <memory>
#include <string>

class CGroupArray;

struct SSTEPProduct {
    std::string id;
    std::string name;
    std::shared_ptr<CGroupArray> geometry; // may be null
};
