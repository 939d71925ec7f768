#include "Lumo_Techno/passdesign/ProductBuildingSeam.h"

#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "geometry/surfaces/CSurface.h"

namespace product_building_seam {

void BuildProducts(CKaliberplan& /*plan*/)
{
    // Meanwhile: the products keep the bodies they have.
}

void Build3DProducts(CKaliberplan& /*plan*/)
{
    // Meanwhile: the plan keeps the group it has.
}

CVertexArray RoundAreaPoints(CWalzprodukt& product)
{
    // Meanwhile: the sections' areas at the position stations.
    CVertexArray points;
    double x = 0.0;
    for (int i = 0; i < product.GetCount(); ++i) {
        const CWalzposition* position = product.GetAt(i);
        const CQuerschnitt* section = position ? position->GetSection() : nullptr;
        if (!section)
            continue;
        if (i > 0)
            x += position->params.positionLength;
        points.Add(CVertex(x, section->data.productArea, 0.0));
    }
    return points;
}

CSurface* ProductBody(CWalzprodukt& product, int flags)
{
    // Meanwhile: the cached body of the slot, when there is one.
    const int slot = (flags & 1 ? 0 : 2) + (flags & 8 ? 1 : 0) + (flags & 0x100 ? 2 : 0);
    return product.bodies[static_cast<std::size_t>(slot)].get();
}

} // namespace product_building_seam
