// The 3D output of the calibration plan for the CAD export.
#include "app/document/CKestrovaDoc.h"

#include <numbers>

#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SExportProfiles.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTransform.h"

namespace {

enum ExportElements : int64_t {
    kProductsCold = 2,
    kProductsWarm = 3,
    kFinishedCold = 5,
    kFinishedWarm = 6,
};
constexpr uint32_t kProductColour = 0xFFFF66;
constexpr double kProductSpacing = 100.0; // mm along z between products

} // namespace

CGroupArray* CKestrovaDoc::Get3DOutput(int index)
{
    auto output = std::make_unique<CGroupArray>("Kestrova_3D_Output");
    CCPOwnerGuard lock(this);
    CKaliberplan* plan = GetPlan();
    if (!plan || !plan->HasProducts() || index < 0)
        return output.release();
    const lumo::S3DExportValues& profile = Get3DExportProfiles().GetCurrent();
    const int64_t elements = profile.elements;
    const int mask = (profile.symmetry & 15) != 0 ? profile.symmetry : 15;
    CTransform base;
    if (profile.rotationAxis)
        base.RotateAboutAxis(CVektor(1, 0, 0), std::numbers::pi / 2);
    const int n = plan->lastProduct;
    const double x = plan->rawMaterial ? plan->rawMaterial->values.expansion : 0.0;
    const double k = plan->rawMaterial ? plan->rawMaterial->values.cooling : 0.0;

    auto bodiesOf = [&](CWalzprodukt& product) {
        return profile.exportSolid ? product.BuildClosed3DOutput(mask) : product.Build3DOutput(mask);
    };

    if (elements == kProductsCold || elements == kProductsWarm) {
        const int first = profile.newFile ? index : 0;
        const int last = profile.newFile ? index : (index == 0 ? n : -1);
        for (int i = first; i <= last && i <= n; ++i) {
            CWalzprodukt* product = plan->GetProduct(i);
            if (!product)
                continue;
            std::unique_ptr<CGroupArray> bodies = bodiesOf(*product);
            if (!bodies)
                continue;
            CTransform t = base;
            t.Translate(CVektor(0, 0, kProductSpacing * i));
            if (elements == kProductsCold && n > 0) {
                const double s = 1.0 / (1.0 + x - i * k / n);
                t.Scale(s, s, s);
            }
            bodies->Transform(t);
            bodies->SetColor(kProductColour);
            output->GetMembers().push_back(bodies.release());
        }
    } else if ((elements == kFinishedCold || elements == kFinishedWarm) && index == 0) {
        if (CWalzprodukt* finished = plan->GetProduct(n))
            if (std::unique_ptr<CGroupArray> bodies = bodiesOf(*finished)) {
                CTransform t = base;
                if (elements == kFinishedCold) {
                    const double s = 1.0 / (1.0 + x - k);
                    t.Scale(s, s, s);
                }
                bodies->Transform(t);
                output->GetMembers().push_back(bodies.release());
            }
    }
    return output.release();
}
