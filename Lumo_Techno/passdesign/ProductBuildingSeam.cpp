/*
 * Forwards each call to the plan or product unchanged, apart from turning the round product's
 * owned points into a plain value.
 */
#include "Lumo_Techno/passdesign/ProductBuildingSeam.h"

#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "geometry/surfaces/CSurface.h"

#include <memory>

namespace product_building_seam {

void BuildProducts(CKaliberplan& plan)
{
    plan.BuildProductsExact();
}

void Build3DProducts(CKaliberplan& plan)
{
    plan.Build3DProducts();
}

CVertexArray RoundAreaPoints(CWalzprodukt& product)
{
    std::unique_ptr<CVertexArray> points = product.BuildRoundAreaPoints();
    // A null result becomes an empty array; otherwise the points are moved out before the pointer
    // frees its array.
    return points ? std::move(*points) : CVertexArray();
}

CSurface* ProductBody(CWalzprodukt& product, int flags)
{
    return product.GetOrBuildBody(flags);
}

} // namespace product_building_seam
