#pragma once
// Where the recompute worker meets the product building and the product
// bodies: the only calls of the worker into them, so that tests and
// measurements can put their own services in their place.

#include "geometry/core/CVertexArray.h"

class CKaliberplan;
class CSurface;
class CWalzprodukt;

namespace product_building_seam {

// Fits and builds every product's bodies.
void BuildProducts(CKaliberplan& plan);
// Lays the products' bodies out as the plan's group "3D-Products".
void Build3DProducts(CKaliberplan& plan);

// The section-area points of a round product, from its radius profile.
CVertexArray RoundAreaPoints(CWalzprodukt& product);

// The product's body of those body flags, built when the slot is empty;
// null when none can be built.
CSurface* ProductBody(CWalzprodukt& product, int flags);

} // namespace product_building_seam
