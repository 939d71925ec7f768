#pragma once
// What a derived curve says about the geometry it was cut from when that is
// no closed solid: the sections of an open surface set, or of a part that
// encloses nothing, give areas (and a volume) that belong to no body.

#include <string>

class CGeo;
class CVertexArray;

// Empty for a closed solid with volume; else a sentence naming what is
// wrong (open edges, no volume). The geometry's own meshes judge it; a part
// whose faces have none is meshed in a copy at the model's design first.
// `points` are the derived curve's (position, area) points.
std::string DerivedGeometryNote(const CGeo& geometry, const CVertexArray& points);
