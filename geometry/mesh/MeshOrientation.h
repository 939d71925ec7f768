#pragma once
// Orientation and enclosed volume of a welded triangle mesh.
//
// Faces that do not come as a solid (surfaces of revolution, face sets)
// carry whatever normal their surface parametrisation gives, so a welded
// mesh of them can be closed and still turned every way: its signed volume
// is then meaningless until the triangles are oriented consistently.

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
