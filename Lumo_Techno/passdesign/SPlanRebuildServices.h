#pragma once
// The geometry work of one recompute pass, as replaceable calls: the
// program takes Default(); tests and measurements put in their own.

#include <functional>

class CGroupArray;
class CKaliberplan;
class CVertexArray;
class CWalzprodukt;

// The section-area curve of a product: x along the axis, y the area of the
// whole section; fewer than two points when it has none.
using ProductAreaCurveFn = std::function<CVertexArray(CWalzprodukt&)>;

struct SPlanRebuildServices {
    // Fits every product's position lengths and builds its bodies.
    std::function<void(CKaliberplan&)> buildProducts;
    // Lays the bodies out side by side as the plan's group "3D-Products".
    std::function<void(CKaliberplan&)> build3DGroup;
    // Meshes and wireframes of the group "3D-Products".
    std::function<void(CGroupArray&)> buildMeshes;
    ProductAreaCurveFn areaCurve;

    static SPlanRebuildServices Default();
};

// The default area curve: a round product's from its radius profile; any
// other from its bodies, a symmetric product's lower quarter times 4, an
// asymmetric one's two quarters summed at matching stations and doubled.
// Cleaned of close and collinear points.
CVertexArray ProductAreaPoints(CWalzprodukt& product);

// Tessellates the group with the process-wide default design, then builds
// its wireframes.
void BuildGroupMeshes(CGroupArray& group);
