#pragma once
// Volumes and cross-section areas of Bezier bodies: product bodies of the
// pass design whose surface is a CBezSurf laid along the x axis, u around the
// cross section, v along the product, with uniform knots. Parameters are
// patch indices: u in [0, nu], v in [0, nv].

class CBezSurf;
class CVertexArray;

// Signed volume between the power-basis surface (CBezSurf::CloneAsPowerBasis)
// and the plane z = 0 over the parameter region between the lower polyline
// and the upper polyline (lower below upper in v).
double VolumeBetweenUvPolylines(const CBezSurf& powerBasis, const CVertexArray& lower, const CVertexArray& upper);

// Cross-section area along x: 1000 points (x, A(x), 0) from x = 0 to the x of
// the surface's far corner. New array owned by the caller.
CVertexArray* AreaDistributionAlongX(const CBezSurf& surface);
