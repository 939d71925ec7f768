#pragma once
// Creation of cross sections by shape code.

#include <cstdint>

class CQuerschnitt;
struct SCSData;

// A new section of the class of type & 0xf with that shape code and the
// class's default width-to-height ratio; null for no shape. Owned by the caller.
CQuerschnitt* CreateQuerschnittByType(uint32_t type);
// A new section of the record's shape holding a copy of the record, its
// contours to be built; null for no shape.
CQuerschnitt* CreateQuerschnittFromData(const SCSData& data);
// A copy of the section as the class of its shape code; null for no shape.
CQuerschnitt* CopyQuerschnittByType(const CQuerschnitt& section);
