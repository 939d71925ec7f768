/*
 * Puts the result of a plan check into sentences for the user. A plan that fails gets one line per
 * finding, grouped by pass where the fault belongs to a pass, and a closing line of advice on the
 * raw material's size; a plan that passes gets a one-line summary instead. Positions and fractions
 * stay as the check stores them until the text is built, where positions become 1-based numbers
 * and fractions become percentages.
 */
#include "app/document/PlanCheckReport.h"

#include <algorithm>
#include <map>

#include "Lumo_Basic/util/FormatText.h"
#include "Lumo_Basic/util/NumberText.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"

const char* const kPlanNotRollable = "The calibration plan cannot be rolled as it stands:";

namespace {

std::string Percent(double fraction)
{
    // Takes a fraction, not a percentage: 0.253 becomes "25.3 %".
    return DoubleToString(fraction * 100.0, 1) + " %";
}

std::string Millimetres(double size)
{
    return DoubleToString(size, 1) + " mm";
}

// "Cross-section no. 3" or "Cross-sections no. 3-5, 9".
std::string CrossSections(const std::vector<int>& positions)
{
    // Singular or plural follows the length of the list as passed, while the numbers are printed
    // without repeats, so the list should hold each position once. PositionsOf sees to that for
    // pass faults.
    const bool one = positions.size() == 1;
    return std::string(one ? "Cross-section no. " : "Cross-sections no. ") + CrossSectionNumbers(positions);
}

// The passes' faults of one kind grouped by pass, in pass order.
std::map<int, std::vector<SPassReductionFault>> ByPass(const std::vector<SPassReductionFault>& faults)
{
    // The map supplies the pass order; within a pass the faults keep the order of the check. A
    // pass gets an entry only together with a fault, so no group is empty and the callers can
    // dereference the minimum or maximum they look up.
    std::map<int, std::vector<SPassReductionFault>> passes;
    for (const SPassReductionFault& fault : faults)
        passes[fault.pass].push_back(fault);
    return passes;
}

std::vector<int> PositionsOf(const std::vector<SPassReductionFault>& faults)
{
    std::vector<int> positions;
    for (const SPassReductionFault& fault : faults)
        positions.push_back(fault.position);
    // Sorting has to come first, because unique removes only neighbouring duplicates.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

std::string PassName(const CKaliberplan& plan, int pass)
{
    return pass == plan.lastProduct ? FormatText("Pass %d (finished product)", pass) : FormatText("Pass %d", pass);
}

// "1 pass", "2 passes": a plan of the finished product alone rolls one.
std::string PassCount(int n)
{
    return n == 1 ? std::string("1 pass") : FormatText("%d passes", n);
}

// What to change: the raw material's size, where one helps.
std::string Advice(const SPlanCheck& check, const CKaliberplan& plan)
{
    // A plan without raw material counts as size 0, which is below any positive fitting size.
    const double size = plan.rawMaterial ? plan.rawMaterial->values.size : 0.0;
    const double fitting = check.fittingSize;
    const std::string largest =
        FormatText("cross-section no. %d, %s mm\u00b2", check.largestPosition + 1, DoubleToString(check.largestArea, 1));
    // Tested before the other cases, since they would recommend a size that the raw material's
    // limits do not allow.
    if (fitting > CAusgangsmaterial::kMaxSize)
        return FormatText("No billet within the raw material's limits (%s-%s) fits the part: its largest section "
                          "(%s) needs a bar of %s.",
                          DoubleToString(CAusgangsmaterial::kMinSize, 0), Millimetres(CAusgangsmaterial::kMaxSize),
                          largest, Millimetres(fitting));
    // Both findings mean there is too little material somewhere. They call for a larger bar only
    // while the present one is below the fitting size.
    const bool tooSmall = !check.belowAtSmallest.empty() || !check.thickening.empty();
    if (tooSmall && size < fitting)
        return FormatText("Change the raw material's size from %s to at least %s (the smallest bar that holds the "
                          "largest section, %s), then choose \"Create new calibration\".",
                          Millimetres(size), Millimetres(fitting), largest);
    // A bar larger than needed adds reduction to the passes. With a size of 60 mm and a fitting
    // size of 52 mm the advice is to go down to 52 mm, even when some sections were found too
    // small.
    if (size > fitting)
        return FormatText("Change the raw material's size from %s to %s (the smallest bar that holds the largest "
                          "section, %s), then choose \"Create new calibration\".",
                          Millimetres(size), Millimetres(fitting), largest);
    // Reached when the size already equals the fitting one, or lies below it without any finding
    // of too little material.
    return FormatText("No size of the raw material helps: the smallest bar that holds the largest section (%s, %s) "
                      "leaves these cross-sections more to reduce than the passes allow.",
                      Millimetres(fitting), largest);
}

} // namespace

std::string CrossSectionNumbers(const std::vector<int>& positions)
{
    std::vector<int> sorted = positions;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::string text;
    // Each round takes one run of consecutive positions and continues after it. {8, 2, 3, 4} is
    // sorted to 2, 3, 4, 8: the first run ends at 4 and gives "3-5", the second is 8 alone and
    // gives ", 9". Two neighbours also become a range, and an empty list gives an empty text.
    for (size_t i = 0; i < sorted.size();) {
        size_t end = i;
        while (end + 1 < sorted.size() && sorted[end + 1] == sorted[end] + 1)
            ++end;
        if (!text.empty())
            text += ", ";
        text += std::to_string(sorted[i] + 1);
        if (end > i)
            text += "-" + std::to_string(sorted[end] + 1);
        i = end + 1;
    }
    return text;
}

std::vector<std::string> PlanCheckLines(const SPlanCheck& check, const CKaliberplan& plan)
{
    std::vector<std::string> lines;
    // The empty result is a signal to callers: BuildInfoReport leaves out the whole findings table
    // on it.
    if (check.Rollable())
        return lines;
    const int n = plan.lastProduct;
    if (!check.belowAtSmallest.empty())
        lines.push_back(FormatText("%s: even the smallest reductions of %s go below the finished section "
                                   "(search result 21): the raw material is too small there.",
                                   CrossSections(check.belowAtSmallest), PassCount(n)));
    if (!check.aboveAtLargest.empty())
        lines.push_back(FormatText("%s: even the largest reductions of %s stay above the finished section "
                                   "(search result 22): the raw material is too large there.",
                                   CrossSections(check.aboveAtLargest), PassCount(n)));
    for (const auto& [pass, faults] : ByPass(check.thickening)) {
        // The line lists all positions of the pass but quotes only the most negative reduction,
        // with the position where it occurs.
        const auto lowest = std::min_element(faults.begin(), faults.end(), [](const auto& a, const auto& b) {
            return a.reduction < b.reduction;
        });
        lines.push_back(FormatText("%s at %s: reduction below 0 (down to %s at no. %d): the bar would have to grow.",
                                   PassName(plan, pass), CrossSections(PositionsOf(faults)), Percent(lowest->reduction),
                                   lowest->position + 1));
    }
    for (const auto& [pass, faults] : ByPass(check.overMaximum)) {
        // The worst fault is the one furthest above its own maximum, not the one with the largest
        // reduction: 27 % where 20 % is allowed (7 over) outranks 30 % where 28 % is allowed (2
        // over).
        const auto worst = std::max_element(faults.begin(), faults.end(), [](const auto& a, const auto& b) {
            return a.reduction - a.maximum < b.reduction - b.maximum;
        });
        lines.push_back(FormatText("%s at %s: reduction above its maximum (%s at no. %d, where %s is the most).",
                                   PassName(plan, pass), CrossSections(PositionsOf(faults)), Percent(worst->reduction),
                                   worst->position + 1, Percent(worst->maximum)));
    }
    // Added once, after the findings, because it weighs them together and gives a single
    // recommendation.
    lines.push_back(Advice(check, plan));
    return lines;
}

std::string PlanRollableLine(const SPlanCheck& check, const CKaliberplan& plan)
{
    std::string line = FormatText("Calibration plan: %d passes", static_cast<int>(plan.lastProduct));
    // The unit appears only after the upper value, as in "Calibration plan: 4 passes, reductions
    // 12.5..31.0 %."; without reductions the sentence ends after the passes.
    if (check.hasReductions)
        line += FormatText(", reductions %s..%s", DoubleToString(check.smallestReduction * 100.0, 1),
                           Percent(check.largestReduction));
    return line + ".";
}
