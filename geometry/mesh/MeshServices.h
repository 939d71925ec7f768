#pragma once
// The mesh operations that the layers below reach through the hooks they
// declare (SurfaceMeshHooks of the surfaces). They are installed once,
// before main, from MeshServices.cpp.

class CGeo;
class CTrirep;

// Installs the mesh hooks; calling it again restores them (tests that
// replace a hook).
void InstallMeshServices();

// Hangs the mesh on the entity in a new attachment at the front of its
// list (the entity owns it from then on); null is ignored.
void AttachTrirep(CGeo& entity, CTrirep* mesh);
