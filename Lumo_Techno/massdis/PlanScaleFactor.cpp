/*
 * Computes the thermal length factor of a plan stage, from given values or by way of the installed
 * reader for a document's plan. The active-document variant first finds which document owns the
 * active CAD view.
 */
#include "Lumo_Techno/massdis/PlanScaleFactor.h"

#include "Lumo_Basic/lookup/DocumentLookup.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<PlanThermalReader> g_reader{nullptr};
}

void SetPlanThermalReader(PlanThermalReader reader)
{
    g_reader.store(reader);
}

double PlanThermalFactor(const SPlanThermal& plan, int stage)
{
    const double e = plan.expansion;
    const double c = plan.cooling;
    const int n = plan.lastProduct;
    if (stage < 0)
        return 1.0 + e - c;
    if (stage > n)
        return 1.0;
    // Without passes the single product is the finished one; dividing by n
    // would give 0/0 there.
    if (n <= 0)
        return 1.0 + e - c;
    // Cooling is spread evenly over the stages. With e = 0.012, c = 0.008 and n = 4, stage 0 gives
    // 1.012, stage 2 gives 1.008 and stage 4 gives 1.004, the finished product's factor.
    return 1.0 + e - stage * c / n;
}

double GetPlanScaleFactor(int32_t documentId, int stage)
{
    // Loaded once, so the pointer tested is the one called even if another thread swaps the reader
    // meanwhile.
    const PlanThermalReader reader = g_reader.load();
    if (!reader || documentId == 0)
        return 1.0;
    SPlanThermal plan;
    if (!reader(documentId, plan))
        return 1.0;
    return PlanThermalFactor(plan, stage);
}

int32_t GetActiveDocumentId()
{
    CLookupView* view = GetActiveCADView();
    if (!view)
        return 0;
    for (CLookupDocument* doc : GetAllDocuments()) {
        if (!doc)
            continue;
        const std::vector<CLookupView*> views = doc->GetLookupViews();
        if (std::find(views.begin(), views.end(), view) != views.end())
            return doc->GetDocumentId();
    }
    return 0;
}

double GetActivePlanScaleFactor(int stage)
{
    return GetPlanScaleFactor(GetActiveDocumentId(), stage);
}
