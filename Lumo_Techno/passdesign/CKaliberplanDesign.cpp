// Designing the passes of a plan for its finished product and raw material,
// and checking whether a plan can be rolled as it stands.

#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CFertigprodukt.h"
#include "Lumo_Techno/passdesign/CGrenzabnahme.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CPassGuard.h"
#include "Lumo_Techno/passdesign/PassSearchRange.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// The first position the shape search designs: positions 0 and 1 keep the
// raw material's shape and take only the thermal shrink.
constexpr int kFirstDesignedPosition = 2;
// Sequences the check evaluates per position at most (7^4, the search's own
// bound without pre-passes); plans with more passes are checked by their
// reductions alone.
constexpr long long kMaxCheckedSequences = 2401;
// Reductions are differences of areas: a hair's breadth is no fault.
constexpr double kReductionTolerance = 1e-9;
// The default finished part: a stub of 1 and a shank of 200 (cold lengths).
constexpr double kDefaultStubLength = 1.0;
constexpr double kDefaultShankLength = 200.0;
constexpr double kDefaultShankFillet = 10.0;

// Shape sequences a position tries when the search's own does not roll.
constexpr size_t kMaxTriedSequences = 24;
constexpr int kSearchShapes[7] = {1, 8, 3, 2, 4, 6, 5};

bool Near(double a, double b)
{
    return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// The rows (raw material's shape, m - 1 pass shapes, finished shape) of m
// passes at position j rated as the shape search rates them, without pre-
// passes: those that reach the finished section within the table's bounds
// first, by their summed ratings, then by how centrally they reach it; at
// most `most` of them.
std::vector<std::vector<int>> RankedShapeSequences(const CKaliberplan& plan, int j, int m, size_t most)
{
    struct SRated {
        std::vector<int> row;
        int sum;
        double centre;
    };
    const CWalzprodukt* finished = plan.GetFinishedProduct();
    const CWalzposition* target = finished ? finished->GetAt(j) : nullptr;
    const double A0 = plan.GetStartArea();
    if (!target || !target->GetSection() || !(A0 > 0.0) || m < 2 || !plan.limitTable)
        return {};
    const double c = target->GetSection()->data.productArea / A0;
    const int r0 = plan.rawMaterial ? plan.rawMaterial->values.type : 1;
    const int last = static_cast<int>(target->GetSection()->data.type & CS_SHAPE_MASK);
    long long count = 1;
    for (int i = 1; i < m; ++i)
        count *= 7;
    std::vector<SRated> rated;
    std::vector<int> row(static_cast<size_t>(m) + 1, r0);
    row[static_cast<size_t>(m)] = last;
    for (long long candidate = 0; candidate < count; ++candidate) {
        long long digits = candidate;
        for (int l = 1; l < m; ++l, digits /= 7)
            row[static_cast<size_t>(l)] = kSearchShapes[digits % 7];
        int sum = 0;
        double high = 1.0, low = 1.0;
        bool usable = true;
        for (int l = 1; l <= m && usable; ++l) {
            const SReductionLimit* limit = plan.limitTable->Find(static_cast<uint32_t>(row[static_cast<size_t>(l) - 1]),
                                                                 static_cast<uint32_t>(row[static_cast<size_t>(l)]));
            // Pairs rated 10 are not to be used.
            usable = limit && limit->rating < 10;
            if (!usable)
                break;
            sum += limit->rating;
            high *= 1.0 - limit->minReduction;
            low *= 1.0 - limit->maxReduction;
        }
        if (!usable || c < low || c > high)
            continue;
        const double spread = high - low;
        const double centre = spread > 0.0 ? 4.0 * (c - low) * (high - c) / (spread * spread) : 1.0;
        rated.push_back({row, sum, centre});
    }
    std::stable_sort(rated.begin(), rated.end(), [](const SRated& a, const SRated& b) {
        return a.sum != b.sum ? a.sum < b.sum : a.centre > b.centre;
    });
    std::vector<std::vector<int>> rows;
    for (size_t i = 0; i < rated.size() && rows.size() < most; ++i)
        rows.push_back(rated[i].row);
    return rows;
}

} // namespace

void CKaliberplan::EnsureLimitTable()
{
    if (!limitTable)
        limitTable = std::make_unique<CGrenzabnahme>();
}

CFertigprodukt* CKaliberplan::MakeDefaultFinishedProduct(const CAusgangsmaterial& material)
{
    const SCSData start = material.GetStartSection(CAusgangsmaterial::StageHotAtRoom);
    auto finished = std::make_unique<CFertigprodukt>();
    finished->dimensionsCold = true;
    SPositionParams first;
    first.positionLength = kDefaultStubLength;
    SPositionParams second;
    second.positionLength = kDefaultShankLength;
    second.filletUser = kDefaultShankFillet;
    finished->AddPosition(new CWalzposition(first, start));
    finished->AddPosition(new CWalzposition(second, start));
    return finished.release();
}

bool CKaliberplan::HoldsDefaultFinishedProduct() const
{
    const CWalzprodukt* finished = GetFinishedProduct();
    if (!finished)
        return true;
    if (finished->GetCount() != 2)
        return false;
    // The default part as a new project's plan holds it: made from a fresh
    // raw material and scaled to the warm state.
    CAusgangsmaterial material;
    const std::unique_ptr<CFertigprodukt> reference(MakeDefaultFinishedProduct(material));
    const double T = 1.0 + material.values.expansion - material.values.cooling;
    for (int j = 0; j < 2; ++j) {
        const CWalzposition* own = finished->GetAt(j);
        const CWalzposition* other = reference->GetAt(j);
        if (!own || !other || !own->GetSection())
            return false;
        const double length = j == 0 ? 0.0 : other->params.positionLength * T;
        if ((own->GetSection()->data.type & CS_SHAPE_MASK) != (other->GetSection()->data.type & CS_SHAPE_MASK) ||
            !Near(own->params.positionLength, length) ||
            !Near(own->GetSection()->data.productArea, other->GetSection()->data.productArea * T * T))
            return false;
    }
    return true;
}

void CKaliberplan::DesignPasses(int passes)
{
    EnsureLimitTable();
    if (passes > 0) {
        fixedPassCount = true;
        passCountSetting = passes;
        GeneratePlan();
        RepairShapeSequences();
        LinkOwners();
        return;
    }
    fixedPassCount = false;
    GeneratePlan();
    RepairShapeSequences();
    // The search rates shape sequences by the table's bounds alone; the
    // distribution also knows what an oval leaves the round pass after it.
    // Where it cannot roll the searched pass count within the limits, more
    // passes are tried, and the fewest that roll best are kept. Positions no
    // sequence of any pass count reaches within the bounds stay as they are
    // whatever is tried, and do not count.
    const auto [fewest, most] = PassSearchRange(prePassCount);
    const CWalzprodukt* finished = GetFinishedProduct();
    const int k = finished ? finished->GetCount() : 0;
    std::vector<bool> counted(static_cast<size_t>(std::max(k, 0)), false);
    for (int j = kFirstDesignedPosition; j < k; ++j) {
        if (ReductionExcess(j) == 0.0) {
            counted[static_cast<size_t>(j)] = true;
            continue;
        }
        for (int m = fewest; m <= most && !counted[static_cast<size_t>(j)]; ++m) {
            std::vector<int> row;
            int score = 0;
            counted[static_cast<size_t>(j)] = EvaluateShapeSequences(j, m, row, score) == 0;
        }
    }
    const auto excess = [&] {
        double sum = 0.0;
        for (int j = kFirstDesignedPosition; j < k; ++j)
            if (counted[static_cast<size_t>(j)])
                sum += ReductionExcess(j);
        return sum;
    };
    const int searched = lastProduct;
    int best = searched;
    double bestExcess = excess();
    for (int m = searched + 1; m <= most && bestExcess > 0.0; ++m) {
        passCountSetting = m;
        fixedPassCount = true;
        GeneratePlan();
        RepairShapeSequences();
        const double tried = excess();
        if (tried < bestExcess - kReductionTolerance) {
            best = m;
            bestExcess = tried;
        }
    }
    if (lastProduct != best) {
        passCountSetting = best;
        fixedPassCount = true;
        GeneratePlan();
        RepairShapeSequences();
    }
    fixedPassCount = false;
    passCountSetting = best;
    LinkOwners();
}

double CKaliberplan::ReductionExcess(int j) const
{
    double excess = 0.0;
    for (int i = 1; i <= lastProduct; ++i) {
        const double before = ProductAreaAt(GetProduct(i - 1), j);
        const double area = ProductAreaAt(GetProduct(i), j);
        if (!(before > 0.0))
            continue;
        const double reduction = 1.0 - area / before;
        const auto [minimum, maximum] = GetReductionLimits(i, j);
        excess += std::max(0.0, reduction - maximum) + std::max(0.0, minimum - reduction);
    }
    return excess > kReductionTolerance ? excess : 0.0;
}

void CKaliberplan::ApplyShapeRow(int j, const std::vector<int>& row)
{
    CPassGuard guard(*this);
    for (int i = 1; i < lastProduct && i < static_cast<int>(row.size()); ++i)
        if (CWalzposition* position = GetPosition(i, j); position && position->GetSection())
            if (static_cast<int>(position->GetSection()->data.type & CS_SHAPE_MASK) != (row[static_cast<size_t>(i)] & 0xf))
                position->ChangeCrossSectionType(static_cast<uint32_t>(row[static_cast<size_t>(i)]));
    CalcPasses(j);
}

void CKaliberplan::RepairShapeSequences()
{
    const CWalzprodukt* finished = GetFinishedProduct();
    const int k = finished ? finished->GetCount() : 0;
    const int m = lastProduct;
    // The fixed rows of pre-passes are the search's own business.
    if (m < 2 || prePassCount > 0 || !limitTable)
        return;
    bool changed = false;
    for (int j = kFirstDesignedPosition; j < k; ++j) {
        double bestExcess = ReductionExcess(j);
        if (bestExcess == 0.0)
            continue;
        std::vector<int> best(static_cast<size_t>(m) + 1);
        for (int i = 0; i <= m; ++i)
            best[static_cast<size_t>(i)] = static_cast<int>(GetPosition(i, j)->GetSection()->data.type & CS_SHAPE_MASK);
        const std::vector<int> kept = best;
        for (const std::vector<int>& row : RankedShapeSequences(*this, j, m, kMaxTriedSequences)) {
            ApplyShapeRow(j, row);
            const double excess = ReductionExcess(j);
            if (excess < bestExcess - kReductionTolerance) {
                best = row;
                bestExcess = excess;
                if (excess == 0.0)
                    break;
            }
        }
        if (best != kept)
            changed = true;
        ApplyShapeRow(j, best);
    }
    if (!changed)
        return;
    // A position's areas set the neck lengths of its neighbours, and with
    // them how their passes link: the chain is distributed once more.
    for (int j = kFirstDesignedPosition; j < k; ++j)
        CalcPasses(j);
    for (int j = kFirstDesignedPosition; j < k; ++j)
        MarkRoundEdges(j);
    UpdatePositionLengths();
}

double CKaliberplan::SmallestFittingRawSize() const
{
    const CWalzprodukt* finished = GetFinishedProduct();
    if (!finished || !rawMaterial)
        return 0.0;
    double largest = 0.0;
    for (int j = 0; j < finished->GetCount(); ++j)
        largest = std::max(largest, ProductAreaAt(finished, j));
    if (!(largest > 0.0))
        return CAusgangsmaterial::kMinSize;
    const SRawMaterialData& raw = rawMaterial->values;
    // The bar shrinks from T(0) = 1 + expansion to T(n) = 1 + expansion -
    // cooling over the passes, whatever their number: at the largest section
    // it must still hold the finished area when every pass takes no more than
    // the shrink.
    const double hot = 1.0 + raw.expansion;
    const double warm = hot - raw.cooling;
    const double shrink = warm > 0.0 ? hot / warm : 1.0;
    const double factor = raw.type == 1 ? std::numbers::pi / 4.0 : raw.effective;
    if (!(factor > 0.0) || !(hot > 0.0))
        return 0.0;
    const double hotSize = std::sqrt(largest / factor) * shrink;
    const double cold = (hotSize + 2.0 * raw.oxide) / hot;
    return std::max(CAusgangsmaterial::kMinSize, std::ceil(cold - 1e-9));
}

SPlanCheck CKaliberplan::CheckRolling() const
{
    SPlanCheck check;
    const CWalzprodukt* finished = GetFinishedProduct();
    if (!HasProducts() || !finished)
        return check;
    const int k = finished->GetCount();
    const int n = lastProduct;
    for (int j = 0; j < k; ++j)
        if (ProductAreaAt(finished, j) > check.largestArea) {
            check.largestArea = ProductAreaAt(finished, j);
            check.largestPosition = j;
        }
    check.fittingSize = SmallestFittingRawSize();

    long long sequences = 1;
    for (int free = n - std::max<int>(prePassCount, 0) - 1; free > 0 && sequences <= kMaxCheckedSequences; --free)
        sequences *= 7;
    if (n >= 1 && rawMaterial && sequences <= kMaxCheckedSequences)
        for (int j = kFirstDesignedPosition; j < k; ++j) {
            std::vector<int> row;
            int score = 0;
            const int code = EvaluateShapeSequences(j, n, row, score);
            if (code == 21)
                check.belowAtSmallest.push_back(j);
            else if (code == 22)
                check.aboveAtLargest.push_back(j);
        }

    for (int j = 0; j < k; ++j)
        for (int i = 1; i <= n; ++i) {
            const double before = ProductAreaAt(GetProduct(i - 1), j);
            const double area = ProductAreaAt(GetProduct(i), j);
            if (!(before > 0.0) || !(area > 0.0))
                continue;
            const double reduction = 1.0 - area / before;
            const double maximum = GetReductionLimits(i, j).second;
            const SPassReductionFault fault{i, j, reduction, maximum};
            if (reduction < -kReductionTolerance)
                check.thickening.push_back(fault);
            // Positions 0 and 1 are the bar's end, which the passes leave as
            // it is: a finished part smaller there is not made by the rolls.
            if (j < kFirstDesignedPosition)
                continue;
            if (reduction > maximum + kReductionTolerance)
                check.overMaximum.push_back(fault);
            if (!check.hasReductions) {
                check.smallestReduction = check.largestReduction = reduction;
                check.hasReductions = true;
            } else {
                check.smallestReduction = std::min(check.smallestReduction, reduction);
                check.largestReduction = std::max(check.largestReduction, reduction);
            }
        }
    return check;
}
