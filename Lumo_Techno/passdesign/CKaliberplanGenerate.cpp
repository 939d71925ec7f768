// Plan generation: the default plan, the shape-sequence search, the
// replacement of the finished product and the billet from the raw material.

#include "Lumo_Basic/log/NamedTimer.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CFertigprodukt.h"
#include "Lumo_Techno/passdesign/CGrenzabnahme.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CPassGuard.h"
#include "Lumo_Techno/passdesign/PassSearchRange.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzenabmessung.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/SetCSdata.h"
#include "geometry/core/CMatrix2D.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Shape codes in the order the search enumerates them.
constexpr int kGenerateSearchShapes[7] = {1, 8, 3, 2, 4, 6, 5};
// The fixed codes of the pre-passes. They go into the row unmasked and from there into a section's
// type, while the pair lookups of the search keep only the low four bits, so 21 is rated as shape
// 5 there.
constexpr int kPrePassOval = 8;
constexpr int kPrePassRectangle = 21;

// Counts whole seconds of the system clock, the unit in which creationTime is stored.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Starts out as the limits of a pair the table does not hold, so a lookup has a result even
// without a table or a record. A missing pair thus stays in this search with its own rating,
// whereas RankedShapeSequences drops it.
struct SLimits {
    double minimum = CGrenzabnahme::kMissingMinReduction;
    double maximum = CGrenzabnahme::kMissingMaxReduction;
    int rating = CGrenzabnahme::kMissingRating;
};

SLimits LimitsOf(const CGrenzabnahme* table, int from, int to)
{
    SLimits limits;
    if (table)
        if (const SReductionLimit* record = table->Find(static_cast<uint32_t>(from), static_cast<uint32_t>(to))) {
            limits.minimum = record->minReduction;
            limits.maximum = record->maxReduction;
            limits.rating = record->rating;
        }
    return limits;
}

} // namespace

// Rebuilds the plan from a fresh raw material and the default finished part. The order matters:
// the part is made from the material's section, and GeneratePlan expects it as product 0.
// fixedPassCount stays true afterwards, until DesignPasses is called without a pass count.
bool CKaliberplan::BuildDefaultPlan()
{
    Clear();
    EnsureLimitTable();
    // One pass by definition, whatever a design before searched.
    fixedPassCount = true;
    rawMaterial = std::make_unique<CAusgangsmaterial>();
    rawMaterial->plan = this;
    ClearProducts();
    std::unique_ptr<CFertigprodukt> finished(MakeDefaultFinishedProduct(*rawMaterial));
    // The default part is given in cold dimensions, while the plan holds its products warm.
    finished->ScaleBy(ThermalFactor(lastProduct > 0 ? lastProduct : -1));
    SetProduct(0, finished.release());
    passCountSetting = 1;
    GeneratePlan();
    BuildProductsExact();
    Build3DProducts();
    return true;
}

// Builds billet and passes around the finished product: CalcRules chooses pass count and shapes,
// the passes get interpolated areas, and the planning calls below work on from these. Returns true
// even when there is nothing to generate.
bool CKaliberplan::GeneratePlan()
{
    ClearProducts();
    CWalzprodukt* finished = GetProduct(0);
    const int k = finished ? finished->GetCount() : 0;
    creationTime = NowMs();
    CMatrix2D<int> grid;
    CalcRules(grid);
    // The grid has one row per product, billet and finished product included, so m passes need m +
    // 1 rows.
    const int m = static_cast<int>(grid.GetRows()) - 1;
    if (m < 1 || !finished)
        return true;
    // The empty slots go in front and push the finished product from index 0 to index m. The loop
    // below relies on this when it reads the finished areas from product m.
    InsertEmptySlots(0, m);
    lastProduct = static_cast<uint16_t>(m);

    const SCSData start = rawMaterial ? rawMaterial->GetStartSection(CAusgangsmaterial::StageHot) : SCSData{};
    const double x = start.productArea;
    SPositionParams block;
    block.positionLength = 1.0;
    SetProduct(0, new CWalzprodukt(k, block, start));

    for (int i = 1; i < m; ++i) {
        auto pass = std::make_unique<CWalzprodukt>();
        for (int j = 0; j < k; ++j) {
            SCSData record;
            record.Reset();
            record.productArea = 1.0;
            record.widthToHeight = 1.0;
            if (toolDimensions) {
                record.flashRadiusLeft = record.flashRadiusRight = toolDimensions->dimensions.flashRadiusDefault;
                record.productDraftAngle = toolDimensions->dimensions.productAngleDefault;
                record.grooveDepth = toolDimensions->dimensions.grooveDepth;
            } else {
                record.flashRadiusLeft = record.flashRadiusRight = 1.0;
            }
            // Column first, then row: the position is the column and the product index the row.
            record.type = static_cast<uint32_t>(grid(static_cast<uint32_t>(j), static_cast<uint32_t>(i)));
            // Areas start on a straight line from billet to finished section: from 1000 to 400 in
            // three passes gives 800 and 600. The product is a double before the division by m, so
            // i / m is not cut to an integer.
            record.productArea = (ProductAreaAt(GetProduct(m), j) - x) * i / m + x;
            pass->AddPosition(new CWalzposition(block, record));
        }
        SetProduct(i, pass.release());
    }
    LinkOwners();

    PropagateVolumes();
    UpdatePositionLengths();
    PlanPrePasses();
    // A second round, so that PlanPrePasses also runs with the position lengths updated after its
    // first run.
    UpdatePositionLengths();
    PlanPrePasses();

    for (int j = 2; j < k; ++j)
        MarkRoundEdges(j);
    UpdatePositionLengths();
    return true;
}

// Adds round edges to the passes between billet and finished product that reduce by more than 3 %:
// 0.05 qualifies, 0.03 does not. The flag is only set here, not taken back when a reduction falls
// later.
void CKaliberplan::MarkRoundEdges(int j)
{
    for (int i = 1; i < lastProduct; ++i) {
        CWalzposition* position = GetPosition(i, j);
        if (!position || !position->GetSection())
            continue;
        position->RefreshProductContour();
        position->RefreshGrooveContour();
        // Copied after the two refreshes, so that writing the record back does not undo what they
        // may have changed in the section.
        SCSData record = position->GetSection()->data;
        // Round edges only where the section update accepts them.
        if (record.reduction > 0.03 && !(record.type & CS_ROUND_EDGES) && IsRoundEdgeShape(record.type | CS_ROUND_EDGES) &&
            IsValidCrossSectionType(record.type | CS_ROUND_EDGES)) {
            record.type |= CS_ROUND_EDGES;
            SetCSdata(*position->GetSection(), record, true);
        }
    }
}

// Runs the shape search for each allowed pass count, adds up the scores of the positions from 2 on
// and keeps the grid with the lowest total. With two positions or fewer the totals are all zero
// and the smallest count wins.
void CKaliberplan::CalcRules(CMatrix2D<int>& grid)
{
    const int timer = StartNamedTimer("CalcRules");
    const int r0 = rawMaterial ? rawMaterial->values.type : 1;
    const CWalzprodukt* finished = GetFinishedProduct();
    const int k = finished ? finished->GetCount() : 0;
    auto [low, high] = PassSearchRange(prePassCount);
    // A fixed count leaves one candidate. The setting counts the pre-passes as one pass: 5 with
    // two pre-passes gives 6. The range's lower bound still holds.
    if (fixedPassCount) {
        int h = passCountSetting;
        if (prePassCount > 0)
            h += prePassCount - 1;
        low = high = std::max(h, low);
    }
    // One row per product index the search may give the finished product.
    const auto rows = static_cast<uint32_t>(high + 1);
    CMatrix2D<int> working(static_cast<uint32_t>(k), rows);
    // Positions 0 and 1 are not searched and keep the raw material's shape from this fill.
    working.Fill(r0);
    grid = CMatrix2D<int>(static_cast<uint32_t>(k), rows);
    grid.Fill(r0);
    int64_t bestTotal = std::numeric_limits<int64_t>::max();
    int bestM = low;
    for (int m = low; m <= high; ++m) {
        int64_t total = 0;
#pragma omp parallel for schedule(dynamic, 1) reduction(+ : total)
        for (int j = 2; j < k; ++j) {
            // Row and score belong to one iteration, and each iteration writes only its own column
            // of the working grid, so the threads do not meet.
            std::vector<int> row(static_cast<size_t>(m) + 1, r0);
            int score = 0;
            EvaluateShapeSequences(j, m, row, score);
            for (int r = 0; r <= m; ++r)
                working.elements[static_cast<size_t>(r) * working.columns + static_cast<size_t>(j)] = row[static_cast<size_t>(r)];
            total += score;
        }
        // Strictly less, so that of two equal totals the one with fewer passes stays.
        if (total < bestTotal) {
            bestTotal = total;
            bestM = m;
            grid = working;
        }
    }
    grid.Resize(static_cast<uint32_t>(k), static_cast<uint32_t>(bestM + 1));
    StopNamedTimer(timer);
}

// Finds the best shape row for m passes at position j. Returns 0 when a sequence reaches the
// finished area, 21 when even the smallest reductions leave the section below it, and 22 when even
// the largest leave it above. Row and score hold the best attempt in the failing cases too.
int CKaliberplan::EvaluateShapeSequences(int j, int m, std::vector<int>& row, int& score) const
{
    const CWalzprodukt* finished = GetFinishedProduct();
    const int r0 = rawMaterial ? rawMaterial->values.type : 1;
    row.assign(static_cast<size_t>(std::max(m, 0)) + 1, r0);
    score = 0;
    if (m < 1)
        return 0;
    const CWalzposition* target = finished ? finished->GetAt(j) : nullptr;
    const double A0 = GetStartArea();
    const double Af = ProductAreaAt(finished, j);
    row[static_cast<size_t>(m)] =
        target && target->GetSection() ? static_cast<int>(target->GetSection()->data.type & CS_SHAPE_MASK) : r0;
    const CGrenzabnahme* table = limitTable.get();

    // The largest and smallest area reachable so far; the minimum reductions lead to the largest.
    // From 1000, limits of 0.1 and 0.3 give 900 and 700.
    double startMax = A0, startMin = A0;
    int f = 1;
    // The fixed pre-pass entries, as far as the row has room for them.
    const int pre = std::min<int>(prePassCount, m - 1);
    if (pre >= 1) {
        row[1] = kPrePassOval;
        const SLimits l1 = LimitsOf(table, r0, kPrePassOval);
        startMax *= 1.0 - l1.minimum;
        startMin *= 1.0 - l1.maximum;
        f = 2;
    }
    if (pre >= 2) {
        row[2] = kPrePassRectangle;
        const SLimits l2 = LimitsOf(table, kPrePassOval, kPrePassRectangle);
        startMax *= 1.0 - l2.minimum;
        startMin *= 1.0 - l2.maximum;
        f = 3;
        // A third pre-pass takes half the limits of the second: 0.1 to 0.3 becomes 0.05 to 0.15.
        if (pre >= 3) {
            row[3] = kPrePassRectangle;
            startMax *= 1.0 - 0.5 * l2.minimum;
            startMin *= 1.0 - 0.5 * l2.maximum;
            f = 4;
        }
    }

    // Only the places between the pre-passes and the finished shape are free. With none left, the
    // single candidate is the fixed row itself, which still gets rated.
    int free = m - f;
    long long candidates = 1;
    for (int i = 0; i < free; ++i)
        candidates *= 7;
    // The pairs a candidate can meet, looked up once: the enumeration visits
    // up to 7^8 sequences.
    SLimits pairs[16][16];
    for (int from = 0; from < 16; ++from)
        for (int to = 0; to < 16; ++to)
            pairs[from][to] = LimitsOf(table, from, to);
    std::vector<int> trial = row;
    double bestA = -std::numeric_limits<double>::max();
    int bestSum = std::numeric_limits<int>::max();
    int code = 22;
    // The candidate number read in base 7 names the shapes, lowest digit first: with two free
    // places, 7 has the digits 0 and 1 and gives shapes 1 and 8.
    for (long long c = 0; c < candidates; ++c) {
        long long digits = c;
        for (int l = f; l < m; ++l) {
            trial[static_cast<size_t>(l)] = kGenerateSearchShapes[digits % 7];
            digits /= 7;
        }
        int sum = 0;
        double Amax = startMax, Amin = startMin;
        for (int l = f; l <= m; ++l) {
            const SLimits& limits = pairs[trial[static_cast<size_t>(l) - 1] & 0xf][trial[static_cast<size_t>(l)] & 0xf];
            sum += limits.rating;
            Amax *= 1.0 - limits.minimum;
            Amin *= 1.0 - limits.maximum;
        }
        // A tells how centrally the target lies between the bounds: 1 in the middle, 0 on a bound,
        // negative outside. Bounds 0.5 and 0.9 with a target of 0.6 give 4 * 0.1 * 0.3 / 0.16 =
        // 0.75. Without a spread the division is impossible, and only an exact hit counts.
        const double spread = Amax - Amin;
        double A;
        if (std::abs(spread) > 1e-12 * std::max(std::abs(Amax), 1.0))
            A = 4.0 * (Af - Amin) * (Amax - Af) / (spread * spread);
        else
            A = std::abs(Af - Amax) <= 1e-9 * std::max(std::abs(Amax), 1.0) ? 1.0 : -1.0;
        if (Amin < Af)
            code = 21;
        // Targets near or beyond a bound cost extra: 0 at A = 0.5, 1 at 0.25, 2 at 0 and 18 at
        // -0.4. The flat 20 below that keeps the formula away from its pole at -0.5.
        if (A < -0.4)
            sum += 20;
        else if (A < 0.5)
            sum += static_cast<int>(2.0 * (1.0 / (A + 0.5) - 2.0 / 3.0));
        bool accept;
        if (A > 0.0)
            // A sequence that reaches the target beats every one that does not.
            accept = bestA <= 0.0 || sum < bestSum || (sum == bestSum && A > bestA);
        else
            accept = bestA <= 0.0 && A > bestA;
        if (accept) {
            bestA = A;
            bestSum = sum;
            row = trial;
        }
    }
    score = bestSum;
    return bestA >= 0.0 ? 0 : code;
}

// Replaces the finished product by a copy of the given one and fits the other products to its
// positions. Returns false, with the products kept, when there is no plan to change or the copy
// equals the present product.
bool CKaliberplan::SetFinishedProduct(const CWalzprodukt* product)
{
    if (!product || !HasProducts() || lastProduct == 0 || !GetFinishedProduct())
        return false;
    std::unique_ptr<CWalzprodukt> replacement(product->Copy());
    const auto* given = KsDynamicDowncast<CFertigprodukt>(product);
    if (given && given->dimensionsCold)
        replacement->ScaleBy(ThermalFactor(lastProduct));
    // The comparison includes measured contour sizes: both must be current.
    for (CWalzprodukt* each : {replacement.get(), GetFinishedProduct()})
        for (int q = 0; q < each->GetCount(); ++q)
            if (CWalzposition* position = each->GetAt(q))
                position->RefreshProductContour();
    if (replacement->IsEqual(*GetFinishedProduct()))
        return false;
    for (int q = 0; q < replacement->GetCount(); ++q)
        if (CWalzposition* position = replacement->GetAt(q))
            position->InvalidateAll();
    // Copied before SetProduct replaces it: the loop below matches the new positions against the
    // old ones.
    const std::unique_ptr<CWalzprodukt> old(GetFinishedProduct()->Copy());
    CWalzprodukt* stored = replacement.release();
    SetProduct(lastProduct, stored);
    changeBits |= ChangedProducts | ChangedGrooves | ChangedBodies | ChangedAny;
    for (int i = 0; i < lastProduct; ++i) {
        const CWalzprodukt* current = GetProduct(i);
        auto rebuilt = std::make_unique<CWalzprodukt>();
        for (int q = 0; q < stored->GetCount(); ++q) {
            const CWalzposition* wanted = stored->GetAt(q);
            // The match is an index into the old finished product and serves for every product, as
            // they share their position order. Several new positions may take the same source,
            // each as its own copy; one without a source starts as a default position.
            const int match = wanted ? old->FindBestMatchingPosition(*wanted) : -1;
            const CWalzposition* source = current ? current->GetAt(match) : nullptr;
            rebuilt->AddPosition(source ? new CWalzposition(*source) : new CWalzposition());
        }
        SetProduct(i, rebuilt.release());
    }
    // The copied positions still carry reductions that belong to the old finished areas, so they
    // are computed anew before volumes and lengths follow.
    ApplyRawMaterialToBillet();
    PropagateVolumes();
    UpdatePositionLengths();
    return true;
}

// Gives the billet's sections the start area, then recomputes the reductions of all passes at each
// position. Without a positive start area the billet keeps its areas, but the reductions are still
// renewed.
void CKaliberplan::ApplyRawMaterialToBillet()
{
    CWalzprodukt* billet = GetBillet();
    const CWalzprodukt* finished = GetFinishedProduct();
    if (!HasProducts() || !billet || !finished)
        return;
    const double A0 = GetStartArea();
    for (int j = 0; j < finished->GetCount(); ++j) {
        CWalzposition* position = billet->GetAt(j);
        if (position && position->GetSection() && A0 > 0.0) {
            SCSData record = position->GetSection()->data;
            record.productArea = A0;
            SetCSdata(*position->GetSection(), record, true);
        }
        UpdatePassReductions(j);
    }
}

// Derives each pass's reduction from the areas before and after it, the finished product included:
// 1000 to 800 gives 0.2, while growth from 800 to 1000 gives -0.25. Where the area before is not
// positive, the stored reduction stays.
void CKaliberplan::UpdatePassReductions(int j)
{
    CPassGuard guard(*this);
    for (int i = 1; i <= lastProduct; ++i) {
        CWalzposition* position = GetPosition(i, j);
        CWalzposition* previous = GetPosition(i - 1, j);
        if (!position || !previous || !position->GetSection() || !previous->GetSection())
            continue;
        position->RefreshProductContour();
        position->RefreshGrooveContour();
        const double before = previous->GetSection()->data.productArea;
        if (!(before > 0.0))
            continue;
        SCSData record = position->GetSection()->data;
        record.reduction = 1.0 - record.productArea / before;
        SetCSdata(*position->GetSection(), record, true);
    }
}
