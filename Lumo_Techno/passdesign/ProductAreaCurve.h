#pragma once
// Section-area curves of rolled products (points x along the rolling axis, y
// the area of the section there), from which the recompute worker makes the
// pass-plan curves of the mass distribution.

#include "geometry/core/CVertexArray.h"

class CSurface;

// Planes per body: enough that the trapezoid volume under the curve follows
// the body within a fraction of a per mille, few enough for the worker.
inline constexpr int kAreaCurvePlanes = 241;

// The area between the body's sections by planeCount planes x = const over
// [x0, x1] and the rolling axis (the X axis): a quarter body gives its
// quarter areas. Planes that miss the body give no point. The body keeps no
// section lines afterwards.
CVertexArray BodySectionAreaCurve(CSurface& body, double x0, double x1, int planeCount = kAreaCurvePlanes);

// The two curves added at matching x: at every x of either curve each one's
// area, interpolated between its points and 0 outside its range. Both x
// ascending; the result too.
CVertexArray SumAreaCurves(const CVertexArray& a, const CVertexArray& b);

// Points closer than 0.01 and collinear points within 0.01 removed.
void CleanAreaCurve(CVertexArray& curve);
