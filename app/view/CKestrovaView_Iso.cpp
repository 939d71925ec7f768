// Iso colours in the product view: the plan's bodies are coloured by their
// products, which know the pass values along them.

#include "app/view/CKestrovaView.h"

#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "geometry/surfaces/CSurface.h"

bool CKestrovaView::ComputeIsoValuesOf(CSurface& surface, int mode)
{
    const int index = surface.GetIdentIndex();
    if (index < 0) {
        // Imported CAD surfaces: their own quantities; the pass values
        // along a product mean nothing on them.
        if (RollingIsoModes().count(mode) != 0)
            return false;
        return CCADViewEx::ComputeIsoValuesOf(surface, mode);
    }
    CCADDocEx* document = GetDocument();
    if (!document)
        return false;
    CPlanLockGuard lock(*document);
    CKaliberplan* plan = document->GetPlan();
    CWalzprodukt* product = plan && index <= plan->lastProduct ? plan->GetProduct(index) : nullptr;
    if (!product)
        return false;
    product->FillIsoColors(mode, surface.GetUID());
    return !surface.CanShowIsoValues(mode);
}
