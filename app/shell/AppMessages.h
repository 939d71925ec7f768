#pragma once
// The program's own messages between windows (numeric edits, curve shift,
// drop-down refresh, sketcher dialogs) and where each is delivered. They are
// posted, so any window (and any thread, through the UI task queue) may send
// them; the payload is an integer and a double.

#include <cstdint>
#include <optional>

#include "app/shell/CCommandRouter.h"

enum class AppMsg : std::uint16_t {
    NumericEdit = 0x8001,       // a numeric edit to its parent (Enter or Space)
    CurveShiftApply = 0x8002,   // the curve shift popup: apply (the shift in the double)
    CurveShiftPreview = 0x8004, // the curve shift popup: preview
    RefreshDropDowns = 0x8005,  // the toolbar drop-downs; the integer is the command id, 0 all
    SketcherFirst = 0x8006,     // 0x8006 to 0x8009 from the sketcher dialogs
    SketcherLast = 0x8009,
};

struct SAppMessage {
    AppMsg msg;
    std::int64_t w = 0;
    double l = 0.0;
};

// Who takes a message that reaches the main frame: the active view's
// document (curve shift), the active view (sketcher) or the frame itself
// (drop-down refresh). None for a message that goes to its parent window
// only, or an unknown one.
std::optional<ECommandTarget> RouteAppMessage(AppMsg msg);
