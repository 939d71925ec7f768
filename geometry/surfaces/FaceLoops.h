#pragma once
// The boundary of one face as a CAD reader collects it: the curves of the
// outer loop and of all inner loops (holes), in the space the reader found
// them in. The reader fills one record per face and hands it to the surface
// (CSurface::TrimByUvLoops for parameter-space curves, CSurface::TrimByModelLoops
// for everything else), which turns it into trim loops.
//
// The record owns copies of the curves: the caller keeps its own.

#include <cstdint>
#include <memory>

class CGeo;
class CGroupArray;

// In which space the loop curves of a record live.
enum CurveSpace : std::int32_t {
    CURVES_IN_UV = 16,       // 2D curves in the surface's parameter space (x = u, y = v)
    CURVES_IN_MODEL = 32,    // 3D curves in model space
    CURVES_UNDECIDED = 48,   // both, or not yet decided (the IGES readers start with it)
};

struct FaceLoops {
    // Curves added (calls of the add operations that added something).
    std::int32_t curveCount = 0;
    // CurveSpace code.
    std::int32_t curveSpace = CURVES_UNDECIDED;
    // TrimState code of the face as the reader sees it (1 untrimmed).
    std::int32_t trimState = 1;
    // Which way the loop curves run about the surface's normal: +1 the face
    // lies on their left (counter-clockwise seen from the normal's side), -1
    // on their right, 0 not known. A loop through both poles of a sphere
    // bounds a lune either way round; only this tells which is the face.
    std::int32_t loopSense = 0;
    // "Outer_Loop": the outer boundary's curves; null until the first one.
    std::unique_ptr<CGroupArray> outerLoop;
    // "Inner_Loop": the curves of all holes together; null until the first one.
    std::unique_ptr<CGroupArray> innerLoops;

    FaceLoops();
    FaceLoops(const FaceLoops&) = delete;
    FaceLoops& operator=(const FaceLoops&) = delete;
    ~FaceLoops();

    // Append copies of the curve's leaves (a group or composite is flattened
    // in order); null is ignored and not counted.
    void AddOuterLoopCurve(const CGeo* curve);
    void AddInnerLoopCurve(const CGeo* curve);

    // Makes the outer loop a closed chain. Ends closer than 0.001 are made
    // to meet by moving the end point. A wider gap is bridged by a straight
    // edge and the loop chained, but only for the IGES surface types whose
    // boundaries the readers trust to close this way: 108 plane, 120
    // surface of revolution, 190 plane surface, 192 cylinder, 194 cone.
    void CloseOuterLoop(int surfaceEntityType);
};
