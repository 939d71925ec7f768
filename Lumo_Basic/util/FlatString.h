#pragma once
// The flat form of a name string, as the flat records of entities embed it.

#include <cstddef>
#include <cstdint>
#include <string_view>

// Writes the record {length in UTF-16 units (uint64), type code 2 (uint64),
// the UTF-16 units without terminator}, little-endian, and returns its size,
// 16 + 2 x length. The record is written only when buffer is given and
// bufferSize is at least that size; otherwise nothing is written and the size
// needed is returned. Malformed UTF-8 in text becomes U+FFFD.
uint64_t WriteFlatString(std::string_view text, uint64_t bufferSize, void* buffer);
