// The plan's side of the project's mass distribution: the stations of the
// finished product and one pass-plan curve per product.

#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/util/FormatText.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/MassDisTexts.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/RecomputeTexts.h"
#include "geometry/core/CVertexArray.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kRotationScheme = 4;
constexpr uint32_t kFinishedCurveColor = 0xFF0000;
constexpr uint32_t kBilletCurveColor = 0x808080;
constexpr uint32_t kPassCurveColor = 0xFF9C9C;

std::vector<double> FinishedStations(CWalzprodukt& finished, bool rotation)
{
    const int c = finished.GetCount();
    std::vector<double> stations{0.0};
    if (rotation) {
        // Radii of the circles of equal area.
        for (int i = 0; i < c; ++i) {
            CWalzposition* position = finished.GetAt(i);
            CQuerschnitt* section = position ? position->GetSection() : nullptr;
            if (!section)
                continue;
            section->UpdateProductContour();
            section->UpdateGrooveContour();
            stations.push_back(std::sqrt(section->data.productArea / std::numbers::pi));
        }
    } else {
        double x = 0.0;
        for (int i = 1; i < c; ++i) {
            if (const CWalzposition* position = finished.GetAt(i))
                x += position->params.positionLength;
            stations.push_back(x);
        }
    }
    return stations;
}

bool SamePoints(const CPoint2DArray& a, const CPoint2DArray& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (int i = 0; i < a.GetSize(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

CMasListItemInfo NewCurveHeader(const std::string& name, int32_t type, bool rotation, double initialX)
{
    CMasListItemInfo header;
    header.name = name;
    header.color = type == MCT_FINISHED ? kFinishedCurveColor
                   : type == MCT_BILLET ? kBilletCurveColor
                                        : kPassCurveColor;
    header.type = type;
    header.composite = 0;
    header.showcurve = 1;
    header.showheader = type == MCT_FINISHED ? 1 : 0;
    header.selected = false;
    header.scheme = rotation ? kRotationScheme : 1;
    header.time = CurrentTimeSeconds();
    header.volume = 0.0;
    header.initialX = initialX;
    return header;
}

} // namespace

void CKaliberplan::UpdateMassDisPositions(CMassenverteilung* massDistribution)
{
    CWalzprodukt* finished = GetFinishedProduct();
    if (!massDistribution || !HasProducts() || !finished || finished->GetCount() < 2 ||
        !(finished->flags & ProductStationsChanged))
        return;
    finished->flags &= ~static_cast<uint32_t>(ProductStationsChanged);

    const int c = finished->GetCount();
    massDistribution->SetPosLaengen(FinishedStations(*finished, massDistribution->GetScheme() == kRotationScheme));
    for (CMasListItem& curve : massDistribution->GetCurves())
        curve.SetCompositeState(c, 4); // sized to the new stations, states from c on cleared
}

int CKaliberplan::SyncMassDisCurves(CMassenverteilung* massDistribution)
{
    return SyncMassDisCurves(massDistribution, ProductAreaPoints);
}

int CKaliberplan::SyncMassDisCurves(CMassenverteilung* m, const ProductAreaCurveFn& areaCurve)
{
    if (!m || !listener)
        return 0;
    const double ref = m->GetReferenceX();
    const bool rotation = m->GetScheme() == kRotationScheme;
    int result = 0;
    for (int i = 0; i <= lastProduct; ++i) {
        CWalzprodukt* product = GetProduct(i);
        if (!product || !(product->flags & ProductCurveStale))
            continue;
        const int32_t type = PlanProductCurveType(i, lastProduct);
        product->flags &= ~static_cast<uint32_t>(ProductCurveStale);

        CVertexArray points = areaCurve(*product);
        if (points.GetSize() < 2)
            continue;
        if (rotation)
            points.ToRadiusDistribution();
        const CPoint2DArray curvePoints(points);
        const int existing = m->GetCurves().IndexOfType(type);
        // The finished product as it was stays beside the new one, and stays
        // announced; a finished product computed again unchanged (an undo, a
        // plan read back) keeps the earlier one the user compares with.
        if (type == MCT_FINISHED && existing >= 0 && !SamePoints(m->GetCurve(existing).GetRawPoints(), curvePoints))
            if (const int kept = m->KeepPreviousFinishedCurve())
                result = kept;
        WriteOutput(OUTPUT_PROJECT, FormatText(RecomputeText(recompute_text::kUpdateMassDis), product->GetCaption(0)));
        const std::string name = type == MCT_FINISHED
                                     ? MassDisText(massdis_text::kFinishedProduct)
                                     : FormatText(RecomputeText(recompute_text::kPassCurveName),
                                                  product->GetPassNumberText());

        if (const int index = m->GetCurves().IndexOfType(type); index >= 0) {
            CMasListItem& curve = m->GetCurve(index);
            if (!SamePoints(curve.GetRawPoints(), curvePoints))
                *curve.GetPointsUpdate() = curvePoints;
            curve.InvalidateComputed();
            CMasListItemInfo header = curve.GetHeader();
            header.name = name;
            header.time = CurrentTimeSeconds();
            header.initialX = ref;
            curve.SetHeader(header);
            continue;
        }
        CMasListItem curve(m, NewCurveHeader(name, type, rotation, ref));
        *curve.GetPointsUpdate() = curvePoints;
        const int32_t preceding = i == 0 ? MCT_PREVIOUS_FINISHED : PlanProductCurveType(i - 1, lastProduct);
        const int behind = m->GetCurves().IndexOfType(preceding);
        m->InsertCurve(behind >= 0 ? behind + 1 : 0, curve);
        result = curve.GetId();
    }
    return result;
}

std::vector<int> CKaliberplan::RemoveMassDisCurvesOfMissingPasses(CMassenverteilung* m) const
{
    std::vector<int> removed;
    // Without a finished product the plan is being built or read: its
    // length says nothing about which curves are stale yet.
    if (!m || !HasProducts() || !GetFinishedProduct() || lastProduct < 1)
        return removed;
    for (int i = m->GetCurveCount() - 1; i >= 0; --i) {
        const CMasListItem& curve = m->GetCurve(i);
        // Only the curve types the plan makes for its passes; products from
        // the last index on are the finished product or nothing at all.
        if (PlanProductIndexOfCurveType(curve.GetType()) < lastProduct)
            continue;
        removed.push_back(curve.GetId());
        m->RemoveCurve(i);
    }
    return removed;
}

void CKaliberplan::FollowRestoredMassDisCurves(const CMassenverteilung* m)
{
    if (!m || !HasProducts() || !GetFinishedProduct() || lastProduct < 1)
        return;
    for (int i = 0; i < lastProduct; ++i)
        if (CWalzprodukt* product = GetProduct(i))
            if (m->GetCurves().IndexOfType(PlanProductCurveType(i, lastProduct)) >= 0)
                product->flags |= ProductCurveStale;
    // Wakes the update even where no pass has a curve in the list: it also
    // removes those of the places beyond the plan.
    changeBits |= ChangedAny;
}
