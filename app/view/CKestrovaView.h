#pragma once
// The product's CAD view: it starts with the calibration plan's record and
// offers only the modes the product shows.

#include "app/view/CCADViewEx.h"

class CKestrovaView : public CCADViewEx {
public:
    CKestrovaView(IViewHost& host, CCADDocEx* document);

    // Modes 1, 2, 3, 6, 8 and 9.
    bool IsModeAvailable(const ViewModeRecord& record) const override;

protected:
    // A body of the plan takes its values from its product (the rolling
    // quantities along the passes as well as the surface's own); any other
    // surface computes its own quantities and gets none of the rolling ones.
    bool ComputeIsoValuesOf(CSurface& surface, int mode) override;
};
