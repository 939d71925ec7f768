#pragma once
// The header at the start of every named profile record.

#include <cstdint>
#include <string>

struct SConfigProfile {
    // Identifies the entry while the process runs; never stored.
    int32_t id;
    // Set on exactly one entry of a non-empty list.
    bool current;
    // The kind of built-in entry the record was made from; 1 for an ordinary one.
    int32_t identifier;
    // Unique within its list; also the entry's key in the section file.
    std::string name;

    // A fresh id from the process-wide counter, not current, identifier 1,
    // "Unnamed Profile".
    SConfigProfile();
    // Copies all four fields, the id included.
    SConfigProfile(const SConfigProfile&) = default;
    SConfigProfile& operator=(const SConfigProfile&) = default;
};
