#pragma once
// The finished product: the last product of a calibration plan, the preform
// the passes must deliver, made from the points of a target curve.

#include "Lumo_Techno/passdesign/CWalzprodukt.h"

#include <span>
#include <utility>

class CFertigprodukt : public CWalzprodukt {
    KS_DECLARE_DYNCREATE(CFertigprodukt)

public:
    CFertigprodukt() = default;
    CFertigprodukt(const CFertigprodukt& other) = default;
    CWalzprodukt* Copy() const override;

    // One position per (x, area) point of a curve, with the shape and
    // fillets of the current mass-distribution profile; null for fewer than
    // two points. Owned by the caller.
    static CFertigprodukt* CreateFromPoints(std::span<const std::pair<double, double>> points);

    // True: areas and lengths are those of the cold part; false: warm.
    bool dimensionsCold = true;
};
