#pragma once
// Point lists of curves derived from CAD geometry; each builds its own brick
// matrix (the axial curve its section areas alone) with the current profile
// and releases it before returning, also when it throws.

class CGeo;
class CMassenverteilung;
class CVertexArray;
struct SAxialAreas;
struct SBrickMatrix;

// (position along the main axis, section area) at the cell centres, the
// first and the last cell with material moved out to the part's faces,
// thinned. New array owned by the caller.
CVertexArray* GenMassDataXAxis(CMassenverteilung* md, const CGeo& geometry);
// The axial points of a filled matrix, as GenMassDataXAxis makes them from
// its own (for tools that build the matrix with options of their own).
CVertexArray* AxialCurvePoints(const SBrickMatrix& matrix);
CVertexArray* AxialCurvePoints(const SAxialAreas& areas);
// (radius, mean material height) of a part about the Z axis, thinned.
CVertexArray* GenMassDataRotation(CMassenverteilung* md, const CGeo& geometry);
