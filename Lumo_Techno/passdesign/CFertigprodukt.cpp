/*
 * Turns a target curve into a finished product, with one position for each (x, area) point and the
 * section type of the current mass-distribution profile. A filled record shapes the section, and
 * the position gets a clone of it along with its length and fillets. Until the last point is done
 * a unique_ptr holds the product, so a type the factory cannot build deletes the half-built
 * product and returns null.
 */
#include "Lumo_Techno/passdesign/CFertigprodukt.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/QuerschnittFactory.h"

#include <algorithm>
#include <memory>

KS_IMPLEMENT_DYNCREATE(CFertigprodukt, CWalzprodukt)

CWalzprodukt* CFertigprodukt::Copy() const
{
    return new CFertigprodukt(*this);
}

CFertigprodukt* CFertigprodukt::CreateFromPoints(std::span<const std::pair<double, double>> points)
{
    if (points.size() < 2)
        return nullptr;
    const lumo::SMassDisProfile profile = GetMassDisProfiles().GetCurrent();
    const uint32_t type = profile.csType;
    auto product = std::make_unique<CFertigprodukt>();
    product->dimensionsCold = GetGlobalSettings().coldWarm != 0;
    for (size_t i = 0; i < points.size(); ++i) {
        // The length reaches back to the previous point, so the points must come in ascending x:
        // 0, 40 and 100 give lengths 0, 40 and 60.
        const double length = i == 0 ? 0.0 : points[i].first - points[i - 1].first;
        const double fillet = i == 0 ? 0.0 : (i == 1 ? profile.firstRadius : profile.otherRadius);
        SCSData record;
        record.Reset();
        record.flashRadiusLeft = record.flashRadiusRight = 1.0;
        record.type = type;
        record.productArea = std::max(points[i].second, 0.1);
        record.widthToHeight = 1.5;
        std::unique_ptr<CQuerschnitt> section(CreateQuerschnittByType(type));
        if (!section)
            return nullptr;
        section->AssignData(record);
        auto* position = new CWalzposition();
        position->SetSection(section->Clone());
        position->params.positionLength = length;
        // The first position starts with a fillet of 0.0 and therefore ends up with 1.0.
        position->params.filletUser = position->params.filletTop = position->params.filletBottom =
            std::max(1.0, fillet);
        product->AddPosition(position);
    }
    return product.release();
}
