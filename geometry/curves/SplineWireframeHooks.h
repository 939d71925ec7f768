#pragma once
// The display wireframe belongs to the tessellation code above the curves.
// The curves reach it through these two functions, which that code installs
// at start-up; until then a curve builds no wireframe and measures its box
// from its control points.

#include "geometry/core/BoundingBox.h"

class CVertexArray;
class CWireframe;
class CWireframeAttachment;

struct SSplineWireframeHooks {
    // A new wireframe attachment holding the polyline as one strip, or null.
    CWireframeAttachment* (*fromPolyline)(const CVertexArray& polyline) = nullptr;
    // Bounds of the wireframe's vertices (the empty box for none).
    BoundingBox (*bounds)(const CWireframe& wireframe) = nullptr;
};

// The installed hooks (both null until installed).
SSplineWireframeHooks& SplineWireframeHooks();
