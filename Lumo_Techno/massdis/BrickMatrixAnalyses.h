#pragma once
// What is read from a filled brick matrix besides the axial areas: the
// mass distribution along a spine line (bricks assigned to their nearest
// spine sample, or along the shortest flowline where material hides that
// sample), the automatic spine line (boundary distance, ridge, thinning,
// tracing) and the rotation profile (mean height over the radius from the
// Z axis).
//
// Every result is the same whatever the number of threads: parallel loops
// write only their own rows, and the flowline re-assignment runs in a fixed
// order.

class CPoint2DArray;
class CVertexArray;
struct SBrickMatrix;

// label of every material brick = index of its nearest sample.
void AssignBricksToSpine(SBrickMatrix& matrix, const CVertexArray& samples);
// Bricks that do not see their sample through material take the label of
// the neighbour their flowline runs to; nothing when every brick sees it.
void FollowShortestFlowlines(SBrickMatrix& matrix, const CVertexArray& samples);
// (position along the spine line, area, 0) per sample: each brick's volume
// spread as a triangle about its sample. New array owned by the caller.
CVertexArray* ProjectToSpineLine(const SBrickMatrix& matrix, const CVertexArray& samples);

// value = distance to the material boundary; marks the ridge.
void ComputeBoundaryDistance(SBrickMatrix& matrix);
// Thins the marked ridge to lines one brick wide.
void ThinRidge(SBrickMatrix& matrix);
// The longest traced ridge line (brick centres), owned by the caller; null
// when nothing is marked.
CVertexArray* TraceSpineLine(SBrickMatrix& matrix);

// (radius, mean height) in ascending radius, closed by (last radius, 0) and
// started at radius 0; empty for a matrix without material.
CPoint2DArray ComputeRotationProfile(const SBrickMatrix& matrix);
