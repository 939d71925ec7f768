#pragma once
// Surfaces for faces the CAD readers describe by unbounded or differently
// bounded elementary and swept surfaces (extrusions, cylinders, cones,
// planes, surfaces of revolution): the builders bound a surface to the
// extent of the face's loops plus a margin and trim it by them. The
// revolution and extrusion builders are CGeo::MakeRevolutionSurf and
// CGeo::MakeExtrusionSurf, the cone and cylinder one CConical::BoundToLoops,
// the plane one CSurface::BoundPlaneToLoops.

class CSurface;
class CVektor;
struct FaceLoops;

// A bounded, trimmed copy of a surface that runs along the direction: its v
// borders are moved onto planes across the direction just beyond the outer
// loop (10 % of its extent, at most 1 at each end). The input stays as it
// is; the copy is owned by the caller. Null when the surface cannot be
// copied or the record has no outer loop.
CSurface* BoundSurfaceToLoops(const CSurface& surface, const CVektor& direction, const FaceLoops& loops);

// Trims the surface by the record's loops as their curve space says: curves
// in parameter space or in model space; any other space leaves it untrimmed.
void TrimByFaceLoops(CSurface& surface, const FaceLoops& loops);
