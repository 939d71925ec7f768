#pragma once
// A compact binary record of a mesh's lists (points, vertices, normals and
// triangles with their links and edge flags), for test fixtures,
// diagnostic dumps and the fuzzing of the mesh algorithms. Meshes are never
// part of a project file; this record is no document format.
//
// Layout, little-endian: "KTR1"; the counts of (u,v) points, vertices,
// normals and triangles (u32 each, before their lists); every point three
// doubles; every triangle its kept byte, then the (u,v), vertex, normal and
// neighbour index triples (i32) and the three edge-flag words (u16).
//
// Reading treats the bytes as hostile: counts are checked against the bytes
// left before anything is allocated, and a record whose indices break the
// mesh's invariants is refused with the reason.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CTrirep;

std::vector<std::uint8_t> WriteTrirepRecord(const CTrirep& mesh);

// The mesh, or null with the reason in error.
std::unique_ptr<CTrirep> ReadTrirepRecord(const std::uint8_t* data, std::size_t size, std::string& error);
