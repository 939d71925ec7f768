/*
 * Fills the hook table through which surface code reaches a mesh's iso mode, its texture tiles,
 * the colour conversion and the texture map. Each hook is a small adapter, so the surface side can
 * call them without knowing the mesh class's members.
 */
#include "geometry/mesh/MeshIsoValueHooks.h"

#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/IsoTextureMap.h"
#include "geometry/surfaces/IsoQuantities.h"

#include <algorithm>
#include <cstdint>

namespace {

bool TrirepHasVertices(const CTrirep& mesh)
{
    return !mesh.vertices.empty();
}

// A mesh whose layers went back to the pool (clean-up, rebuild) holds no
// texture, whatever mode it last recorded.
int TrirepIsoMode(const CTrirep& mesh)
{
    return (mesh.flags & TilesAssigned) ? mesh.isoMode : 0;
}

void SetTrirepIsoMode(CTrirep& mesh, int mode)
{
    mesh.isoMode = mode;
}

bool AssignTextureTiles(CTrirep& mesh, std::vector<int>& layers, int nu, int nv)
{
    if (nu <= 0 || nv <= 0)
        return false;
    CMatrix2D<int> grid{static_cast<std::uint32_t>(nu), static_cast<std::uint32_t>(nv)};
    // Patches the mesh assigns no layer keep -1. The grid is copied to layers even when the
    // assignment fails, whereas a non-positive size leaves layers untouched.
    std::fill(grid.elements.begin(), grid.elements.end(), -1);
    const bool ok = mesh.AssignTextureTiles(grid);
    layers = grid.elements;
    return ok;
}

float ToDisplayValue(double a, double b)
{
    const double sample[2] = {a, b};
    return static_cast<float>(GetIsoColorSettings().ToDisplayValue(sample));
}

// The layer number alone selects the patch, so the mesh is not needed. StoreIsoTexturePatch locks
// the map's mutex itself; the caller must not already hold it.
void StoreTile(CTrirep&, int layer, const float* tile)
{
    StoreIsoTexturePatch(layer, tile);
}

} // namespace

void InstallMeshIsoValueHooks()
{
    SIsoValueHooks& hooks = IsoValueHooks();
    hooks.trirepHasVertices = &TrirepHasVertices;
    hooks.trirepIsoMode = &TrirepIsoMode;
    hooks.setTrirepIsoMode = &SetTrirepIsoMode;
    hooks.assignTextureTiles = &AssignTextureTiles;
    hooks.toDisplayValue = &ToDisplayValue;
    hooks.storeTile = &StoreTile;
}
