#pragma once
// The camera of a view: the orientation as two axis codes plus two angles
// within +-60 degrees, zoom and pan, and the matrices built from them. Image
// export saves and restores it around an off-screen rendering.

#include "geometry/core/CTransform.h"
#include "geometry/core/CVertex.h"

struct CGLCameraState {
    int axis1 = 1; // +X
    int axis2 = 2; // +Y
    double angle1 = 0.0; // degrees, about axis2
    double angle2 = 0.0; // degrees, about axis1
    double zoom = 1.0;
    CVertex pan;
    CTransform view;       // V: scale by zoom, then translation by pan
    CTransform rotation;   // R
    CTransform projection; // P
    CTransform custom;     // C: model matrix of instanced copies
};
