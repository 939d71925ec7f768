#pragma once
// CPlane lives with Line3D: both share one layout and the same routines.
#include "geometry/core/Line3D.h"
