#pragma once
// Chaining the polylines of one plane section (one per face, in no order) into
// contours before their envelope is taken.

class CVertexMatrix;

// Joins the rows of `polylines` at their nearest ends, closest pair first, as
// long as the ends lie within `tolerance`. A row whose own two ends are the
// closest pair is closed on itself and is not joined any further, so that the
// last gap of a contour is never bridged to a neighbouring contour (the
// bridge would leave that gap open and the envelope would drop to the far
// side across it).
void JoinSectionPolylines(CVertexMatrix& polylines, double tolerance);
