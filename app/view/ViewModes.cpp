/*
 * Maps view modes to their records, page commands and toolbars through one constant table and
 * three switches. Both record lookups end in ViewModeRecordOf, so an unknown mode or command still
 * yields a valid reference.
 */
#include "app/view/ViewModes.h"

namespace {

// The second column combines ViewCaps bits: 0x063 is 3D camera, 2D, pick and value tip (0x001 +
// 0x002 + 0x020 + 0x040).
const ViewModeRecord kModes[] = {
    {VIEWMODE_CAD, 0x061, nullptr},   {VIEWMODE_INFO, 0x006, nullptr},    {VIEWMODE_PLAN, 0x063, nullptr},
    {VIEWMODE_TOOLS, 0x043, nullptr}, {VIEWMODE_ROLLERS, 0x043, nullptr}, {VIEWMODE_DIAGRAM, 0x082, nullptr},
    {VIEWMODE_SHEET, 0x002, nullptr}, {VIEWMODE_DIGITIZE, 0x1A3, nullptr},
};

} // namespace

const ViewModeRecord& ViewModeRecordOf(int32_t mode)
{
    for (const ViewModeRecord& r : kModes)
        if (r.mode == mode)
            return r;
    // The fallback is by position, so the CAD row must stay first in the table.
    return kModes[0];
}

const ViewModeRecord& ViewModeRecordForCommand(int command)
{
    switch (command) {
    case 20351: return ViewModeRecordOf(VIEWMODE_DIAGRAM);
    case 20353: return ViewModeRecordOf(VIEWMODE_DIGITIZE);
    case 20354: return ViewModeRecordOf(VIEWMODE_PLAN);
    case 20356: return ViewModeRecordOf(VIEWMODE_TOOLS);
    case 20357: return ViewModeRecordOf(VIEWMODE_ROLLERS);
    case 20358: return ViewModeRecordOf(VIEWMODE_SHEET);
    case 20359: return ViewModeRecordOf(VIEWMODE_INFO);
    default: return ViewModeRecordOf(VIEWMODE_CAD);
    }
}

int PageCommandOfMode(int32_t mode)
{
    switch (mode) {
    case 1: return 20350;
    case 2: return 20359;
    case 3: return 20354;
    case 4: return 20356;
    case 5: return 20357;
    case 6:
    // Mode 7 shares the check mark of mode 6, although its record lookup falls back to CAD.
    case 7: return 20351;
    case 8: return 20358;
    case 9: return 20353;
    default: return 0;
    }
}

int PageToolbarOfMode(int32_t mode)
{
    switch (mode) {
    case 3: return 482;
    case 4: return 21030;
    case 5: return 21029;
    case 6: return 465;
    case 8: return 494;
    case 9: return 483;
    default: return 0;
    }
}
