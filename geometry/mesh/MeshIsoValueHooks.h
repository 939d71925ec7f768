#pragma once
// The mesh side of the iso values of surfaces: installs the hooks through
// which a surface reaches its mesh's recorded iso mode and texture tiles,
// the iso-colour conversion and the texture map. Called by the mesh
// services' installation.

void InstallMeshIsoValueHooks();
