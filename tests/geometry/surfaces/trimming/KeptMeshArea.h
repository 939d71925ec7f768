#pragma once
// Area of the triangles a trimmed surface keeps, meshed finely enough that
// a wrongly kept side shows as a large difference (a coarser chord
// tolerance is enough to tell a whole face from one cut short).

#include "geometry/core/CTridesign.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CSurface.h"

inline double KeptMeshArea(CSurface& s, double chordTolerance = 0.002)
{
    s.GenTrirep(CTridesign(chordTolerance, 1000.0, 0.3, 1, TridesignFullMask));
    CTrirep* mesh = s.GetTrirep();
    if (!mesh)
        return 0.0;
    mesh->EvaluateVertices();
    double area = 0.0;
    for (const CTripel& t : mesh->triangles)
        if (t.kept)
            area += t.GetArea();
    return area;
}
