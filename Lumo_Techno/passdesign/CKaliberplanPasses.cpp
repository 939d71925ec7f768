// Reduction distribution over the passes, pass sizing, and the constant
// volume of the chain.

#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CGrenzabnahme.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CPassGuard.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/SetCSdata.h"
#include "Lumo_Techno/passdesign/ShapeFormulas.h"
#include "Lumo_Techno/passdesign/WidthToHeightTables.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace {

constexpr int kReductionSteps = 24; // ceil(log2(1e6)) + 4
constexpr int kPrePassSteps = 10;
// Caps the reduction in both searches below, so a pass keeps at least 40 % of the area before it.
constexpr double kMaxReduction = 0.6;

// Expects a shape already masked with CS_SHAPE_MASK. SizePassSection and UsesInverseReduction both
// build on this set, so adding a shape changes the link choice and the reduction lookup together.
bool IsLong(uint32_t shape)
{
    return shape == CS_LENS || shape == CS_RECTANGLE || shape == CS_OVAL || shape == CS_RHOMB;
}

CQuerschnitt* SectionOf(const CWalzposition* position)
{
    return position ? position->GetSection() : nullptr;
}

uint32_t ShapeOf(const CWalzposition* position)
{
    const CQuerschnitt* section = SectionOf(position);
    return section ? section->data.type & CS_SHAPE_MASK : 0;
}

double AreaOf(const CWalzposition* position)
{
    const CQuerschnitt* section = SectionOf(position);
    return section ? section->data.productArea : 0.0;
}

// Every position of the products before the finished one gets the length
// that holds its volume between its area and the area before it.
void SetLengthsFromVolumes(CKaliberplan& plan)
{
    for (int p = 0; p < plan.lastProduct; ++p) {
        CWalzprodukt* product = plan.GetProduct(p);
        if (!product)
            continue;
        for (int i = 0; i < product->GetCount(); ++i) {
            CWalzposition* position = product->GetAt(i);
            if (!position)
                continue;
            double length = 0.0;
            if (i > 0) {
                const double a = AreaOf(product->GetAt(i - 1));
                const double b = AreaOf(position);
                const double base = a + b + std::sqrt(a * b);
                // The negated comparison skips NaN as well as 0; the position then keeps its old
                // length.
                if (!(base > 0.0))
                    continue;
                // The frustum formula V = h / 3 * (a + b + sqrt(a * b)) solved for h. Areas 100
                // and 400 give a base of 700, so a volume of 7000 gives a length of 30.
                length = 3.0 * position->params.volume / base;
            }
            SPositionParams block = position->params;
            block.positionLength = length;
            position->SetParameters(block);
        }
    }
}

} // namespace

void CKaliberplan::RunDeferredPasses()
{
    // begin() is read anew on each turn because CalcPasses erases from the same set. The entry
    // goes before the call: without a limitTable CalcPasses returns before its own erase, and the
    // loop would not end.
    while (!m_deferredPasses.empty()) {
        const int j = *m_deferredPasses.begin();
        m_deferredPasses.erase(m_deferredPasses.begin());
        CalcPasses(j);
    }
}

// Hot start area, or 0 without a raw material. Type 1 is a circle of diameter d: 100 gives about
// 7854. Other types with an effective value of 0.98 give 9800.
double CKaliberplan::GetStartArea() const
{
    if (!rawMaterial)
        return 0.0;
    const double d = rawMaterial->GetSize(CAusgangsmaterial::StageHot);
    return rawMaterial->values.type == 1 ? std::numbers::pi * d * d / 4.0 : d * d * rawMaterial->values.effective;
}

std::pair<double, double> CKaliberplan::GetReductionLimits(int i, int j) const
{
    const double ratio = ThermalFactor(i) / ThermalFactor(i - 1);
    // The thermal factor scales lengths, so an area changes with its square. Going from 1.01 to
    // 1.00, an area loses about 0.0197 of itself by cooling alone.
    const double shrink = 1.0 - ratio * ratio;
    double tableMin = CGrenzabnahme::kMissingMinReduction;
    double tableMax = CGrenzabnahme::kMissingMaxReduction;
    const CQuerschnitt* previous = SectionOf(GetPosition(i - 1, j));
    const CQuerschnitt* current = SectionOf(GetPosition(i, j));
    if (limitTable && previous && current)
        if (const SReductionLimit* limit = limitTable->Find(previous->data.type, current->data.type)) {
            tableMin = limit->minReduction;
            tableMax = limit->maxReduction;
        }
    // A pass can't take less than cooling alone does. If that exceeds the table's maximum, both
    // limits become equal and leave no range to choose from.
    const double minimum = std::max(tableMin, shrink);
    return {minimum, std::max(minimum, tableMax)};
}

// Spreads the reduction at position j over the passes after the pre-passes so that the chain ends
// at the finished area. Returns 20 when the pre-passes alone already go below that area; the links
// are then set but no areas are distributed. Without a limitTable it returns 0 and changes
// nothing.
int CKaliberplan::CalcPasses(int j)
{
    if (!limitTable)
        return 0;
    const int n = lastProduct;
    int result = 0;
    {
        CPassGuard guard(*this);
        // Comes first because UsesInverseReduction reads the activeLink set here.
        for (int i = 1; i <= n; ++i)
            SizePassSection(i, j);
        if (j < 2) {
            // The bar's end is not designed: its passes are given the shrink
            // as reduction, and lie between the billet and the finished end
            // where the generation placed them - from the billet as it is
            // now, so that a changed raw material reaches them too.
            const double A0 = GetStartArea();
            const double end = AreaOf(GetPosition(n, j));
            for (int i = 1; i <= n; ++i)
                if (CWalzposition* position = GetPosition(i, j); position && position->GetSection()) {
                    const double ratio = ThermalFactor(i) / ThermalFactor(i - 1);
                    SCSData record = position->GetSection()->data;
                    record.reduction = 1.0 - ratio * ratio;
                    // Linear steps between the two ends: from 10000 to 4000 with n = 3 the passes
                    // get 8000 and 6000.
                    if (i < n && A0 > 0.0 && end > 0.0)
                        record.productArea = A0 + (end - A0) * i / n;
                    SetCSdata(*position->GetSection(), record, true);
                }
            m_deferredPasses.erase(j);
            return 0;
        }
        double a = 1.0;
        for (int i = 1; i <= prePassCount && i <= n; ++i)
            if (const CQuerschnitt* section = SectionOf(GetPosition(i, j)))
                a *= 1.0 - section->data.reduction;
        const double A0 = GetStartArea();
        const double c = A0 > 0.0 ? AreaOf(GetPosition(n, j)) / A0 : 0.0;
        // Passes only reduce. Pre-passes of 0.3 and 0.2 leave a = 0.7 * 0.8 = 0.56, from which a
        // finished factor of 0.6 can't be reached.
        if (c > a) {
            result = 20;
        } else {
            // One round of the distribution at parameter t: each pass takes its
            // share between its limits, and its area follows from the chain.
            // Returns whether the chain stayed above the finished area. The
            // final round keeps a pass that would go below it at that area.
            auto distribute = [&](double t, bool final) {
                double u = a;
                for (int p = prePassCount + 1; p <= n; ++p) {
                    CWalzposition* position = GetPosition(p, j);
                    if (!position || !position->GetSection())
                        return true;
                    const auto [minimum, maximum] = GetReductionLimits(p, j);
                    // Limits 0.1 and 0.3 give 0.2 at t = 0.5. A looked-up reduction doesn't depend
                    // on t, so the other passes have to make up for it.
                    double r = UsesInverseReduction(p, j) ? InverseLookupReduction(p, j)
                                                          : minimum + t * (maximum - minimum);
                    // The widened bracket may reach below the limits; a pass
                    // never takes less than its minimum, nor a negative reduction.
                    if (!std::isfinite(r))
                        r = minimum;
                    r = std::min(kMaxReduction, std::max({r, minimum, 0.0}));
                    const double before = u;
                    u *= 1.0 - r;
                    // A trial round stops here with only the earlier passes rewritten, which is
                    // why a final round must follow. That round lands on the finished area: from
                    // 0.5 with c = 0.45 the reduction becomes 0.1, and a later pass, starting at
                    // c, gets 0.
                    if (c > u) {
                        if (!final)
                            return false;
                        u = c;
                        r = before > 0.0 ? 1.0 - u / before : 0.0;
                    }
                    SCSData record = position->GetSection()->data;
                    record.reduction = r;
                    if (p < n)
                        record.productArea = u * A0;
                    SetCSdata(*position->GetSection(), record, false);
                    // Must follow each store, because the next pass may look up its reduction from
                    // this section's widthToHeight.
                    position->UpdateWidthToHeight();
                }
                return true;
            };
            // Looks for the largest t whose chain stays above c. A bound not yet confirmed by a
            // round moves out by 0.5: if t = 0.5 fails, lo becomes -0.5 and 0 is tried next. If
            // each round succeeds, t runs 0.5, 1, 1.5 and on, past the table's maximum but still
            // under kMaxReduction.
            double lo = 0.0, hi = 1.0;
            bool loSet = false, hiSet = false;
            for (int step = 0; step < kReductionSteps; ++step) {
                const double t = 0.5 * (lo + hi);
                if (!distribute(t, false)) {
                    hi = t;
                    hiSet = true;
                    if (!loSet)
                        lo -= 0.5;
                } else {
                    lo = t;
                    loSet = true;
                    if (!hiSet)
                        hi += 0.5;
                }
            }
            // End on the last parameter that reached the finished area, so
            // that every pass holds values of one and the same round.
            distribute(lo, true);
        }
        if (result == 0)
            UpdatePassReductions(j);
        m_deferredPasses.erase(j);
    }
    return result;
}

void CKaliberplan::SizeAllPassSections()
{
    const CWalzprodukt* finished = GetFinishedProduct();
    const int k = finished ? finished->GetCount() : 0;
    for (int i = 1; i <= lastProduct; ++i)
        for (int j = 2; j < k; ++j)
            SizePassSection(i, j);
}

int CKaliberplan::CalcAllPositions()
{
    SizeAllPassSections();
    const CWalzprodukt* finished = GetFinishedProduct();
    const int k = finished ? finished->GetCount() : 0;
    int result = 0;
    // Goes on after a failure, so the later positions are still distributed.
    for (int j = 0; j < k; ++j)
        if (CalcPasses(j) != 0)
            result = 20;
    return result;
}

// Chooses activeLink from the shapes of this pass and its predecessors, the section size and the
// neck length. The order of the tests counts: IsLong also covers CS_RHOMB, so the pairs of rhomb
// and square must be caught first. A link of 0 keeps UsesInverseReduction from holding.
int CKaliberplan::SizePassSection(int i, int j)
{
    CWalzposition* position = GetPosition(i, j);
    if (!position || !position->GetSection())
        return SPR_UNCHANGED;
    const double effective = GetEffective();
    // An area of 7225 has the root 85 and gives 3; 4900 has 70 and gives 4. The max keeps a
    // negative area out of the root.
    auto sizeValue = [&](double a) { return std::sqrt(std::max(a, 0.0)) > 80.0 ? 3 : 4; };
    auto sizeOf = [&](const CQuerschnitt* s) {
        if (!s)
            return 4;
        const SCSData& d = s->data;
        // Adds back what four rounded corners take from a square, (4 - pi) * r * r: a radius of 10
        // adds about 86.
        const double a = d.optionRadiusSide ? d.productArea + (4.0 - std::numbers::pi) * d.radiusSide * d.radiusSide
                                            : d.productArea / effective;
        return sizeValue(a);
    };
    const uint32_t self = ShapeOf(position);
    const uint32_t prev = i == 0 ? (rawMaterial ? static_cast<uint32_t>(rawMaterial->values.type) & CS_SHAPE_MASK : 1)
                                 : ShapeOf(GetPosition(i - 1, j));
    // For i = 1 the clamp makes this the billet, the same section as previousSection.
    const CQuerschnitt* prev2 = SectionOf(GetPosition(std::max(i - 2, 0), j));
    const CQuerschnitt* previousSection = SectionOf(GetPosition(i - 1, j));
    int v = 0;
    if (i >= 1 && i <= prePassCount) {
        if (prev == CS_SQUARE) {
            const CQuerschnitt* billet = SectionOf(GetPosition(0, j));
            if (billet && billet->data.optionRadiusSide)
                v = sizeOf(billet);
            else
                v = sizeValue(GetStartArea() / effective);
        }
    } else {
        const double neck = position->GetProduct() ? position->GetProduct()->GetNeckLength(j) : 1e6;
        if ((prev == CS_RHOMB && self == CS_SQUARE) || (prev == CS_SQUARE && self == CS_RHOMB)) {
            v = 5;
        } else if (IsLong(prev) && self == CS_SQUARE && prev2 && (prev2->data.type & CS_SHAPE_MASK) == CS_SQUARE) {
            v = sizeOf(prev2);
        } else if (IsLong(self) && prev == CS_SQUARE) {
            v = sizeOf(previousSection);
        } else if (IsLong(prev)) {
            // An area of 7854 has a diameter of 100, so a neck of 120 is below 150 and gives a
            // link other than 0, which can lead to the inverse lookup.
            const double d = prev2 ? EqualAreaDiameter(prev2->data.productArea) : 0.0;
            if (neck < 1.5 * d)
                v = self == CS_CIRCLE || self == CS_SQUARE_FLAT ? 2 : 1;
        } else if (IsLong(self)) {
            const double d = previousSection ? EqualAreaDiameter(previousSection->data.productArea) : 0.0;
            v = neck <= 1.5 * d ? 1 : 0;
        }
    }
    SPositionParams block = position->params;
    block.activeLink = static_cast<uint8_t>(v);
    return position->SetParameters(block);
}

// Holds for a pass that isn't long, follows a long one and has a link other than 0. The first two
// positions are left out.
bool CKaliberplan::UsesInverseReduction(int i, int j) const
{
    if (i <= 0 || j <= 1)
        return false;
    const CWalzposition* position = GetPosition(i, j);
    return position && position->params.activeLink != 0 && !IsLong(ShapeOf(position)) &&
           IsLong(ShapeOf(GetPosition(i - 1, j)));
}

// Depends on the previous pass's ratio being up to date. A missing section gives 0, which
// distribute raises to the pass's minimum.
double CKaliberplan::InverseLookupReduction(int i, int j) const
{
    const CWalzposition* position = GetPosition(i, j);
    const CQuerschnitt* previous = SectionOf(GetPosition(i - 1, j));
    if (!position || !previous)
        return 0.0;
    return LookupEquivalentReduction(previous->data.widthToHeight, position->params.tabindex);
}

// Bisects for the parameter s that sets the pre-pass reductions, then distributes the passes
// behind them. CalcPasses reads those reductions back from the sections, so applyPrePasses must
// run before it in each trial. Without pre-passes this is plain CalcAllPositions.
int CKaliberplan::PlanPrePasses()
{
    if (prePassCount == 0)
        return CalcAllPositions();
    CPassGuard guard(*this);
    SizeAllPassSections();
    const auto [minimum, maximum] = GetReductionLimits(1, 2);
    const CWalzprodukt* finished = GetFinishedProduct();
    const int k = finished ? finished->GetCount() : 0;
    const int pre = std::min<int>(prePassCount, lastProduct);
    const double A0 = GetStartArea();
    // Indexed by i - 1, so pre must not exceed 3.
    static constexpr double kShare[3] = {1.0, 1.2, 0.5};
    // Gives the pre-passes their reductions for the parameter s; returns the
    // area factor they leave.
    // Copied by name: clang 14 captures no structured binding.
    auto applyPrePasses = [&, minimum = minimum, maximum = maximum](double s) {
        // With limits 0.1 and 0.3, s = 0.5 gives t = 0.2, reductions of 0.2, 0.24 and 0.1, and w =
        // 0.8 * 0.76 * 0.9, about 0.547.
        const double t = std::min(1.0, minimum + (maximum - minimum) * s);
        double w = 1.0;
        for (int i = 1; i <= pre; ++i) {
            const double r = std::min(kMaxReduction, kShare[i - 1] * t);
            w *= 1.0 - r;
            if (k < 3)
                continue;
            CWalzposition* lead = GetPosition(i, 2);
            if (!lead || !lead->GetSection())
                continue;
            SCSData record = lead->GetSection()->data;
            record.reduction = r;
            record.productArea = A0 * w;
            SetCSdata(*lead->GetSection(), record, true);
            lead->UpdateWidthToHeight();
            const CQuerschnitt* firstPass = SectionOf(GetPosition(1, 2));
            const double radiusTop = firstPass ? firstPass->data.radiusTop : 0.0;
            const uint32_t firstShape = firstPass ? firstPass->data.type & CS_SHAPE_MASK : 0;
            // Position 2 leads: its ratio is worked out once and copied to the positions after it,
            // so a pre-pass has one reduction, area and ratio from there on.
            const double ratio = lead->GetSection()->data.widthToHeight;
            auto applyTop = [&](CWalzposition& position) {
                SCSData top = position.GetSection()->data;
                // The first pass's top radius fits passes of its own shape only;
                // other shapes would refuse it on every generation.
                if (!HasRadiusTop(top.type) || radiusTop <= 0.0 || (top.type & CS_SHAPE_MASK) != firstShape)
                    return;
                top.radiusTop = radiusTop;
                top.optionRadiusTop = true;
                SetCSdata(*position.GetSection(), top, true);
            };
            applyTop(*lead);
            for (int q = 3; q < k; ++q) {
                CWalzposition* position = GetPosition(i, q);
                if (!position || !position->GetSection())
                    continue;
                SCSData same = position->GetSection()->data;
                same.reduction = r;
                same.productArea = A0 * w;
                same.widthToHeight = ratio;
                SetCSdata(*position->GetSection(), same, true);
                applyTop(*position);
            }
        }
        return w;
    };
    double lo = 0.0, hi = 1.0, f = 0.0;
    for (int step = 0; step < kPrePassSteps; ++step) {
        const double s = 0.5 * (lo + hi);
        const double w = applyPrePasses(s);
        if (k < 3) {
            hi = s;
            continue;
        }
        bool decided = false;
        for (int q = 2; q < k && !decided; ++q) {
            // The pre-passes have gone below a finished area, the case CalcPasses answers with 20,
            // so s must fall. One such position settles the step.
            if (A0 > 0.0 && AreaOf(GetPosition(lastProduct, q)) / A0 > w) {
                hi = s;
                decided = true;
            } else if (CalcPasses(q) != 0) {
                lo = s;
                decided = true;
            }
        }
        if (decided)
            continue;
        // Measures the largest share of its limit range that a pre-pass uses: 0.24 between 0.1 and
        // 0.3 is 0.7. At s = 0.5 that is above s, so lo rises.
        f = 0.0;
        for (int i = 1; i <= pre; ++i)
            for (int q = 2; q < k; ++q) {
                const auto [mn, mx] = GetReductionLimits(i, q);
                const CQuerschnitt* section = SectionOf(GetPosition(i, q));
                // Equal limits leave no room to measure a share in.
                if (section && mx - mn > 1e-12)
                    f = std::max(f, (section->data.reduction - mn) / (mx - mn));
            }
        if (f > s)
            lo = s;
        else
            hi = s;
    }
    // The last step may have gone too far: end on the largest parameter that
    // kept every position reachable, with the passes distributed after it.
    if (k >= 3) {
        applyPrePasses(lo);
        for (int q = 2; q < k; ++q)
            CalcPasses(q);
    }
    // f comes from the last step that got as far as measuring it. A lo of 0 means that no step
    // raised it, which is also the outcome with fewer than three positions.
    return f > 1.0 || lo == 0.0 ? 20 : 0;
}

// Gives the positions before the finished product the volume of the finished position with the
// same index, corrected for temperature. Must run before UpdatePositionLengths, which derives the
// lengths from these volumes.
void CKaliberplan::PropagateVolumes()
{
    CWalzprodukt* finished = GetFinishedProduct();
    if (!HasProducts() || !finished || finished->GetCount() == 0)
        return;
    finished->UpdateFrustumVolumes();
    const int n = lastProduct;
    for (int p = 0; p < n; ++p) {
        CWalzprodukt* product = GetProduct(p);
        if (!product)
            continue;
        const double ratio = ThermalFactor(p) / ThermalFactor(n);
        // Volume goes with the cube of the thermal factor: 1.01 against 1.00 gives 1.0303, so 1000
        // becomes about 1030.
        const double factor = ratio * ratio * ratio;
        for (int i = 0; i < product->GetCount(); ++i) {
            CWalzposition* position = product->GetAt(i);
            const CWalzposition* target = finished->GetAt(i);
            if (!position || !target)
                continue;
            SPositionParams block = position->params;
            block.volume = target->params.volume * factor;
            position->SetParameters(block);
        }
    }
}

// While the depth is above 0, NotifyChange only notes the products whose lengths change. The
// outermost call then invalidates their positions once, not after each single length.
void CKaliberplan::UpdatePositionLengths()
{
    ++m_lengthBatchDepth;
    try {
        SetLengthsFromVolumes(*this);
    } catch (...) {
        // The depth must drop on this way out too, or later length changes would only be noted.
        --m_lengthBatchDepth;
        throw;
    }
    if (--m_lengthBatchDepth > 0)
        return;
    // The loop works on a local set, so hints raised during InvalidateAll can't alter it. The
    // clear is needed because a moved-from set has no guaranteed content.
    const std::set<int> changed = std::move(m_lengthChangedProducts);
    m_lengthChangedProducts.clear();
    for (const int p : changed)
        if (CWalzprodukt* product = GetProduct(p))
            for (int i = 0; i < product->GetCount(); ++i)
                if (CWalzposition* position = product->GetAt(i))
                    position->InvalidateAll();
}
