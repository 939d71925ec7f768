/*
 * Completes a plan's roll dimensions in two steps: zero values are first derived from the roll
 * diameters, then a standard tool of matching outer diameter supplies its own figures. The order
 * matters, since the feather values build on the groove values.
 */
#include "Lumo_Techno/passdesign/SToolDimensions.h"

#include <algorithm>
#include <cmath>

namespace {

struct SStandardTool {
    double diameterOuter;
    double innerGrooveRadius;
    double outerGrooveRadius;
    double rollGrooveDepth;
    double featherDepth;
    double grooveCornerRadius;
};

constexpr SStandardTool kStandardTools[] = {
    {370.0, 270.0, 310.0, 6.0, 5.0, 0.5},
    {460.0, 340.0, 390.0, 8.0, 7.0, 0.5},
    {560.0, 420.0, 480.0, 10.0, 9.0, 0.5},
    {553.0, 408.0, 462.0, 9.0, 8.0, 1.0},
};

} // namespace

void SToolDimensions::Complete()
{
    if (rollGrooveDepth > 0.0 && innerGrooveRadius > 0.0)
        return;
    const double middle = (diameterOuter + diameterInner) / 2.0;
    // With diameters 370 and 240 the middle is 305, giving groove radii of 285 and 325.
    if (innerGrooveRadius == 0.0)
        innerGrooveRadius = middle - 20.0;
    if (outerGrooveRadius == 0.0)
        outerGrooveRadius = middle + 20.0;
    rollGrooveDepth = std::max(rollGrooveDepth, 6.0);
    if (grooveChampfer == 0.0)
        grooveChampfer = 1.0;
    if (grooveCornerRadius == 0.0)
        grooveCornerRadius = 0.5;
    if (innerFeatherRadius == 0.0)
        innerFeatherRadius = innerGrooveRadius + 1.0;
    if (featherDepth == 0.0)
        featherDepth = rollGrooveDepth - 1.0;
    for (const SStandardTool& tool : kStandardTools) {
        // The table replaces the derived values: at diameter 370 the radii become 270 and 310. The
        // first row less than 5 mm away wins.
        if (std::fabs(tool.diameterOuter - diameterOuter) < 5.0) {
            innerGrooveRadius = tool.innerGrooveRadius;
            outerGrooveRadius = tool.outerGrooveRadius;
            rollGrooveDepth = tool.rollGrooveDepth;
            featherDepth = tool.featherDepth;
            grooveCornerRadius = tool.grooveCornerRadius;
            innerFeatherRadius = innerGrooveRadius;
            break;
        }
    }
}

const SToolDimensions& SToolDimensions::BuiltIn()
{
    // Constructed once, on the first call, even with several threads calling.
    static const SToolDimensions builtIn;
    return builtIn;
}
