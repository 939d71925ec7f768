#pragma once
// Orientation and enclosed volume of a welded triangle mesh.
//
// Faces that do not come as a solid (surfaces of revolution, face sets)
// carry whatever normal their surface parametrisation gives, so a welded
// mesh of them can be closed and still turned every way: its signed volume
// is then meaningless until the triangles are oriented consistently.

#include <cstdint>
#include <vector>

class CTrirep;

// The signed volume enclosed by the triangles, positive when they face
// outward (sum of the tetrahedra on the origin; only meaningful for a
// closed, consistently oriented mesh).
double EnclosedVolume(const CTrirep& mesh);

// Turns the triangles of a closed mesh so that every shell is oriented
// consistently with its normals pointing out of the material: a shell that
// lies inside an odd number of others is a cavity and faces inwards, every
// other shell encloses a positive volume. A shell already oriented that way
// keeps its triangles as they are. Triangles with a collapsed corner are
// left out (they enclose nothing). Returns false and changes nothing when
// the mesh is not closed (an edge held by one triangle, or by three or
// more) or cannot be oriented (a one-sided surface).
bool OrientClosedMesh(CTrirep& mesh);

// The turns OrientClosedMesh makes, for a mesh that is not closed as well:
// each piece joined across the sides two triangles share (a side held by
// one triangle, or by three and more, joins nothing) is made consistent
// from its first triangle on, then turned to enclose a positive volume
// unless it lies inside another piece. A crack or a stray side of a welded
// solid thus leaves its faces outward. Per triangle 1 to turn, 0 to keep,
// -1 for one left out (a collapsed corner).
std::vector<std::int8_t> OutwardTurns(const CTrirep& mesh);

// OutwardTurns applied to the mesh.
void OrientMeshOutward(CTrirep& mesh);
