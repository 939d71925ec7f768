#pragma once
// Builders of display wireframes for surfaces and the hooks that let the
// layers below reach the wireframe (installed with the mesh services).

#include <cstddef>
#include <vector>

class CSurface;
class CVertexMatrix;

// Replaces the surface's wireframe: iso lines at its knots (cut to the
// trimmed region) and its trim loops, on the surface.
void GenSurfaceWireframe(CSurface& surface);

// One identifier per point of the (u,v) rows, written from `start`: for the
// segment starting at the point, the patch edge it lies on (u-running edges
// span + nu x v boundary; v-running ones (nv + 1) nu + span + nv x u
// boundary), otherwise -2, or row + loopOffset when loopOffset >= 0; -1 for
// the last point of a row. Nothing for null rows.
void AssignPatchEdgeIds(const CSurface& surface, const CVertexMatrix* rows, std::vector<int>& ids, std::size_t start,
                        int loopOffset);

void InstallWireframeServices();
