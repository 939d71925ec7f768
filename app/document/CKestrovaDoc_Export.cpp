// The 3D output of the calibration plan for the CAD export.
#include "app/document/CKestrovaDoc.h"

#include <algorithm>
#include <numbers>

#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SExportProfiles.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "geometry/core/BoundingBox.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTransform.h"

namespace {

using lumo::S3DExportValues;

constexpr uint32_t kProductColour = 0xFFFF66;
// Bodies placed side by side by their width keep a gap of this share of the
// wider one between them, and never less than kMinClearance (mm): touching
// bodies read back as one in most CAD systems.
constexpr double kClearanceShare = 0.1;
constexpr double kMinClearance = 1.0;

// Where the products go across the rolling axis (z, before the base
// rotation), one after the other in plan order.
class CProductPlacement {
public:
    explicit CProductPlacement(const S3DExportValues& profile)
        : m_mode(profile.ChosenDisplacement()), m_distance(profile.displacement)
    {
    }

    // The shift along z of product i, whose bodies (scaled to their state)
    // fill `box`; products must come in plan order, each once.
    double Next(int i, const BoundingBox& box)
    {
        switch (m_mode) {
        case S3DExportValues::kNoDisplacement:
            return 0.0;
        case S3DExportValues::kUserDefinedDistance:
            return m_distance * i;
        default:
            return BesideThePrevious(box);
        }
    }

private:
    double BesideThePrevious(const BoundingBox& box)
    {
        if (box.IsEmpty())
            return 0.0;
        const double width = box.zmax - box.zmin;
        double shift = 0.0;
        if (m_placedAny) {
            const double gap = std::max(kMinClearance, kClearanceShare * std::max(width, m_lastWidth));
            shift = m_lastMax + gap - box.zmin;
        }
        m_placedAny = true;
        m_lastMax = box.zmax + shift;
        m_lastWidth = width;
        return shift;
    }

    uint8_t m_mode;
    double m_distance;
    bool m_placedAny = false;
    double m_lastMax = 0.0;
    double m_lastWidth = 0.0;
};

} // namespace

CGroupArray* CKestrovaDoc::Get3DOutput(int index)
{
    auto output = std::make_unique<CGroupArray>("Kestrova_3D_Output");
    CCPOwnerGuard lock(this);
    CKaliberplan* plan = GetPlan();
    if (!plan || !plan->HasProducts() || index < 0)
        return output.release();
    const S3DExportValues& profile = Get3DExportProfiles().GetCurrent();
    const int64_t elements = profile.ChosenElements();
    const int mask = (profile.symmetry & 15) != 0 ? profile.symmetry : 15;
    CTransform base;
    if (profile.rotationAxis)
        base.RotateAboutAxis(CVektor(1, 0, 0), std::numbers::pi / 2);
    const int n = plan->lastProduct;
    const double x = plan->rawMaterial ? plan->rawMaterial->values.expansion : 0.0;
    const double k = plan->rawMaterial ? plan->rawMaterial->values.cooling : 0.0;

    // The bodies of a product at the state the profile asks for.
    auto bodiesOf = [&](CWalzprodukt& product, double scale) {
        std::unique_ptr<CGroupArray> bodies =
            profile.exportSolid ? product.BuildClosed3DOutput(mask) : product.Build3DOutput(mask);
        if (bodies && scale != 1.0) {
            CTransform t;
            t.Scale(scale, scale, scale);
            bodies->Transform(t);
        }
        return bodies;
    };

    if (elements == S3DExportValues::kProductsCold || elements == S3DExportValues::kProductsWarm) {
        const int first = profile.newFile ? index : 0;
        const int last = profile.newFile ? index : (index == 0 ? n : -1);
        if (first > last || first > n)
            return output.release();
        // With a file per product, the products before this one are placed
        // too (not written): each file holds its product where the whole
        // plan's output would, clear of its neighbours.
        CProductPlacement placement(profile);
        for (int i = 0; i <= last && i <= n; ++i) {
            CWalzprodukt* product = plan->GetProduct(i);
            if (!product)
                continue;
            const double s = elements == S3DExportValues::kProductsCold && n > 0 ? 1.0 / (1.0 + x - i * k / n) : 1.0;
            std::unique_ptr<CGroupArray> bodies = bodiesOf(*product, s);
            if (!bodies)
                continue;
            const double shift = placement.Next(i, bodies->GetBoundingBox());
            if (i < first)
                continue;
            CTransform t = base;
            t.Translate(CVektor(0, 0, shift));
            bodies->Transform(t);
            bodies->SetColor(kProductColour);
            output->GetMembers().push_back(bodies.release());
        }
    } else if (index == 0) {
        if (CWalzprodukt* finished = plan->GetProduct(n)) {
            const double s = elements == S3DExportValues::kFinishedCold ? 1.0 / (1.0 + x - k) : 1.0;
            if (std::unique_ptr<CGroupArray> bodies = bodiesOf(*finished, s)) {
                bodies->Transform(base);
                output->GetMembers().push_back(bodies.release());
            }
        }
    }
    return output.release();
}
