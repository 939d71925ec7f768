#pragma once
// The application messages the sketcher's dialogs post to their view, and
// the way a dialog model posts them (the toolkit side queues them as events
// with the double in the message's long parameter).

#include <cstdint>
#include <functional>

enum SketcherMessage : unsigned {
    kMsgSketchScaleApply = 0x8006,  // wParam direction (1 X, 2 Y), lParam the real length
    kMsgSketchScaleReset = 0x8007,  // offset back to zero, tool off
    kMsgSketchScaleCancel = 0x8008, // tool off
    kMsgDimensionValue = 0x8009,    // wParam the dimension id, lParam the new value
};

using SketcherMessagePoster = std::function<void(unsigned message, std::int64_t wParam, double lParam)>;
