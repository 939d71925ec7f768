#pragma once
// The sketcher record of a project: the symmetric contour the user draws in
// the sketch mode of the CAD view (its upper half as a rounded polygon), the
// sketch state and the drawing built from it on demand. The document owns
// it; the view's sketch tools edit it.

#include <cstdint>
#include <memory>

#include "geometry/curves/CRoundedPolygon.h"

class CGroupArray;
class CSchablone;

struct SRoundedProfile {
    // The record with the six default corners, idle, no drawing, nothing selected.
    explicit SRoundedProfile(int32_t documentId);
    ~SRoundedProfile();
    SRoundedProfile(const SRoundedProfile&) = delete;
    SRoundedProfile& operator=(const SRoundedProfile&) = delete;

    // Drops the drawing and the markers; they are rebuilt at the next paint.
    void DropDrawing();

    int32_t documentId;
    double pressPoint[2] = {0.0, 0.0};
    double currentPoint[2] = {0.0, 0.0};
    int drawingState = -1; // -1 idle, 0 first point placed, 1 contour being drawn
    CRoundedPolygon outline;
    std::unique_ptr<CSchablone> drawing;
    std::unique_ptr<CGroupArray> markers;
    int32_t selectedId = 0;
};
