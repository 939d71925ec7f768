#pragma once
// Section lines of surfaces: conversions between the traced chains of one
// plane and the per-plane cache (SectionLines.h), shared with the mesh
// sections, and the clipping of the chains of trimmed surfaces.
//
// The Bezier surface traces its patches (PatchSectionTracer.h) on a turned
// copy of itself; the NURBS surface traces its Bezier form and copies the
// cache; every other surface keeps no section lines. GetCutLines and
// CollectCutLines of the surface base read the cache.

#include "geometry/surfaces/PatchSectionTracer.h"
#include "geometry/surfaces/SectionLines.h"
#include "geometry/surfaces/SectionParams.h"

class CGeo;
class CSurface;
class CTrirep;
class CVertexArray;
class CVertexMatrix;

// One polyline per non-empty chain with the nodes' first six values in chain
// order; null when the list holds no chain.
SectionPlaneLines* ChainListToSectionLines(const SectionChainList& chains);

// Deep copy; null polylines are left out.
SectionPlaneLines* CopySectionLines(const SectionPlaneLines& lines);

// The first three values of each record (for surfaces the parameter points
// (u, v, 0)), points closer than 1e-6 to the last kept one dropped.
CVertexArray* SectionLineToPoints(const SectionPolyline& polyline);

// The parts of the chains that run inside the trim loops (outer loop and
// holes, even-odd): the crossings with loop edges are inserted as nodes.
// Null when nothing remains. The parameter-space stand-in for the mesh
// clipping when no mesh is at hand.
SectionPlaneLines* ClipSectionChainsToLoops(const SectionChainList& chains, const CVertexMatrix& loops);

// Clipping of the chains of a trimmed surface to the active triangles of its
// (u, v) mesh; installed by the tessellation code, which owns the mesh.
using SectionChainClipFunction = SectionPlaneLines* (*)(const CTrirep& mesh, SectionChainList& chains);
void SetSectionChainClipper(SectionChainClipFunction fn);
SectionChainClipFunction GetSectionChainClipper();

// Moves every point of the polylines onto the plane n . P = w on the surface
// itself, to within tolerance (model units): traced points come from a
// polynomial stand-in or a cell edge, clipped ones from a straight chord. A
// point on a border of the parameter domain moves along that border only,
// so that faces meeting there find the same point. A point that does not
// settle keeps its parameters. With `keepPoints` each point keeps the
// surface's point of its final parameters in place of its tangent
// (SectionPlaneLines::pointsKept): for lines that go into this surface's
// own cache, whose readers would evaluate the same points again.
void RefineSectionLinesOntoPlane(const CSurface& surface, const CVektor& n, double w, double tolerance,
                                 SectionPlaneLines& lines, bool keepPoints = false);

// Number of per-plane entries a surface caches (0 without a cache or for an
// entity that is no surface).
int CutLineCacheSize(const CGeo* entity);
