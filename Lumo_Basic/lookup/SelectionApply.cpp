// Selection identities applied to the model, and the plan product they name.

#include <atomic>

#include "Lumo_Basic/host/SSelectionIdent.h"
#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Basic/lookup/PlanLookup.h"

namespace {

std::atomic<GeoSelectionSetter> g_geoSelect{nullptr};

// An identity whose document id is 0 or no longer open gives null, which both callers treat as
// nothing to do.
CLookupDocument* DocumentOf(const SSelectionIdent& ident)
{
    return FindDocumentById(static_cast<int32_t>(ident.documentId));
}

} // namespace

void SetGeoSelectionSetter(GeoSelectionSetter setter)
{
    g_geoSelect.store(setter);
}

CWalzprodukt* GetSelectedPlanItem(const SSelectionIdent& ident)
{
    CLookupDocument* doc = DocumentOf(ident);
    if (!doc)
        return nullptr;
    // Taken before the plan is fetched, because the plan may be reached only under this lock; the
    // guard releases it on each return below.
    CPlanLockGuard lock(*doc);
    CLookupPlan* plan = doc->GetLookupPlan();
    if (!plan)
        return nullptr;
    int32_t index;
    switch (ident.kind) {
    case SELKIND_FIRST_PRODUCT:
        index = 0;
        break;
    case SELKIND_CURRENT_PRODUCT:
        index = plan->GetCurrentProductIndex();
        break;
    case SELKIND_PASS:
    case SELKIND_PASS_ITEM:
        index = ident.index1;
        break;
    default:
        return nullptr;
    }
    // One check serves all kinds: with an empty plan even index 0 fails (0 >= 0), and a negative
    // current index gives null as well.
    if (index < 0 || index >= plan->GetProductCount())
        return nullptr;
    return plan->GetProduct(index);
}

// The answer is whether a selection changed, so a missing target and an already selected one both
// give false.
bool SSelectionIdent::Apply() const
{
    switch (kind) {
    case SELKIND_GEOMETRY: {
        const GeoSelectionSetter select = g_geoSelect.load();
        // The UID is kept in 32 bits and compared zero-extended.
        return select && select(static_cast<uint32_t>(objectId));
    }
    case SELKIND_FIRST_PRODUCT:
    case SELKIND_CURRENT_PRODUCT:
    case SELKIND_PASS:
    case SELKIND_PASS_ITEM: {
        CLookupDocument* doc = DocumentOf(*this);
        if (!doc)
            return false;
        CPlanLockGuard lock(*doc);
        CLookupPlan* plan = doc->GetLookupPlan();
        // The indexes go on unchecked, since a negative one has a meaning there: the current
        // product or position.
        return plan && plan->SelectPosition(index1, index2);
    }
    case SELKIND_MASSDIS_CURVE: {
        if (objectId == 0)
            return false;
        CLookupDocument* doc = DocumentOf(*this);
        if (!doc)
            return false;
        // The curve list is guarded by the plan lock like the plan itself:
        // the recompute worker changes it.
        CPlanLockGuard lock(*doc);
        CLookupCurveList* curves = doc->GetLookupCurveList();
        if (!curves)
            return false;
        const int32_t index = curves->IndexOfId(objectId);
        if (index < 0)
            return false;
        // SelectCurve returns the index selected before. With curve 3 selected, choosing 5 returns
        // 3 and gives true; choosing 5 again returns 5 and gives false.
        return curves->SelectCurve(index) != index;
    }
    default:
        return false;
    }
}
