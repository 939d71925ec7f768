#pragma once
// Surfaces for faces the CAD readers describe by unbounded or differently
// bounded elementary and swept surfaces (extrusions, cylinders, cones,
// planes, surfaces of revolution): the builders bound a surface to the
// extent of the face's loops plus a margin and trim it by them. The
// revolution and extrusion builders are CGeo::MakeRevolutionSurf and
// CGeo::MakeExtrusionSurf, the cone and cylinder one CConical::BoundToLoops,
// the plane one CSurface::BoundPlaneToLoops.

#include <string>

class CBezSurf;
class CGeo;
class CSurface;
class CVektor;
struct FaceLoops;

// A bounded, trimmed copy of a surface that runs along the direction: its v
// borders are moved onto planes across the direction just beyond the loops,
// holes included (10 % of their extent, at most 1 at each end). The input stays as it
// is; the copy is owned by the caller. Null when the surface cannot be
// copied or the record has no outer loop.
CSurface* BoundSurfaceToLoops(const CSurface& surface, const CVektor& direction, const FaceLoops& loops);

// Trims the surface by the record's loops as their curve space says: curves
// in parameter space or in model space; any other space leaves it untrimmed.
void TrimByFaceLoops(CSurface& surface, const FaceLoops& loops);

// Ruled surface between copies of two curves made compatible first: a
// Bezier surface for two chains, a NURBS surface for two NURBS curves, null
// for anything else. New surface owned by the caller.
CSurface* MakeRuledSurf(const CGeo* c1, const CGeo* c2, const std::string& name);

// A copy of a, then the transition surface "Intersurf2" from a's v-max
// border to b's v-min border, then b, joined along v (borders within 0.5).
// A part whose border does not fit is left out. Owned by the caller.
CBezSurf* JoinBezSurfsWithTransition(const CBezSurf& a, const CBezSurf& b);
