#include "Lumo_Techno/passdesign/SPlanRebuildServices.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/ProductAreaCurve.h"
#include "Lumo_Techno/passdesign/ProductBuildingSeam.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTridesign.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>

namespace {

constexpr int kLowerProductBody = 0x1 | 0x4;
constexpr int kUpperProductBody = 0x1 | 0x8;

} // namespace

SPlanRebuildServices SPlanRebuildServices::Default()
{
    SPlanRebuildServices services;
    services.buildProducts = product_building_seam::BuildProducts;
    services.build3DGroup = product_building_seam::Build3DProducts;
    services.buildMeshes = BuildGroupMeshes;
    services.areaCurve = ProductAreaPoints;
    return services;
}

CVertexArray ProductAreaPoints(CWalzprodukt& product)
{
    CVertexArray points;
    if (product.IsRound()) {
        points = product_building_seam::RoundAreaPoints(product);
    } else {
        CSurface* lower = product_building_seam::ProductBody(product, kLowerProductBody);
        if (!lower)
            return points;
        const bool symmetric = product.IsSymmetric();
        CSurface* upper = symmetric ? nullptr : product_building_seam::ProductBody(product, kUpperProductBody);
        if (!symmetric && !upper)
            return points; // half a section is no area curve
        // Both quarters are cut by the same planes, so their stations match.
        BoundingBox box = lower->GetBoundingBox();
        if (upper) {
            const BoundingBox other = upper->GetBoundingBox();
            box.xmin = std::min(box.xmin, other.xmin);
            box.xmax = std::max(box.xmax, other.xmax);
        }
        points = BodySectionAreaCurve(*lower, box.xmin, box.xmax);
        if (upper)
            points = SumAreaCurves(points, BodySectionAreaCurve(*upper, box.xmin, box.xmax));
        const double quarters = symmetric ? 4.0 : 2.0;
        for (CVertex& p : points)
            p.y *= quarters;
    }
    CleanAreaCurve(points);
    return points;
}

void BuildGroupMeshes(CGroupArray& group)
{
    // The settings design always carries every criterion: without the knot
    // line splitting each patch would stay two triangles, and without the
    // edge-flag enables the display would find no patch borders.
    const STridesignValues& v = GetGlobalSettings().tridesign;
    group.GenTrirepMT(CTridesign(v.sektol, v.trisize, v.tanangle, v.submin, TridesignFullMask));
    group.GenWireframeMT();
}
